#pragma once

// Drawing on one cairo surface: filled and framed rectangles, lines, text in
// the kit's standard fonts, and bitmaps. Every coordinate is an editor pixel.
//
// The standard fonts (CFont): system 12 px bold, very big 18 px, big 14 px,
// normal 12 px, small 11 px, smaller 10 px, very small 9 px, symbol 12 px;
// every face is DejaVu Sans (the symbol font DejaVu Sans too, which holds
// the usual symbols), so texts look the same on every machine that has the
// fonts-dejavu-core package.

#include <cairo.h>

#include <string_view>

#include "GuiTypes.h"

class CDrawContext {
 public:
  // Draws through `cr`, which the context does not own.
  explicit CDrawContext(cairo_t* cr);
  CDrawContext(const CDrawContext&) = delete;
  CDrawContext& operator=(const CDrawContext&) = delete;

  cairo_t* getCairo() const { return cr_; }

  void setFillColor(const CColor& c) { fill_ = c; }
  void setFrameColor(const CColor& c) { frame_ = c; }
  void setFontColor(const CColor& c) { fontColor_ = c; }
  void setFont(CFont font) { font_ = font; }
  CColor getFillColor() const { return fill_; }
  CColor getFrameColor() const { return frame_; }
  CColor getFontColor() const { return fontColor_; }
  CFont getFont() const { return font_; }

  void fillRect(const CRect& r);
  // A one-pixel frame inside r.
  void drawRect(const CRect& r);
  void drawLine(const CPoint& from, const CPoint& to);
  // One line of text inside r, vertically centred, cut off at r's edges.
  void drawString(std::string_view text, const CRect& r, CHoriTxtAlign align = kCenterText);
  // The same, but a text wider than r (less a pixel each side) is narrowed
  // to fit instead of being cut off.
  void drawStringFitted(std::string_view text, const CRect& r, CHoriTxtAlign align = kCenterText);
  // Width in pixels of `text` in the current font.
  double getStringWidth(std::string_view text);

  // Limits drawing to r until resetClip() (or the next setClip).
  void setClip(const CRect& r);
  void resetClip();

  // Face, size and weight of a standard font.
  struct FontFace {
    const char* family;
    double size;
    bool bold;
  };
  static FontFace fontFace(CFont font);

 private:
  void applyFont();
  void setSource(const CColor& c);

  cairo_t* cr_;
  CColor fill_ = kWhiteCColor;
  CColor frame_ = kBlackCColor;
  CColor fontColor_ = kBlackCColor;
  CFont font_ = kNormalFont;
  bool clipped_ = false;
};
