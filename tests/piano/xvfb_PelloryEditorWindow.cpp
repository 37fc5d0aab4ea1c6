// Pellory's editor in a real X11 window: the host's top-level window holds
// the editor's child window; synthetic clicks (XTest) switch the pages both
// ways, play a key and turn the reverb on, which reaches the host as an
// automation notice; the window shows the editor's picture of each page.
//
// Run through run_with_xvfb.sh, which starts a virtual X server of its own.

#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "EditorDriver.h"
#include "PelloryTestSupport.h"
#include "PianoEditorLayout.h"

// Xlib last: its macros (None, Bool, Status) would clash with the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

using namespace pellory_test;
using namespace piano_layout;
using qnl::host::EditorDriver;
using qnl::host::EditorImage;

namespace {

// Generous: the machine may be busy.
constexpr auto kPatience = std::chrono::seconds(30);

class PelloryWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr) << "no X server (run through run_with_xvfb.sh)";
    int ev, er, major, minor;
    ASSERT_TRUE(XTestQueryExtension(display, &ev, &er, &major, &minor)) << "no XTEST";
    ASSERT_TRUE(p.ok());
    editor = std::make_unique<EditorDriver>(*p);
    const int screen = DefaultScreen(display);
    top = XCreateSimpleWindow(display, RootWindow(display, screen), 40, 30, kEditorWidth,
                              kEditorHeight, 0, BlackPixel(display, screen),
                              BlackPixel(display, screen));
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

  void pointerTo(int x, int y) {
    int rx = 0, ry = 0;
    Window child;
    XTranslateCoordinates(display, top, DefaultRootWindow(display), x, y, &rx, &ry, &child);
    XTestFakeMotionEvent(display, DefaultScreen(display), rx, ry, 0);
  }
  void button(bool down) {
    XTestFakeButtonEvent(display, 1, down ? True : False, 0);
    XFlush(display);
  }
  void clickAt(int x, int y) {
    pointerTo(x, y);
    button(true);
    button(false);
  }
  void clickBox(const Box& b) { clickAt(b.left + b.width() / 2, b.top + b.height() / 2); }
  bool shown(int32_t tag) {
    return waitFor([&] { return editor->controlValue(tag).has_value(); });
  }

  EditorImage screenshot() {
    EditorImage shot;
    XImage* image = XGetImage(display, top, 0, 0, kEditorWidth, kEditorHeight, AllPlanes, ZPixmap);
    if (image == nullptr) return shot;
    shot.width = image->width;
    shot.height = image->height;
    for (int y = 0; y < image->height; ++y)
      for (int x = 0; x < image->width; ++x)
        shot.pixels.push_back(static_cast<uint32_t>(XGetPixel(image, x, y)) & 0x00FFFFFFu);
    XDestroyImage(image);
    return shot;
  }
  // The window shows what the editor drew.
  bool windowShowsEditor() {
    return waitFor([&] {
      const auto drawn = editor->capture();
      const EditorImage shot = screenshot();
      return drawn && shot.pixels == drawn->pixels;
    });
  }

  Display* display = nullptr;
  Window top = 0;
  Instance p;
  std::unique_ptr<EditorDriver> editor;
};

}  // namespace

TEST_F(PelloryWindow, ClicksSwitchPagesPlayAKeyAndTellTheHost) {
  ASSERT_TRUE(editor->open(reinterpret_cast<void*>(top)));
  EXPECT_TRUE(windowShowsEditor()) << "page 0";

  // A switch: the host hears of it.
  p.host.clearAutomation();
  clickBox(kReverbSwitchBox);
  EXPECT_TRUE(waitFor([&] {
    for (const AutomationNotice& a : p.host.automation())
      if (a == AutomationNotice{15, 1.0f}) return true;
    return false;
  })) << "no automation notice of the Reverb switch";

  // A key, held while the plug-in renders: it sounds.
  const Box c = keyBox(31);
  pointerTo(c.left + c.width() / 2, kNaturalBottom - 8);
  button(true);
  ASSERT_TRUE(waitFor([&] { return editor->controlValue(531) == 1.0f; })) << "key not pressed";
  EXPECT_GT(peak(p.render(4096).left), 0.001f) << "the key plays no note";
  button(false);
  EXPECT_TRUE(waitFor([&] { return editor->controlValue(531) == 0.0f; })) << "key not released";

  // To page 1 and back.
  clickBox(kPageButtonBox);
  EXPECT_TRUE(shown(17)) << "page 1 did not come";
  EXPECT_FALSE(editor->controlValue(531).has_value());
  EXPECT_TRUE(windowShowsEditor()) << "page 1";
  clickBox(kPageButtonBox);
  EXPECT_TRUE(shown(531)) << "page 0 did not come back";
  EXPECT_TRUE(windowShowsEditor()) << "page 0 again";
  editor->close();
  ASSERT_TRUE(editor->open(reinterpret_cast<void*>(top)));
  EXPECT_TRUE(shown(kFirstKeyTag)) << "a reopened editor starts on page 0";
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
