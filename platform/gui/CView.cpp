/*
 * Gives views their do-nothing defaults and controls their shared handling of value, bitmap and
 * dirty flag. Nothing is painted here: setters raise dirty or hand a rectangle to the frame, and a
 * later draw clears the flag.
 */
#include "CView.h"

#include <cmath>

#include "CBitmap.h"
#include "CFrame.h"

CView::CView(const CRect& size) : size(size) {}

void CView::draw(CDrawContext* /*context*/) {
  dirty = false;
}

void CView::mouse(CDrawContext* /*context*/, CPoint& /*where*/, int32_t /*buttons*/) {}
void CView::onMouseMoved(CDrawContext* /*context*/, CPoint& /*where*/, int32_t /*buttons*/) {}
void CView::onMouseUp(CDrawContext* /*context*/, CPoint& /*where*/, int32_t /*buttons*/) {}

void CView::setViewSize(const CRect& newSize) {
  // The old rectangle is marked before size changes, so that the place the view leaves is painted
  // over; dirty covers the new place.
  if (frame) frame->invalidate(size);
  size = newSize;
  dirty = true;
}

void CView::redraw() {
  dirty = true;
  if (frame) frame->invalidate(size);
}

CControl::CControl(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* background)
    : CView(size), listener(listener), tag(tag), background(background) {
  if (background) background->remember();
}

CControl::~CControl() {
  if (background) background->forget();
}

void CControl::setBackground(CBitmap* bitmap) {
  // Remembering before forgetting keeps a bitmap alive when it is set again over itself.
  if (bitmap) bitmap->remember();
  if (background) background->forget();
  background = bitmap;
  dirty = true;
}

void CControl::setValue(float v) {
  // NaN would pass both comparisons below unchanged, so it is caught first.
  if (std::isnan(v)) v = vmin;
  if (v < vmin) v = vmin;
  if (v > vmax) v = vmax;
  if (v != value) {
    value = v;
    dirty = true;
  }
}

void CControl::bounceValue() {
  if (value < vmin) value = vmin;
  if (value > vmax) value = vmax;
}

void CControl::update(CDrawContext* /*context*/) {
  if (dirty && getFrame()) getFrame()->invalidate(size);
}

void CControl::notifyListener(CDrawContext* context) {
  if (listener) listener->valueChanged(context, this);
}

int32_t CControl::nearestFrame(int32_t count) const {
  if (count <= 1) return 0;
  const float range = vmax - vmin;
  const float norm = range > 0.0f ? (value - vmin) / range : 0.0f;
  // With 5 frames and a range of 0 to 1, value 0.6 gives 2.4 and so frame 2.
  const auto f = static_cast<int32_t>(std::lround(norm * static_cast<float>(count - 1)));
  return f < 0 ? 0 : (f >= count ? count - 1 : f);
}
