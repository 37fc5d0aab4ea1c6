// The Audio Unit layer driven through the component registry with a small
// instrument written for these tests.

#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <vector>

#include "AUInstrumentBase.h"
#include "ComponentEntryPoint.h"
#include "Components.h"
#include "ParameterListeners.h"

namespace {

// Adds 0.25 to every buffer; counts its calls.
class ProbeNote : public SynthNote {
 public:
  // Adds to what the buffer already holds instead of overwriting it, so a sample reads exactly
  // 0.25 only when the buffer was cleared first and one note rendered into it once. It does not
  // look at mDataByteSize and relies on the caller for room for `frames` samples.
  OSStatus Render(UInt32 frames, AudioBufferList& buffers) override {
    ++renders;
    for (UInt32 b = 0; b < buffers.mNumberBuffers; ++b) {
      auto* out = static_cast<float*>(buffers.mBuffers[b].mData);
      for (UInt32 i = 0; i < frames; ++i) out[i] += 0.25f;
    }
    return noErr;
  }
  void Attack(const MusicDeviceNoteParams& p) override {
    ++attacks;
    lastKey = static_cast<int>(p.mPitch);
  }
  Float32 Amplitude() override { return 0.0f; }
  void Release(UInt32) override { ++releases; }
  void Kill(UInt32) override { ++kills; }
  // The tests read these counters straight from the note. -1 is no MIDI key, so it stands for no
  // attack so far.
  int renders = 0, attacks = 0, releases = 0, kills = 0, lastKey = -1;
};

// Parameters 0, 1 and 3 (slot 2 holds no parameter).
class ProbeSynth : public AUMonotimbralInstrumentBase {
 public:
  // Static because a unit is opened through the component call, which hands back only a handle.
  // The count is never reset, so a test compares it before and after a step.
  static inline int setParameterCalls = 0;
  static inline ProbeSynth* last = nullptr;

  explicit ProbeSynth(ComponentInstance ci, UInt32 groups = 4)
      : AUMonotimbralInstrumentBase(ci, 0, 1, groups) {
    // The elements have to exist before Globals() is used. Four slots give ids 0 to 3; slot 2 is
    // there in storage, and only GetParameterInfo marks it as no parameter. The 0.5 in slot 3
    // gives the tests a value other than zero to read back.
    CreateElements();
    Globals()->UseIndexedParameters(4);
    Globals()->SetParameter(3, 0.5f);
    // Lets a test reach the C++ object right after a successful open. Nothing clears it, so it is
    // meaningful only while that instance is open.
    last = this;
  }
  ComponentResult Initialize() override {
    // A base failure is returned before SetNotes, so an instrument that could not initialise has
    // no notes. The note size is passed because the base sees SynthNote pointers and must step
    // over whole ProbeNote objects.
    const ComponentResult r = AUMonotimbralInstrumentBase::Initialize();
    if (r != noErr) return r;
    SetNotes(1, 1, notes, sizeof(ProbeNote));
    return noErr;
  }
  ComponentResult SetParameter(AudioUnitParameterID id, AudioUnitScope scope,
                               AudioUnitElement element, AudioUnitParameterValue value,
                               UInt32 offset) override {
    // Counts refused calls too, since it runs before the base judges the arguments. The restore
    // test uses the count to show that loading a state goes around this override.
    ++setParameterCalls;
    return AUMonotimbralInstrumentBase::SetParameter(id, scope, element, value, offset);
  }
  ComponentResult GetParameterInfo(AudioUnitScope scope, AudioUnitParameterID id,
                                   AudioUnitParameterInfo& info) override {
    // The scope is judged before the id. Refusing id 2 makes a hole in the ids, so the parameter
    // list reads 0, 1, 3 although the element has four slots.
    if (scope != kAudioUnitScope_Global) return kAudioUnitErr_InvalidScope;
    if (id == 2 || id > 3) return kAudioUnitErr_InvalidParameter;
    FillInParameterName(info, CFSTR("A parameter whose name is far too long for the text name "
                                    "of the parameter info"));
    return noErr;
  }
  // A member of the instrument, so the counters stay readable after an uninitialise has given up
  // the pool.
  ProbeNote notes[1];
};

class ThrowingSynth : public ProbeSynth {
 public:
  // The ProbeSynth part is complete when this throws, so its destructor runs during unwinding. The
  // entry point then has to turn the exception into an error code.
  explicit ThrowingSynth(ComponentInstance ci) : ProbeSynth(ci) { throw std::bad_alloc(); }
};

// Without groups the instrument base cannot initialise.
class GrouplessSynth : public ProbeSynth {
 public:
  // Construction succeeds with zero groups; the failure first shows when the unit is initialised.
  explicit GrouplessSynth(ComponentInstance ci) : ProbeSynth(ci, 0) {}
};

// The registry takes a plain function pointer, so there is one entry function per probe class, and
// it fixes the class to create.
ComponentResult ProbeEntry(ComponentParameters* p, void* storage) {
  return ComponentEntryPoint<ProbeSynth>::Dispatch(p, storage);
}
ComponentResult ThrowingEntry(ComponentParameters* p, void* storage) {
  return ComponentEntryPoint<ThrowingSynth>::Dispatch(p, storage);
}
ComponentResult GrouplessEntry(ComponentParameters* p, void* storage) {
  return ComponentEntryPoint<GrouplessSynth>::Dispatch(p, storage);
}

constexpr ComponentDescription kProbeDesc{kAudioUnitType_MusicDevice, qnlFourCC('P', 'r', 'b', 'e'),
                                          qnlFourCC('T', 'e', 's', 't'), 0, 0};

struct Buffers {
  // The 9.0 fill differs from silence and from the note's 0.25, so samples that a render left
  // alone can be recognised. `list` points into `data`: the vectors must not be resized, and a
  // copy would still point at the first object's samples. `count` must stay within the fixed array
  // of AudioBufferList.
  explicit Buffers(UInt32 count, UInt32 frames) : data(count, std::vector<float>(frames, 9.0f)) {
    list.mNumberBuffers = count;
    for (UInt32 i = 0; i < count; ++i)
      list.mBuffers[i] = {1, static_cast<UInt32>(frames * sizeof(float)), data[i].data()};
  }
  std::vector<std::vector<float>> data;
  AudioBufferList list{};
};

class AUBaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Component c = RegisterComponentRoutine(kProbeDesc, &ProbeEntry, "probe", 1, nullptr);
    // Opening runs the constructor before it returns, which is why `last` can be read on the next
    // line.
    ASSERT_EQ(OpenAComponent(c, &unit), noErr);
    synth = ProbeSynth::last;
    AUListenerDispatch();  // nothing left over from other tests
  }
  void TearDown() override { CloseComponent(unit); }

  // `frames` is separate from the size of `b`, so a test can ask for fewer frames than the buffers
  // hold, or for more than the unit allows.
  OSStatus render(UInt32 frames, Buffers& b) {
    AudioUnitRenderActionFlags flags = 0;
    const AudioTimeStamp t{};
    return AudioUnitRender(unit, &flags, &t, 0, frames, &b.list);
  }

  AudioUnit unit = nullptr;
  ProbeSynth* synth = nullptr;
};

TEST_F(AUBaseTest, ParameterListHoldsTheIdsThatHaveInfo) {
  UInt32 size = 0;
  // Starts as true so that the check below proves the call wrote it.
  Boolean writable = true;
  ASSERT_EQ(AudioUnitGetPropertyInfo(unit, kAudioUnitProperty_ParameterList, kAudioUnitScope_Global,
                                     0, &size, &writable),
            noErr);
  EXPECT_FALSE(writable);
  // The first call gives the size in bytes: three ids of four bytes make 12, so the vector gets
  // three entries.
  std::vector<AudioUnitParameterID> ids(size / sizeof(AudioUnitParameterID));
  ASSERT_EQ(AudioUnitGetProperty(unit, kAudioUnitProperty_ParameterList, kAudioUnitScope_Global, 0,
                                 ids.data(), &size),
            noErr);
  EXPECT_EQ(ids, (std::vector<AudioUnitParameterID>{0, 1, 3}));
  // Room for one id out of three: the list is refused, not shortened.
  UInt32 tooSmall = 4;
  EXPECT_EQ(AudioUnitGetProperty(unit, kAudioUnitProperty_ParameterList, kAudioUnitScope_Global, 0,
                                 ids.data(), &tooSmall),
            kAudioUnitErr_InvalidPropertyValue);
}

TEST_F(AUBaseTest, LongParameterNamesAreCutToTheInfosTextName) {
  AudioUnitParameterInfo info;
  // The fill leaves no zero byte behind, so a name stored without its own terminator would make
  // strlen run past the field. The flags are cleared afterwards so that the CFString bit can come
  // only from the call.
  std::memset(&info, 0x55, sizeof info);
  info.flags = 0;
  UInt32 size = sizeof info;
  ASSERT_EQ(AudioUnitGetProperty(unit, kAudioUnitProperty_ParameterInfo, kAudioUnitScope_Global, 0,
                                 &info, &size),
            noErr);
  EXPECT_EQ(std::strlen(info.name), sizeof info.name - 1);
  EXPECT_NE(info.flags & kAudioUnitParameterFlag_HasCFNameString, 0u);
  // The text name must be a prefix of the full CFString name. Its last byte is kept for the
  // terminator, hence the one less.
  EXPECT_EQ(std::strncmp(info.name, QnlCFStringText(info.cfNameString), sizeof info.name - 1), 0);
}

TEST_F(AUBaseTest, ParameterCallsAnswerForMissingScopesElementsAndIds) {
  float v = -1.0f;
  EXPECT_EQ(AudioUnitGetParameter(unit, 3, kAudioUnitScope_Global, 0, &v), noErr);
  EXPECT_EQ(v, 0.5f);
  // One past the last of the four slots.
  EXPECT_EQ(AudioUnitSetParameter(unit, 4, kAudioUnitScope_Global, 0, 1.0f, 0),
            kAudioUnitErr_InvalidParameter);
  // Slot 2 of the element holds no parameter: refused both ways.
  EXPECT_EQ(AudioUnitGetParameter(unit, 2, kAudioUnitScope_Global, 0, &v),
            kAudioUnitErr_InvalidParameter);
  EXPECT_EQ(AudioUnitSetParameter(unit, 2, kAudioUnitScope_Global, 0, 1.0f, 0),
            kAudioUnitErr_InvalidParameter);
  // Id 0 is valid, so this answer can only concern the element, and the next one only the scope.
  EXPECT_EQ(AudioUnitSetParameter(unit, 0, kAudioUnitScope_Global, 1, 1.0f, 0),
            kAudioUnitErr_InvalidElement);
  EXPECT_EQ(AudioUnitSetParameter(unit, 0, 99, 0, 1.0f, 0), kAudioUnitErr_InvalidScope);
  EXPECT_EQ(AudioUnitGetParameter(unit, 0, kAudioUnitScope_Global, 0, nullptr), paramErr);
}

TEST_F(AUBaseTest, PropertiesCheckTheirValues) {
  const struct {
    double rate;
    OSStatus expected;
  } rates[] = {{48000.0, noErr},
               {0.0, kAudioUnitErr_InvalidPropertyValue},
               {-44100.0, kAudioUnitErr_InvalidPropertyValue},
               {1e9, kAudioUnitErr_InvalidPropertyValue},
               {std::numeric_limits<double>::quiet_NaN(), kAudioUnitErr_InvalidPropertyValue}};
  // Only the first rate is accepted. NaN needs its own case because ordered comparisons with it
  // are false, so a test such as `rate <= 0 || rate > max` would let it through.
  for (const auto& c : rates)
    EXPECT_EQ(AudioUnitSetProperty(unit, kAudioUnitProperty_SampleRate, kAudioUnitScope_Output, 0,
                                   &c.rate, sizeof c.rate),
              c.expected)
        << c.rate;
  double rate = 0;
  UInt32 size = sizeof rate;
  AudioUnitGetProperty(unit, kAudioUnitProperty_SampleRate, kAudioUnitScope_Output, 0, &rate,
                       &size);
  // Still the first rate: the four refused ones changed nothing.
  EXPECT_EQ(rate, 48000.0);
  // Four bytes are half a double, so the size is refused although the value itself is valid.
  EXPECT_EQ(AudioUnitSetProperty(unit, kAudioUnitProperty_SampleRate, kAudioUnitScope_Output, 0,
                                 &rate, 4),
            kAudioUnitErr_InvalidPropertyValue);
  EXPECT_EQ(AudioUnitSetProperty(unit, kAudioUnitProperty_SampleRate, kAudioUnitScope_Output, 5,
                                 &rate, sizeof rate),
            kAudioUnitErr_InvalidElement);

  UInt32 frames = 0;
  EXPECT_EQ(AudioUnitSetProperty(unit, kAudioUnitProperty_MaximumFramesPerSlice,
                                 kAudioUnitScope_Global, 0, &frames, sizeof frames),
            kAudioUnitErr_InvalidPropertyValue);
  frames = 64;
  EXPECT_EQ(AudioUnitSetProperty(unit, kAudioUnitProperty_MaximumFramesPerSlice,
                                 kAudioUnitScope_Global, 0, &frames, sizeof frames),
            noErr);
  ASSERT_EQ(AudioUnitInitialize(unit), noErr);
  // The same 64 was accepted a moment ago. Now it is refused because the unit is initialised, so
  // the limit has to be set before AudioUnitInitialize.
  EXPECT_EQ(AudioUnitSetProperty(unit, kAudioUnitProperty_MaximumFramesPerSlice,
                                 kAudioUnitScope_Global, 0, &frames, sizeof frames),
            kAudioUnitErr_Initialized);
  EXPECT_EQ(AudioUnitGetPropertyInfo(unit, 12345, kAudioUnitScope_Global, 0, &size, nullptr),
            kAudioUnitErr_InvalidProperty);
  // A property id that exists but that this unit does not offer gets the same answer as an unknown
  // one.
  EXPECT_EQ(AudioUnitGetPropertyInfo(unit, kAudioUnitProperty_GetUIComponentList,
                                     kAudioUnitScope_Global, 0, &size, nullptr),
            kAudioUnitErr_InvalidProperty);
}

TEST_F(AUBaseTest, RenderChecksTheCallBeforeTheInstrumentSeesIt) {
  Buffers b(2, 64);
  EXPECT_EQ(render(32, b), kAudioUnitErr_Uninitialized);
  UInt32 frames = 32;
  AudioUnitSetProperty(unit, kAudioUnitProperty_MaximumFramesPerSlice, kAudioUnitScope_Global, 0,
                       &frames, sizeof frames);
  ASSERT_EQ(AudioUnitInitialize(unit), noErr);
  EXPECT_EQ(render(33, b), kAudioUnitErr_TooManyFramesToProcess);
  // 31 samples are 124 bytes where 32 frames need 128. Only the second buffer is short, so
  // checking the first alone would miss it. Each fault is undone before the next one is set, so a
  // refusal has a single cause.
  b.list.mBuffers[1].mDataByteSize = 31 * sizeof(float);
  EXPECT_EQ(render(32, b), paramErr);
  b.list.mBuffers[1].mDataByteSize = 64 * sizeof(float);
  b.list.mBuffers[0].mData = nullptr;
  EXPECT_EQ(render(32, b), paramErr);
  b.list.mBuffers[0].mData = b.data[0].data();
  // Only the count is raised, without any storage behind it, so the call must be refused before
  // the buffers are walked.
  b.list.mNumberBuffers = AudioBufferList::kMaxBuffers + 1;
  EXPECT_EQ(render(32, b), paramErr);
  b.list.mNumberBuffers = 2;
  EXPECT_EQ(AudioUnitRender(unit, nullptr, nullptr, 0, 32, nullptr), paramErr);

  // A good call clears what it renders and leaves the rest.
  ASSERT_EQ(render(32, b), noErr);
  // Frame 31 is the last one rendered and becomes 0; frame 32 lies past the call and keeps its
  // fill.
  EXPECT_EQ(b.data[0][31], 0.0f);
  EXPECT_EQ(b.data[0][32], 9.0f);
  // No note was started, and the refused calls did not reach one either.
  EXPECT_EQ(synth->notes[0].renders, 0);
}

TEST_F(AUBaseTest, NotesStartAtTheNextRenderAndStayUntilKilled) {
  Buffers b(1, 512);
  EXPECT_EQ(MusicDeviceMIDIEvent(unit, 0x90, 60, 100, 0), kAudioUnitErr_Uninitialized);
  ASSERT_EQ(AudioUnitInitialize(unit), noErr);
  ProbeNote& note = synth->notes[0];
  // The low four bits of the status byte are the channel: 0x91 is a note-on for channel 1, which
  // shows up below as group id 1. Offset 5 does not delay the sound, as ProbeNote adds to the
  // whole buffer, so sample 0 already reads 0.25.
  ASSERT_EQ(MusicDeviceMIDIEvent(unit, 0x91, 60, 100, 5), noErr);
  EXPECT_EQ(note.attacks, 0);  // applied by the render thread
  ASSERT_EQ(render(16, b), noErr);
  EXPECT_EQ(note.attacks, 1);
  EXPECT_EQ(note.lastKey, 60);
  EXPECT_EQ(b.data[0][0], 0.25f);
  EXPECT_EQ(note.GetGroup()->GetGroupID(), 1u);

  MusicDeviceMIDIEvent(unit, 0x91, 60, 0, 0);  // velocity 0: a note-off
  render(16, b);
  EXPECT_EQ(note.releases, 1);
  EXPECT_EQ(note.GetState(), kNoteState_Released);
  EXPECT_EQ(note.renders, 2);  // a released note still sounds

  // Both events wait for the one render and are applied in the order sent: the only note, still
  // sounding for key 60, is killed and started for key 64, then released by controller 123.
  MusicDeviceMIDIEvent(unit, 0x91, 64, 90, 0);
  MusicDeviceMIDIEvent(unit, 0xB1, 123, 0, 0);  // all notes off
  render(16, b);
  EXPECT_EQ(note.GetState(), kNoteState_Released);
  MusicDeviceMIDIEvent(unit, 0xB1, 120, 0, 0);  // all sound off
  render(16, b);
  EXPECT_EQ(note.GetState(), kNoteState_Unset);
  EXPECT_EQ(note.kills, 2);  // the note taken over for key 64, then all sound off
  // An unset note is no longer asked to render, while the buffer is cleared all the same, so no
  // sound of an earlier call remains in it.
  const int renders = note.renders;
  render(16, b);
  EXPECT_EQ(note.renders, renders);
  EXPECT_EQ(b.data[0][0], 0.0f);

  // The note is still waiting when the reset comes, and the following render must not start it.
  MusicDeviceMIDIEvent(unit, 0x90, 67, 90, 0);
  AudioUnitReset(unit, kAudioUnitScope_Global, 0);
  render(16, b);
  EXPECT_EQ(note.GetState(), kNoteState_Unset);
}

TEST_F(AUBaseTest, NoNoteStartsWithoutAPool) {
  const MusicDeviceNoteParams params{2, 60.0f, 100.0f};
  NoteInstanceID id = 0;
  // Calls the object directly, past the component dispatch, so the answer comes from the
  // instrument itself.
  EXPECT_EQ(synth->StartNote(kMusicNoteEvent_UseGroupInstrument, 0, &id, 0, params),
            kAudioUnitErr_Uninitialized);
  ASSERT_EQ(AudioUnitInitialize(unit), noErr);
  // This note is only posted. No render happens before the uninitialise, so it is still pending
  // when the pool goes.
  EXPECT_EQ(synth->StartNote(kMusicNoteEvent_UseGroupInstrument, 0, &id, 0, params), noErr);
  ASSERT_EQ(AudioUnitUninitialize(unit), noErr);
  EXPECT_EQ(synth->GetNumNotes(), 0u);
  EXPECT_EQ(synth->StartNote(kMusicNoteEvent_UseGroupInstrument, 0, &id, 0, params),
            kAudioUnitErr_Uninitialized);
  ASSERT_EQ(AudioUnitInitialize(unit), noErr);
  Buffers b(2, 512);
  render(16, b);
  EXPECT_EQ(synth->notes[0].attacks, 0);  // the note posted before the uninitialise is gone
}

class AUBaseStateTest : public AUBaseTest {
 protected:
  // The property value is the reference itself, hence the size of a pointer. The caller owns the
  // returned state and releases it.
  CFPropertyListRef save() {
    CFPropertyListRef state = nullptr;
    UInt32 size = sizeof state;
    EXPECT_EQ(AudioUnitGetProperty(unit, kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0,
                                   &state, &size),
              noErr);
    return state;
  }
  OSStatus restore(CFPropertyListRef state) {
    return AudioUnitSetProperty(unit, kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0,
                                &state, sizeof state);
  }
  // A copy of `state` with its parameter data replaced.
  static CFPropertyListRef withData(CFPropertyListRef state, std::vector<std::uint8_t> bytes) {
    const auto d = static_cast<CFDictionaryRef>(state);
    CFMutableDictionaryRef copy = CFDictionaryCreateMutable(nullptr, 0, nullptr, nullptr);
    // The identifying entries stay those of the real state, so a refusal can only come from the
    // replaced data.
    for (const char* k : {"version", "type", "subtype", "manufacturer"})
      CFDictionarySetValue(copy, CFSTR(k), CFDictionaryGetValue(d, CFSTR(k)));
    CFDataRef data = CFDataCreate(nullptr, bytes.data(), static_cast<CFIndex>(bytes.size()));
    CFDictionarySetValue(copy, CFSTR("data"), data);
    // The dictionary keeps its own reference, so this one is given up. The returned copy belongs
    // to the caller.
    CFRelease(data);
    return copy;
  }
};

TEST_F(AUBaseStateTest, RestoreWritesTheElementDirectlyAndNotifies) {
  AudioUnitSetParameter(unit, 0, kAudioUnitScope_Global, 0, 0.75f, 0);
  CFPropertyListRef state = save();
  // Both values are moved away from the saved 0.75 and 0.5, so the restore has something to bring
  // back.
  AudioUnitSetParameter(unit, 0, kAudioUnitScope_Global, 0, 0.0f, 0);
  AudioUnitSetParameter(unit, 3, kAudioUnitScope_Global, 0, 0.0f, 0);

  std::vector<AudioUnitParameterID> notified;
  AUParameterListenerRef listener = nullptr;
  // The listener takes a plain function, so the lambda captures nothing and gets the vector
  // through `ref`.
  AUListenerCreate(
      [](void* ref, void*, const AudioUnitParameter* p, AudioUnitParameterValue) {
        static_cast<std::vector<AudioUnitParameterID>*>(ref)->push_back(p->mParameterID);
      },
      &notified, &listener);
  // Parameter 1 is not changed before the restore, yet it is expected among the notifications: a
  // restore announces unchanged parameters too.
  for (AudioUnitParameterID id : {0u, 1u, 3u}) {
    const AudioUnitParameter p{unit, id, kAudioUnitScope_Global, 0};
    AUListenerAddParameter(listener, nullptr, &p);
  }
  const int calls = ProbeSynth::setParameterCalls;
  ASSERT_EQ(restore(state), noErr);
  EXPECT_EQ(ProbeSynth::setParameterCalls, calls);
  float v = 0;
  AudioUnitGetParameter(unit, 0, kAudioUnitScope_Global, 0, &v);
  EXPECT_EQ(v, 0.75f);
  AudioUnitGetParameter(unit, 3, kAudioUnitScope_Global, 0, &v);
  EXPECT_EQ(v, 0.5f);
  AUListenerDispatch();
  EXPECT_EQ(notified, (std::vector<AudioUnitParameterID>{0, 1, 3}));
  AUListenerDispose(listener);
  CFRelease(state);
}

TEST_F(AUBaseStateTest, BadStatesAreRefusedWithoutChangingAnything) {
  CFPropertyListRef state = save();
  // Written after the save, and read again at the very end: a refused state that was applied even
  // in part would replace the 0.3.
  AudioUnitSetParameter(unit, 0, kAudioUnitScope_Global, 0, 0.3f, 0);
  const std::vector<std::vector<std::uint8_t>> bad = {
      {0, 0, 0, 0, 0x3F, 0x80, 0, 0, 0, 0, 0, 2, 0x3F, 0x80, 0, 0},  // id 2 is no parameter
      {0, 0, 0, 0, 0x3F, 0x80, 0, 0, 0, 0, 0, 0, 0x3F, 0x80, 0, 0},  // id 0 twice
      {0, 0, 0, 0, 0x3F, 0x80, 0},                                   // a cut record
      {0, 0, 0, 9, 0x3F, 0x80, 0, 0},                                // beyond the element
  };
  for (const auto& bytes : bad) {
    CFPropertyListRef s = withData(state, bytes);
    EXPECT_EQ(restore(s), kAudioUnitErr_InvalidPropertyValue);
    CFRelease(s);
  }
  // Any property list type can arrive here, so the type has to be checked before the value is used
  // as a dictionary.
  EXPECT_EQ(restore(CFSTR("not a dictionary")), kAudioUnitErr_InvalidPropertyValue);
  EXPECT_EQ(restore(nullptr), kAudioUnitErr_InvalidPropertyValue);

  // Another unit's state.
  CFMutableDictionaryRef other = CFDictionaryCreateMutable(nullptr, 0, nullptr, nullptr);
  const auto d = static_cast<CFDictionaryRef>(state);
  // Everything but the subtype is taken from the valid state, data included, so only the foreign
  // subtype can cause the refusal.
  for (const char* k : {"version", "type", "manufacturer", "data"})
    CFDictionarySetValue(other, CFSTR(k), CFDictionaryGetValue(d, CFSTR(k)));
  const SInt32 subtype = static_cast<SInt32>(qnlFourCC('O', 't', 'h', 'r'));
  CFNumberRef n = CFNumberCreate(nullptr, kCFNumberSInt32Type, &subtype);
  CFDictionarySetValue(other, CFSTR("subtype"), n);
  CFRelease(n);
  EXPECT_EQ(restore(other), kAudioUnitErr_InvalidPropertyValue);
  CFRelease(other);

  float v = 0;
  AudioUnitGetParameter(unit, 0, kAudioUnitScope_Global, 0, &v);
  EXPECT_EQ(v, 0.3f);
  CFRelease(state);
}

TEST(ComponentEntryPoint, AFailedConstructionFailsTheOpenAndLeavesNothing) {
  Component c = RegisterComponentRoutine({kAudioUnitType_MusicDevice, qnlFourCC('T', 'h', 'r', 'w'),
                                          qnlFourCC('T', 'e', 's', 't'), 0, 0},
                                         &ThrowingEntry, "throwing", 1, nullptr);
  // A junk value that is not null, so the null below proves that the failed open wrote the handle.
  // There is nothing to close afterwards.
  AudioUnit unit = reinterpret_cast<AudioUnit>(0x1);
  EXPECT_EQ(OpenAComponent(c, &unit), memFullErr);
  EXPECT_EQ(unit, nullptr);
}

TEST(AUInstrumentBase, AFailedBaseInitialiseIsPassedOnAndMakesNoPool) {
  Component c = RegisterComponentRoutine({kAudioUnitType_MusicDevice, qnlFourCC('N', 'o', 'G', 'r'),
                                          qnlFourCC('T', 'e', 's', 't'), 0, 0},
                                         &GrouplessEntry, "groupless", 1, nullptr);
  AudioUnit unit = nullptr;
  // The open succeeds, so the error below belongs to the initialise step alone.
  ASSERT_EQ(OpenAComponent(c, &unit), noErr);
  ProbeSynth* synth = ProbeSynth::last;
  EXPECT_EQ(AudioUnitInitialize(unit), kAudioUnitErr_FailedInitialization);
  EXPECT_FALSE(synth->IsInitialized());
  EXPECT_EQ(synth->GetNumNotes(), 0u);
  const MusicDeviceNoteParams params{2, 60.0f, 100.0f};
  NoteInstanceID id = 0;
  // Asked both directly and through the component calls below, the unit must behave as never
  // initialised.
  EXPECT_EQ(synth->StartNote(kMusicNoteEvent_UseGroupInstrument, 0, &id, 0, params),
            kAudioUnitErr_Uninitialized);
  EXPECT_EQ(MusicDeviceMIDIEvent(unit, 0x90, 60, 100, 0), kAudioUnitErr_Uninitialized);
  Buffers b(2, 64);
  AudioUnitRenderActionFlags flags = 0;
  const AudioTimeStamp t{};
  EXPECT_EQ(AudioUnitRender(unit, &flags, &t, 0, 32, &b.list), kAudioUnitErr_Uninitialized);
  EXPECT_EQ(synth->notes[0].attacks, 0);
  // A failed initialise leaves the unit open, so it still has to be closed.
  CloseComponent(unit);
}

}  // namespace
