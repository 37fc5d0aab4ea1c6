// The editor view, opened through the view entry for an instrument, drawn
// offscreen and worked with the mouse.

#include <cairo.h>

#include "KestrinAUTestSupport.h"

namespace kestrin_au_test {
namespace {

struct Rgb {
  int r, g, b;
};

Rgb pixel(cairo_surface_t* s, int x, int y) {
  const unsigned char* data = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  const auto px = *reinterpret_cast<const std::uint32_t*>(data + y * stride + x * 4);
  return {static_cast<int>((px >> 16) & 0xFF), static_cast<int>((px >> 8) & 0xFF),
          static_cast<int>(px & 0xFF)};
}

// Lit buttons are orange; unlit ones grey.
bool lit(cairo_surface_t* s, int x, int y) {
  const Rgb p = pixel(s, x, y);
  return p.r > 200 && p.g > 100 && p.b < 90;
}

class KestrinAUViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    k = startedKestrin();
    ASSERT_TRUE(k.au);
    const auto views = k->viewDescriptions();
    ASSERT_EQ(views.size(), 1u);
    Component vc = k.bundle->find(views[0]);
    ASSERT_NE(vc, nullptr);
    std::string error;
    view = AuView::open(vc, k->unit(), error);
    ASSERT_TRUE(view) << error;
  }

  // Whether the button whose centre is (x, y) is lit, judged beside its label.
  bool litAt(int x, int y) {
    cairo_surface_t* s = view->draw();
    const bool on = lit(s, x - 9, y - 8);
    cairo_surface_destroy(s);
    return on;
  }

  Kestrin k;
  std::unique_ptr<AuView> view;
};

// Centres of controls in the layout.
constexpr int kBendX = 396, kBendY = 69;      // toggle, parameter 6
constexpr int kWowX = 488, kWowY = 69;        // toggle, parameter 7
constexpr int kVoice1X = 242, kVoiceY = 213;  // radio, parameter 18; voice k at + 26 (k - 1)

TEST_F(KestrinAUViewTest, OpensAtTheLayoutsSizeFromTheBundleItNames) {
  EXPECT_EQ(view->width(), 640);
  EXPECT_EQ(view->height(), 330);
  EXPECT_EQ(k.bundle->identifier(), "com.quenlace.audiounit.KestrinAU");
  std::string error;
  EXPECT_TRUE(view->savePng("kestrin-au-view.png", error)) << error;
}

TEST_F(KestrinAUViewTest, TogglesSetTheirParameters) {
  EXPECT_FALSE(litAt(kBendX, kBendY));
  view->click(kBendX, kBendY);
  EXPECT_EQ(*k->parameter(6), 1.0f);
  EXPECT_TRUE(litAt(kBendX, kBendY));
  view->click(kBendX, kBendY);
  EXPECT_EQ(*k->parameter(6), 0.0f);
  view->click(354 + 92 * 2 + 42, 56 + 36 * 2 + 13);  // Legato
  EXPECT_EQ(*k->parameter(14), 1.0f);
}

TEST_F(KestrinAUViewTest, VoiceButtonsFollowTheInstrumentsRadioGroup) {
  EXPECT_TRUE(litAt(kVoice1X, kVoiceY));
  view->click(kVoice1X + 26 * 4, kVoiceY);  // voice button 5: parameter 22
  EXPECT_EQ(*k->parameter(22), 1.0f);
  EXPECT_EQ(*k->parameter(18), 0.0f);
  EXPECT_TRUE(litAt(kVoice1X + 26 * 4, kVoiceY));
  EXPECT_FALSE(litAt(kVoice1X, kVoiceY));  // told by the instrument's notification
  view->click(250 + 20, 236);              // "Bank 2"
  EXPECT_EQ(*k->parameter(33), 1.0f);
}

TEST_F(KestrinAUViewTest, ControlsFollowChangesFromTheHostAndFromMidi) {
  const AudioUnitParameter wow{k->unit(), 7, kAudioUnitScope_Global, 0};
  ASSERT_EQ(AUParameterSet(nullptr, nullptr, &wow, 1.0f, 0), noErr);
  EXPECT_TRUE(litAt(kWowX, kWowY));
  k->midi(0xB0, 21, 0);  // the wow switch's controller
  EXPECT_FALSE(litAt(kWowX, kWowY));
  k->midi(0xB0, 71, 20);  // voice 19: second bank, button 5
  EXPECT_TRUE(litAt(kVoice1X + 26 * 4, kVoiceY));
  EXPECT_FALSE(litAt(kVoice1X, kVoiceY));
}

TEST_F(KestrinAUViewTest, SlidersKnobAndMenusMoveTheirValues) {
  view->mouseDown(40, 52);  // top of the volume fader
  EXPECT_FLOAT_EQ(*k->parameter(0), 1.0f);
  view->mouseDrag(40, 52 + 56);
  EXPECT_NEAR(*k->parameter(0), 0.5f, 0.01f);
  view->mouseDrag(40, 400);  // far below: the minimum
  EXPECT_FLOAT_EQ(*k->parameter(0), 0.0f);
  view->mouseUp(40, 400);

  view->mouseDown(300, 102);  // the speed knob
  view->mouseDrag(300, 102 - 75);
  EXPECT_NEAR(*k->parameter(5), 4.45f + 4.5f, 1e-3f);
  view->mouseDrag(300, 102 + 1000);
  EXPECT_FLOAT_EQ(*k->parameter(5), 1.0f);
  view->mouseUp(300, 1102);

  view->click(65, 213);  // note priority: "Last" wraps to "Low"
  EXPECT_EQ(*k->parameter(15), 0.0f);
  view->click(65, 213);
  EXPECT_EQ(*k->parameter(15), 1.0f);
}

TEST_F(KestrinAUViewTest, KeysPlayWhileHeld) {
  view->mouseDown(30, 310);  // lowest white key: parameter 34, note 48
  EXPECT_EQ(*k->parameter(34), 1.0f);
  EXPECT_GT(rms(renderLeft(*k.au, 8192)), 0.001);
  view->mouseUp(30, 310);
  EXPECT_EQ(*k->parameter(34), 0.0f);
  renderLeft(*k.au, 44100);
  EXPECT_EQ(rms(renderLeft(*k.au, 4096)), 0.0);
  view->mouseDown(20 + 27 - 9 + 5, 260);  // the black key above it: parameter 35
  EXPECT_EQ(*k->parameter(35), 1.0f);
  EXPECT_EQ(*k->parameter(34), 0.0f);
  view->mouseUp(0, 0);  // released wherever the mouse goes up
  EXPECT_EQ(*k->parameter(35), 0.0f);
}

TEST_F(KestrinAUViewTest, ClicksOutsideControlsAndOddCoordinatesChangeNothing) {
  CFPropertyListRef before = k->saveState();
  for (const auto& [x, y] : std::vector<std::pair<float, float>>{
           {5, 5}, {-100, 50}, {1e9f, 1e9f}, {std::numeric_limits<float>::quiet_NaN(), 10}}) {
    view->click(x, y);
    view->mouseDrag(x, y);
  }
  CFPropertyListRef after = k->saveState();
  EXPECT_TRUE(CFEqual(before, after));
  CFRelease(before);
  CFRelease(after);
}

}  // namespace
}  // namespace kestrin_au_test
