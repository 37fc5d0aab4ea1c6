#pragma once

// MIDI decoding for units that take MIDI: one channel message becomes one
// call of a handler. A note-on with velocity 0 is a note-off; controller 120
// is all sound off, 121 reset all controllers, 123 all notes off, every
// other controller a control change. The handlers run on the thread that
// delivers the message; each does nothing and answers noErr unless a
// subclass overrides it.

#include "AudioUnitTypes.h"

class AUMIDIBase {
 public:
  virtual ~AUMIDIBase() = default;

  // status with its channel in the low four bits; data bytes are masked to
  // seven bits; system messages (0xF0 and up) and bytes without the status
  // bit are ignored (noErr).
  OSStatus HandleMidiEvent(UInt8 status, UInt8 data1, UInt8 data2, UInt32 startFrame);

 protected:
  virtual OSStatus HandleNoteOn(UInt8 channel, UInt8 note, UInt8 velocity, UInt32 startFrame);
  virtual OSStatus HandleNoteOff(UInt8 channel, UInt8 note, UInt8 velocity, UInt32 startFrame);
  virtual OSStatus HandleControlChange(UInt8 channel, UInt8 controller, UInt8 value,
                                       UInt32 startFrame);
  virtual OSStatus HandlePitchWheel(UInt8 channel, UInt8 lsb, UInt8 msb, UInt32 startFrame);
  virtual OSStatus HandleChannelPressure(UInt8 channel, UInt8 value, UInt32 startFrame);
  virtual OSStatus HandleProgramChange(UInt8 channel, UInt8 value);
  virtual OSStatus HandlePolyPressure(UInt8 channel, UInt8 key, UInt8 value, UInt32 startFrame);
  virtual OSStatus HandleResetAllControllers(UInt8 channel);
  virtual OSStatus HandleAllNotesOff(UInt8 channel);
  virtual OSStatus HandleAllSoundOff(UInt8 channel);
};
