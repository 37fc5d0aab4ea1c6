// The KestrinVst editor in a real X11 window: the host's top-level window
// holds the editor's child window; a synthetic click (XTest) on a voice
// button reaches the plug-in as an automation notice; the editor closes and
// opens again; the window shows the editor's picture.
//
// Run through run_with_xvfb.sh, which starts a virtual X server of its own.

#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <set>
#include <thread>

#include "EditorDriver.h"
#include "MonoSynthEditorLayout.h"
#include "PluginHost.h"

// Xlib last: its macros (None, Bool, Status) would clash with the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

using namespace kestrin_layout;
using qnl::host::AutomationNotice;
using qnl::host::EditorDriver;
using qnl::host::EditorImage;
using qnl::host::LoadedPlugin;
using qnl::host::PluginHost;

namespace {

constexpr float kOneOver29 = 0.03448276f;
// Generous: the machine may be busy.
constexpr auto kPatience = std::chrono::seconds(30);

class EditorWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr) << "no X server (run through run_with_xvfb.sh)";
    int ev, er, major, minor;
    ASSERT_TRUE(XTestQueryExtension(display, &ev, &er, &major, &minor)) << "no XTEST";
    std::string error;
    plugin = host.load(KESTRIN_VST_MODULE, error);
    ASSERT_TRUE(plugin) << error;
    plugin->start(44100.0, 256);
    editor = std::make_unique<EditorDriver>(*plugin);
    const auto size = editor->size();
    ASSERT_TRUE(size.has_value());
    width = size->first;
    height = size->second;
    // The host's window.
    const int screen = DefaultScreen(display);
    top = XCreateSimpleWindow(display, RootWindow(display, screen), 40, 30,
                              static_cast<unsigned>(width), static_cast<unsigned>(height), 0,
                              BlackPixel(display, screen), BlackPixel(display, screen));
    XSelectInput(display, top, StructureNotifyMask);
    XMapWindow(display, top);
    ASSERT_TRUE(waitFor([&] {
      XEvent e;
      while (XCheckWindowEvent(display, top, StructureNotifyMask, &e))
        if (e.type == MapNotify) return true;
      return false;
    })) << "the host window was not mapped";
  }

  void TearDown() override {
    if (editor) editor->close();
    editor.reset();
    plugin.reset();
    if (display) {
      if (top) XDestroyWindow(display, top);
      XCloseDisplay(display);
    }
  }

  // Idles the editor (as a host does) until `done` or the patience runs out.
  bool waitFor(const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + kPatience;
    while (std::chrono::steady_clock::now() < end) {
      if (editor && editor->isOpen()) editor->idle();
      XSync(display, False);
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }

  void clickAt(int x, int y) {
    int rx = 0, ry = 0;
    Window child;
    XTranslateCoordinates(display, top, DefaultRootWindow(display), x, y, &rx, &ry, &child);
    XTestFakeMotionEvent(display, DefaultScreen(display), rx, ry, 0);
    XTestFakeButtonEvent(display, 1, True, 0);
    XTestFakeButtonEvent(display, 1, False, 0);
    XFlush(display);
  }

  bool noticeArrives(const AutomationNotice& n) {
    return waitFor([&] {
      for (const AutomationNotice& a : host.automation())
        if (a == n) return true;
      return false;
    });
  }

  // The host window's pixels as the X server has them.
  EditorImage screenshot() {
    EditorImage shot;
    XImage* image = XGetImage(display, top, 0, 0, static_cast<unsigned>(width),
                              static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (image == nullptr) return shot;
    shot.width = image->width;
    shot.height = image->height;
    for (int y = 0; y < image->height; ++y)
      for (int x = 0; x < image->width; ++x)
        shot.pixels.push_back(static_cast<uint32_t>(XGetPixel(image, x, y)) & 0x00FFFFFFu);
    XDestroyImage(image);
    return shot;
  }

  Display* display = nullptr;
  Window top = 0;
  PluginHost host;
  std::unique_ptr<LoadedPlugin> plugin;
  std::unique_ptr<EditorDriver> editor;
  int width = 0;
  int height = 0;
};

// The share of pixels that two pictures of the same size have in common.
double sameShare(const EditorImage& a, const EditorImage& b) {
  if (a.pixels.size() != b.pixels.size() || a.pixels.empty()) return 0.0;
  std::size_t same = 0;
  for (std::size_t i = 0; i < a.pixels.size(); ++i) same += a.pixels[i] == b.pixels[i];
  return static_cast<double>(same) / static_cast<double>(a.pixels.size());
}

}  // namespace

TEST_F(EditorWindow, ClicksInTheWindowReachTheHostAndTheEditorReopens) {
  const int buttonY = (kButtonTop + kButtonBottom) / 2;
  // Voices 6, 2 and 9 from the first bank, one per opening.
  const int buttons[3] = {6, 2, 9};
  for (int round = 0; round < 3; ++round) {
    ASSERT_TRUE(editor->open(reinterpret_cast<void*>(top))) << "open " << round + 1;
    host.clearAutomation();
    const int b = buttons[round];
    clickAt(kVoiceLeft[b] + kButtonWidth / 2, buttonY);
    EXPECT_TRUE(noticeArrives({17, (static_cast<float>(b) + 0.5f) * kOneOver29}))
        << "the click on voice button " << 17 + b << " in round " << round + 1;
    EXPECT_EQ(editor->controlValue(17 + b), 0.0f);

    // The window shows what the editor drew.
    const auto drawn = editor->capture();
    ASSERT_TRUE(drawn.has_value());
    EditorImage shot;
    EXPECT_TRUE(waitFor([&] {
      shot = screenshot();
      return sameShare(shot, *drawn) > 0.99;
    })) << "the window does not show the editor (share "
        << sameShare(shot, *drawn) << ")";
    EXPECT_EQ(shot.width, width);
    EXPECT_EQ(shot.height, height);
    std::set<uint32_t> colours(shot.pixels.begin(), shot.pixels.end());
    EXPECT_GT(colours.size(), 64u) << "the screenshot is blank";
    editor->close();
  }
}

TEST_F(EditorWindow, DragsInTheWindowMoveTheLevelSlider) {
  ASSERT_TRUE(editor->open(reinterpret_cast<void*>(top)));
  host.clearAutomation();
  // Level's handle (0.8) lies at y 195 to 205; drag it far up, step by step.
  const int x = kSliderLeft[0] + 4;
  int rx = 0, ry = 0;
  Window child;
  XTranslateCoordinates(display, top, DefaultRootWindow(display), x, 200, &rx, &ry, &child);
  XTestFakeMotionEvent(display, DefaultScreen(display), rx, ry, 0);
  XTestFakeButtonEvent(display, 1, True, 0);
  for (int dy = 1; dy <= 40; ++dy) {
    XTestFakeMotionEvent(display, DefaultScreen(display), rx, ry - dy, 0);
    XFlush(display);
    editor->idle();
  }
  XTestFakeButtonEvent(display, 1, False, 0);
  XFlush(display);
  EXPECT_TRUE(noticeArrives({0, 1.0f})) << "the slider reaches its top";
  const auto notices = host.automation();
  for (std::size_t i = 1; i < notices.size(); ++i) {
    EXPECT_EQ(notices[i].index, 0);
    EXPECT_GT(notices[i].value, notices[i - 1].value);
  }
  EXPECT_EQ(editor->controlValue(0), 1.0f);
}

TEST_F(EditorWindow, ADestroyedHostWindowDoesNotTakeTheHostDown) {
  ASSERT_TRUE(editor->open(reinterpret_cast<void*>(top)));
  editor->idle();
  XDestroyWindow(display, top);
  top = 0;
  XSync(display, False);
  for (int i = 0; i < 20; ++i) {
    editor->idle();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  editor->close();
  SUCCEED();
}

namespace {

// Frees cairo's and fontconfig's caches at the end, so that the leak
// checker sees only what the plug-in and its editor left behind.
class FontCacheRelease : public ::testing::Environment {
 public:
  void TearDown() override {
    cairo_debug_reset_static_data();
    FcFini();
  }
};
const auto* const fontCacheRelease = ::testing::AddGlobalTestEnvironment(new FontCacheRelease);

}  // namespace
