// The demo phrase that scripts/demo.sh renders: it must be a valid file that
// shows portamento, a voice change and a performance effect.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "MidiFile.h"
#include "MidiRenderer.h"
#include "PluginHost.h"
#include "TestSupport.h"

namespace qnl::host {
namespace {

// Writes the phrase into the scratch directory with the demo tool and loads it back. The checks
// are EXPECT, since a function that returns a value cannot use ASSERT; a failed load therefore
// comes back as an empty optional, and the caller must test it before use.
std::optional<MidiFile> makeDemo(const test::TempDir& dir) {
  const std::string path = (dir / "demo.mid").string();
  const std::string cmd = std::string("'") + QNL_TEST_DEMO_MIDI_TOOL + "' '" + path + "'";
  EXPECT_EQ(std::system(cmd.c_str()), 0);
  std::string error;
  auto file = MidiFile::load(path, error);
  EXPECT_TRUE(file) << error;
  return file;
}

TEST(DemoMidi, ShowsPortamentoAVoiceChangeAndAPerformanceEffect) {
  test::TempDir dir;
  const auto file = makeDemo(dir);
  ASSERT_TRUE(file);
  const MidiTimeline tl = file->timeline();
  EXPECT_GT(tl.endSeconds, 5.0);
  EXPECT_LT(tl.endSeconds, 30.0);

  std::vector<int> voices;  // controller 71 values in order
  bool portamentoOn = false, gliding = false, pressure = false, wheel = false;
  int sounding = -1;
  for (const auto& e : tl.events) {
    // The low four bits hold the channel, so 0x93 and 0x90 both count as note-on and the channels
    // are judged together.
    const int type = e.status & 0xF0;
    if (type == 0xB0 && e.data1 == 71) voices.push_back(e.data2);
    if (type == 0xB0 && e.data1 == 65) portamentoOn = e.data2 >= 64;
    if (type == 0xD0 && e.data1 > 0) pressure = true;
    if (type == 0xB0 && e.data1 == 1 && e.data2 > 0) wheel = true;
    if (type == 0x90 && e.data2 > 0) {
      // A glide needs the earlier note still held: on 60, on 62 with controller 65 at 127 counts,
      // but on 60, off 60, on 62 does not, because the release has set sounding back to -1.
      if (sounding >= 0 && sounding != e.data1 && portamentoOn)
        gliding = true;  // overlapping, gliding notes
      sounding = e.data1;
    }
    // A note-on with velocity 0 is a release. The late release of an earlier note, such as 60
    // after 62 has begun, leaves sounding at 62.
    if ((type == 0x80 || (type == 0x90 && e.data2 == 0)) && e.data1 == sounding) sounding = -1;
  }
  ASSERT_GE(voices.size(), 2u);
  EXPECT_NE(voices.front(), voices.back());
  EXPECT_TRUE(gliding);
  EXPECT_TRUE(pressure);
  EXPECT_TRUE(wheel);
}

TEST(DemoMidi, RendersThroughKestrinVstWithItsVoiceChanges) {
  test::TempDir dir;
  const auto file = makeDemo(dir);
  ASSERT_TRUE(file);
  PluginHost host;
  std::string error;
  auto plugin = host.load(QNL_TEST_KESTRIN_VST, error);
  ASSERT_TRUE(plugin) << error;
  RenderSettings settings;
  settings.tailSeconds = 1.0;
  double energy = 0.0;
  bool finite = true;
  ASSERT_TRUE(MidiRenderer::render(
      *plugin, file->timeline(), settings,
      [&](const float* frames, std::size_t n, std::string&) {
        // A block holds n interleaved stereo frames, hence 2 * n floats.
        for (std::size_t i = 0; i < 2 * n; ++i) {
          finite = finite && std::isfinite(frames[i]);
          energy += static_cast<double>(frames[i]) * frames[i];
        }
        return true;
      },
      error))
      << error;
  EXPECT_TRUE(finite);
  EXPECT_GT(energy, 0.0);
  std::vector<float> voiceValues;  // the voice parameter's notices after the program's own
  for (const auto& n : host.automation())
    if (n.index == 17 && n.value > 0.0f) voiceValues.push_back(n.value);
  ASSERT_GE(voiceValues.size(), 2u);
  EXPECT_NE(voiceValues.front(), voiceValues.back());
  EXPECT_EQ(plugin->parameterDisplay(17), "Trumpet");
}

}  // namespace
}  // namespace qnl::host
