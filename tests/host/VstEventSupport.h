#pragma once

// MIDI events as a host hands them to processEvents, for the tests that
// drive a plug-in class or the VST layer directly.

#include <cstdint>

#include "VstInterface.h"

namespace qnl::test {

// A short MIDI message `deltaFrames` into the block.
inline VstMidiEvent midiEvent(int32_t deltaFrames, uint8_t status, uint8_t data1 = 0,
                              uint8_t data2 = 0) {
  VstMidiEvent event{};
  event.type = kVstMidiType;
  event.byteSize = sizeof(VstMidiEvent);
  event.deltaFrames = deltaFrames;
  event.midiData[0] = static_cast<char>(status);
  event.midiData[1] = static_cast<char>(data1);
  event.midiData[2] = static_cast<char>(data2);
  return event;
}

// An events list of one short MIDI message.
class OneMidiEvent {
 public:
  OneMidiEvent(int32_t deltaFrames, uint8_t status, uint8_t data1, uint8_t data2)
      : event_(midiEvent(deltaFrames, status, data1, data2)) {
    list_.numEvents = 1;
    list_.events[0] = reinterpret_cast<VstEvent*>(&event_);
  }
  OneMidiEvent(const OneMidiEvent&) = delete;
  OneMidiEvent& operator=(const OneMidiEvent&) = delete;

  VstEvents* list() { return &list_; }

 private:
  VstMidiEvent event_;
  VstEvents list_{};
};

}  // namespace qnl::test
