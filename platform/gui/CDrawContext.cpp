/*
 * Draws shapes and text through a borrowed cairo context. The setters only remember colours and
 * font, which are handed to cairo again at each drawing call, so a cairo source changed in between
 * does not carry over. Text drawing and clipping pair cairo_save with cairo_restore, and these
 * pairs must stay balanced.
 */
#include "CDrawContext.h"

#include <string>

CDrawContext::CDrawContext(cairo_t* cr) : cr_(cr) {}

void CDrawContext::setSource(const CColor& c) {
  cairo_set_source_rgb(cr_, c.red / 255.0, c.green / 255.0, c.blue / 255.0);
}

void CDrawContext::fillRect(const CRect& r) {
  if (r.isEmpty()) return;
  setSource(fill_);
  cairo_rectangle(cr_, r.left, r.top, r.width(), r.height());
  cairo_fill(cr_);
}

void CDrawContext::drawRect(const CRect& r) {
  if (r.isEmpty()) return;
  setSource(frame_);
  cairo_set_line_width(cr_, 1.0);
  // cairo centres a stroke on its path, so the path runs half a pixel inside: for edges at 10 and
  // 20 it goes from 10.5 to 19.5, and the line fills exactly the pixels 10 and 19.
  cairo_rectangle(cr_, r.left + 0.5, r.top + 0.5, r.width() - 1.0, r.height() - 1.0);
  cairo_stroke(cr_);
}

void CDrawContext::drawLine(const CPoint& from, const CPoint& to) {
  setSource(frame_);
  cairo_set_line_width(cr_, 1.0);
  cairo_move_to(cr_, from.h + 0.5, from.v + 0.5);
  cairo_line_to(cr_, to.h + 0.5, to.v + 0.5);
  cairo_stroke(cr_);
}

CDrawContext::FontFace CDrawContext::fontFace(CFont font) {
  switch (font) {
    case kSystemFont:
      return {"DejaVu Sans", 12.0, true};
    case kNormalFontVeryBig:
      return {"DejaVu Sans", 18.0, false};
    case kNormalFontBig:
      return {"DejaVu Sans", 14.0, false};
    case kNormalFontSmall:
      return {"DejaVu Sans", 11.0, false};
    case kNormalFontSmaller:
      return {"DejaVu Sans", 10.0, false};
    case kNormalFontVerySmall:
      return {"DejaVu Sans", 9.0, false};
    case kSymbolFont:
    case kNormalFont:
    default:
      return {"DejaVu Sans", 12.0, false};
  }
}

void CDrawContext::applyFont() {
  const FontFace f = fontFace(font_);
  cairo_select_font_face(cr_, f.family, CAIRO_FONT_SLANT_NORMAL,
                         f.bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr_, f.size);
}

double CDrawContext::getStringWidth(std::string_view text) {
  applyFont();
  // cairo needs a terminated string, which a string_view does not promise.
  const std::string s(text);
  cairo_text_extents_t ext;
  cairo_text_extents(cr_, s.c_str(), &ext);
  return ext.x_advance;
}

void CDrawContext::drawString(std::string_view text, const CRect& r, CHoriTxtAlign align) {
  if (r.isEmpty() || text.empty()) return;
  applyFont();
  const std::string s(text);
  cairo_text_extents_t ext;
  cairo_text_extents(cr_, s.c_str(), &ext);
  cairo_font_extents_t fext;
  cairo_font_extents(cr_, &fext);
  double x = r.left + 1.0;
  if (align == kCenterText)
    x = r.left + (r.width() - ext.x_advance) / 2.0;
  else if (align == kRightText)
    x = r.right - 1.0 - ext.x_advance;
  // Centres the font's height, not that of the letters used, so the baseline does not shift with
  // the text. With a height of 20, ascent 11 and descent 3 it lies 14 below the top, leaving 3
  // pixels above and below.
  const double y = r.top + (r.height() + fext.ascent - fext.descent) / 2.0;
  cairo_save(cr_);
  cairo_rectangle(cr_, r.left, r.top, r.width(), r.height());
  cairo_clip(cr_);
  setSource(fontColor_);
  cairo_move_to(cr_, x, y);
  cairo_show_text(cr_, s.c_str());
  cairo_restore(cr_);
}

void CDrawContext::drawStringFitted(std::string_view text, const CRect& r, CHoriTxtAlign align) {
  if (r.isEmpty() || text.empty()) return;
  applyFont();
  const std::string s(text);
  cairo_text_extents_t ext;
  cairo_text_extents(cr_, s.c_str(), &ext);
  const double room = r.width() - 2.0;
  // With no room at all the scale below would be zero or negative, so that case is left to
  // drawString and its clip.
  if (ext.x_advance <= room || room <= 0.0) {
    drawString(text, r, align);
    return;
  }
  cairo_font_extents_t fext;
  cairo_font_extents(cr_, &fext);
  const double y = r.top + (r.height() + fext.ascent - fext.descent) / 2.0;
  cairo_save(cr_);
  cairo_rectangle(cr_, r.left, r.top, r.width(), r.height());
  cairo_clip(cr_);
  setSource(fontColor_);
  // Moving before scaling keeps the start and the baseline unscaled. A room of 50 and a text of
  // 100 give a scale of 0.5 across, while the height stays. The text then fills the room, so align
  // no longer matters.
  cairo_translate(cr_, r.left + 1.0, y);
  cairo_scale(cr_, room / ext.x_advance, 1.0);
  cairo_move_to(cr_, 0.0, 0.0);
  cairo_show_text(cr_, s.c_str());
  cairo_restore(cr_);
}

void CDrawContext::setClip(const CRect& r) {
  // cairo_clip can only shrink the clip, so the previous one is undone first; otherwise the new
  // area would be cut to the old.
  resetClip();
  cairo_save(cr_);
  cairo_rectangle(cr_, r.left, r.top, r.width(), r.height());
  cairo_clip(cr_);
  clipped_ = true;
}

void CDrawContext::resetClip() {
  // A restore without its save would put the cairo context into an error state.
  if (!clipped_) return;
  cairo_restore(cr_);
  clipped_ = false;
}
