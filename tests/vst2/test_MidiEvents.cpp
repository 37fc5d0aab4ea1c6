// The block's MIDI walk: which events reach a plug-in and how their bytes
// and offsets are read.

#include "MidiEvents.h"

#include <gtest/gtest.h>

#include <climits>
#include <iterator>
#include <memory>
#include <vector>

#include "VstEventSupport.h"

namespace {

// An event list as a host lays it out: the list head followed by as many
// event pointers as there are events.
class EventList {
 public:
  void midi(int32_t delta, int status, int d1 = 0, int d2 = 0) {
    add(qnl::test::midiEvent(delta, static_cast<uint8_t>(status), static_cast<uint8_t>(d1),
                             static_cast<uint8_t>(d2)));
  }
  void other(int32_t type, int32_t delta = 0) {
    VstMidiEvent e{};
    e.type = type;
    e.deltaFrames = delta;
    e.midiData[0] = static_cast<char>(0x90);
    e.midiData[1] = 60;
    e.midiData[2] = 100;
    add(e);
  }
  void null() { records.push_back(nullptr); }

  VstEvents* list() {
    storage.assign(sizeof(VstEvents) + records.size() * sizeof(VstEvent*), 0);
    auto* events = reinterpret_cast<VstEvents*>(storage.data());
    events->numEvents = static_cast<int32_t>(records.size());
    for (std::size_t i = 0; i < records.size(); ++i)
      events->events[i] = records[i] == nullptr ? nullptr : reinterpret_cast<VstEvent*>(records[i]);
    return events;
  }

 private:
  void add(const VstMidiEvent& e) {
    owned.push_back(std::make_unique<VstMidiEvent>(e));
    records.push_back(owned.back().get());
  }

  std::vector<std::unique_ptr<VstMidiEvent>> owned;
  std::vector<VstMidiEvent*> records;
  std::vector<unsigned char> storage;
};

std::vector<vst2::MidiMessage> walk(const VstEvents* events) {
  std::vector<vst2::MidiMessage> out;
  for (const vst2::MidiMessage& m : vst2::MidiMessages(events)) out.push_back(m);
  return out;
}

}  // namespace

TEST(MidiEvents, EmptyAndNullListsGiveNoMessages) {
  EXPECT_TRUE(walk(nullptr).empty());
  EventList none;
  EXPECT_TRUE(walk(none.list()).empty());
  EventList negative;
  negative.midi(0, 0x90, 60, 100);
  VstEvents* list = negative.list();
  list->numEvents = -3;
  EXPECT_TRUE(walk(list).empty());
}

TEST(MidiEvents, OnlyChannelMessagesOfMidiEventsPass) {
  EventList events;
  events.null();
  events.other(kVstSysExType);
  events.other(99);
  events.midi(1, 0x7F, 60, 100);  // a data byte where the status belongs
  events.midi(2, 0x80, 60, 0);    // lowest channel status
  events.midi(3, 0xF0, 1, 2);     // system exclusive start
  events.midi(4, 0xF8);           // clock
  events.midi(5, 0xFF);           // reset
  events.midi(6, 0xEF, 0, 64);    // highest channel status
  events.null();
  const auto messages = walk(events.list());
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0].status, 0x80);
  EXPECT_EQ(messages[0].offset, 2);
  EXPECT_EQ(messages[1].status, 0xEF);
  EXPECT_EQ(messages[1].kind(), vst2::kMidiPitchBend);
  EXPECT_EQ(messages[1].channel(), 15);
  EXPECT_EQ(messages[1].offset, 6);
}

TEST(MidiEvents, DataBytesAreReadAsSevenBits) {
  EventList events;
  events.midi(0, 0x93, 0xC5, 0xFF);
  events.midi(0, 0xB0, 0x80 | 64, 0x80);
  const auto messages = walk(events.list());
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0].data1, 0x45);
  EXPECT_EQ(messages[0].data2, 0x7F);
  EXPECT_EQ(messages[0].channel(), 3);
  EXPECT_EQ(messages[1].data1, 64);
  EXPECT_EQ(messages[1].data2, 0);
}

TEST(MidiEvents, NegativeOffsetsCountAsTheBlockStartOthersPassAsTheyAre) {
  struct Case {
    int32_t delta;
    int32_t offset;
  };
  const Case cases[] = {{INT_MIN, 0}, {-1000, 0}, {-1, 0},          {0, 0},
                        {1, 1},       {511, 511}, {100000, 100000}, {INT_MAX, INT_MAX}};
  EventList events;
  for (const Case& c : cases) events.midi(c.delta, 0x90, 60, 100);
  const auto messages = walk(events.list());
  ASSERT_EQ(messages.size(), std::size(cases));
  for (std::size_t i = 0; i < messages.size(); ++i)
    EXPECT_EQ(messages[i].offset, cases[i].offset) << "deltaFrames " << cases[i].delta;
}

TEST(MidiEvents, NoteOnWithVelocityZeroIsANoteOff) {
  EventList events;
  events.midi(0, 0x90, 60, 1);
  events.midi(0, 0x90, 60, 0);
  events.midi(0, 0x80, 60, 64);
  events.midi(0, 0xA0, 60, 0);
  const auto m = walk(events.list());
  ASSERT_EQ(m.size(), 4u);
  EXPECT_TRUE(m[0].isNoteOn());
  EXPECT_FALSE(m[0].isNoteOff());
  EXPECT_TRUE(m[1].isNoteOff());
  EXPECT_FALSE(m[1].isNoteOn());
  EXPECT_TRUE(m[2].isNoteOff());
  EXPECT_FALSE(m[3].isNoteOn());
  EXPECT_FALSE(m[3].isNoteOff());
}

TEST(MidiEvents, PitchBendSpansTheWheel) {
  EXPECT_EQ(vst2::pitchBend(0, 64), 0.0f);
  EXPECT_EQ(vst2::pitchBend(127, 127), 1.0f);
  EXPECT_EQ(vst2::pitchBend(0, 0), -8192.0f * vst2::kPitchBendScale);
  EXPECT_NEAR(vst2::pitchBend(0, 0), -1.000122f, 1e-6f);
  EXPECT_EQ(vst2::pitchBend(0, 96), 4096.0f * vst2::kPitchBendScale);
  // Bytes with the top bit set read as their low seven bits.
  EXPECT_EQ(vst2::pitchBend(0xFF, 0xFF), 1.0f);

  EventList events;
  events.midi(7, 0xE2, 127, 127);
  const auto m = walk(events.list());
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(vst2::pitchBend(m[0]), 1.0f);
}
