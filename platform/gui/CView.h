#pragma once

// Views and controls of the editor kit.
//
// A CView is a rectangle of the editor that draws itself and may take the
// mouse. Views live in a CFrame (addView); the frame draws them in the order
// they were added and gives a click to the topmost mouse-enabled view under
// the pointer. Views are reference counted like bitmaps: the creator's
// reference passes to the frame with addView, and the frame forgets its views
// when it is deleted or when a view is removed with forget.
//
// The mouse: mouse() is the press; the view that took the press then gets
// every move (onMouseMoved) and the release (onMouseUp), wherever the pointer
// goes, unless it is removed from the frame in the meantime.
//
// A CControl adds a tag, a value from getMin() to getMax() (0 to 1 unless
// set), and a listener told of every change the user makes
// (CControlListener::valueChanged). setValue() from code does not tell the
// listener; it marks the control for drawing at the frame's next idle.
// Everything here belongs to the user-interface thread.

#include <cstdint>

#include "GuiTypes.h"

class CBitmap;
class CControl;
class CDrawContext;
class CFrame;

class CControlListener {
 public:
  virtual ~CControlListener() = default;
  // The user changed `control`'s value (context: the frame's drawing).
  virtual void valueChanged(CDrawContext* context, CControl* control) = 0;
};

class CView : public CReferenceCounter {
 public:
  explicit CView(const CRect& size);

  virtual void draw(CDrawContext* context);
  // Mouse press at `where` (editor pixels) with `buttons` (CButton bits).
  virtual void mouse(CDrawContext* context, CPoint& where, int32_t buttons = kLButton);
  virtual void onMouseMoved(CDrawContext* context, CPoint& where, int32_t buttons);
  virtual void onMouseUp(CDrawContext* context, CPoint& where, int32_t buttons);
  virtual bool hitTest(const CPoint& where) const { return size.pointInside(where); }

  void setMouseEnabled(bool enabled) { mouseEnabled = enabled; }
  bool getMouseEnabled() const { return mouseEnabled; }
  const CRect& getViewSize() const { return size; }
  virtual void setViewSize(const CRect& newSize);
  CFrame* getFrame() const { return frame; }

  // Drawn at the frame's next idle.
  virtual void setDirty(bool dirty = true) { this->dirty = dirty; }
  bool isDirty() const { return dirty; }
  // Asks the frame to draw this view at its next idle.
  void redraw();

 protected:
  ~CView() override = default;

  CRect size;
  bool mouseEnabled = true;
  bool dirty = true;

 private:
  friend class CFrame;
  CFrame* frame = nullptr;
};

class CControl : public CView {
 public:
  // `background` (may be null) is remembered for the control's life.
  CControl(const CRect& size, CControlListener* listener = nullptr, int32_t tag = 0,
           CBitmap* background = nullptr);

  int32_t getTag() const { return tag; }
  void setTag(int32_t t) { tag = t; }
  CControlListener* getListener() const { return listener; }
  void setListener(CControlListener* l) { listener = l; }

  // Stores the value kept within getMin() to getMax() (a value that is not a
  // number counts as getMin()); marks the control dirty when it changed.
  virtual void setValue(float value);
  float getValue() const { return value; }
  void setMin(float v) { vmin = v; }
  void setMax(float v) { vmax = v; }
  float getMin() const { return vmin; }
  float getMax() const { return vmax; }
  void setDefaultValue(float v) { defaultValue = v; }
  float getDefaultValue() const { return defaultValue; }
  // Keeps the value within getMin() to getMax().
  void bounceValue();

  // Draws the control at the frame's next idle when its value changed since
  // it was last drawn.
  virtual void update(CDrawContext* context);
  CBitmap* getBackground() const { return background; }
  void setBackground(CBitmap* bitmap);

 protected:
  ~CControl() override;
  // Tells the listener that the user changed the value.
  void notifyListener(CDrawContext* context);
  // The frame index nearest to value within frames 0 .. count - 1.
  int32_t nearestFrame(int32_t count) const;

  CControlListener* listener;
  int32_t tag;
  float value = 0.0f;
  float vmin = 0.0f;
  float vmax = 1.0f;
  float defaultValue = 0.5f;
  CBitmap* background;
};
