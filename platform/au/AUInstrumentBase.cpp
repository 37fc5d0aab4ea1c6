/*
 * Queues note calls as commands and turns them into changes of a note pool at the start of each
 * render. SetNotes publishes the pool through poolReady_, which Post, Reset and Render test before
 * they go on; Cleanup takes it down again. Post is the one way into the queue, and Apply, called
 * from Render, picks, releases and kills the notes. Commands and notes are matched by group
 * element and key.
 */
#include "AUInstrumentBase.h"

#include <cstring>

Float64 SynthNote::SampleRate() const {
  return instrument_ != nullptr ? instrument_->GetSampleRate() : AUBase::kDefaultSampleRate;
}

// An instrument that has no global element also reads as 0.
AudioUnitParameterValue SynthNote::GetGlobalParameter(AudioUnitParameterID id) const {
  if (instrument_ == nullptr || instrument_->Globals() == nullptr) return 0.0f;
  return instrument_->Globals()->GetParameter(id);
}

AUInstrumentBase::AUInstrumentBase(ComponentInstance instance, UInt32 numInputs, UInt32 numOutputs,
                                   UInt32 numGroups, UInt32 numParts)
    : MusicDeviceBase(instance, numInputs, numOutputs, numGroups, numParts) {}

AUInstrumentBase::~AUInstrumentBase() = default;

std::unique_ptr<AUElement> AUInstrumentBase::CreateElement(AudioUnitScope scope,
                                                           AudioUnitElement index) {
  // Group elements must be of this type, because GroupFor casts to it without a check.
  if (scope == kAudioUnitScope_Group) return std::make_unique<SynthGroupElement>(this, index);
  return MusicDeviceBase::CreateElement(scope, index);
}

ComponentResult AUInstrumentBase::Initialize() {
  const ComponentResult r = MusicDeviceBase::Initialize();
  if (r != noErr) return r;
  // GroupFor falls back on group 0, so a unit without groups would leave it nothing to return.
  if (GetNumberOfElements(kAudioUnitScope_Group) == 0) return kAudioUnitErr_FailedInitialization;
  return noErr;
}

void AUInstrumentBase::Cleanup() {
  // The host renders no more: commands still queued refer to the pool that
  // goes away now.
  poolReady_.store(false, std::memory_order_release);
  commands_.drain([](const NoteCommand&) {});
  commands_.takeOverflow();
  for (UInt32 i = 0; i < numNotes_; ++i) {
    SynthNote* n = NoteAt(i);
    // The notes are freed without a call of Kill or Release. This has to happen while notes_ and
    // numNotes_ still describe the pool.
    n->state_ = kNoteState_Unset;
  }
  notes_ = nullptr;
  numNotes_ = 0;
  maxActive_ = 0;
  MusicDeviceBase::Cleanup();
}

void AUInstrumentBase::SetNotes(UInt32 numNotes, UInt32 maxActiveNotes, SynthNote* notes,
                                std::size_t noteSize) {
  // The flag goes down first and comes up last. Its release store pairs with the acquire loads in
  // Post and Render, so a thread that reads true also sees the pool fields written before it.
  poolReady_.store(false, std::memory_order_release);
  notes_ = notes;
  noteSize_ = noteSize;
  // A null pool, or a stride too small for a SynthNote, counts as no notes; poolReady_ then stays
  // false and Post refuses commands.
  numNotes_ = notes != nullptr && noteSize >= sizeof(SynthNote) ? numNotes : 0;
  maxActive_ = maxActiveNotes < numNotes_ ? maxActiveNotes : numNotes_;
  for (UInt32 i = 0; i < numNotes_; ++i) NoteAt(i)->instrument_ = this;
  poolReady_.store(numNotes_ > 0, std::memory_order_release);
}

// Steps by noteSize_ bytes, since the pool holds objects of a subclass that may be larger than
// SynthNote: with 200-byte notes, note 3 starts 600 bytes in. Plain indexing of notes_ would land
// inside an object.
SynthNote* AUInstrumentBase::NoteAt(UInt32 i) const {
  return reinterpret_cast<SynthNote*>(reinterpret_cast<char*>(notes_) + i * noteSize_);
}

// A group number with no element is served by group 0, for starts and stops alike, so a note
// started that way can still be stopped.
SynthGroupElement* AUInstrumentBase::GroupFor(MusicDeviceGroupID group) const {
  AUElement* e = GetElement(kAudioUnitScope_Group, group);
  if (e == nullptr) e = GetElement(kAudioUnitScope_Group, 0);
  return static_cast<SynthGroupElement*>(e);
}

OSStatus AUInstrumentBase::Post(const NoteCommand& c) {
  // No pool (before Initialize, after Cleanup): no note to start or stop.
  if (!poolReady_.load(std::memory_order_acquire)) return kAudioUnitErr_Uninitialized;
  return commands_.push(c) ? noErr : memFullErr;
}

OSStatus AUInstrumentBase::StartNote(MusicDeviceInstrumentID, MusicDeviceGroupID group,
                                     NoteInstanceID* outNote, UInt32 offset,
                                     const MusicDeviceNoteParams& params) {
  // The negated test sends NaN to 0 along with negative values, and the range is settled before
  // the cast, which is undefined for values that do not fit. Fractions are cut: 60.9 gives 60, and
  // 200 gives 127.
  const auto clamp7 = [](Float32 v) -> UInt8 {
    if (!(v >= 0.0f)) return 0;
    return v >= 127.0f ? 127 : static_cast<UInt8>(v);
  };
  const UInt8 key = clamp7(params.mPitch);
  // The key doubles as the note's id, so StopNote can find the note by group and key alone.
  if (outNote != nullptr) *outNote = key;
  return Post({Command::Start, key, clamp7(params.mVelocity), group, offset});
}

OSStatus AUInstrumentBase::StopNote(MusicDeviceGroupID group, NoteInstanceID note, UInt32 offset) {
  return Post({Command::Stop, static_cast<UInt8>(note & 0x7F), 0, group, offset});
}

// A null group means the notes of every group. Kill runs before the state is cleared, so the note
// still counts as active inside it.
void AUInstrumentBase::KillAllNotes(SynthGroupElement* group) {
  for (UInt32 i = 0; i < numNotes_; ++i) {
    SynthNote* n = NoteAt(i);
    if (n->IsActive() && (group == nullptr || n->group_ == group)) {
      n->Kill(0);
      n->state_ = kNoteState_Unset;
    }
  }
}

void AUInstrumentBase::Apply(const NoteCommand& c) {
  SynthGroupElement* group = GroupFor(c.group);
  switch (c.command) {
    case Command::Start: {
      // A free note, else the oldest sounding one is taken over.
      UInt32 active = 0;
      SynthNote* chosen = nullptr;
      SynthNote* oldest = nullptr;
      for (UInt32 i = 0; i < numNotes_; ++i) {
        SynthNote* n = NoteAt(i);
        if (n->IsActive()) {
          ++active;
          if (oldest == nullptr || n->age_ < oldest->age_) oldest = n;
        } else if (chosen == nullptr) {
          chosen = n;
        }
      }
      // The limit counts released notes that still sound. With 16 notes and a limit of 8, the
      // ninth start takes over the oldest note although eight are free.
      if (chosen == nullptr || active >= maxActive_) {
        if (oldest == nullptr) return;
        oldest->Kill(c.frame);
        oldest->state_ = kNoteState_Unset;
        chosen = oldest;
      }
      chosen->group_ = group;
      chosen->key_ = c.key;
      chosen->state_ = kNoteState_Attacked;
      // The clock grows by one with each start, so the smallest age marks the note that started
      // first.
      chosen->age_ = ++clock_;
      const MusicDeviceNoteParams params{2, static_cast<Float32>(c.key),
                                         static_cast<Float32>(c.velocity)};
      chosen->Attack(params);
      break;
    }
    case Command::Stop:
      for (UInt32 i = 0; i < numNotes_; ++i) {
        SynthNote* n = NoteAt(i);
        // Notes already released are passed over, so none is released twice. If the same key was
        // started twice in the group, one stop releases both.
        if (n->state_ == kNoteState_Attacked && n->group_ == group && n->key_ == c.key) {
          n->Release(c.frame);
          n->state_ = kNoteState_Released;
        }
      }
      break;
    case Command::ReleaseAll:
      for (UInt32 i = 0; i < numNotes_; ++i) {
        SynthNote* n = NoteAt(i);
        if (n->state_ == kNoteState_Attacked && n->group_ == group) {
          n->Release(c.frame);
          n->state_ = kNoteState_Released;
        }
      }
      break;
    case Command::KillAll:
      KillAllNotes(group);
      break;
  }
}

ComponentResult AUInstrumentBase::Reset(AudioUnitScope scope, AudioUnitElement element) {
  if (scope == kAudioUnitScope_Global && poolReady_.load(std::memory_order_acquire)) {
    // The kills are queued, not done here, so they take effect when the next render drains the
    // queue.
    for (UInt32 g = 0; g < GetNumberOfElements(kAudioUnitScope_Group); ++g)
      Post({Command::KillAll, 0, 0, g, 0});
  }
  return MusicDeviceBase::Reset(scope, element);
}

ComponentResult AUInstrumentBase::Render(AudioUnitRenderActionFlags&, const AudioTimeStamp&,
                                         UInt32 frames, AudioBufferList& data) {
  // Notes add to the buffers, so these must start at zero; it also makes a render without a pool
  // silent. Each buffer is cleared for one Float32 per frame.
  for (UInt32 i = 0; i < data.mNumberBuffers; ++i)
    std::memset(data.mBuffers[i].mData, 0, frames * sizeof(Float32));
  if (!poolReady_.load(std::memory_order_acquire)) return noErr;
  commands_.drain([this](const NoteCommand& c) { Apply(c); });
  if (commands_.takeOverflow()) KillAllNotes(nullptr);  // a lost note-off must not hang
  for (UInt32 i = 0; i < numNotes_; ++i) {
    SynthNote* n = NoteAt(i);
    if (!n->IsActive()) continue;
    // The first note that fails ends the render, and the notes after it add nothing to this slice.
    const OSStatus r = n->Render(frames, data);
    if (r != noErr) return r;
  }
  return noErr;
}

// Accepts the message and queues nothing, as do the five handlers below; a subclass that overrides
// one runs on the delivering thread, not in the render.
OSStatus AUInstrumentBase::HandlePitchWheel(UInt8, UInt8, UInt8, UInt32) {
  return noErr;
}
OSStatus AUInstrumentBase::HandleChannelPressure(UInt8, UInt8, UInt32) {
  return noErr;
}
OSStatus AUInstrumentBase::HandleControlChange(UInt8, UInt8, UInt8, UInt32) {
  return noErr;
}
OSStatus AUInstrumentBase::HandleProgramChange(UInt8, UInt8) {
  return noErr;
}
OSStatus AUInstrumentBase::HandlePolyPressure(UInt8, UInt8, UInt8, UInt32) {
  return noErr;
}
OSStatus AUInstrumentBase::HandleResetAllControllers(UInt8) {
  return noErr;
}

// The MIDI channel serves directly as the group number.
OSStatus AUInstrumentBase::HandleAllNotesOff(UInt8 channel) {
  return Post({Command::ReleaseAll, 0, 0, channel, 0});
}

OSStatus AUInstrumentBase::HandleAllSoundOff(UInt8 channel) {
  return Post({Command::KillAll, 0, 0, channel, 0});
}
