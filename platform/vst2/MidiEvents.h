#pragma once

// The short MIDI messages of a block, read from the host's event list.
//
//   for (const vst2::MidiMessage& m : vst2::MidiMessages(events)) {
//     switch (m.kind()) {
//       case vst2::kMidiNoteOn: ...  m.offset, m.channel(), m.data1, m.data2
//       case vst2::kMidiPitchBend: setBend(vst2::pitchBend(m)); ...
//     }
//   }
//
// Every rule for odd input lives here, so no plug-in reads the event records
// itself:
// - a null list, a list with no events and null entries give nothing;
// - events that are not short MIDI messages (system exclusive and the like)
//   are skipped;
// - a status byte outside 0x80 .. 0xEF (a data byte where a status belongs,
//   or a system message) skips the message;
// - data bytes are read as 7 bits (the top bit is dropped);
// - a negative sample offset counts as 0, the start of the block. Offsets at
//   or past the end of the block are passed on as they are: the instruments
//   carry such events over into the blocks that follow.
// The walk only reads the list; it allocates nothing and may run on the
// audio thread.

#include <cstdint>

#include "VstInterface.h"

namespace vst2 {

// Message kinds: the status byte's high nibble.
enum MidiKind : uint8_t {
  kMidiNoteOff = 0x80,
  kMidiNoteOn = 0x90,
  kMidiPolyPressure = 0xA0,
  kMidiController = 0xB0,
  kMidiProgramChange = 0xC0,
  kMidiChannelPressure = 0xD0,
  kMidiPitchBend = 0xE0,
};

// One channel message of a block.
struct MidiMessage {
  int32_t offset = 0;  // frames from the start of the coming block, 0 or more
  uint8_t status = 0;  // 0x80 .. 0xEF
  uint8_t data1 = 0;   // 0 .. 127
  uint8_t data2 = 0;   // 0 .. 127 (no meaning for the one-byte kinds)

  MidiKind kind() const { return static_cast<MidiKind>(status & 0xF0); }
  uint8_t channel() const { return static_cast<uint8_t>(status & 0x0F); }
  // A note-on with velocity 0 is a note-off.
  bool isNoteOn() const { return kind() == kMidiNoteOn && data2 != 0; }
  bool isNoteOff() const { return kind() == kMidiNoteOff || (kind() == kMidiNoteOn && data2 == 0); }
};

// 1/8191 as a float: the wheel at its top gives exactly +1.
inline constexpr float kPitchBendScale = 0.00012208521f;

// The bend wheel's position from a pitch-bend message: (data2 - 64) * 128 +
// data1 scaled by 1/8191, so -1.000122 at the bottom, 0 in the centre
// (data 0, 64) and +1 at the top.
inline float pitchBend(uint8_t lsb, uint8_t msb) {
  const int value = ((msb & 0x7F) - 64) * 128 + (lsb & 0x7F);
  return static_cast<float>(value) * kPitchBendScale;
}
inline float pitchBend(const MidiMessage& m) {
  return pitchBend(m.data1, m.data2);
}

// The channel messages of an event list, in list order, as a range.
class MidiMessages {
 public:
  explicit MidiMessages(const VstEvents* events)
      : list(events), count(events != nullptr && events->numEvents > 0 ? events->numEvents : 0) {}

  class Iterator {
   public:
    Iterator(const VstEvents* list, int32_t index, int32_t count)
        : list(list), index(index), count(count) {
      settle();
    }
    const MidiMessage& operator*() const { return message; }
    const MidiMessage* operator->() const { return &message; }
    Iterator& operator++() {
      ++index;
      settle();
      return *this;
    }
    bool operator==(const Iterator& other) const { return index == other.index; }
    bool operator!=(const Iterator& other) const { return index != other.index; }

   private:
    // Moves to the first usable event from index on and decodes it.
    void settle() {
      for (; index < count; ++index) {
        const VstEvent* const event = list->events[index];
        if (event == nullptr || event->type != kVstMidiType) continue;
        const auto* const midi = reinterpret_cast<const VstMidiEvent*>(event);
        const auto status = static_cast<uint8_t>(midi->midiData[0]);
        if (status < 0x80 || status > 0xEF) continue;
        message.offset = midi->deltaFrames > 0 ? midi->deltaFrames : 0;
        message.status = status;
        message.data1 = static_cast<uint8_t>(midi->midiData[1] & 0x7F);
        message.data2 = static_cast<uint8_t>(midi->midiData[2] & 0x7F);
        return;
      }
    }

    const VstEvents* list;
    int32_t index;
    int32_t count;
    MidiMessage message;
  };

  Iterator begin() const { return Iterator(list, 0, count); }
  Iterator end() const { return Iterator(list, count, count); }

 private:
  const VstEvents* list;
  int32_t count;
};

}  // namespace vst2
