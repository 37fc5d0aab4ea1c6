// The Dravik editor in a real X11 window: the host's top-level window holds
// the editor's child window; synthetic clicks (XTest) on a drawbar and a stop
// tab reach the plug-in and come to the host as automation notices, and the
// window shows the editor's picture.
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
#include "OrganEditorLayout.h"
#include "PluginHost.h"

// Xlib last: its macros (None, Bool, Status) would clash with the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

using namespace organ_layout;
using qnl::host::AutomationNotice;
using qnl::host::EditorDriver;
using qnl::host::EditorImage;
using qnl::host::LoadedPlugin;
using qnl::host::PluginHost;

namespace {

// Generous: the machine may be busy.
constexpr auto kPatience = std::chrono::seconds(30);

class DravikEditorWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr) << "no X server (run through run_with_xvfb.sh)";
    int ev, er, major, minor;
    ASSERT_TRUE(XTestQueryExtension(display, &ev, &er, &major, &minor)) << "no XTEST";
    std::string error;
    plugin = host.load(DRAVIK_MODULE, error);
    ASSERT_TRUE(plugin) << error;
    plugin->start(44100.0, 256);
    editor = std::make_unique<EditorDriver>(*plugin);
    const auto size = editor->size();
    ASSERT_TRUE(size.has_value());
    width = size->first;
    height = size->second;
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

double sameShare(const EditorImage& a, const EditorImage& b) {
  if (a.pixels.size() != b.pixels.size() || a.pixels.empty()) return 0.0;
  std::size_t same = 0;
  for (std::size_t i = 0; i < a.pixels.size(); ++i) same += a.pixels[i] == b.pixels[i];
  return static_cast<double>(same) / static_cast<double>(a.pixels.size());
}

}  // namespace

TEST_F(DravikEditorWindow, ADrawbarAndAStopTabClickedInTheWindowReachTheHost) {
  plugin->setParameter(30, 0.0f);
  ASSERT_TRUE(editor->open(reinterpret_cast<void*>(top)));
  EXPECT_EQ(width, 700);
  EXPECT_EQ(height, 413);
  host.clearAutomation();

  // The upper 8' drawbar (Udrawb3, parameter 15) pulled out to position 6.
  const DrawbarPlace& bar = kDrawbars[10];
  ASSERT_EQ(bar.tag, 15);
  const int barHeight = kDrawbarBottom - kDrawbarTop;
  clickAt(bar.left + kDrawbarWidth / 2, kDrawbarTop + (barHeight * 6 + barHeight / 2) / 9);
  EXPECT_TRUE(noticeArrives({15, 6.0f / 8.0f})) << "the click on the drawbar";
  EXPECT_EQ(editor->controlValue(15), 6.0f / 8.0f);

  // The vibrato chorus tab (parameter 30), out, pressed in.
  EXPECT_EQ(editor->controlValue(30), 1.0f);
  const TabPlace& tab = kTabs[14];
  ASSERT_EQ(tab.tag, 30);
  clickAt(tab.left + kTabWidth / 2, (kTabTop + kTabBottom) / 2);
  EXPECT_TRUE(noticeArrives({30, 1.0f})) << "the click on the tab";
  EXPECT_EQ(editor->controlValue(30), 0.0f);
  EXPECT_EQ(plugin->getParameter(30), 1.0f);

  // The window shows what the editor drew.
  const auto drawn = editor->capture();
  ASSERT_TRUE(drawn.has_value());
  EditorImage shot;
  EXPECT_TRUE(waitFor([&] {
    shot = screenshot();
    return sameShare(shot, *drawn) > 0.99;
  })) << "the window does not show the editor (share "
      << sameShare(shot, *drawn) << ")";
  std::set<uint32_t> colours(shot.pixels.begin(), shot.pixels.end());
  EXPECT_GT(colours.size(), 64u) << "the screenshot is blank";
  editor->close();

  // Opened again, the editor shows the changed values.
  ASSERT_TRUE(editor->open(reinterpret_cast<void*>(top)));
  EXPECT_EQ(editor->controlValue(15), 6.0f / 8.0f);
  EXPECT_EQ(editor->controlValue(30), 0.0f);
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
