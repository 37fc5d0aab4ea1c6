#pragma once

// Instruments: a pool of notes handed over by the instrument (SetNotes), the
// group elements that hold the sounding notes, and the render that clears
// the output buffers and lets every note in use add itself.
//
// Threads: StartNote, StopNote and the all-notes/all-sound handlers may run
// on any thread (the host's MIDI thread, a view's user-interface thread);
// they only post a note command to a lock-free queue. The render thread
// applies the commands at the top of the next render, in the order they were
// posted, before the notes render. Nothing in the render locks or allocates.

#include <atomic>
#include <cstddef>
#include <memory>

#include "EventQueue.h"
#include "MusicDeviceBase.h"

class AUInstrumentBase;
class SynthGroupElement;

enum SynthNoteState : UInt8 {
  kNoteState_Unset = 0,     // free
  kNoteState_Attacked = 1,  // key down
  kNoteState_Released = 2,  // key up, still sounding
};

// One note of the pool. A note stays in use (and is rendered every slice)
// from its attack until it is killed; a note whose sound has ended would
// call NoteEnded, which TestNote-like notes that never end do not need.
class SynthNote {
 public:
  SynthNote() = default;
  virtual ~SynthNote() = default;
  SynthNote(const SynthNote&) = delete;
  SynthNote& operator=(const SynthNote&) = delete;

  // Adds the note's sound for `frames` frames to the buffers.
  virtual OSStatus Render(UInt32 frames, AudioBufferList& buffers) = 0;
  virtual void Attack(const MusicDeviceNoteParams& params) = 0;
  virtual Float32 Amplitude() = 0;
  virtual void Release(UInt32 /*frame*/) {}
  virtual void Kill(UInt32 /*frame*/) {}

  // The instrument's output sample rate.
  Float64 SampleRate() const;
  // A value of the instrument's global parameters (0 before the note joins
  // an instrument).
  AudioUnitParameterValue GetGlobalParameter(AudioUnitParameterID id) const;

  // Null until the instrument first attacks the note (render thread).
  SynthGroupElement* GetGroup() const { return group_; }
  SynthNoteState GetState() const { return state_; }
  bool IsActive() const { return state_ != kNoteState_Unset; }
  UInt8 GetMidiKey() const { return key_; }
  // Ends the note: it leaves its group's lists and returns to the pool.
  void NoteEnded() { state_ = kNoteState_Unset; }

 private:
  friend class AUInstrumentBase;
  AUInstrumentBase* instrument_ = nullptr;
  SynthGroupElement* group_ = nullptr;
  SynthNoteState state_ = kNoteState_Unset;
  UInt8 key_ = 0;
  UInt64 age_ = 0;
};

// A group (one per MIDI channel) in the group scope.
class SynthGroupElement : public AUElement {
 public:
  SynthGroupElement(AUBase* owner, MusicDeviceGroupID id) : AUElement(owner), id_(id) {}
  MusicDeviceGroupID GetGroupID() const { return id_; }

 private:
  MusicDeviceGroupID id_;
};

class AUInstrumentBase : public MusicDeviceBase {
 public:
  static constexpr std::size_t kNoteCommandQueueSize = 1024;

  AUInstrumentBase(ComponentInstance instance, UInt32 numInputs, UInt32 numOutputs,
                   UInt32 numGroups = 16, UInt32 numParts = 0);
  ~AUInstrumentBase() override;

  ComponentResult Initialize() override;
  void Cleanup() override;
  ComponentResult Reset(AudioUnitScope scope, AudioUnitElement element) override;

  // Hands the instrument its note pool: numNotes notes of noteSize bytes each
  // starting at `notes`, at most maxActiveNotes sounding at once. The pool
  // stays the instrument's until Cleanup.
  void SetNotes(UInt32 numNotes, UInt32 maxActiveNotes, SynthNote* notes, std::size_t noteSize);
  UInt32 GetNumNotes() const { return numNotes_; }

  OSStatus StartNote(MusicDeviceInstrumentID instrument, MusicDeviceGroupID group,
                     NoteInstanceID* outNote, UInt32 offset,
                     const MusicDeviceNoteParams& params) override;
  OSStatus StopNote(MusicDeviceGroupID group, NoteInstanceID note, UInt32 offset) override;

  ComponentResult Render(AudioUnitRenderActionFlags& flags, const AudioTimeStamp& time,
                         UInt32 frames, AudioBufferList& data) override;

 protected:
  std::unique_ptr<AUElement> CreateElement(AudioUnitScope scope, AudioUnitElement index) override;

  OSStatus HandlePitchWheel(UInt8 channel, UInt8 lsb, UInt8 msb, UInt32 startFrame) override;
  OSStatus HandleChannelPressure(UInt8 channel, UInt8 value, UInt32 startFrame) override;
  OSStatus HandleControlChange(UInt8 channel, UInt8 controller, UInt8 value,
                               UInt32 startFrame) override;
  OSStatus HandleProgramChange(UInt8 channel, UInt8 value) override;
  OSStatus HandlePolyPressure(UInt8 channel, UInt8 key, UInt8 value, UInt32 startFrame) override;
  OSStatus HandleResetAllControllers(UInt8 channel) override;
  // Releases every note of the group.
  OSStatus HandleAllNotesOff(UInt8 channel) override;
  // Ends every note of the group at once.
  OSStatus HandleAllSoundOff(UInt8 channel) override;

 private:
  enum class Command : UInt8 { Start, Stop, ReleaseAll, KillAll };
  struct NoteCommand {
    Command command;
    UInt8 key;
    UInt8 velocity;
    MusicDeviceGroupID group;
    UInt32 frame;
  };

  SynthNote* NoteAt(UInt32 i) const;
  SynthGroupElement* GroupFor(MusicDeviceGroupID group) const;
  OSStatus Post(const NoteCommand& c);
  void Apply(const NoteCommand& c);
  void KillAllNotes(SynthGroupElement* group);

  rt::EventQueue<NoteCommand> commands_{kNoteCommandQueueSize};
  std::atomic<bool> poolReady_{false};
  SynthNote* notes_ = nullptr;
  std::size_t noteSize_ = 0;
  UInt32 numNotes_ = 0;
  UInt32 maxActive_ = 0;
  UInt64 clock_ = 0;
};

// An instrument with one timbre on every group.
class AUMonotimbralInstrumentBase : public AUInstrumentBase {
 public:
  AUMonotimbralInstrumentBase(ComponentInstance instance, UInt32 numInputs, UInt32 numOutputs,
                              UInt32 numGroups = 16, UInt32 numParts = 0)
      : AUInstrumentBase(instance, numInputs, numOutputs, numGroups, numParts) {}
};
