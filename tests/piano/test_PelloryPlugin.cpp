// The plug-in as the host sees it: identity, strings, pins, capabilities,
// programs and their names, the notices of a program change, and the two
// process calls.

#include <cstring>

#include "PelloryTestSupport.h"

using namespace pellory_test;

namespace {

// The parameter is a reference to an array of exactly 21 floats, so a shorter or longer table does
// not compile. The result runs from index 0 to 20, and comparing it with the host's list also
// checks the count and the order.
std::vector<AutomationNotice> programNotices(const float (&values)[21]) {
  std::vector<AutomationNotice> v;
  for (int i = 0; i < 21; ++i) v.push_back({i, values[i]});
  return v;
}

TEST(PelloryPlugin, IdentityRecordAndStrings) {
  Instance p;
  ASSERT_TRUE(p.ok());
  EXPECT_EQ(p->uniqueId(), vstFourCC('P', 'l', 'y', 'x'));
  EXPECT_EQ(p->numPrograms(), 128);
  EXPECT_EQ(p->numParams(), 21);
  EXPECT_EQ(p->numInputs(), 0);
  EXPECT_EQ(p->numOutputs(), 2);
  EXPECT_TRUE(p->hasFlag(effFlagsHasVu | effFlagsCanReplacing | effFlagsIsSynth));
  EXPECT_TRUE(p->hasFlag(effFlagsHasEditor));
  EXPECT_FALSE(p->hasFlag(effFlagsProgramChunks));
  EXPECT_EQ(p->vendorString(), "Quenlace");
  EXPECT_EQ(p->effectName(), "Pellory 1.00");
  EXPECT_EQ(p->productString(), "Quenlace Pellory 1.00");
  EXPECT_EQ(p->vendorVersion(), 101);
  EXPECT_EQ(p->dispatch(effHasMidiProgramsChanged, 0), 0);
  EXPECT_TRUE(p.host.midiRequested());  // resume asks for MIDI
}

TEST(PelloryPlugin, CanDoAnswersOnlyTheTwoEventCapabilities) {
  Instance p;
  ASSERT_TRUE(p.ok());
  // Matching is exact and case-sensitive: "ReceiveVstEvents" differs from the first entry only in
  // its capital and gets 0, as does the empty string.
  const std::pair<const char*, intptr_t> cases[] = {
      {"receiveVstEvents", 1}, {"receiveVstMidiEvent", 1}, {"receiveVstTimeInfo", 0},
      {"ReceiveVstEvents", 0}, {"sendVstEvents", 0},       {"", 0},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(p->canDo(text), expected) << text;
}

TEST(PelloryPlugin, OutputPinsAreLabelledAndStereo) {
  Instance p;
  ASSERT_TRUE(p.ok());
  for (int i = 0; i < 2; ++i) {
    auto pin = p->outputProperties(i);
    ASSERT_TRUE(pin.has_value());
    EXPECT_STREQ(pin->label, i == 0 ? "Vudu       1" : "Vudu       2");
    EXPECT_EQ(pin->flags, kVstPinIsActive | kVstPinIsStereo);
  }
  // Two outputs make 0 and 1 the valid pins, so 2 is the first index past the end.
  EXPECT_FALSE(p->outputProperties(2).has_value());
  EXPECT_FALSE(p->outputProperties(-1).has_value());
}

TEST(PelloryPlugin, ConstructionAppliesProgramZeroAndTellsTheHost) {
  // The plug-in is loaded straight into a local host and nothing is cleared, so the notices
  // compared below are those sent while loading.
  PluginHost host;
  std::string error;
  auto plugin = host.load(kModule, error);
  ASSERT_TRUE(plugin) << error;
  EXPECT_EQ(host.automation(), programNotices(kDefaults));
  for (int i = 0; i < 21; ++i) EXPECT_FLOAT_EQ(plugin->getParameter(i), kDefaults[i]) << i;
  EXPECT_EQ(plugin->program(), 0);
  EXPECT_EQ(plugin->programName(), "Init 1");
}

TEST(PelloryPlugin, ProgramNamesAreNumberedOnlyWhileInit) {
  Instance p;
  ASSERT_TRUE(p.ok());
  // Program numbers count from 0 and the shown number from 1, so program 5 reads "Init 6". The
  // lookup by index gives the stored name without a number.
  p->setProgram(5);
  EXPECT_EQ(p->program(), 5);
  EXPECT_EQ(p->programName(), "Init 6");
  EXPECT_EQ(p->programNameIndexed(5), "Init");
  EXPECT_EQ(p->programNameIndexed(127), "Init");
  EXPECT_FALSE(p->programNameIndexed(128).has_value());
  EXPECT_FALSE(p->programNameIndexed(-1).has_value());
  p->setProgramName("Night Ballad");
  EXPECT_EQ(p->programName(), "Night Ballad");
  EXPECT_EQ(p->programNameIndexed(5), "Night Ballad");
  // Of the 30 characters the first 23, a to w, are kept.
  p->setProgramName("abcdefghijklmnopqrstuvwxyz0123");  // 30 characters
  EXPECT_EQ(p->programName(), "abcdefghijklmnopqrstuvw");
  // The names survive program changes.
  p->setProgram(6);
  p->setProgram(5);
  EXPECT_EQ(p->programName(), "abcdefghijklmnopqrstuvw");
  EXPECT_EQ(p->programNameIndexed(0), "Init");
}

TEST(PelloryPlugin, SetProgramSendsTwentyOneNoticesInOrder) {
  Instance p;
  ASSERT_TRUE(p.ok());
  // The edits are made while program 3 is current, so they belong to it. Leaving it and clearing
  // the list means that only the notices of the return are compared.
  p->setProgram(3);
  p->setParameter(7, 0.25f);
  p->setParameter(12, 1.0f);
  p->setProgram(0);
  p.host.clearAutomation();
  p->setProgram(3);
  float values[21];
  std::copy(std::begin(kDefaults), std::end(kDefaults), values);
  values[7] = 0.25f;
  values[12] = 1.0f;
  EXPECT_EQ(p.host.automation(), programNotices(values));
  EXPECT_EQ(p->getParameter(7), 0.25f);
  // Program 0 kept its own values.
  p->setProgram(0);
  EXPECT_FLOAT_EQ(p->getParameter(7), 0.7f);
}

TEST(PelloryPlugin, ProgramNumbersOutOfRangeChangeNothing) {
  Instance p;
  ASSERT_TRUE(p.ok());
  p->setProgram(2);
  p->setParameter(8, 0.9f);
  p.host.clearAutomation();
  // With 128 programs the last valid number is 127, so 128 tests the upper edge and -1 the lower.
  for (const int program : {128, -1, 1000}) {
    p->setProgram(program);
    EXPECT_EQ(p->program(), 2);
    EXPECT_FLOAT_EQ(p->getParameter(8), 0.9f);
  }
  // Selecting program 2 again would leave the number and value above unchanged; only its notices
  // would give it away.
  EXPECT_TRUE(p.host.automation().empty());
}

TEST(PelloryPlugin, ProcessAddsAndProcessReplacingOverwrites) {
  // Rendering moves a note forward, so two instances with the same note are run in step, one for
  // each call.
  Instance replaced, added;
  ASSERT_TRUE(replaced.ok() && added.ok());
  for (Instance* p : {&replaced, &added}) p->noteOn(60, 110);
  for (int block = 0; block < 8; ++block) {
    // Both buffers are refilled before every block, or the accumulating one would still hold the
    // last block. For a sample of 0.1, replacing leaves 0.1 and accumulating 0.6, which is 0.1 +
    // 0.5.
    replaced->fillOutputs(0.5f);
    replaced->renderReplacing(kBlock);
    added->fillOutputs(0.5f);
    added->renderAccumulating(kBlock);
    for (int i = 0; i < kBlock; ++i) {
      ASSERT_FLOAT_EQ(added->output(0)[i], replaced->output(0)[i] + 0.5f) << block << " " << i;
      ASSERT_FLOAT_EQ(added->output(1)[i], replaced->output(1)[i] + 0.5f) << block << " " << i;
    }
  }
  // Two silent instances would pass the comparisons too, so the last block must be audible.
  EXPECT_GT(peak(std::vector<float>(replaced->output(0), replaced->output(0) + kBlock)), 0.01f);
}

}  // namespace
