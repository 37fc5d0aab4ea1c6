/*
 * Unpacks a host's component calls into typed calls on a music device, and turns MIDI notes into
 * the same StartNote and StopNote that a host can reach directly. MIDIEvent checks for
 * initialisation itself; the other two do not, so ComponentEntryDispatch checks on their behalf.
 * Other selectors go on to AUBase.
 */
#include "MusicDeviceBase.h"

namespace {
// params[i] holds the address of an argument, so T must be the exact type stored there. The index
// is not checked: test paramSize, a count of arguments here, first.
template <class T>
T arg(const ComponentParameters* p, int i) {
  return *static_cast<T*>(p->params[i]);
}
}  // namespace

OSStatus MusicDeviceBase::MIDIEvent(UInt32 status, UInt32 data1, UInt32 data2, UInt32 offset) {
  if (!IsInitialized()) return kAudioUnitErr_Uninitialized;
  // Tested before the cast, which would cut 0x190 down to 0x90, a note-on.
  if (status > 0xFF) return noErr;
  return HandleMidiEvent(static_cast<UInt8>(status), static_cast<UInt8>(data1 & 0x7F),
                         static_cast<UInt8>(data2 & 0x7F), offset);
}

OSStatus MusicDeviceBase::StartNote(MusicDeviceInstrumentID, MusicDeviceGroupID, NoteInstanceID*,
                                    UInt32, const MusicDeviceNoteParams&) {
  return noErr;
}

OSStatus MusicDeviceBase::StopNote(MusicDeviceGroupID, NoteInstanceID, UInt32) {
  return noErr;
}

OSStatus MusicDeviceBase::HandleNoteOn(UInt8 channel, UInt8 note, UInt8 velocity,
                                       UInt32 startFrame) {
  const MusicDeviceNoteParams params{2, static_cast<Float32>(note), static_cast<Float32>(velocity)};
  NoteInstanceID id = 0;
  return StartNote(kMusicNoteEvent_UseGroupInstrument, channel, &id, startFrame, params);
}

// The key number stands in for the note instance: key 60 arrives in StopNote as id 60, which is
// why HandleNoteOn can drop the id it gets back.
OSStatus MusicDeviceBase::HandleNoteOff(UInt8 channel, UInt8 note, UInt8, UInt32 startFrame) {
  return StopNote(channel, note, startFrame);
}

ComponentResult MusicDeviceBase::ComponentEntryDispatch(ComponentParameters* p,
                                                        MusicDeviceBase* unit) {
  if (unit == nullptr) return badComponentInstance;
  switch (p->what) {
    case kMusicDeviceMIDIEventSelect:
      if (p->paramSize < 4) return paramErr;
      return unit->MIDIEvent(arg<UInt32>(p, 0), arg<UInt32>(p, 1), arg<UInt32>(p, 2),
                             arg<UInt32>(p, 3));
    case kMusicDeviceStartNoteSelect: {
      if (p->paramSize < 5) return paramErr;
      if (!unit->IsInitialized()) return kAudioUnitErr_Uninitialized;
      const auto* params = arg<const MusicDeviceNoteParams*>(p, 4);
      // StartNote takes a reference, so null has to stop here.
      if (params == nullptr) return paramErr;
      return unit->StartNote(arg<MusicDeviceInstrumentID>(p, 0), arg<MusicDeviceGroupID>(p, 1),
                             arg<NoteInstanceID*>(p, 2), arg<UInt32>(p, 3), *params);
    }
    case kMusicDeviceStopNoteSelect:
      if (p->paramSize < 3) return paramErr;
      if (!unit->IsInitialized()) return kAudioUnitErr_Uninitialized;
      return unit->StopNote(arg<MusicDeviceGroupID>(p, 0), arg<NoteInstanceID>(p, 1),
                            arg<UInt32>(p, 2));
    default:
      return AUBase::ComponentEntryDispatch(p, unit);
  }
}
