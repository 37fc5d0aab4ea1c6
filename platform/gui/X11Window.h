#pragma once

// The frame's child window inside the host's X11 window, on a display
// connection of its own (DISPLAY). Events are read only when asked
// (processEvents, never waiting), so the kit runs no thread and no loop of
// its own. User-interface thread only.

#include <cairo.h>

#include <cstdint>

#include "GuiTypes.h"

class CFrame;

class X11Window {
 public:
  // Null when the display cannot be opened or the parent is no window.
  static X11Window* create(unsigned long parent, int32_t width, int32_t height);
  ~X11Window();
  X11Window(const X11Window&) = delete;
  X11Window& operator=(const X11Window&) = delete;

  unsigned long windowId() const { return window_; }
  // Copies `area` of the frame's image into the window.
  void show(cairo_surface_t* image, const CRect& area);
  // Hands every pending expose and mouse event to the frame.
  void processEvents(CFrame& frame);

 private:
  X11Window() = default;
  void* display_ = nullptr;
  unsigned long window_ = 0;
  cairo_surface_t* surface_ = nullptr;
  int32_t width_ = 0;
  int32_t height_ = 0;
  int32_t heldButtons_ = 0;
};
