#pragma once

// The editor's surface: a background bitmap and the views on it, drawn into
// an image in memory and, when the host gave a window, shown in a child
// window of it.
//
//   frame = new CFrame(CRect(0, 0, 898, 288), systemWindow, editor);
//   frame->setBackground(background);
//   frame->addView(slider);          // the frame now owns the slider
//   ...
//   delete frame;                    // forgets every view it holds
//
// With a window (an X11 window id of the host), the frame creates its own
// child window there on its own display connection; idle() reads the
// window's pending events (expose, mouse) without waiting and shows what
// changed. With no window (null), the frame only draws into memory: tests and
// tools read the image (getSurface) and send mouse events through
// onMouseDown / onMouseMoved / onMouseUp.
//
// Drawing is lazy: setValue, redraw and invalidate only mark areas, and the
// frame draws the marked areas (background, then every view meeting them, in
// the order added) at the next idle() or drawRect(). User-interface thread
// only.

#include <cairo.h>

#include <memory>
#include <vector>

#include "CDrawContext.h"
#include "CView.h"

class CBitmap;
class X11Window;

class CFrame : public CView {
 public:
  // systemWindow: the host's X11 window id as a pointer, or null for a frame
  // in memory only. editor: whatever editor object owns the frame (kept for
  // getEditor(), never called).
  CFrame(const CRect& size, void* systemWindow, void* editor);
  ~CFrame() override;

  // Whether a child window was asked for and created.
  bool hasWindow() const { return window_ != nullptr; }
  void* getSystemWindow() const { return systemWindow_; }
  void* getEditor() const { return editor_; }

  void setBackground(CBitmap* background);
  CBitmap* getBackground() const { return background_; }

  // Adds `view` on top of the others; the frame takes over one reference.
  // A view already in a frame is refused (false).
  bool addView(CView* view);
  // Takes `view` off the frame; with `withForget` the frame also drops its
  // reference. A view that is not in the frame changes nothing (false). A
  // view that holds the mouse loses it and gets no further mouse calls.
  bool removeView(CView* view, bool withForget = true);
  bool removeAll(bool withForget = true);
  bool isChild(const CView* view) const;
  int32_t getNbViews() const { return static_cast<int32_t>(views_.size()); }
  CView* getView(int32_t index) const;
  // The topmost mouse-enabled view under `where`, or null.
  CView* getViewAt(const CPoint& where) const;

  // Draws `area` at once (and shows it in the window).
  void drawRect(CDrawContext* context, const CRect& area);
  void draw(CDrawContext* context = nullptr) override;
  // Marks `area` for drawing at the next idle().
  void invalidate(const CRect& area);
  // Reads pending window events, then draws every marked area and every
  // dirty view. Returns whether anything was drawn.
  bool idle();

  // Mouse input in editor pixels (from the window or from a caller).
  void onMouseDown(CPoint where, int32_t buttons);
  void onMouseMove(CPoint where, int32_t buttons);
  void onMouseUp(CPoint where, int32_t buttons);
  // The view that holds the mouse between press and release, or null.
  CView* getMouseView() const { return mouseView_; }
  // Ends a press whose release will never come (the editor is closing): the
  // view that holds the mouse gets its release at the last position the
  // frame was told of, as if the button had been let go there. A key held
  // down is let go and its listener hears it. Nothing when no view holds the
  // mouse. Draws nothing; what changed is drawn at the next idle.
  void releaseMouse();

  // A view drawn above all others that takes every mouse event while it is
  // shown (pop-up lists). The frame takes over one reference; closing it
  // (closeModalView, or a new modal view) forgets it once the current mouse
  // call has returned.
  void setModalView(CView* view);
  CView* getModalView() const { return modal_; }
  void closeModalView();

  CDrawContext* getDrawContext() { return context_.get(); }
  // The frame's image: 24-bit, the frame's size.
  cairo_surface_t* getSurface() const { return surface_; }

 private:
  void render(const CRect& area);
  void collectDirty();
  void releaseModal();
  template <typename Handler>
  void deliverMouse(CView* v, Handler&& handler);
  void present(const CRect& area);

  void* systemWindow_;
  void* editor_;
  CBitmap* background_ = nullptr;
  std::vector<CView*> views_;
  CView* mouseView_ = nullptr;
  CPoint mouseWhere_;
  CView* modal_ = nullptr;
  CView* closingModal_ = nullptr;
  int32_t mouseDepth_ = 0;
  CRect invalid_;
  cairo_surface_t* surface_ = nullptr;
  cairo_t* cr_ = nullptr;
  std::unique_ptr<CDrawContext> context_;
  std::unique_ptr<X11Window> window_;
};
