// MIDI input: the controller map on the upper manual's channel, ignored
// program changes, and key-limit learning from the next note-on with the
// rest of the event list still played.

#include "DravikTestSupport.h"

using namespace dravik_test;

namespace {

enum Kind { kSwitch, kContinuous, kDrawbar, kTabs };

float convert(Kind kind, int c) {
  switch (kind) {
    case kSwitch:
      return c > 63 ? 1.0f : 0.0f;
    case kContinuous:
      return static_cast<float>(c) * (1.0f / 127.0f);
    case kDrawbar:
      return static_cast<float>(static_cast<int>((c + 1) * static_cast<double>(8.0f / 127.0f))) *
             0.125f;
    case kTabs:
      return static_cast<float>(static_cast<int>(c * static_cast<double>(4.0f / 127.0f))) * 0.25f;
  }
  return -1.0f;
}

struct Mapping {
  int controller;
  int parameter;
  Kind kind;
};

const Mapping kMap[] = {
    {1, 53, kSwitch},      {7, 0, kContinuous},   {11, 1, kContinuous},  {12, 13, kDrawbar},
    {13, 14, kDrawbar},    {14, 15, kDrawbar},    {15, 16, kDrawbar},    {16, 17, kDrawbar},
    {17, 18, kDrawbar},    {18, 19, kDrawbar},    {19, 20, kDrawbar},    {20, 21, kDrawbar},
    {21, 22, kSwitch},     {22, 23, kTabs},       {23, 6, kDrawbar},     {24, 7, kDrawbar},
    {25, 8, kDrawbar},     {26, 9, kDrawbar},     {27, 10, kDrawbar},    {28, 11, kDrawbar},
    {29, 12, kDrawbar},    {30, 28, kSwitch},     {31, 29, kSwitch},     {32, 30, kSwitch},
    {33, 5, kDrawbar},     {34, 31, kSwitch},     {35, 32, kSwitch},     {36, 33, kSwitch},
    {37, 34, kSwitch},     {38, 35, kSwitch},     {39, 66, kSwitch},     {40, 68, kContinuous},
    {41, 52, kSwitch},     {42, 54, kContinuous}, {43, 55, kContinuous}, {44, 56, kContinuous},
    {45, 57, kContinuous}, {46, 58, kContinuous}, {47, 59, kContinuous}, {48, 61, kContinuous},
    {49, 60, kContinuous}, {50, 67, kSwitch},     {51, 69, kContinuous}, {52, 2, kContinuous},
    {53, 3, kContinuous},  {54, 4, kContinuous},  {68, 27, kSwitch},     {69, 24, kSwitch},
    {70, 25, kSwitch},     {71, 26, kSwitch},     {72, 62, kSwitch},     {73, 63, kContinuous},
    {74, 64, kContinuous}, {75, 65, kContinuous}};

TEST(DravikMidi, ControllerMapTable) {
  Instance d;
  ASSERT_TRUE(d.ok());
  for (const Mapping& m : kMap) {
    for (int c : {0, 14, 15, 31, 32, 63, 64, 95, 96, 110, 111, 126, 127}) {
      d.host.clearAutomation();
      d.controller(0, static_cast<uint8_t>(m.controller), static_cast<uint8_t>(c));
      EXPECT_EQ(d->getParameter(m.parameter), convert(m.kind, c))
          << "controller " << m.controller << " value " << c;
      const auto notices = d.host.automation();
      ASSERT_EQ(notices.size(), 1u) << m.controller;
      EXPECT_EQ(notices[0].index, m.parameter);
    }
  }
  // The figures of the conversions.
  EXPECT_EQ(convert(kDrawbar, 127), 1.0f);
  EXPECT_EQ(convert(kDrawbar, 126), 0.875f);
  EXPECT_EQ(convert(kDrawbar, 14), 0.0f);
  EXPECT_EQ(convert(kTabs, 127), 0.75f);
}

TEST(DravikMidi, UnmappedControllersAndOtherChannelsChangeNothing) {
  Instance d;
  ASSERT_TRUE(d.ok());
  d.host.clearAutomation();
  for (int cc : {0, 2, 10, 55, 64, 67, 76, 122}) d.controller(0, static_cast<uint8_t>(cc), 127);
  d.controller(1, 7, 0);
  d.controller(15, 12, 0);
  EXPECT_EQ(d.host.automationCount(), 0u);
  EXPECT_EQ(d->getParameter(0), 0.5f);
  // The map follows the upper manual's channel.
  d->setParameter(37, 4.0f / 15.0f);
  d.controller(0, 7, 0);
  EXPECT_EQ(d->getParameter(0), 0.5f);
  d.controller(4, 7, 127);
  EXPECT_EQ(d->getParameter(0), 1.0f);
  // Moving only the lower manual leaves the map where it was.
  d->setParameter(38, 9.0f / 15.0f);
  d.controller(9, 7, 0);
  EXPECT_EQ(d->getParameter(0), 1.0f);
}

TEST(DravikMidi, EventListsAndProgramChanges) {
  Instance d;
  ASSERT_TRUE(d.ok());
  EXPECT_EQ(d->processEvents(static_cast<VstEvents*>(nullptr)), 0);
  MidiEventList empty(1);
  EXPECT_EQ(d->processEvents(empty), 1);
  d->setProgram(3);
  for (int channel = 0; channel < 16; ++channel) d.midi(0, static_cast<uint8_t>(0xC0 | channel), 9);
  EXPECT_EQ(d->program(), 3);
  EXPECT_EQ(d->programName(), "Marrowby");
}

TEST(DravikMidi, ControllerMapPlaysTheDrawbars) {
  Instance d;
  ASSERT_TRUE(d.ok());
  d.plainRegistration();
  d.noteOn(0, 57);
  d.render(8192);
  // From the 8' to the 4' by controllers while the key is held.
  d.controller(0, 14, 0);
  d.controller(0, 15, 127);
  d.render(4096);
  const Stereo out = d.render(8192);
  EXPECT_NEAR(cents(frequency(out.left, d.rate), 2.0 * noteHz(57)), 0.0, 5.0);
}

// With the learn armed, one list: a control change, the release of a held
// note, sustain off, a bend and then the learning note-on.
TEST(DravikMidi, LearnTakesTheNextNoteOnAndPlaysTheRestOfTheList) {
  Instance d;
  ASSERT_TRUE(d.ok());
  d.plainRegistration();
  d.noteOn(0, 72);
  d.render(4096);
  d->setParameter(71, 51.0f / 70.0f);  // learn "PedHiLimit"
  d.host.clearAutomation();
  MidiEventList list(8);
  list.addMidi(0, 0xB0, 7, 64);
  list.addMidi(0, 0x80, 72, 0);
  list.addMidi(0, 0xB0, 64, 0);
  list.addMidi(0, 0xE0, 0, 64);
  list.addMidi(10, 0x90, 60, 100);
  list.addMidi(20, 0x90, 64, 100);
  d->processEvents(list);
  EXPECT_EQ(d->getParameter(51), noteValue(60));
  EXPECT_EQ(d->getParameter(0), 64.0f / 127.0f);
  const auto notices = d.host.automation();
  ASSERT_EQ(notices.size(), 2u);
  EXPECT_EQ(notices[0], (AutomationNotice{51, noteValue(60)}));
  EXPECT_EQ(notices[1].index, 0);
  // Note 72 was released; note 60 was taken by the learn, note 64 plays.
  d.render(8192);
  const Stereo out = d.render(8192);
  EXPECT_NEAR(cents(frequency(out.left, d.rate), noteHz(64)), 0.0, 5.0);
  d.noteOff(0, 64);
  d.render(8192);
  EXPECT_LT(peak(d.render(4096).left), 1e-4f);
  // Disarmed: the next note-on plays and sets nothing.
  d.noteOn(0, 67);
  EXPECT_EQ(d->getParameter(51), noteValue(60));
  EXPECT_GT(peak(d.render(8192).left, 4096), 0.01f);
}

TEST(DravikMidi, LearnAcceptsVelocityZeroAndAnyChannel) {
  Instance d;
  ASSERT_TRUE(d.ok());
  d->setParameter(71, 47.0f / 70.0f);
  d.midi(0, 0x9E, 60, 0);
  EXPECT_EQ(d->getParameter(47), noteValue(60));
  // A list without a note-on leaves it armed.
  d->setParameter(71, 48.0f / 70.0f);
  d.controller(0, 7, 10);
  d.midi(0, 0x95, 33, 90);
  EXPECT_EQ(d->getParameter(48), noteValue(33));
}

}  // namespace
