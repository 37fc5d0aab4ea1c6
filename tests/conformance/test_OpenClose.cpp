// Entry point, record header and instance life cycle.

#include <cctype>

#include "PluginConformance.h"

namespace qnl::conformance {
namespace {

// Checks what a host relies on from loading a plug-in to closing it: the fields of the AEffect
// record, refusal of a host without a version, repeated opening, and independence of two live
// instances. load() yields an instance for looking at the record, while start() yields one that
// can render at a given rate and block size. The sound checks play a note and compare the peak
// with the audible and silent limits of SignalStats.
QNL_CONFORMANCE_SUITE(OpenClose);

// Looks at the code byte by byte, lowest first, and accepts 0x20 to 0x7E. 0x41424344 passes, while
// 0x41424300 fails on its first byte, so a code shorter than four characters padded with zeros is
// refused.
bool printableFourCC(int32_t code) {
  // Shifting the unsigned value keeps the sign bit of a negative code from being copied into the
  // upper bits.
  const auto u = static_cast<uint32_t>(code);
  for (int shift = 0; shift < 32; shift += 8) {
    const auto c = static_cast<unsigned char>((u >> shift) & 0xFFu);
    if (c < 0x20 || c > 0x7E) return false;
  }
  return true;
}

TEST_P(OpenClose, RecordDescribesAStereoInstrumentWithoutInputs) {
  auto plugin = load();
  ASSERT_TRUE(plugin);
  const AEffect* e = plugin->effect();
  EXPECT_EQ(e->magic, kEffectMagic) << where("record magic");
  EXPECT_EQ(e->numInputs, 0) << where("number of inputs");
  EXPECT_EQ(e->numOutputs, 2) << where("number of outputs");
  EXPECT_TRUE(e->flags & effFlagsIsSynth) << where("synth flag missing");
  EXPECT_TRUE(e->flags & effFlagsCanReplacing) << where("replacing-process flag missing");
  EXPECT_GT(e->numParams, 0) << where("number of parameters");
  EXPECT_GT(e->numPrograms, 0) << where("number of programs");
  EXPECT_NE(e->uniqueID, 0) << where("unique ID");
  EXPECT_TRUE(printableFourCC(e->uniqueID)) << where(
      "unique ID is not four printable characters: " + qnl::host::fourCCToString(e->uniqueID));
  EXPECT_EQ(plugin->plugCategory(), kPlugCategSynth) << where("does not call itself an instrument");
  EXPECT_NE(e->dispatcher, nullptr) << where("no dispatcher");
  EXPECT_NE(e->process, nullptr) << where("no process");
  EXPECT_NE(e->processReplacing, nullptr) << where("no processReplacing");
  EXPECT_NE(e->setParameter, nullptr) << where("no setParameter");
  EXPECT_NE(e->getParameter, nullptr) << where("no getParameter");

  // The first instance is still open here, so the two records are compared while both exist.
  auto second = load();
  ASSERT_TRUE(second);
  EXPECT_EQ(second->uniqueId(), plugin->uniqueId()) << where("unique ID differs between instances");
  EXPECT_EQ(second->numParams(), plugin->numParams());
  EXPECT_EQ(second->numPrograms(), plugin->numPrograms());
}

TEST_P(OpenClose, HostWithoutVersionGetsNoPlugin) {
  qnl::host::HostConfig config;
  config.vstVersion = 0;
  PluginHost oldHost(config);
  std::string error;
  auto plugin = oldHost.load(pluginFile().path, error);
  EXPECT_FALSE(plugin) << where("opened for a host whose version answer is 0");
  // The status tells a refusal by the entry point from other load failures, such as a wrong path,
  // which would also give no plug-in.
  EXPECT_EQ(oldHost.lastLoadStatus(), qnl::host::LoadStatus::EntryReturnedNull) << error;
  plugin.reset();
  // A refused load leaves nothing behind that stops the next one.
  EXPECT_TRUE(load());
}

TEST_P(OpenClose, OpensPlaysAndClosesTwice) {
  const int channel = firstListenedChannel();
  // Each round opens a new instance. The second one shows whether closing the first left global
  // state behind that keeps a later instance from playing.
  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    auto plugin = start(44100.0, 256);
    ASSERT_TRUE(plugin);
    MidiEventList events(4);
    noteOn(events, 0, channel, 60);
    const SignalStats stats = renderReplacing(*plugin, 44100 / 4, &events);
    EXPECT_TRUE(stats.sane()) << where(stats.describe());
    EXPECT_GT(stats.peak(), SignalStats::kAudible) << where("silent after opening a second time");
    // Processing is switched off before the instance is closed, the order a host follows.
    plugin->suspend();
    plugin->close();
    EXPECT_TRUE(plugin->isClosed());
  }
}

TEST_P(OpenClose, InstancesDoNotShareState) {
  const int channel = firstListenedChannel();
  auto a = start(44100.0, 256);
  auto b = start(44100.0, 256);
  ASSERT_TRUE(a && b);

  // A note in one instance is not heard in the other.
  MidiEventList events(4);
  noteOn(events, 0, channel, 60);
  a->processEvents(events);
  SignalStats heardA, heardB;
  // 44100 / 4 / 256 rounds down to 43 blocks, 11008 frames or about a quarter of a second. The
  // instances render in turn, so a voice or buffer they had in common would show up in the output
  // of b.
  for (int block = 0; block < 44100 / 4 / 256; ++block) {
    heardA.merge(renderBlock(*a, 256));
    heardB.merge(renderBlock(*b, 256));
  }
  EXPECT_GT(heardA.peak(), SignalStats::kAudible) << where("the playing instance is silent");
  EXPECT_LT(heardB.peak(), SignalStats::kSilent)
      << where("a note played in one instance sounds in another");
  EXPECT_TRUE(heardA.sane() && heardB.sane()) << heardA.describe() << "; " << heardB.describe();

  // Parameters, program and program name stay per instance.
  const int32_t n = b->numParams();
  std::vector<float> before(static_cast<std::size_t>(n));
  for (int32_t i = 0; i < n; ++i) before[static_cast<std::size_t>(i)] = b->getParameter(i);
  // Each parameter of a goes to the end farther from b's value: 0.3 becomes 1 and 0.7 becomes 0.
  // The two then differ by at least 0.5, so shared storage cannot go unnoticed.
  for (int32_t i = 0; i < n; ++i)
    a->setParameter(i, before[static_cast<std::size_t>(i)] < 0.5f ? 1.0f : 0.0f);
  // A loop of its own, run after the last change, so that a parameter of b moved by a different
  // one in a is caught too.
  for (int32_t i = 0; i < n; ++i)
    EXPECT_EQ(b->getParameter(i), before[static_cast<std::size_t>(i)])
        << where("parameter " + std::to_string(i) + " changed by setting it in another instance");

  const int32_t programB = b->program();
  const std::string nameB = b->programName();
  if (a->numPrograms() > 1) {
    a->setProgram(a->numPrograms() - 1);
    EXPECT_EQ(b->program(), programB) << where("program changed by another instance");
  }
  // Both instances now stand on the same program number, so a name table common to them would show
  // the new name in b.
  a->setProgram(programB);
  a->setProgramName("Other");
  EXPECT_EQ(b->programName(), nameB)
      << where("program name changed by renaming another instance's program");
}

}  // namespace
}  // namespace qnl::conformance
