/*
 * Splits a MIDI channel message into channel, kind and data, and passes it to the matching virtual
 * handler, whose status goes back to the caller. For example, the bytes 0x93, 60, 100 become
 * HandleNoteOn with channel 3, key 60 and velocity 100.
 */
#include "AUMIDIBase.h"

OSStatus AUMIDIBase::HandleMidiEvent(UInt8 status, UInt8 data1, UInt8 data2, UInt32 startFrame) {
  if ((status & 0x80) == 0 || status >= 0xF0) return noErr;
  const UInt8 channel = status & 0x0F;
  const UInt8 d1 = data1 & 0x7F;
  const UInt8 d2 = data2 & 0x7F;
  switch (status & 0xF0) {
    case 0x90:
      if (d2 != 0) return HandleNoteOn(channel, d1, d2, startFrame);
      // The release velocity is passed as 0, since this form of note-off carries none.
      return HandleNoteOff(channel, d1, 0, startFrame);
    case 0x80:
      return HandleNoteOff(channel, d1, d2, startFrame);
    case 0xA0:
      return HandlePolyPressure(channel, d1, d2, startFrame);
    case 0xB0:
      // The three controllers picked out here lose their value and start frame, because their
      // handlers take the channel only.
      switch (d1) {
        case 120:
          return HandleAllSoundOff(channel);
        case 121:
          return HandleResetAllControllers(channel);
        case 123:
          return HandleAllNotesOff(channel);
        default:
          return HandleControlChange(channel, d1, d2, startFrame);
      }
    case 0xC0:
      return HandleProgramChange(channel, d1);
    case 0xD0:
      return HandleChannelPressure(channel, d1, startFrame);
    case 0xE0:
      // The low seven bits come first: data bytes 0x00 and 0x40 mean 0x40 * 128 + 0 = 8192, the
      // wheel's centre.
      return HandlePitchWheel(channel, d1, d2, startFrame);
    default:
      return noErr;
  }
}

OSStatus AUMIDIBase::HandleNoteOn(UInt8, UInt8, UInt8, UInt32) {
  return noErr;
}
OSStatus AUMIDIBase::HandleNoteOff(UInt8, UInt8, UInt8, UInt32) {
  return noErr;
}
OSStatus AUMIDIBase::HandleControlChange(UInt8, UInt8, UInt8, UInt32) {
  return noErr;
}
OSStatus AUMIDIBase::HandlePitchWheel(UInt8, UInt8, UInt8, UInt32) {
  return noErr;
}
OSStatus AUMIDIBase::HandleChannelPressure(UInt8, UInt8, UInt32) {
  return noErr;
}
OSStatus AUMIDIBase::HandleProgramChange(UInt8, UInt8) {
  return noErr;
}
OSStatus AUMIDIBase::HandlePolyPressure(UInt8, UInt8, UInt8, UInt32) {
  return noErr;
}
OSStatus AUMIDIBase::HandleResetAllControllers(UInt8) {
  return noErr;
}
OSStatus AUMIDIBase::HandleAllNotesOff(UInt8) {
  return noErr;
}
OSStatus AUMIDIBase::HandleAllSoundOff(UInt8) {
  return noErr;
}
