// The plug-in as the host sees it: identity and strings, programs and their
// names, the notices of a program change, pins, capabilities and the two
// process calls.

#include "DravikTestSupport.h"

using namespace dravik_test;

namespace {

TEST(DravikPlugin, IdentityAndStrings) {
  Instance d;
  // The fatal check ends the test here if the instance was not set up, since the lines below call
  // through it.
  ASSERT_TRUE(d.ok());
  EXPECT_EQ(d->uniqueId(), vstFourCC('D', 'r', 'v', 'x'));
  EXPECT_EQ(d->numPrograms(), 128);
  EXPECT_EQ(d->numParams(), 70);
  EXPECT_EQ(d->numInputs(), 0);
  EXPECT_EQ(d->numOutputs(), 2);
  EXPECT_TRUE(d->hasFlag(effFlagsHasVu | effFlagsCanReplacing | effFlagsIsSynth));
  EXPECT_TRUE(d->hasFlag(effFlagsHasEditor));
  // With this flag clear, a host stores programs as parameter values and does not ask for an
  // opaque chunk.
  EXPECT_FALSE(d->hasFlag(effFlagsProgramChunks));
  EXPECT_EQ(d->effectName(), "Dravik 1.04");
  EXPECT_EQ(d->productString(), "Quenlace Dravik 1.04");
  EXPECT_EQ(d->vendorString(), "Quenlace");
  EXPECT_EQ(d->vendorVersion(), 101);
  EXPECT_EQ(d->dispatch(effHasMidiProgramsChanged, 0), 0);
  EXPECT_TRUE(d.host.midiRequested());
}

TEST(DravikPlugin, CanDoOnlyTheTwoEventCapabilities) {
  Instance d;
  ASSERT_TRUE(d.ok());
  const std::pair<const char*, intptr_t> cases[] = {{"receiveVstEvents", 1},
                                                    {"receiveVstMidiEvent", 1},
                                                    {"sendVstMidiEvent", 0},
                                                    {"receiveVstTimeInfo", 0},
                                                    {"", 0}};
  for (const auto& [text, expected] : cases) EXPECT_EQ(d->canDo(text), expected) << text;
}

TEST(DravikPlugin, OutputPins) {
  Instance d;
  ASSERT_TRUE(d.ok());
  for (int i = 0; i < 2; ++i) {
    const auto pin = d->outputProperties(i);
    ASSERT_TRUE(pin);
    char number[16] = {};
    // Labels count from one while the pin index counts from zero, so pin 0 is "Vudu 1" and pin 1
    // is "Vudu 2".
    AudioEffect::long2string(i + 1, number, sizeof number);
    EXPECT_EQ(std::string(pin->label), std::string("Vudu ") + number);
    EXPECT_TRUE((pin->flags & kVstPinIsActive) && (pin->flags & kVstPinIsStereo));
  }
  // The valid indices are 0 and 1; 2 and -1 are the nearest ones outside and must give no
  // properties.
  EXPECT_FALSE(d->outputProperties(2));
  EXPECT_FALSE(d->outputProperties(-1));
}

TEST(DravikPlugin, ProgramNamesAndNumbering) {
  Instance d;
  ASSERT_TRUE(d.ok());
  EXPECT_EQ(d->program(), 0);
  EXPECT_EQ(d->programName(), "Jazz 1");
  EXPECT_EQ(d->programNameIndexed(60), "Bombarde 16'");
  // The indexed query gives the stored name as it is, while programName() adds the one-based
  // number to "Init": program 61 reads "Init" here and "Init 62" below.
  EXPECT_EQ(d->programNameIndexed(61), "Init");
  EXPECT_EQ(d->programNameIndexed(127), "Init");
  EXPECT_FALSE(d->programNameIndexed(128));
  EXPECT_FALSE(d->programNameIndexed(-1));
  d->setProgram(61);
  EXPECT_EQ(d->programName(), "Init 62");
  // Both numbers lie just outside 0 to 127 and must be ignored, leaving program 61 selected.
  d->setProgram(128);
  d->setProgram(-1);
  EXPECT_EQ(d->program(), 61);
  // Names are cut to 23 characters; a name of "Init" is numbered again.
  d->setProgramName("A rather long organ program name");
  EXPECT_EQ(d->programName(), "A rather long organ pro");
  d->setProgram(5);
  d->setProgramName("Init");
  EXPECT_EQ(d->programName(), "Init 6");
  EXPECT_EQ(d->programNameIndexed(5), "Init");
}

TEST(DravikPlugin, SetProgramNotifiesAllSeventyInIndexOrder) {
  Instance d;
  ASSERT_TRUE(d.ok());
  // Notices from before this point are dropped, so the 70 counted below come from setProgram
  // alone.
  d.host.clearAutomation();
  d->setProgram(15);
  const std::vector<AutomationNotice> notices = d.host.automation();
  ASSERT_EQ(notices.size(), 70u);
  for (int i = 0; i < 70; ++i) {
    EXPECT_EQ(notices[i].index, i);
    EXPECT_EQ(notices[i].value, d->getParameter(i)) << i;
  }
}

TEST(DravikPlugin, ANewProgramHoldsTheDefaults) {
  Instance d;
  ASSERT_TRUE(d.ok());
  d->setProgram(100);
  // Only the listed parameters are checked. Fractions such as 1.4f / 6 are compared with
  // EXPECT_FLOAT_EQ, which allows a few units of rounding in the last place.
  const std::pair<int, float> defaults[] = {
      {0, 0.5f},       {1, 1.0f},       {2, 0.0f},  {5, 1.0f},   {6, 1.0f},      {7, 1.0f},
      {8, 1.4f / 2},   {12, 1.4f / 6},  {13, 1.0f}, {15, 1.0f},  {16, 2.2f / 3}, {21, 2.2f / 8},
      {22, 0.0f},      {31, 1.0f},      {32, 0.0f}, {35, 1.0f},  {36, 1.0f},     {37, 0.0f},
      {38, 1.0f / 15}, {39, 2.0f / 15}, {43, 0.5f}, {44, 0.5f},  {45, 0.5f},     {46, 0.0f},
      {49, 1.0f},      {51, 1.0f},      {54, 0.5f}, {55, 0.48f}, {56, 0.7f},     {57, 0.7f},
      {58, 0.67f},     {59, 0.7f},      {60, 0.5f}, {61, 0.8f},  {63, 0.4f},     {64, 0.5f},
      {65, 0.7f},      {66, 0.0f},      {68, 0.6f}, {69, 0.4f}};
  for (const auto& [index, value] : defaults)
    EXPECT_FLOAT_EQ(d->getParameter(index), value) << index;
}

// process adds to the host's buffers, processReplacing overwrites them.
TEST(DravikPlugin, ProcessAddsAndProcessReplacingOverwrites) {
  // Each call builds its own instance and plays the same note from the same start, so the two
  // recordings can be compared sample by sample. The lambda returns a value, which rules out the
  // ASSERT macros inside it.
  auto play = [](bool replacing) {
    Instance d;
    d.plainRegistration();
    d.noteOn(0, 69);
    d->prepareBuffers(kBlock);
    std::vector<float> out;
    for (int b = 0; b < 40; ++b) {
      // The buffers are refilled before each block. Without this the accumulating call would add
      // to its own previous output, and the offset would no longer be a constant 0.25.
      d->fillOutputs(0.25f);
      replacing ? d->renderReplacing(kBlock) : d->renderAccumulating(kBlock);
      out.insert(out.end(), d->output(0), d->output(0) + kBlock);
    }
    return out;
  };
  const std::vector<float> replaced = play(true), added = play(false);
  ASSERT_EQ(replaced.size(), added.size());
  // Two silent recordings could also differ by exactly 0.25, so the note must be heard first.
  EXPECT_GT(peak(replaced, 5000), 0.05f);
  // The small tolerance covers the rounding when 0.25 is added to a sample in float.
  for (std::size_t i = 0; i < replaced.size(); ++i)
    ASSERT_NEAR(added[i], replaced[i] + 0.25f, 1e-5f) << i;
}

TEST(DravikPlugin, PlaysAtPitchAtAnyRate) {
  for (double rate : {22050.0, 44100.0, 96000.0, 192000.0}) {
    Instance d(rate);
    ASSERT_TRUE(d.ok());
    d.plainRegistration();
    d.noteOn(0, 69);
    // The sample count equals the rate, so one second is rendered whatever the rate. MIDI note 69
    // is A at 440 Hz, and 5 cents there is about 1.3 Hz.
    const Stereo out = d.render(static_cast<int>(rate));
    EXPECT_NEAR(cents(frequency(out.left, rate, static_cast<std::size_t>(rate / 4)), 440.0), 0.0,
                5.0)
        << rate;
    EXPECT_GT(peak(out.left, static_cast<std::size_t>(rate / 2)), 0.05f);
  }
}

}  // namespace
