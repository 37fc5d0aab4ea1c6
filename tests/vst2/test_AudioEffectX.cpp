// The plug-in base classes driven through the AEffect record only, the way a
// host drives a loaded module.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "TestHost.h"

using namespace vst2test;

namespace {

// The plug-in is a bare pointer because it is deleted through effClose, as a host would do it. A
// test that closes the effect itself has to set plugin to null, or TearDown would close it a
// second time.
class LayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The recorder comes first, since the constructor is handed the callback and may use it. The
    // calls are cleared again afterwards, so a test counts from zero.
    Host::reset();
    plugin = new TestPlugin(Host::callback);
    effect = plugin->getAeffect();
    Host::calls.clear();
  }
  void TearDown() override {
    if (plugin) dispatch(effect, effClose);
  }
  TestPlugin* plugin = nullptr;
  AEffect* effect = nullptr;
};

// Differs from both the 'x' of the long text and the terminator, so any byte written over it
// shows.
constexpr char kGuard = 0x5A;

}  // namespace

TEST_F(LayerTest, TextOpcodesNeverWritePastTheHostBuffer) {
  struct Row {
    int32_t opcode;
    int32_t index;
    // The size of the host's buffer with its terminator: a capacity of 9 leaves room for eight
    // characters.
    std::size_t capacity;
  };
  const Row rows[] = {{effGetParamName, 0, 9},
                      {effGetParamLabel, 0, 9},
                      {effGetParamDisplay, TestPlugin::kParams - 1, 9},
                      {effGetProgramName, 0, 24},
                      {effGetProgramNameIndexed, 0, 24},
                      {effGetEffectName, 0, 32},
                      {effGetVendorString, 0, 64},
                      {effGetProductString, 0, 64}};
  for (const Row& row : rows) {
    // Larger than the 201 bytes of the uncut text, so a missing cut would show as a changed guard
    // byte and not run off the array.
    char buffer[512];
    std::memset(buffer, kGuard, sizeof(buffer));
    dispatch(effect, row.opcode, row.index, 0, buffer);
    EXPECT_EQ(std::strlen(buffer), row.capacity - 1) << row.opcode;
    EXPECT_EQ(std::string(buffer), std::string(row.capacity - 1, 'x')) << row.opcode;
    // The terminator sits at capacity - 1, so the first byte that must be untouched is the one at
    // capacity.
    for (std::size_t i = row.capacity; i < sizeof(buffer); ++i)
      ASSERT_EQ(buffer[i], kGuard) << "opcode " << row.opcode << " wrote byte " << i;
  }
}

// The plug-in writes its text even when it answers false. The host's buffer can stay as it was
// only if the layer lets the plug-in write elsewhere and copies the text after a true answer.
TEST_F(LayerTest, FalseAnswersLeaveTheHostBufferUntouched) {
  char buffer[64];
  std::memset(buffer, kGuard, sizeof(buffer));
  EXPECT_EQ(dispatch(effect, effGetProgramNameIndexed, TestPlugin::kPrograms, 0, buffer), 0);
  EXPECT_EQ(dispatch(effect, effGetProgramNameIndexed, -1, 0, buffer), 0);
  for (char c : buffer) ASSERT_EQ(c, kGuard);
  EXPECT_EQ(dispatch(effect, effGetProgramNameIndexed, 1, 0, buffer), 1);
  // A null buffer is refused, not written.
  EXPECT_EQ(dispatch(effect, effGetVendorString, 0, 0, nullptr), 0);
  // Parameter names have no answer of their own to report, so 0 here mainly shows that the call
  // returns without a write through null.
  EXPECT_EQ(dispatch(effect, effGetParamName, 0, 0, nullptr), 0);
}

TEST_F(LayerTest, PinLabelsAreCutToTheirArrays) {
  // The bytes after the pin record catch a write that runs past its end.
  struct Guarded {
    VstPinProperties pin;
    char after[128];
  } g;
  std::memset(&g, kGuard, sizeof(g));
  ASSERT_EQ(dispatch(effect, effGetOutputProperties, 1, 0, &g.pin), 1);
  // The plug-in fills all 64 characters and leaves out the terminator; the layer has to put one in
  // the last place, which leaves 63.
  EXPECT_EQ(std::string(g.pin.label), std::string(63, 'x'));
  EXPECT_EQ(std::strlen(g.pin.shortLabel), 7u);
  EXPECT_EQ(g.pin.flags, 3);
  for (char c : g.after) ASSERT_EQ(c, kGuard);

  std::memset(&g, kGuard, sizeof(g));
  // The plug-in has outputs 0 and 1, so index 2 is refused and the record keeps its guard bytes.
  EXPECT_EQ(dispatch(effect, effGetOutputProperties, 2, 0, &g.pin), 0);
  EXPECT_EQ(g.pin.label[0], kGuard);
  // The plug-in doesn't override the input query, so the answer comes from the base class.
  EXPECT_EQ(dispatch(effect, effGetInputProperties, 0, 0, &g.pin), 0);
}

TEST_F(LayerTest, ParameterDisplayUsesTheNumberFormat) {
  // Set directly, so no parameter call is recorded.
  plugin->values[0] = 0.8f;
  char buffer[32];
  dispatch(effect, effGetParamDisplay, 0, 0, buffer);
  // Seven characters, which with the terminator stay within the nine bytes allowed for a display
  // text.
  EXPECT_STREQ(buffer, "0.80000");
}

TEST_F(LayerTest, ProgramAndStringOpcodesReachThePlugin) {
  dispatch(effect, effSetProgram, 0, 2);
  EXPECT_EQ(dispatch(effect, effGetProgram), 2);
  // A 64-bit value that would wrap to a valid program number is refused.
  dispatch(effect, effSetProgram, 0, (intptr_t{1} << 32) + 1);
  // Programs run from 0 to 3, so 4 is the first one refused. The program chosen at the start, 2,
  // has to outlive all three bad requests; the large value would have become 1 if cut to 32 bits.
  dispatch(effect, effSetProgram, 0, TestPlugin::kPrograms);
  dispatch(effect, effSetProgram, 0, -1);
  EXPECT_EQ(dispatch(effect, effGetProgram), 2);

  std::string longName(1000, 'n');
  dispatch(effect, effSetProgramName, 0, 0, longName.data());
  // The plug-in gets a shortened copy of the 1000 characters, one less than the scratch size to
  // leave room for the terminator.
  EXPECT_EQ(plugin->programName.size(), AudioEffect::kScratchTextSize - 1);

  char yes[] = "receiveVstMidiEvent";
  char no[] = "receiveVstTimeInfo";
  EXPECT_EQ(dispatch(effect, effCanDo, 0, 0, yes), 1);
  EXPECT_EQ(dispatch(effect, effCanDo, 0, 0, no), 0);
  // The layer has to answer this itself: the plug-in's canDo hands its text straight to strcmp,
  // which must not be given null.
  EXPECT_EQ(dispatch(effect, effCanDo, 0, 0, nullptr), 0);
  EXPECT_EQ(dispatch(effect, effGetVendorVersion), 106);
  EXPECT_EQ(dispatch(effect, effGetVstVersion), 2400);
  EXPECT_EQ(dispatch(effect, effGetPlugCategory), kPlugCategSynth);
  EXPECT_EQ(dispatch(effect, 9999), 0);  // unknown opcode
}

TEST_F(LayerTest, LifecycleOpcodesReachThePlugin) {
  dispatch(effect, effOpen);
  dispatch(effect, effSetSampleRate, 0, 0, nullptr, 48000.0f);
  dispatch(effect, effSetBlockSize, 0, 512);
  // A value of 1 resumes the plug-in and 0 suspends it, so each counter ends at 1.
  dispatch(effect, effMainsChanged, 0, 1);
  dispatch(effect, effMainsChanged, 0, 0);
  EXPECT_EQ(plugin->opens, 1);
  EXPECT_EQ(plugin->lastRate, 48000.0f);
  // lastRate shows that the plug-in's override was called, rate() that the base class stored the
  // value.
  EXPECT_EQ(plugin->rate(), 48000.0f);
  EXPECT_EQ(plugin->lastBlock, 512);
  EXPECT_EQ(plugin->block(), 512);
  EXPECT_EQ(plugin->resumes, 1);
  EXPECT_EQ(plugin->suspends, 1);

  // Rates and sizes no plug-in can work with are not passed on.
  for (float bad : {0.0f, -44100.0f, std::numeric_limits<float>::quiet_NaN(),
                    std::numeric_limits<float>::infinity()})
    dispatch(effect, effSetSampleRate, 0, 0, nullptr, bad);
  // The low 32 bits of 1 << 40 are all zero, so the size has to be checked before it is narrowed.
  for (intptr_t bad : {intptr_t{0}, intptr_t{-1}, intptr_t{1} << 40})
    dispatch(effect, effSetBlockSize, 0, bad);
  EXPECT_EQ(plugin->rate(), 48000.0f);
  EXPECT_EQ(plugin->block(), 512);
}

TEST_F(LayerTest, CloseDeletesThePlugin) {
  // Compared with a count taken here and not with a fixed number, so other living plug-ins would
  // not disturb the check.
  const int before = TestPlugin::live;
  EXPECT_EQ(dispatch(effect, effClose), 1);
  // Keeps TearDown from dispatching through the record that was just deleted.
  plugin = nullptr;
  EXPECT_EQ(TestPlugin::live, before - 1);
}

// A plug-in that serves nothing beyond the base classes, as hosts meet it
// while scanning: every opcode it does not serve answers 0 and leaves the
// host's memory as it was.
TEST(BarePlugin, UnservedOpcodesAnswerZeroAndWriteNothing) {
  Host::reset();
  // Has no owner in the test; the effClose at the end deletes it.
  AEffect* e = (new AudioEffectX(Host::callback, 1, 1))->getAeffect();
  struct Row {
    int32_t opcode;
    int32_t index;
    intptr_t value;
  };
  // The rows mix calls that look valid, such as a chunk of 16 bytes, with numbers like 80 and -1
  // that have no name here. All have to end the same way.
  const Row rows[] = {{effOpen, 0, 0},
                      {effMainsChanged, 0, 1},
                      {effMainsChanged, 0, 0},
                      {effGetVu, 0, 0},
                      {effEditOpen, 0, 0},
                      {effEditClose, 0, 0},
                      {effEditIdle, 0, 0},
                      {effIdentify, 0, 0},
                      {effGetChunk, 0, 0},
                      {effGetChunk, 1, 0},
                      {effSetChunk, 0, 16},
                      {effSetChunk, 1, 16},
                      {effProcessEvents, 0, 0},
                      {effString2Parameter, 0, 0},
                      {effGetProgramNameIndexed, 0, 0},
                      {effGetInputProperties, 0, 0},
                      {effGetOutputProperties, 0, 0},
                      {effGetPlugCategory, 0, 0},
                      {effSetSpeakerArrangement, 0, 0},
                      {effSetBypass, 0, 1},
                      {effGetEffectName, 0, 0},
                      {effGetVendorString, 0, 0},
                      {effGetProductString, 0, 0},
                      {effGetVendorVersion, 0, 0},
                      {effVendorSpecific, 1, 2},
                      {effCanDo, 0, 0},
                      {effGetTailSize, 0, 0},
                      {effGetParameterProperties, 0, 0},
                      {effKeysRequired, 0, 0},
                      {effEditKeyDown, 'a', 0},
                      {effEditKeyUp, 'a', 0},
                      {effSetEditKnobMode, 0, 2},
                      {effGetMidiProgramName, 0, 0},
                      {effGetMidiKeyName, 0, 0},
                      {effHasMidiProgramsChanged, 0, 0},
                      {effBeginSetProgram, 0, 0},
                      {effEndSetProgram, 0, 0},
                      {effGetSpeakerArrangement, 0, 0},
                      {effShellGetNextPlugin, 0, 0},
                      {effStartProcess, 0, 0},
                      {effStopProcess, 0, 0},
                      {effSetProcessPrecision, 0, 1},
                      {effGetNumMidiInputChannels, 0, 0},
                      {effGetNumMidiOutputChannels, 0, 0},
                      {80, 0, 0},
                      {-1, 0, 0}};
  for (const Row& row : rows) {
    // Terminated, so opcodes that read a text find its end.
    char buffer[512];
    std::memset(buffer, kGuard, sizeof(buffer));
    buffer[sizeof(buffer) - 1] = 0;
    // The same buffer goes in as the pointer for each opcode, whatever that opcode would expect
    // there. Opcodes that take a list or a record get guard bytes, so the base class has to answer
    // without following them.
    EXPECT_EQ(dispatch(e, row.opcode, row.index, row.value, buffer), 0) << row.opcode;
    for (std::size_t i = 0; i + 1 < sizeof(buffer); ++i)
      ASSERT_EQ(buffer[i], kGuard) << "opcode " << row.opcode << " wrote byte " << i;
  }
  // Without an editor the rectangle pointer is cleared, never left dangling.
  ERect* rect = reinterpret_cast<ERect*>(1);
  EXPECT_EQ(dispatch(e, effEditGetRect, 0, 0, &rect), 0);
  EXPECT_EQ(rect, nullptr);
  // None of the opcodes above may lead to an automation notice to the host.
  EXPECT_TRUE(Host::automations().empty());
  EXPECT_EQ(dispatch(e, effClose), 1);
}

TEST_F(LayerTest, HostParameterCallsReachThePlugin) {
  // Goes through the record's own function pointer, the second way in beside the dispatcher.
  effect->setParameter(effect, 1, 0.25f);
  EXPECT_EQ(effect->getParameter(effect, 1), 0.25f);
  EXPECT_TRUE(Host::automations().empty());  // the host's own change is not echoed
}

TEST_F(LayerTest, AutomationReportsOnlyTheHostsParameters) {
  // Declared parameters and pseudo-parameters (on-screen keys and the like).
  const int32_t indices[] = {0, 2, 3, -1, 500, 501, 1012};
  // With three parameters, 0 and 2 are real and 3 is the first index past the end. All seven calls
  // reach setParameter in order, but only the two real ones may be reported to the host.
  for (int32_t i : indices) plugin->automate(i, 0.75f);

  ASSERT_EQ(plugin->parameterCalls.size(), std::size(indices));
  for (std::size_t k = 0; k < std::size(indices); ++k)
    EXPECT_EQ(plugin->parameterCalls[k].first, indices[k]);

  const auto notices = Host::automations();
  ASSERT_EQ(notices.size(), 2u);
  EXPECT_EQ(notices[0].index, 0);
  EXPECT_EQ(notices[0].opt, 0.75f);
  EXPECT_EQ(notices[1].index, 2);
}

TEST_F(LayerTest, EditNoticesAreBoundedLikeAutomation) {
  // Refused before the host is asked: the single recorded call below comes from beginEdit(1), so
  // these two left none.
  EXPECT_FALSE(plugin->beginEdit(500));
  EXPECT_FALSE(plugin->endEdit(3));
  // The answer is not checked, because the recording host returns 0 for this opcode.
  plugin->beginEdit(1);
  ASSERT_EQ(Host::calls.size(), 1u);
  EXPECT_EQ(Host::calls[0].opcode, audioMasterBeginEdit);
  EXPECT_EQ(Host::calls[0].index, 1);
}

TEST_F(LayerTest, ProcessAddsAndProcessReplacingOverwrites) {
  float left[8], right[8];
  float* outs[2] = {left, right};
  std::fill(std::begin(left), std::end(left), 2.0f);
  std::fill(std::begin(right), std::end(right), 2.0f);
  // 2.0 was already in the buffers and the plug-in adds 1.0, hence 3. The input array may be null
  // here, as this plug-in does not read it.
  effect->process(effect, nullptr, outs, 8);
  EXPECT_EQ(left[7], 3.0f);
  EXPECT_EQ(right[0], 3.0f);
  effect->processReplacing(effect, nullptr, outs, 8);
  EXPECT_EQ(left[0], 0.5f);
  EXPECT_EQ(right[7], 0.5f);
  // Empty and negative blocks touch nothing.
  effect->process(effect, nullptr, outs, 0);
  // A count of -5 must not reach the plug-in's loop as a huge number of frames; the 0.5 from the
  // call before has to stay.
  effect->processReplacing(effect, nullptr, outs, -5);
  EXPECT_EQ(left[0], 0.5f);
  // A host that passes no output array gets no call rather than a crash.
  effect->process(effect, nullptr, nullptr, 8);
  effect->processReplacing(effect, nullptr, nullptr, 8);
}

TEST_F(LayerTest, EventsReachThePluginWithTheirOffsets) {
  VstMidiEvent on{};
  on.type = kVstMidiType;
  on.byteSize = sizeof(VstMidiEvent);
  on.deltaFrames = 17;
  on.midiData[0] = static_cast<char>(0x90);
  on.midiData[1] = 60;
  on.midiData[2] = 90;
  VstEvent sysex{};
  sysex.type = kVstSysExType;
  // Copies note, velocity and size from the note-on; offset and status are changed below.
  VstMidiEvent off = on;
  off.deltaFrames = 40;
  off.midiData[0] = static_cast<char>(0x80);

  // A host allocates the pointer array to the length it needs.
  auto storage = std::make_unique<char[]>(sizeof(VstEvents) + sizeof(VstEvent*));
  auto* list = reinterpret_cast<VstEvents*>(storage.get());
  list->numEvents = 3;
  list->reserved = 0;
  list->events[0] = reinterpret_cast<VstEvent*>(&on);
  // Placed between the two MIDI events to show that the plug-in still receives what follows an
  // event of another type.
  list->events[1] = &sysex;
  (&list->events[0])[2] = reinterpret_cast<VstEvent*>(&off);

  EXPECT_EQ(dispatch(effect, effProcessEvents, 0, 0, list), 1);
  ASSERT_EQ(plugin->midi.size(), 2u);
  EXPECT_EQ(plugin->midi[0].deltaFrames, 17);
  // midiData holds plain chars. Where char is signed, 0x90 reads as -112 and would not compare
  // equal without the cast.
  EXPECT_EQ(static_cast<unsigned char>(plugin->midi[0].midiData[0]), 0x90);
  EXPECT_EQ(plugin->midi[0].midiData[2], 90);
  EXPECT_EQ(plugin->midi[1].deltaFrames, 40);
  EXPECT_EQ(plugin->otherEvents, 1);
  EXPECT_EQ(dispatch(effect, effProcessEvents, 0, 0, nullptr), 0);
}

TEST_F(LayerTest, WantEventsAsksTheHostForMidi) {
  plugin->wantEvents();
  ASSERT_EQ(Host::calls.size(), 1u);
  EXPECT_EQ(Host::calls[0].opcode, audioMasterWantMidi);
  // The value of 1 comes from the default argument of wantEvents.
  EXPECT_EQ(Host::calls[0].value, 1);
}

TEST_F(LayerTest, EditorSetsTheFlagAndDiesWithThePlugin) {
  const int before = CountingEditor::live;
  // The pointer isn't kept: the editor attaches itself to the plug-in in its constructor and
  // belongs to it from then on.
  new CountingEditor(plugin);
  EXPECT_TRUE(effect->flags & effFlagsHasEditor);
  EXPECT_EQ(CountingEditor::live, before + 1);
  // Starts as a bad address, so the null seen afterwards must have been written by the layer.
  // CountingEditor supplies no rectangle.
  ERect* rect = reinterpret_cast<ERect*>(1);
  EXPECT_EQ(dispatch(effect, effEditGetRect, 0, 0, &rect), 0);
  EXPECT_EQ(rect, nullptr);
  dispatch(effect, effClose);
  // The editor has to be gone as well, though the test never deleted it; its count returns to the
  // earlier value.
  plugin = nullptr;
  EXPECT_EQ(CountingEditor::live, before);
}

namespace {
class KeyEditor : public AEffEditor {
 public:
  using AEffEditor::AEffEditor;
  std::vector<VstKeyCode> keys;
  // Answers true here and false for key up, so the test can see that the dispatcher returns the
  // editor's own answer.
  bool onKeyDown(VstKeyCode& key) override {
    keys.push_back(key);
    return true;
  }
  bool onKeyUp(VstKeyCode& key) override {
    keys.push_back(key);
    return false;
  }
};
}  // namespace

TEST_F(LayerTest, EditorKeysCarryCharacterKeyAndModifiers) {
  auto* editor = new KeyEditor(plugin);
  // The index carries the character, value the virtual key and opt the modifiers as a float, here
  // 4.0 for 4.
  EXPECT_EQ(dispatch(effect, effEditKeyDown, 'a', 3, nullptr, 4.0f), 1);
  EXPECT_EQ(dispatch(effect, effEditKeyUp, 'a', 3, nullptr, 4.0f), 0);
  // Modifier values no host means are read as none.
  for (float bad : {std::numeric_limits<float>::quiet_NaN(), 1.0e30f, -3.0f,
                    std::numeric_limits<float>::infinity()})
    dispatch(effect, effEditKeyDown, 'b', 0, nullptr, bad);
  // Two calls with a valid modifier and four with a bad one. The bad ones still arrive as key
  // presses; they just lose their modifier, which the loop from entry 2 on checks.
  ASSERT_EQ(editor->keys.size(), 6u);
  EXPECT_EQ(editor->keys[0].character, 'a');
  EXPECT_EQ(editor->keys[0].virt, 3);
  EXPECT_EQ(editor->keys[0].modifier, 4);
  for (std::size_t i = 2; i < editor->keys.size(); ++i) EXPECT_EQ(editor->keys[i].modifier, 0) << i;
}

namespace {
class ChunkPlugin : public AudioEffectX {
 public:
  explicit ChunkPlugin(audioMasterCallback m) : AudioEffectX(m, 2, 1) { programsAreChunks(); }
  char state[12] = "bank-state";
  bool lastGetPreset = false, lastSetPreset = false;
  int32_t lastSetSize = -1;
  void* lastSetData = nullptr;
  // Hands out a pointer to the plug-in's own array, so the caller must not free it and can read it
  // only while the plug-in lives.
  int32_t getChunk(void** data, bool isPreset) override {
    lastGetPreset = isPreset;
    *data = state;
    // Two different sizes, 4 for a program and 12 for the bank, so the answer alone tells which
    // one was asked for.
    return isPreset ? 4 : static_cast<int32_t>(sizeof(state));
  }
  int32_t setChunk(void* data, int32_t byteSize, bool isPreset) override {
    lastSetData = data;
    lastSetSize = byteSize;
    lastSetPreset = isPreset;
    return 1;
  }
};
}  // namespace

// Chunk opcodes: index 0 is the bank, 1 one program; the data pointer goes
// through ptr, the size of a chunk to load through value.
TEST(ChunkOpcodes, IndexSelectsBankOrProgramAndValueCarriesTheSize) {
  Host::reset();
  auto* plugin = new ChunkPlugin(Host::callback);
  AEffect* e = plugin->getAeffect();
  EXPECT_TRUE(e->flags & effFlagsProgramChunks);

  void* data = nullptr;
  EXPECT_EQ(dispatch(e, effGetChunk, 0, 0, &data), static_cast<intptr_t>(sizeof(plugin->state)));
  EXPECT_FALSE(plugin->lastGetPreset);
  // The same address, not just the same bytes: the layer passes the plug-in's pointer through
  // without a copy.
  EXPECT_EQ(data, plugin->state);
  EXPECT_EQ(dispatch(e, effGetChunk, 1, 0, &data), 4);
  EXPECT_TRUE(plugin->lastGetPreset);

  char incoming[40] = {};
  EXPECT_EQ(dispatch(e, effSetChunk, 1, sizeof(incoming), incoming), 1);
  EXPECT_EQ(plugin->lastSetData, incoming);
  // The size of the incoming array, carried by value.
  EXPECT_EQ(plugin->lastSetSize, 40);
  EXPECT_TRUE(plugin->lastSetPreset);
  EXPECT_EQ(dispatch(e, effSetChunk, 0, 8, incoming), 1);
  EXPECT_FALSE(plugin->lastSetPreset);

  // No data pointer, or a size that is negative or beyond 32 bits: refused.
  plugin->lastSetSize = -1;
  EXPECT_EQ(dispatch(e, effGetChunk, 0, 0, nullptr), 0);
  EXPECT_EQ(dispatch(e, effSetChunk, 0, 8, nullptr), 0);
  EXPECT_EQ(dispatch(e, effSetChunk, 0, -8, incoming), 0);
  // The low 32 bits of 1 << 33 are zero, so a plain cast would turn this into an empty chunk
  // instead of a refusal.
  EXPECT_EQ(dispatch(e, effSetChunk, 0, intptr_t{1} << 33, incoming), 0);
  // Still the value set before the refused calls, which shows that setChunk was not reached.
  EXPECT_EQ(plugin->lastSetSize, -1);
  // There is no fixture here to close the effect, so the test deletes the plug-in itself.
  dispatch(e, effClose);
}

TEST(NumberText, Long2String) {
  struct Row {
    int32_t value;
    const char* text;
  };
  // Numbers are set to the right in seven characters, the sign included. 9999999 and -999999 are
  // the last that fit; one step further on either side gives Huge.
  const Row rows[] = {{2, "      2"},       {-15, "    -15"},   {9999999, "9999999"},
                      {-999999, "-999999"}, {10000000, "Huge"}, {-1000000, "Huge"}};
  for (const Row& r : rows) {
    char text[16];
    AudioEffect::long2string(r.value, text);
    EXPECT_STREQ(text, r.text) << r.value;
  }
}

TEST(NumberText, Float2String) {
  struct Row {
    float value;
    const char* text;
  };
  // The text has seven characters, and the decimals give way as the rest grows: 0.80000, 12.5000,
  // then 1234567 with no point. A minus sign costs a decimal as well. 9.999999 rounds up to 10 and
  // needs two places before the point, so it has four decimals, not five. Negative zero loses its
  // sign.
  const Row rows[] = {{0.8f, "0.80000"},
                      {1.0f, "1.00000"},
                      {0.0f, "0.00000"},
                      {-0.0f, "0.00000"},
                      {12.5f, "12.5000"},
                      {-0.5f, "-0.5000"},
                      {9.999999f, "10.0000"},
                      {1234567.0f, "1234567"},
                      {-123456.0f, "-123456"},
                      {1.0e8f, "Huge"},
                      {-1.0e7f, "Huge"},
                      {std::nanf(""), "NaN"},
                      {std::numeric_limits<float>::infinity(), "Inf"}};
  for (const Row& r : rows) {
    char text[16];
    AudioEffect::float2string(r.value, text);
    EXPECT_STREQ(text, r.text) << r.value;
  }
}

TEST(NumberText, BoundedToTheGivenLength) {
  char text[8];
  std::memset(text, kGuard, sizeof(text));
  // The length counts the terminator, so 4 leaves three characters of 0.80000, and the byte at
  // index 4 is not touched.
  AudioEffect::float2string(0.8f, text, 4);
  EXPECT_STREQ(text, "0.8");
  EXPECT_EQ(text[4], kGuard);
  // With a length of 0 there is no room even for a terminator, so nothing is written and the
  // earlier text stays.
  AudioEffect::long2string(5, text, 0);
  EXPECT_STREQ(text, "0.8");
}
