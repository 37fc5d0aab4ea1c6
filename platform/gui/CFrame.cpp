/*
 * Draws an editor's views into an off-screen image and shows the changed parts in an X11 window,
 * if there is one. Changes gather in invalid_ until idle or drawRect takes it, renders background,
 * views and modal view in that order, and presents the result. Mouse events go to the modal view
 * if there is one, otherwise to the view that was pressed. Handlers may remove views or close the
 * modal view, so they are run through deliverMouse.
 */
#include "CFrame.h"

#include <algorithm>

#include "CBitmap.h"
#include "X11Window.h"

CFrame::CFrame(const CRect& frameSize, void* systemWindow, void* editor)
    : CView(frameSize), systemWindow_(systemWindow), editor_(editor) {
  const int32_t w = std::max(1, frameSize.width());
  const int32_t h = std::max(1, frameSize.height());
  surface_ = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
  cr_ = cairo_create(surface_);
  // Views use editor coordinates; the image starts at the frame's corner.
  cairo_translate(cr_, -frameSize.left, -frameSize.top);
  try {
    context_ = std::make_unique<CDrawContext>(cr_);
    if (systemWindow) {
      window_.reset(X11Window::create(reinterpret_cast<unsigned long>(systemWindow), w, h));
    }
  } catch (...) {
    // Out of memory: the destructor will not run, so the image goes here.
    context_.reset();
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
    throw;
  }
  invalid_ = size;
}

CFrame::~CFrame() {
  mouseView_ = nullptr;
  releaseModal();
  if (closingModal_) closingModal_->forget();
  closingModal_ = nullptr;
  // Views may look at the frame while they go; take them off one by one.
  std::vector<CView*> views;
  // Emptied first, so a view that searches the frame while it goes cannot meet siblings that are
  // already deleted.
  views.swap(views_);
  for (CView* v : views) {
    v->frame = nullptr;
    v->forget();
  }
  if (background_) background_->forget();
  window_.reset();
  context_.reset();
  cairo_destroy(cr_);
  cairo_surface_destroy(surface_);
}

void CFrame::setBackground(CBitmap* background) {
  // Remembered before the old one is forgotten, so setting the same bitmap again does not delete
  // it.
  if (background) background->remember();
  if (background_) background_->forget();
  background_ = background;
  invalidate(size);
}

// The frame takes over the caller's reference and adds none of its own; a view that already has a
// frame is refused.
bool CFrame::addView(CView* view) {
  if (view == nullptr || view->frame != nullptr || view == this) return false;
  views_.push_back(view);
  view->frame = this;
  view->dirty = true;
  invalidate(view->getViewSize());
  return true;
}

bool CFrame::removeView(CView* view, bool withForget) {
  auto it = std::find(views_.begin(), views_.end(), view);
  if (it == views_.end()) return false;
  views_.erase(it);
  // Otherwise the next move or release would go to a view that may be deleted.
  if (mouseView_ == view) mouseView_ = nullptr;
  invalidate(view->getViewSize());
  view->frame = nullptr;
  if (withForget) view->forget();
  return true;
}

bool CFrame::removeAll(bool withForget) {
  while (!views_.empty()) removeView(views_.back(), withForget);
  return true;
}

bool CFrame::isChild(const CView* view) const {
  return std::find(views_.begin(), views_.end(), view) != views_.end();
}

CView* CFrame::getView(int32_t index) const {
  if (index < 0 || index >= getNbViews()) return nullptr;
  return views_[static_cast<std::size_t>(index)];
}

CView* CFrame::getViewAt(const CPoint& where) const {
  // The view added last is drawn last and so lies on top; searching backwards finds the topmost
  // one.
  for (auto it = views_.rbegin(); it != views_.rend(); ++it)
    if ((*it)->getMouseEnabled() && (*it)->hitTest(where)) return *it;
  return nullptr;
}

void CFrame::invalidate(const CRect& area) {
  // A single rectangle covers the changes, so two small ones in opposite corners redraw everything
  // between them.
  invalid_ = invalid_.united(area.intersected(size));
}

void CFrame::collectDirty() {
  for (CView* v : views_)
    if (v->isDirty()) invalidate(v->getViewSize());
  if (modal_ && modal_->isDirty()) invalidate(modal_->getViewSize());
}

void CFrame::render(const CRect& area) {
  const CRect a = area.intersected(size);
  if (a.isEmpty()) return;
  CDrawContext* c = context_.get();
  c->setClip(a);
  if (background_ && background_->isLoaded()) {
    // The background starts at the frame's corner: with size.left 100, an area starting at 130
    // shows the image from column 30.
    background_->draw(c, a, CPoint(a.left - size.left, a.top - size.top));
  } else {
    c->setFillColor(kBlackCColor);
    c->fillRect(a);
  }
  for (CView* v : views_) {
    if (!v->getViewSize().intersects(a)) continue;
    v->draw(c);
    v->dirty = false;
  }
  if (modal_ && modal_->getViewSize().intersects(a)) {
    modal_->draw(c);
    modal_->dirty = false;
  }
  c->resetClip();
  cairo_surface_flush(surface_);
}

void CFrame::present(const CRect& area) {
  // Goes from editor coordinates back to image pixels, matching the constructor's translation.
  if (window_) window_->show(surface_, area.intersected(size).offset(-size.left, -size.top));
}

void CFrame::drawRect(CDrawContext* /*context*/, const CRect& area) {
  collectDirty();
  const CRect a = area.united(invalid_);
  invalid_ = {};
  render(a);
  present(a);
}

void CFrame::draw(CDrawContext* context) {
  drawRect(context, size);
}

bool CFrame::idle() {
  if (window_) window_->processEvents(*this);
  collectDirty();
  if (invalid_.isEmpty()) return false;
  const CRect a = invalid_;
  // Cleared before rendering, so an area invalidated while views draw is kept for the next round.
  invalid_ = {};
  render(a);
  present(a);
  return true;
}

// Runs one mouse handler of v with v kept alive, even when the handler
// removes it from the frame; a modal view closed meanwhile is released once
// the outermost handler has returned.
template <typename Handler>
void CFrame::deliverMouse(CView* v, Handler&& handler) {
  ++mouseDepth_;
  if (v) {
    v->remember();
    handler(v);
    v->forget();
  }
  --mouseDepth_;
  if (mouseDepth_ == 0 && closingModal_) {
    closingModal_->forget();
    closingModal_ = nullptr;
  }
}

void CFrame::onMouseDown(CPoint where, int32_t buttons) {
  CView* v = modal_ ? modal_ : getViewAt(where);
  // The pressed view goes on getting the moves and the release, even when the pointer leaves its
  // bounds.
  if (!modal_ && v) mouseView_ = v;
  mouseWhere_ = where;
  deliverMouse(v, [&](CView* view) { view->mouse(context_.get(), where, buttons); });
  idle();
}

void CFrame::onMouseMove(CPoint where, int32_t buttons) {
  CView* v = modal_ ? modal_ : mouseView_;
  mouseWhere_ = where;
  deliverMouse(v, [&](CView* view) { view->onMouseMoved(context_.get(), where, buttons); });
  if (v) idle();
}

void CFrame::onMouseUp(CPoint where, int32_t buttons) {
  CView* v = modal_ ? modal_ : mouseView_;
  // Cleared before the call, so a releaseMouse from inside the handler does not send a second
  // release.
  mouseView_ = nullptr;
  deliverMouse(v, [&](CView* view) { view->onMouseUp(context_.get(), where, buttons); });
  if (v) idle();
}

void CFrame::releaseMouse() {
  CView* v = mouseView_;
  mouseView_ = nullptr;
  CPoint where = mouseWhere_;
  deliverMouse(v, [&](CView* view) { view->onMouseUp(context_.get(), where, 0); });
}

void CFrame::releaseModal() {
  if (!modal_) return;
  CView* m = modal_;
  modal_ = nullptr;
  invalidate(m->getViewSize());
  m->frame = nullptr;
  // Inside a handler the modal view may be the one running, so its reference is kept until the
  // outermost deliverMouse ends. Only one view can wait; an earlier one is let go here, and if its
  // handler is still running, deliverMouse's own reference keeps it alive.
  if (mouseDepth_ > 0) {
    if (closingModal_) closingModal_->forget();
    closingModal_ = m;
  } else {
    m->forget();
  }
}

void CFrame::setModalView(CView* view) {
  releaseModal();
  if (view == nullptr) return;
  // The frame takes over the caller's reference here too, and releaseModal gives it up.
  modal_ = view;
  view->frame = this;
  view->dirty = true;
  mouseView_ = nullptr;
  invalidate(view->getViewSize());
}

void CFrame::closeModalView() {
  releaseModal();
}
