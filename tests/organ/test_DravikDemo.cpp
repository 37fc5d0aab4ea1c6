// The organ's demo phrase (scripts/demo.sh): chords on the upper manual, a
// bass line on the pedal and the rotary switched from slow to fast, rendered
// through Dravik.so on "Jazz 2".

#include <cstdlib>
#include <filesystem>

#include "DravikTestSupport.h"
#include "MidiFile.h"
#include "MidiRenderer.h"

using namespace dravik_test;
using qnl::host::MidiFile;
using qnl::host::MidiRenderer;
using qnl::host::MidiTimeline;
using qnl::host::RenderSettings;

namespace {

// The quotes keep a path with spaces one argument for the shell. A failed command or load is only
// recorded here, since a function that returns a value cannot use ASSERT; the caller stops on the
// empty optional.
std::optional<MidiFile> makeDemo(const std::filesystem::path& path) {
  const std::string cmd = std::string("'") + QNL_ORGAN_DEMO_MIDI_TOOL + "' '" + path.string() + "'";
  EXPECT_EQ(std::system(cmd.c_str()), 0);
  std::string error;
  auto file = MidiFile::load(path.string(), error);
  EXPECT_TRUE(file) << error;
  return file;
}

TEST(DravikDemo, ChordsBassAndTheRotaryFromSlowToFast) {
  // The process id keeps test runs going on at the same time from sharing a file.
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("dravik-demo-" + std::to_string(getpid()) + ".mid");
  const auto file = makeDemo(path);
  // Removed before the assertion, so that a failed load leaves no file behind.
  std::filesystem::remove(path);
  ASSERT_TRUE(file);
  const MidiTimeline tl = file->timeline();
  EXPECT_GT(tl.endSeconds, 8.0);
  EXPECT_LT(tl.endSeconds, 30.0);
  int held = 0, mostHeld = 0, pedalNotes = 0;
  std::vector<int> rotor;
  for (const auto& e : tl.events) {
    // The high half of the status is the message type, the low half the channel: 0x92 is a note-on
    // on channel 2, the pedal.
    const int type = e.status & 0xF0, channel = e.status & 0x0F;
    if (type == 0x90 && e.data2 > 0 && channel == 0) mostHeld = std::max(mostHeld, ++held);
    // A note-on with velocity 0 counts as a release, as MIDI defines it.
    if ((type == 0x80 || (type == 0x90 && e.data2 == 0)) && channel == 0) --held;
    if (type == 0x90 && e.data2 > 0 && channel == 2) ++pedalNotes;
    if (type == 0xB0 && e.data1 == 1 && channel == 0) rotor.push_back(e.data2);
  }
  EXPECT_GE(mostHeld, 4);
  EXPECT_GE(pedalNotes, 16);
  // Must stop here on failure, as both elements are read next.
  ASSERT_EQ(rotor.size(), 2u);
  EXPECT_LE(rotor[0], 63);
  EXPECT_GE(rotor[1], 64);

  // Rendered on "Jazz 2": audible, finite, below full scale, stereo.
  PluginHost host;
  std::string error;
  auto plugin = host.load(kModule, error);
  ASSERT_TRUE(plugin) << error;
  RenderSettings settings;
  settings.blockSize = 256;
  settings.program = 1;
  std::vector<float> left, right;
  ASSERT_TRUE(MidiRenderer::render(
      *plugin, tl, settings,
      [&](const float* frames, std::size_t n, std::string&) {
        // n counts frames, not samples: left and right alternate, so frame 3 is at 6 and 7.
        for (std::size_t i = 0; i < n; ++i) {
          left.push_back(frames[2 * i]);
          right.push_back(frames[2 * i + 1]);
        }
        return true;
      },
      error))
      << error;
  EXPECT_EQ(plugin->programName(), "Jazz 2");
  bool finite = true;
  double difference = 0.0;
  for (std::size_t i = 0; i < left.size(); ++i) {
    finite = finite && std::isfinite(left[i]) && std::isfinite(right[i]);
    difference += std::fabs(left[i] - right[i]);
  }
  EXPECT_TRUE(finite);
  EXPECT_GT(peak(left), 0.1f);
  EXPECT_LT(peak(left), 1.0f);
  // The mean difference per frame; with nothing rendered it is 0/0, a NaN, which fails too.
  EXPECT_GT(difference / static_cast<double>(left.size()), 1e-3);  // the rotor spreads it
}

}  // namespace
