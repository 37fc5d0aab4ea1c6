#pragma once

// The fixture of the editor window tests: a connection to the X server that
// run_with_xvfb.sh started, a top-level window standing for the host's (the
// editor's size, mapped before the test begins) and the plug-in's editor
// driven as a host drives it. XTest moves the pointer and presses the
// button; screenshot() reads the window's pixels back from the server.
//
// A test's SetUp calls showModule (the module loaded and started in the
// fixture's host), or showHostWindow with a plug-in it loaded itself.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <utility>

#include "EditorDriver.h"
#include "PluginHost.h"

// Xlib last: its macros (None, Bool, Status) would clash with the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace qnl::test {

class EditorWindowTest : public ::testing::Test {
 protected:
  // Generous: the machine may be busy.
  static constexpr auto kPatience = std::chrono::seconds(30);

  // Opens the display, makes the editor of `plugin` and maps a host window
  // of the editor's size. Fails the test (fatally) when there is no X server
  // with XTEST, no editor size, or the window is not mapped.
  void showHostWindow(qnl::host::LoadedPlugin& plugin) {
    display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr) << "no X server (run through run_with_xvfb.sh)";
    int ev, er, major, minor;
    ASSERT_TRUE(XTestQueryExtension(display, &ev, &er, &major, &minor)) << "no XTEST";
    editor = std::make_unique<qnl::host::EditorDriver>(plugin);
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

  // Loads `module` into `host`, starts it (44.1 kHz, blocks of 256) and
  // shows its editor's host window.
  void showModule(const char* module) {
    std::string error;
    plugin = host.load(module, error);
    ASSERT_TRUE(plugin) << error;
    plugin->start(44100.0, 256);
    showHostWindow(*plugin);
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

  // The pointer to (x, y) of the host window.
  void pointerTo(int x, int y) {
    int rx = 0, ry = 0;
    Window child;
    XTranslateCoordinates(display, top, DefaultRootWindow(display), x, y, &rx, &ry, &child);
    XTestFakeMotionEvent(display, DefaultScreen(display), rx, ry, 0);
  }
  // The first button pressed (down) or let go.
  void button(bool down) {
    XTestFakeButtonEvent(display, 1, down ? True : False, 0);
    XFlush(display);
  }
  void clickAt(int x, int y) {
    pointerTo(x, y);
    button(true);
    button(false);
  }

  // Whether `inHost` (the fixture's host if none) hears of `n` within the
  // patience.
  bool noticeArrives(const qnl::host::AutomationNotice& n) { return noticeArrives(host, n); }
  bool noticeArrives(qnl::host::PluginHost& inHost, const qnl::host::AutomationNotice& n) {
    return waitFor([&] {
      for (const qnl::host::AutomationNotice& a : inHost.automation())
        if (a == n) return true;
      return false;
    });
  }

  // The host window's pixels as the X server has them.
  qnl::host::EditorImage screenshot() {
    qnl::host::EditorImage shot;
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

  // The window comes to show what the editor drew (all but 1 % of the
  // pixels), and that picture is not blank; the window's pixels go to
  // `shown` if given.
  void expectWindowShowsEditor(qnl::host::EditorImage* shown = nullptr) {
    const auto drawn = editor->capture();
    ASSERT_TRUE(drawn.has_value());
    qnl::host::EditorImage shot;
    EXPECT_TRUE(waitFor([&] {
      shot = screenshot();
      return sameShare(shot, *drawn) > 0.99;
    })) << "the window does not show the editor (share "
        << sameShare(shot, *drawn) << ")";
    std::set<uint32_t> colours(shot.pixels.begin(), shot.pixels.end());
    EXPECT_GT(colours.size(), 64u) << "the screenshot is blank";
    if (shown != nullptr) *shown = std::move(shot);
  }

  // The share of pixels that two pictures of the same size have in common.
  static double sameShare(const qnl::host::EditorImage& a, const qnl::host::EditorImage& b) {
    if (a.pixels.size() != b.pixels.size() || a.pixels.empty()) return 0.0;
    std::size_t same = 0;
    for (std::size_t i = 0; i < a.pixels.size(); ++i) same += a.pixels[i] == b.pixels[i];
    return static_cast<double>(same) / static_cast<double>(a.pixels.size());
  }

  Display* display = nullptr;
  Window top = 0;
  qnl::host::PluginHost host;
  std::unique_ptr<qnl::host::LoadedPlugin> plugin;  // the one showModule loaded
  std::unique_ptr<qnl::host::EditorDriver> editor;
  int width = 0;
  int height = 0;
};

}  // namespace qnl::test
