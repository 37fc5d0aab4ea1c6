#pragma once

// A music device: an Audio Unit that takes MIDI. MIDI is accepted only while
// the unit is initialised. Note-on and note-off become StartNote and
// StopNote, which the instrument base implements.

#include "AUBase.h"
#include "AUMIDIBase.h"

inline constexpr MusicDeviceInstrumentID kMusicNoteEvent_UseGroupInstrument = 0xFFFFFFFF;

class MusicDeviceBase : public AUBase, public AUMIDIBase {
 public:
  MusicDeviceBase(ComponentInstance instance, UInt32 numInputs, UInt32 numOutputs,
                  UInt32 numGroups = 0, UInt32 numParts = 0)
      : AUBase(instance, numInputs, numOutputs, numGroups, numParts) {}

  // A MIDI message from the host, at `offset` frames into the next render.
  OSStatus MIDIEvent(UInt32 status, UInt32 data1, UInt32 data2, UInt32 offset);

  virtual OSStatus StartNote(MusicDeviceInstrumentID instrument, MusicDeviceGroupID group,
                             NoteInstanceID* outNote, UInt32 offset,
                             const MusicDeviceNoteParams& params);
  virtual OSStatus StopNote(MusicDeviceGroupID group, NoteInstanceID note, UInt32 offset);

  ComponentResult GetPropertyInfo(AudioUnitPropertyID id, AudioUnitScope scope,
                                  AudioUnitElement element, UInt32& size,
                                  Boolean& writable) override {
    return AUBase::GetPropertyInfo(id, scope, element, size, writable);
  }
  ComponentResult GetProperty(AudioUnitPropertyID id, AudioUnitScope scope,
                              AudioUnitElement element, void* data) override {
    return AUBase::GetProperty(id, scope, element, data);
  }

  static ComponentResult ComponentEntryDispatch(ComponentParameters* params, MusicDeviceBase* unit);

 protected:
  OSStatus HandleNoteOn(UInt8 channel, UInt8 note, UInt8 velocity, UInt32 startFrame) override;
  OSStatus HandleNoteOff(UInt8 channel, UInt8 note, UInt8 velocity, UInt32 startFrame) override;
};
