// The plug-in class as the host sees it: identity, programs and their names,
// the notices of a program change, pins, capabilities and the two process
// calls.

#include "KestrinVstTestSupport.h"

#include <cstring>

using namespace kestrin_test;

namespace {

// Builds the list a program change must produce: one notice per parameter, in index order. Taking
// a reference to an array of 18 makes an array of another length a compile error.
std::vector<AutomationNotice> programNotices(const float (&values)[18]) {
  std::vector<AutomationNotice> v;
  for (int i = 0; i < 18; ++i) v.push_back({i, values[i]});
  return v;
}

}  // namespace

TEST(KestrinVstPlugin, IdentityAndRecord) {
  Instance k;
  ASSERT_TRUE(k.ok());
  EXPECT_EQ(k->uniqueId(), vstFourCC('K', 's', 't', 'x'));
  EXPECT_EQ(k->numPrograms(), 128);
  EXPECT_EQ(k->numParams(), 18);
  EXPECT_EQ(k->numInputs(), 0);
  EXPECT_EQ(k->numOutputs(), 2);
  EXPECT_TRUE(k->hasFlag(effFlagsHasVu | effFlagsCanReplacing | effFlagsIsSynth));
  EXPECT_TRUE(k->hasFlag(effFlagsHasEditor));
  // Without program chunks, a VST 2 host saves the parameter values and program names itself.
  EXPECT_FALSE(k->hasFlag(effFlagsProgramChunks));
  EXPECT_EQ(k->vendorString(), "Quenlace");
  EXPECT_EQ(k->effectName(), "Quenlace KestrinVst 2.04");
  EXPECT_EQ(k->productString(), "Quenlace KestrinVst 2.04");
  EXPECT_EQ(k->vendorVersion(), 106);
  EXPECT_EQ(k->dispatch(effHasMidiProgramsChanged, 0), 0);
  EXPECT_TRUE(k.host.midiRequested());  // resume asks for MIDI
}

TEST(KestrinVstPlugin, CanDoAnswersOnlyTheTwoEventCapabilities) {
  Instance k;
  ASSERT_TRUE(k.ok());
  // The match is exact: a capital letter or a trailing space is enough to get 0.
  const std::pair<const char*, intptr_t> cases[] = {
      {"receiveVstEvents", 1},
      {"receiveVstMidiEvent", 1},
      {"receiveVstTimeInfo", 0},
      {"ReceiveVstEvents", 0},
      {"receiveVstEvents ", 0},
      {"sendVstEvents", 0},
      {"", 0},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(k->canDo(text), expected) << text;
  // Goes through the raw dispatcher to pass a null text pointer, which is answered like an unknown
  // capability.
  EXPECT_EQ(k->dispatch(effCanDo, 0, 0, nullptr), 0);
}

TEST(KestrinVstPlugin, OutputPinsAreLabelledAndStereo) {
  Instance k;
  ASSERT_TRUE(k.ok());
  for (int i = 0; i < 2; ++i) {
    auto pin = k->outputProperties(i);
    ASSERT_TRUE(pin.has_value());
    EXPECT_STREQ(pin->label, i == 0 ? "Vudu       1" : "Vudu       2");
    EXPECT_EQ(pin->flags, kVstPinIsActive | kVstPinIsStereo);
  }
  // Indices on both sides of the two outputs give no pin, and an instrument without inputs has no
  // input pin 0.
  EXPECT_FALSE(k->outputProperties(2).has_value());
  EXPECT_FALSE(k->outputProperties(-1).has_value());
  EXPECT_FALSE(k->inputProperties(0).has_value());
}

TEST(KestrinVstPlugin, ConstructionAppliesProgramZeroAndTellsTheHost) {
  // The host is set up by hand because the notices sent while the plug-in loads are what is tested
  // here.
  PluginHost host;
  std::string error;
  auto plugin = host.load(kModule, error);
  ASSERT_TRUE(plugin) << error;
  EXPECT_EQ(host.automation(), programNotices(kDefaults));
  for (int i = 0; i < 18; ++i) EXPECT_FLOAT_EQ(plugin->getParameter(i), kDefaults[i]) << i;
  EXPECT_EQ(plugin->program(), 0);
  // The number shown is the program index plus 1.
  EXPECT_EQ(plugin->programName(), "Init 1");
  EXPECT_EQ(plugin->parameterDisplay(17), "Bassoon");
}

TEST(KestrinVstPlugin, HostAnsweringVersionZeroGetsNoPlugin) {
  HostConfig config;
  // A VST 2 plug-in asks the host for its version as it is created; 0 means the host does not
  // support it, and the entry point returns null.
  config.vstVersion = 0;
  PluginHost host(config);
  std::string error;
  EXPECT_FALSE(host.load(kModule, error));
  // The status tells this refusal apart from other reasons for a failed load.
  EXPECT_EQ(host.lastLoadStatus(), qnl::host::LoadStatus::EntryReturnedNull);
}

TEST(KestrinVstPlugin, BothEntryPointsCreateThePlugin) {
  for (auto entry : {qnl::host::EntryPoint::VSTPluginMain, qnl::host::EntryPoint::Main}) {
    HostConfig config;
    config.entryPoint = entry;
    PluginHost host(config);
    std::string error;
    auto plugin = host.load(kModule, error);
    ASSERT_TRUE(plugin) << error;
    EXPECT_EQ(plugin->uniqueId(), vstFourCC('K', 's', 't', 'x'));
  }
}

TEST(KestrinVstPlugin, ProgramNamesAreNumberedOnlyWhileInit) {
  Instance k;
  ASSERT_TRUE(k.ok());
  // A lookup by index gives the bare stored name; the number is added only when the current
  // program's name is asked for.
  for (int i = 0; i < 128; ++i)
    EXPECT_EQ(k->programNameIndexed(i), std::optional<std::string>("Init")) << i;
  EXPECT_FALSE(k->programNameIndexed(128).has_value());
  EXPECT_FALSE(k->programNameIndexed(-1).has_value());

  k->setProgram(5);
  EXPECT_EQ(k->program(), 5);
  EXPECT_EQ(k->programName(), "Init 6");
  k->setProgram(127);
  EXPECT_EQ(k->programName(), "Init 128");

  k->setProgram(5);
  k->setProgramName("Lead");
  EXPECT_EQ(k->programName(), "Lead");
  EXPECT_EQ(k->programNameIndexed(5), std::optional<std::string>("Lead"));
  k->setProgram(6);
  EXPECT_EQ(k->programName(), "Init 7");
  k->setProgram(5);
  EXPECT_EQ(k->programName(), "Lead");  // names survive program changes

  // 30 characters go in and 23 come back, which with the terminating zero fill the 24 bytes of
  // kVstMaxProgNameLen.
  k->setProgramName("012345678901234567890123456789");
  EXPECT_EQ(k->programName(), "01234567890123456789012");
  const auto text = k->text(effGetProgramName, 0, kVstMaxProgNameLen);
  EXPECT_TRUE(text.terminated);
  EXPECT_FALSE(text.overran);

  k->setProgramName("Init");  // compared exactly: numbered again
  EXPECT_EQ(k->programName(), "Init 6");
  // A different case is enough to make it a name of its own, shown without a number.
  k->setProgramName("init");
  EXPECT_EQ(k->programName(), "init");
}

TEST(KestrinVstPlugin, ProgramChangeSendsEighteenNoticesInOrder) {
  Instance k;
  ASSERT_TRUE(k.ok());
  float values[18];
  k->setProgram(3);
  for (int i = 0; i < 18; ++i) {
    // The values run from 0.05 to 0.9, all different and inside the range, so a swapped slot shows
    // and no clamp alters them.
    values[i] = 0.05f * static_cast<float>(i + 1);
    k->setParameter(i, values[i]);
  }
  k->setProgram(0);
  // Defaults in program 0 show that the edits went into program 3 alone.
  for (int i = 0; i < 18; ++i) EXPECT_FLOAT_EQ(k->getParameter(i), kDefaults[i]) << i;

  k.host.clearAutomation();
  k->setProgram(3);
  EXPECT_EQ(k.host.automation(), programNotices(values));
  for (int i = 0; i < 18; ++i) EXPECT_EQ(k->getParameter(i), values[i]) << i;
}

TEST(KestrinVstPlugin, ProgramOutOfRangeChangesNothing) {
  Instance k;
  ASSERT_TRUE(k.ok());
  k->setProgram(2);
  k->setParameter(0, 0.3f);
  k.host.clearAutomation();
  for (int p : {128, -1, 1000}) {
    k->setProgram(p);
    // Checked after each call, so an index that is wrapped or clamped to a valid program is caught
    // at once.
    EXPECT_EQ(k->program(), 2);
    EXPECT_FLOAT_EQ(k->getParameter(0), 0.3f);
  }
  EXPECT_TRUE(k.host.automation().empty());
}

TEST(KestrinVstPlugin, ProgramSelectsTheVoiceOfItsValue) {
  Instance k;
  ASSERT_TRUE(k.ok());
  const std::pair<float, const char*> cases[] = {
      {1.0f, "FuzGtr2"}, {0.5f, "FuzGtr1"}, {0.52f, "BuzBassn"}};
  for (int p = 0; p < 3; ++p) {
    k->setProgram(10 + p);
    k->setParameter(17, cases[p].first);
  }
  for (int p = 0; p < 3; ++p) {
    // Passing through program 0, which has another voice, makes the next call load the voice from
    // the program instead of finding it already selected.
    k->setProgram(0);
    k->setProgram(10 + p);
    EXPECT_EQ(k->parameterDisplay(17), cases[p].second);
  }
}

// process adds the voice to what the outputs hold, processReplacing
// overwrites them. Two instances play the same note; one renders onto
// outputs pre-filled with 0.25.
TEST(KestrinVstPlugin, ProcessAddsAndProcessReplacingOverwrites) {
  Instance adding, replacing;
  ASSERT_TRUE(adding.ok() && replacing.ok());
  for (Instance* k : {&adding, &replacing}) k->noteOn(60);
  float voicePeak = 0.0f;
  for (int block = 0; block < 8; ++block) {
    // Refilled for every block; otherwise the adding instance would pile each block on top of the
    // previous one.
    adding->fillOutputs(0.25f);
    replacing->fillOutputs(0.25f);
    ASSERT_TRUE(adding->renderAccumulating(kBlock));
    ASSERT_TRUE(replacing->renderReplacing(kBlock));
    for (int c = 0; c < 2; ++c)
      for (int i = 0; i < kBlock; ++i) {
        // Adding 0.25 and taking it away again rounds the sample, so the two can differ by a tiny
        // amount.
        ASSERT_NEAR(adding->output(c)[i] - 0.25f, replacing->output(c)[i], 1e-6f);
        voicePeak = std::max(voicePeak, std::fabs(replacing->output(c)[i]));
      }
  }
  // Silence from both instances would satisfy the comparison above, so the voice must also have
  // been heard.
  EXPECT_GT(voicePeak, 0.01f);

  // Without a note: replacing gives silence, adding leaves the buffers.
  Instance idle;
  ASSERT_TRUE(idle.ok());
  idle->fillOutputs(0.25f);
  idle->renderAccumulating(kBlock);
  EXPECT_EQ(idle->output(0)[kBlock - 1], 0.25f);
  idle->renderReplacing(kBlock);
  EXPECT_EQ(peak(std::vector<float>(idle->output(0), idle->output(0) + kBlock)), 0.0f);
}

// Blocks larger than announced, and blocks of 0 frames, are safe; long
// renders stay finite at unusual sample rates.
TEST(KestrinVstPlugin, BlocksAndRatesOutsideTheAnnouncedOnesAreSafe) {
  for (double rate : {8000.0, 44100.0, 192000.0}) {
    // Announces blocks of 32 frames, while the render below uses 4096; prepareBuffers makes the
    // host's own buffers large enough first.
    Instance k(rate, 32);
    ASSERT_TRUE(k.ok());
    k->prepareBuffers(4096);
    EXPECT_TRUE(k->renderReplacing(0));
    k->setParameter(12, 1.0f);  // repeat
    // 29.5 / 29 is just above 1 and is held at 1, the last voice.
    k->setParameter(17, 29.5f / 29.0f);
    k.noteOn(40);
    const Stereo out = k.render(static_cast<int>(rate), 4096);
    EXPECT_TRUE(allFinite(out.left)) << rate;
    EXPECT_GT(peak(out.left), 0.001f) << rate;
  }
}

// The host's sample rate retunes the engine: a held note crosses zero about
// as often per second at 88200 Hz as at 44100 Hz.
TEST(KestrinVstPlugin, SampleRateKeepsThePitch) {
  // Renders one second at the given rate and counts over its second half, so results for different
  // rates compare directly. A failed load returns 0, which the assertion on `base` turns into a
  // failure for 44100 Hz.
  auto crossingsPerSecond = [](double rate) {
    Instance k(rate);
    if (!k.ok()) return 0.0;
    k->setParameter(17, 4.5f / 29.0f);  // "Flute"
    k.noteOn(69);
    const Stereo out = k.render(static_cast<int>(rate));
    return crossingRate(out.left, out.left.size() / 2, rate);
  };
  const double base = crossingsPerSecond(44100.0);
  ASSERT_GT(base, 400.0);
  // An engine that ignored the rate would be off by a factor of 2 at 88200 Hz and of one half at
  // 22050 Hz, far outside the 15 % allowed.
  EXPECT_NEAR(crossingsPerSecond(88200.0) / base, 1.0, 0.15);
  EXPECT_NEAR(crossingsPerSecond(22050.0) / base, 1.0, 0.15);
}
