/*
 * Turns mouse input into control values, and values into pictures. A press or drag works out a new
 * value, setValue limits it and marks the control dirty, and the listener is told afterwards; draw
 * later derives a handle position, an angle or a film-strip frame from the value and clears the
 * flag. Sliders and knobs step from the pointer position kept since the last call, so a press has
 * to come before the moves. The option menu instead gives the frame a modal list, which keeps a
 * reference to its menu and reports back through popupClosed.
 */
#include "Controls.h"

#include <algorithm>
#include <cmath>

#include "CBitmap.h"
#include "CDrawContext.h"
#include "CFrame.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// Limits to lo and hi, not to 0 and 1: the drags pass vmin and vmax.
float clamp01(float v, float lo, float hi) {
  return v < lo ? lo : (v > hi ? hi : v);
}

// The frame of a two-frame control: 0 for value 0, else 1 (when the bitmap
// has a second frame).
int32_t twoStateFrame(float value, const CBitmap* bitmap, int32_t frameHeight) {
  if (value == 0.0f || bitmap == nullptr || frameHeight <= 0) return 0;
  // A bitmap too short for two whole frames stays on frame 0, so no rows below its end are asked
  // for.
  return bitmap->getHeight() >= 2 * frameHeight ? 1 : 0;
}

}  // namespace

// ---------------------------------------------------------------- slider

CVerticalSlider::CVerticalSlider(const CRect& size, CControlListener* listener, int32_t tag,
                                 int32_t iMinPos, int32_t iMaxPos, CBitmap* handle,
                                 CBitmap* background, const CPoint& offset, int32_t style)
    : CControl(size, listener, tag, background),
      handle(handle),
      offset(offset),
      minPos(std::min(iMinPos, iMaxPos)),
      maxPos(std::max(iMinPos, iMaxPos)),
      style(style & kTop ? kTop : kBottom) {
  // The base class holds the reference to the background; the handle's is taken here and given
  // back in the destructor.
  if (handle) handle->remember();
}

CVerticalSlider::~CVerticalSlider() {
  if (handle) handle->forget();
}

// Maps the value to pixels. With positions 20 to 120 and kBottom, value 0.25 moves the handle 25
// pixels up from 120, so its top is at 95 before offsetHandle is added. Without a handle bitmap
// the result is a bar 4 pixels high across the control.
CRect CVerticalSlider::handleRect() const {
  const int32_t travel = maxPos - minPos;
  const float norm = vmax > vmin ? (value - vmin) / (vmax - vmin) : 0.0f;
  const auto moved = static_cast<int32_t>(std::lround(norm * static_cast<float>(travel)));
  const int32_t top = (style == kBottom ? maxPos - moved : minPos + moved) + offsetHandle.v;
  const int32_t left = size.left + offsetHandle.h;
  const int32_t w = handle ? handle->getWidth() : size.width();
  const int32_t h = handle ? handle->getHeight() : 4;
  return {left, top, left + w, top + h};
}

// The inverse of handleRect, but without offsetHandle, which the caller has to subtract first.
// With positions 20 to 120 and kBottom, top 95 gives t = 0.75 and so a value a quarter of the way
// up the range. Tops outside the travel count as its nearer end.
float CVerticalSlider::valueAtHandleTop(int32_t top) const {
  const int32_t travel = maxPos - minPos;
  // Equal end positions leave no travel to divide by.
  if (travel <= 0) return vmin;
  const float t =
      static_cast<float>(std::clamp(top, minPos, maxPos) - minPos) / static_cast<float>(travel);
  const float norm = style == kBottom ? 1.0f - t : t;
  return vmin + norm * (vmax - vmin);
}

void CVerticalSlider::draw(CDrawContext* context) {
  if (background) background->draw(context, size, offset);
  const CRect h = handleRect();
  if (handle) {
    handle->draw(context, h);
  } else {
    context->setFillColor(kWhiteCColor);
    context->fillRect(h);
  }
  dirty = false;
}

void CVerticalSlider::mouse(CDrawContext* context, CPoint& where, int32_t /*buttons*/) {
  lastY = where.v;
  const CRect h = handleRect();
  // A press at the handle's height only records lastY, so the value does not jump when a drag
  // begins. Only the vertical position is compared.
  if (where.v >= h.top && where.v < h.bottom) return;
  // A press beside the handle brings the handle's middle there.
  const float before = value;
  // Subtracts what handleRect adds, plus half the handle. With positions 20 to 120, a handle 20
  // high and no offset, a press at 60 asks for top 50, which is value 0.7 with kBottom.
  setValue(valueAtHandleTop(where.v - offsetHandle.v - h.height() / 2));
  if (value != before) notifyListener(context);
}

// Moves the value by the distance since the last call rather than to the pointer. Distance dragged
// past an end is not stored, so the handle moves again as soon as the pointer turns back.
void CVerticalSlider::onMouseMoved(CDrawContext* context, CPoint& where, int32_t buttons) {
  const int32_t dy = where.v - lastY;
  lastY = where.v;
  const int32_t travel = maxPos - minPos;
  if (dy == 0 || travel <= 0) return;
  // Over a travel of 100 and a range of 0 to 1, 10 pixels down make a step of 0.1, or 0.01 with
  // Shift at the default zoomFactor. kBottom subtracts it because y grows downward.
  float step = static_cast<float>(dy) / static_cast<float>(travel) * (vmax - vmin);
  if (buttons & kShift) step /= zoomFactor;
  const float before = value;
  setValue(clamp01(style == kBottom ? value - step : value + step, vmin, vmax));
  // setValue itself tells no listener. Comparing afterwards keeps it quiet while the value rests
  // at an end.
  if (value != before) notifyListener(context);
}

// ---------------------------------------------------------------- knobs

CKnob::CKnob(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* background,
             CBitmap* handle, const CPoint& offset)
    : CControl(size, listener, tag, background), handle(handle), offset(offset) {
  if (handle) handle->remember();
}

CKnob::~CKnob() {
  if (handle) handle->forget();
}

// Places the handle's centre on a circle around the control's centre. The angle runs clockwise
// from straight up, hence sine for x and a subtracted cosine for y: the middle of the range gives
// angle 0, right above the centre.
void CKnob::draw(CDrawContext* context) {
  if (background) background->draw(context, size, offset);
  const double norm = vmax > vmin ? (value - vmin) / (vmax - vmin) : 0.0;
  const double angle = (-135.0 + 270.0 * norm) * kPi / 180.0;
  const double cx = size.left + size.width() / 2.0;
  const double cy = size.top + size.height() / 2.0;
  const int32_t hw = handle ? handle->getWidth() : 2;
  const int32_t hh = handle ? handle->getHeight() : 2;
  // Keeps the whole handle inside the control with a pixel to spare: a 40 x 40 knob with a 6 x 6
  // handle gets radius 20 - 3 - 1 = 16. The lower limit of 1 covers handles as large as the knob.
  const double radius =
      std::max(1.0, std::min(size.width(), size.height()) / 2.0 - std::max(hw, hh) / 2.0 - 1.0);
  const double x = cx + radius * std::sin(angle);
  const double y = cy - radius * std::cos(angle);
  if (handle) {
    const auto left = static_cast<int32_t>(std::lround(x - hw / 2.0));
    const auto top = static_cast<int32_t>(std::lround(y - hh / 2.0));
    handle->draw(context, CRect(left, top, left + hw, top + hh));
  } else {
    cairo_t* cr = context->getCairo();
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_set_line_width(cr, 2.0);
    cairo_move_to(cr, cx, cy);
    cairo_line_to(cr, x, y);
    cairo_stroke(cr);
  }
  dirty = false;
}

void CKnob::mouse(CDrawContext* /*context*/, CPoint& where, int32_t /*buttons*/) {
  // A press changes no value; it only sets the point from which the first move is measured.
  lastY = where.v;
}

void CKnob::onMouseMoved(CDrawContext* context, CPoint& where, int32_t buttons) {
  const int32_t dy = where.v - lastY;
  lastY = where.v;
  if (dy == 0) return;
  // At the default dragRange, 20 pixels down lower the value by a tenth of the range. Upward moves
  // have a negative dy, so subtracting the step raises it.
  float step = static_cast<float>(dy) / static_cast<float>(dragRange) * (vmax - vmin);
  if (buttons & kShift) step /= 10.0f;
  const float before = value;
  setValue(clamp01(value - step, vmin, vmax));
  if (value != before) notifyListener(context);
}

// Passes no handle to CKnob, since draw is replaced here; the drag handling is inherited
// unchanged.
CAnimKnob::CAnimKnob(const CRect& size, CControlListener* listener, int32_t tag, int32_t subPixmaps,
                     int32_t heightOfOneImage, CBitmap* background, const CPoint& offset)
    : CKnob(size, listener, tag, background, nullptr, offset),
      subPixmaps(std::max(1, subPixmaps)),
      heightOfOneImage(heightOfOneImage) {}

// Counts the whole frames in the bitmap: 640 pixels of strip in a control 64 high give 10, and a
// remainder is dropped. A missing bitmap or a height of 0 gives one frame and avoids dividing by
// zero.
CAnimKnob::CAnimKnob(const CRect& size, CControlListener* listener, int32_t tag,
                     CBitmap* background, const CPoint& offset)
    : CAnimKnob(size, listener, tag,
                background && size.height() > 0 ? background->getHeight() / size.height() : 1,
                size.height(), background, offset) {}

void CAnimKnob::draw(CDrawContext* context) {
  // Moving the source offset down selects the frame: frame 3 of a strip with images 64 high starts
  // 192 pixels below offset.v.
  if (background)
    background->draw(context, size, CPoint(offset.h, offset.v + currentFrame() * heightOfOneImage));
  dirty = false;
}

// ---------------------------------------------------------------- switches

CVerticalSwitch::CVerticalSwitch(const CRect& size, CControlListener* listener, int32_t tag,
                                 int32_t subPixmaps, int32_t heightOfOneImage,
                                 int32_t iMaxPositions, CBitmap* background, const CPoint& offset)
    : CControl(size, listener, tag, background),
      subPixmaps(std::max(1, subPixmaps)),
      heightOfOneImage(heightOfOneImage),
      positions(std::max(1, iMaxPositions)),
      offset(offset) {}

void CVerticalSwitch::draw(CDrawContext* context) {
  if (background)
    background->draw(context, size, CPoint(offset.h, offset.v + currentFrame() * heightOfOneImage));
  dirty = false;
}

// Sets the value for the position under the pointer and tells the listener even if the value stays
// the same, so callers that want only changes must compare first.
void CVerticalSwitch::pick(CDrawContext* context, const CPoint& where) {
  if (size.height() <= 0) return;
  // Multiplying before dividing keeps the whole-number result exact: 50 pixels down a switch 80
  // high with 4 positions is 200 / 80 = 2, the third position, at two thirds of the range. The
  // clamp is needed because a drag may leave the control.
  const int32_t pos =
      std::clamp((where.v - size.top) * positions / size.height(), 0, positions - 1);
  const float v =
      positions > 1 ? static_cast<float>(pos) / static_cast<float>(positions - 1) : 0.0f;
  setValue(vmin + v * (vmax - vmin));
  notifyListener(context);
}

void CVerticalSwitch::mouse(CDrawContext* context, CPoint& where, int32_t /*buttons*/) {
  pick(context, where);
}

// Works out the position's value first and calls pick only when it differs, as pick would
// otherwise tell the listener on every move. The formula has to stay the same as pick's, because
// the two floats are compared exactly.
void CVerticalSwitch::onMouseMoved(CDrawContext* context, CPoint& where, int32_t /*buttons*/) {
  const float before = value;
  const int32_t pos =
      size.height() > 0
          ? std::clamp((where.v - size.top) * positions / size.height(), 0, positions - 1)
          : 0;
  const float v =
      positions > 1 ? static_cast<float>(pos) / static_cast<float>(positions - 1) : 0.0f;
  if (vmin + v * (vmax - vmin) != before) pick(context, where);
}

// ---------------------------------------------------------------- buttons

CMovieButton::CMovieButton(const CRect& size, CControlListener* listener, int32_t tag,
                           int32_t heightOfOneImage, CBitmap* background, const CPoint& offset)
    : CControl(size, listener, tag, background),
      heightOfOneImage(heightOfOneImage),
      offset(offset) {}

void CMovieButton::draw(CDrawContext* context) {
  if (background) {
    const int32_t f = twoStateFrame(value, background, heightOfOneImage);
    background->draw(context, size, CPoint(offset.h, offset.v + f * heightOfOneImage));
  }
  dirty = false;
}

void CMovieButton::mouse(CDrawContext* context, CPoint& /*where*/, int32_t /*buttons*/) {
  // Comparing with the middle rather than with vmax lets a press also settle an in-between value
  // set from code.
  setValue(value >= (vmin + vmax) / 2.0f ? vmin : vmax);
  notifyListener(context);
}

CKickButton::CKickButton(const CRect& size, CControlListener* listener, int32_t tag,
                         int32_t heightOfOneImage, CBitmap* background, const CPoint& offset)
    : CControl(size, listener, tag, background),
      heightOfOneImage(heightOfOneImage),
      offset(offset) {}

void CKickButton::draw(CDrawContext* context) {
  if (background) {
    const int32_t f = twoStateFrame(value, background, heightOfOneImage);
    background->draw(context, size, CPoint(offset.h, offset.v + f * heightOfOneImage));
  }
  dirty = false;
}

void CKickButton::mouse(CDrawContext* context, CPoint& /*where*/, int32_t /*buttons*/) {
  setValue(vmax);
  notifyListener(context);
}

// The frame sends the release to the view that took the press even when the pointer has left it,
// so the button does not stay down.
void CKickButton::onMouseUp(CDrawContext* context, CPoint& /*where*/, int32_t /*buttons*/) {
  setValue(vmin);
  notifyListener(context);
}

CMovieBitmap::CMovieBitmap(const CRect& size, CControlListener* listener, int32_t tag,
                           int32_t subPixmaps, int32_t heightOfOneImage, CBitmap* background,
                           const CPoint& offset)
    : CControl(size, listener, tag, background),
      subPixmaps(std::max(1, subPixmaps)),
      heightOfOneImage(heightOfOneImage),
      offset(offset) {}

void CMovieBitmap::draw(CDrawContext* context) {
  if (background)
    background->draw(context, size, CPoint(offset.h, offset.v + currentFrame() * heightOfOneImage));
  dirty = false;
}

// ---------------------------------------------------------------- text attributes

void CTextControl::drawText(CDrawContext* context, std::string_view text, bool fitted) const {
  // Font and colour are set for each text because the views draw through one shared context and
  // another may have changed them.
  context->setFont(font);
  context->setFontColor(fontColor);
  const CRect inside(size.left + 1, size.top, size.right - 1, size.bottom);
  if (fitted)
    context->drawStringFitted(text, inside, horiAlign);
  else
    context->drawString(text, inside, horiAlign);
}

// ---------------------------------------------------------------- text label

CTextLabel::CTextLabel(const CRect& size, const char* text, CBitmap* background)
    : CTextControl(size, nullptr, 0, background, kWhiteCColor, kBlackCColor),
      text(text ? text : "") {
  // The frame skips the label when looking for a view to press, so clicks reach a control beneath
  // it.
  mouseEnabled = false;
}

void CTextLabel::setText(const char* t) {
  // A null text counts as empty. Setting the text already shown returns without marking anything
  // for drawing.
  const std::string next = t ? t : "";
  if (next == text) return;
  text = next;
  setDirty();
}

void CTextLabel::draw(CDrawContext* context) {
  if (background) {
    background->draw(context, size);
  } else if (!transparent) {
    context->setFillColor(backColor);
    context->fillRect(size);
  }
  if (framed) {
    context->setFrameColor(frameColor);
    context->drawRect(size);
  }
  drawText(context, text, false);
  dirty = false;
}

// ---------------------------------------------------------------- option menu

COptionMenu::COptionMenu(const CRect& size, CControlListener* listener, int32_t tag,
                         CBitmap* background, CBitmap* bgWhenClick, int32_t /*style*/)
    : CTextControl(size, listener, tag, background, kBlackCColor, kWhiteCColor),
      bgWhenClick(bgWhenClick) {
  if (bgWhenClick) bgWhenClick->remember();
  // The value is an entry number, so an empty menu has the range 0 to 0; adding and removing
  // entries moves vmax along.
  vmax = 0.0f;
}

COptionMenu::~COptionMenu() {
  if (bgWhenClick) bgWhenClick->forget();
}

bool COptionMenu::addEntry(const char* text, int32_t index) {
  if (text == nullptr) return false;
  if (index < 0 || index >= getNbEntries())
    entries.emplace_back(text);
  else
    entries.insert(entries.begin() + index, std::string(text));
  vmax = static_cast<float>(getNbEntries() - 1);
  setDirty();
  return true;
}

bool COptionMenu::removeEntry(int32_t index) {
  if (index < 0 || index >= getNbEntries()) return false;
  entries.erase(entries.begin() + index);
  vmax = static_cast<float>(std::max(0, getNbEntries() - 1));
  // Must follow the new vmax: with the last of 4 entries current, removing one lowers vmax from 3
  // to 2 and the value follows to 2.
  bounceValue();
  setDirty();
  return true;
}

void COptionMenu::removeAllEntry() {
  entries.clear();
  vmax = 0.0f;
  value = 0.0f;
  setDirty();
}

const char* COptionMenu::getEntry(int32_t index) const {
  if (index < 0 || index >= getNbEntries()) return nullptr;
  return entries[static_cast<std::size_t>(index)].c_str();
}

// Writes value directly, since setValue is overridden to end up here. The listener is not told.
bool COptionMenu::setCurrent(int32_t index) {
  if (index < 0 || index >= getNbEntries()) return false;
  if (value != static_cast<float>(index)) {
    value = static_cast<float>(index);
    setDirty();
  }
  return true;
}

void COptionMenu::setValue(float v) {
  // Written as a negated comparison so that NaN is refused as well. With 4 entries, 2.9 selects
  // entry 2, while -0.5 and 4.0 change nothing.
  if (!(v >= 0.0f) || v >= static_cast<float>(getNbEntries())) return;
  setCurrent(static_cast<int32_t>(v));
}

void COptionMenu::draw(CDrawContext* context) {
  CBitmap* bg = popupOpen && bgWhenClick ? bgWhenClick : background;
  if (bg) {
    bg->draw(context, size);
  } else {
    context->setFillColor(backColor);
    context->fillRect(size);
    context->setFrameColor(frameColor);
    context->drawRect(size);
  }
  // An empty menu still has value 0, for which getEntry gives null, so only the background is
  // drawn.
  if (const char* text = getEntry(getCurrent())) {
    drawText(context, text, fitText);
  }
  dirty = false;
}

void COptionMenu::mouse(CDrawContext* /*context*/, CPoint& /*where*/, int32_t /*buttons*/) {
  CFrame* f = getFrame();
  // Without a frame there is nowhere to show a list, and an empty menu has nothing to offer.
  // popupOpen keeps a second list from opening.
  if (f == nullptr || entries.empty() || popupOpen) return;
  popupOpen = true;
  setDirty();
  // The frame takes over the new list's reference, so it is not forgotten here.
  f->setModalView(new COptionMenuPopup(this));
}

// The open state ends before the choice is checked, so a press outside the entries (-1) also
// restores the normal background. Choosing the entry that is already current still tells the
// listener.
void COptionMenu::popupClosed(CDrawContext* context, int32_t chosen) {
  popupOpen = false;
  setDirty();
  if (chosen < 0 || chosen >= getNbEntries()) return;
  setCurrent(chosen);
  notifyListener(context);
}

// Lays the list out once, from the entries, font and frame size at the time of opening. The menu
// is remembered so that it outlives the list that points to it.
COptionMenuPopup::COptionMenuPopup(COptionMenu* menu) : CView(CRect()), menu(menu) {
  menu->remember();
  CFrame* f = menu->getFrame();
  const CRect area = f ? f->getViewSize() : menu->getViewSize();
  const int32_t n = menu->getNbEntries();
  const CDrawContext::FontFace face = CDrawContext::fontFace(menu->getFont());
  rowHeight = static_cast<int32_t>(std::ceil(face.size)) + 3;
  int32_t perColumn = menu->getNbItemsPerColumn() > 0 ? menu->getNbItemsPerColumn() : n;
  // The 2 pixels are the border above and below the rows. At least one row is kept, since the
  // clamp and the divisions by rows depend on it.
  const int32_t fitting = std::max(1, (area.height() - 2) / rowHeight);
  rows = std::clamp(std::min(perColumn, n), 1, fitting);
  // Rounds up, so a partly filled column counts: 10 entries in 4 rows need 3 columns.
  const int32_t columns = (n + rows - 1) / rows;
  double widest = 0.0;
  if (f) {
    CDrawContext* c = f->getDrawContext();
    c->setFont(menu->getFont());
    for (int32_t i = 0; i < n; ++i) widest = std::max(widest, c->getStringWidth(menu->getEntry(i)));
  }
  // The list is never narrower than the menu, and the widest text gets 10 pixels to spare.
  columnWidth = std::max(menu->getViewSize().width(), static_cast<int32_t>(std::ceil(widest)) + 10);
  const int32_t w = columns * columnWidth + 2;
  const int32_t h = rows * rowHeight + 2;
  const CRect m = menu->getViewSize();
  int32_t left = m.left;
  int32_t top = m.bottom;
  // Below the menu is preferred, then above it, then against the frame's bottom edge. A list that
  // fits none of these starts at the frame's top, so its first rows stay visible.
  if (top + h > area.bottom) top = m.top - h;
  if (top < area.top) top = area.bottom - h;
  if (top < area.top) top = area.top;
  if (left + w > area.right) left = area.right - w;
  // Tested after the right edge, so a list wider than the frame keeps its first column in view.
  if (left < area.left) left = area.left;
  size = CRect(left, top, left + w, top + h);
  hover = menu->getCurrent();
}

COptionMenuPopup::~COptionMenuPopup() {
  menu->forget();
}

// Entries run down a column before the next begins: with 4 rows, entry 5 is in column 1, row 1.
// The added 1 skips the border.
CRect COptionMenuPopup::entryRect(int32_t i) const {
  const int32_t col = i / rows;
  const int32_t row = i % rows;
  const int32_t left = size.left + 1 + col * columnWidth;
  const int32_t top = size.top + 1 + row * rowHeight;
  return {left, top, left + columnWidth, top + rowHeight};
}

// Tests the same rectangles that draw uses, so hits match the picture. The border and the unused
// cells of the last column give -1.
int32_t COptionMenuPopup::entryAt(const CPoint& where) const {
  if (!size.pointInside(where)) return -1;
  for (int32_t i = 0; i < menu->getNbEntries(); ++i)
    if (entryRect(i).pointInside(where)) return i;
  return -1;
}

void COptionMenuPopup::draw(CDrawContext* context) {
  context->setFillColor(menu->getBackColor());
  context->fillRect(size);
  context->setFrameColor(menu->getFrameColor());
  context->drawRect(size);
  context->setFont(menu->getFont());
  for (int32_t i = 0; i < menu->getNbEntries(); ++i) {
    const CRect r = entryRect(i);
    CColor text = menu->getFontColor();
    // The entry under the pointer is drawn with text and back colours swapped. This comes before
    // the test for the current entry, whose outline therefore shows only while the pointer is on
    // another one.
    if (i == hover) {
      context->setFillColor(menu->getFontColor());
      context->fillRect(r);
      text = menu->getBackColor();
    } else if (i == menu->getCurrent()) {
      context->setFrameColor(menu->getFontColor());
      context->drawRect(r);
    }
    context->setFontColor(text);
    context->drawString(menu->getEntry(i), CRect(r.left + 3, r.top, r.right - 3, r.bottom),
                        kLeftText);
  }
  dirty = false;
}

void COptionMenuPopup::mouse(CDrawContext* context, CPoint& where, int32_t /*buttons*/) {
  const int32_t chosen = entryAt(where);
  COptionMenu* m = menu;
  // The list is closed first, so the listener called from popupClosed may open another modal view.
  // The frame forgets the list only after this mouse call has returned, which keeps the menu's
  // reference held until then.
  if (CFrame* f = getFrame()) f->closeModalView();
  m->popupClosed(context, chosen);
}

void COptionMenuPopup::onMouseMoved(CDrawContext* /*context*/, CPoint& where, int32_t /*buttons*/) {
  const int32_t i = entryAt(where);
  // Leaving the entries keeps the last highlight, and moves within one entry cause no drawing.
  if (i != hover && i >= 0) {
    hover = i;
    setDirty();
  }
}
