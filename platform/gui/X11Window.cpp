#include "X11Window.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cairo-xlib.h>

#include <mutex>

#include "CFrame.h"

namespace {

// Xlib reports protocol errors through one handler for the whole process.
// Errors on the kit's own connections (a host that destroyed its window
// before closing the editor, say) are ignored; every other error goes to the
// handler that was installed before.
constexpr int kMaxDisplays = 16;
Display* ownDisplays[kMaxDisplays] = {};
XErrorHandler previousHandler = nullptr;
bool handlerInstalled = false;
std::mutex displaysMutex;  // taken only when a window opens or closes

int onXError(Display* display, XErrorEvent* event) {
  for (Display* d : ownDisplays)
    if (d == display) return 0;
  return previousHandler ? previousHandler(display, event) : 0;
}

bool addDisplay(Display* d) {
  std::lock_guard<std::mutex> lock(displaysMutex);
  for (Display*& slot : ownDisplays) {
    if (slot == nullptr) {
      slot = d;
      if (!handlerInstalled) {
        previousHandler = XSetErrorHandler(onXError);
        handlerInstalled = true;
      }
      return true;
    }
  }
  return false;
}

void removeDisplay(Display* d) {
  std::lock_guard<std::mutex> lock(displaysMutex);
  bool any = false;
  for (Display*& slot : ownDisplays) {
    if (slot == d) slot = nullptr;
    any = any || slot != nullptr;
  }
  // With no window left, the host's handler goes back in place, so nothing
  // calls into this library once the host unloads it (unless the host has
  // installed a handler of its own since, which then stays).
  if (!any && handlerInstalled) {
    const XErrorHandler current = XSetErrorHandler(previousHandler);
    if (current != onXError) XSetErrorHandler(current);
    handlerInstalled = false;
    previousHandler = nullptr;
  }
}

int32_t buttonBits(unsigned int state) {
  int32_t b = 0;
  if (state & Button1Mask) b |= kLButton;
  if (state & Button2Mask) b |= kMButton;
  if (state & Button3Mask) b |= kRButton;
  if (state & ShiftMask) b |= kShift;
  if (state & ControlMask) b |= kControl;
  if (state & Mod1Mask) b |= kAlt;
  return b;
}

int32_t pressedButton(unsigned int button) {
  switch (button) {
    case Button1:
      return kLButton;
    case Button2:
      return kMButton;
    case Button3:
      return kRButton;
    default:
      return 0;  // wheel and extra buttons
  }
}

}  // namespace

X11Window* X11Window::create(unsigned long parent, int32_t width, int32_t height) {
  if (parent == 0 || width <= 0 || height <= 0) return nullptr;
  Display* d = XOpenDisplay(nullptr);
  if (d == nullptr) return nullptr;
  if (!addDisplay(d)) {
    XCloseDisplay(d);
    return nullptr;
  }
  XWindowAttributes pa;
  if (XGetWindowAttributes(d, parent, &pa) == 0) {
    removeDisplay(d);
    XCloseDisplay(d);
    return nullptr;
  }
  XSetWindowAttributes wa{};
  wa.event_mask =
      ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | StructureNotifyMask;
  wa.background_pixel = BlackPixel(d, DefaultScreen(d));
  const Window w =
      XCreateWindow(d, parent, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height), 0,
                    CopyFromParent, InputOutput, CopyFromParent, CWEventMask | CWBackPixel, &wa);
  XMapWindow(d, w);
  XSync(d, False);
  auto* win = new X11Window();
  win->display_ = d;
  win->window_ = w;
  win->width_ = width;
  win->height_ = height;
  win->surface_ = cairo_xlib_surface_create(d, w, pa.visual, width, height);
  return win;
}

X11Window::~X11Window() {
  auto* d = static_cast<Display*>(display_);
  if (surface_) cairo_surface_destroy(surface_);
  if (window_) XDestroyWindow(d, window_);
  XSync(d, False);
  removeDisplay(d);
  XCloseDisplay(d);
}

void X11Window::show(cairo_surface_t* image, const CRect& area) {
  if (!surface_ || !window_ || area.isEmpty()) return;
  cairo_t* cr = cairo_create(surface_);
  cairo_rectangle(cr, area.left, area.top, area.width(), area.height());
  cairo_clip(cr);
  cairo_set_source_surface(cr, image, 0, 0);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_flush(surface_);
  XFlush(static_cast<Display*>(display_));
}

void X11Window::processEvents(CFrame& frame) {
  auto* d = static_cast<Display*>(display_);
  CRect exposed;
  const CRect origin = frame.getViewSize();
  auto at = [&](int x, int y) { return CPoint(x + origin.left, y + origin.top); };
  while (XPending(d) > 0) {
    XEvent e;
    XNextEvent(d, &e);
    switch (e.type) {
      case Expose:
        exposed = exposed.united(CRect(e.xexpose.x, e.xexpose.y, e.xexpose.x + e.xexpose.width,
                                       e.xexpose.y + e.xexpose.height));
        break;
      case ButtonPress: {
        const int32_t b = pressedButton(e.xbutton.button);
        if (b == 0) break;
        // A release that never came (the server gave the pointer to someone
        // else): the held button counts as released now.
        if (heldButtons_ != 0 && (buttonBits(e.xbutton.state) & heldButtons_) == 0) {
          heldButtons_ = 0;
          frame.onMouseUp(at(e.xbutton.x, e.xbutton.y), 0);
        }
        if (heldButtons_ != 0) break;
        heldButtons_ = b;
        frame.onMouseDown(at(e.xbutton.x, e.xbutton.y),
                          (buttonBits(e.xbutton.state) & ~(kLButton | kMButton | kRButton)) | b);
        break;
      }
      case MotionNotify: {
        // Only the latest position of a run of moves counts.
        while (XCheckTypedWindowEvent(d, window_, MotionNotify, &e)) {
        }
        frame.onMouseMove(at(e.xmotion.x, e.xmotion.y), buttonBits(e.xmotion.state));
        break;
      }
      case ButtonRelease: {
        const int32_t b = pressedButton(e.xbutton.button);
        if (b == 0 || b != heldButtons_) break;
        heldButtons_ = 0;
        frame.onMouseUp(at(e.xbutton.x, e.xbutton.y),
                        buttonBits(e.xbutton.state) & ~(kLButton | kMButton | kRButton));
        break;
      }
      case DestroyNotify:
        if (e.xdestroywindow.window == window_) {
          window_ = 0;
          if (surface_) cairo_surface_destroy(surface_);
          surface_ = nullptr;
        }
        break;
      default:
        break;
    }
    if (!window_) break;
  }
  if (!exposed.isEmpty()) show(frame.getSurface(), exposed);
}
