#pragma once

// The kit's standard controls. Film strips hold their images one above the
// other, frame 0 at the top; `offset` is where the control's rectangle lies
// in its bitmap (0, 0 for a film strip of the control's own size).
//
//   CVerticalSlider  groove bitmap with a handle that follows vertical drags
//                    between two handle positions (editor y of the handle's
//                    top); kBottom: value 0 at the bottom.
//   CKnob            background part with a handle bitmap on a 270-degree arc
//                    (value 0 at lower left, 1 at lower right).
//   CAnimKnob        a knob drawn as a film strip, the frame nearest
//                    (frames - 1) x value.
//                    Knobs follow vertical drags: up raises the value, one
//                    full turn per 200 pixels, ten times finer with Shift.
//   CVerticalSwitch  n positions stacked from top (value 0) to bottom
//                    (value 1); a click or drag picks the position under the
//                    pointer.
//   CMovieButton     two frames, toggles between 0 and 1 on each press: from
//                    the middle of its range and above to 0, from below to 1
//                    (so from 0.5, which shows the second frame, to 0).
//   CKickButton      momentary: 1 while held, 0 when released; the listener
//                    hears both.
//   CMovieBitmap     shows the frame nearest (frames - 1) x value; no mouse.
//   CTextLabel       one line of text on a colour or a bitmap; no mouse.
//   COptionMenu      a text field showing the current entry; a press opens a
//                    pop-up list of the entries (in columns of
//                    setNbItemsPerColumn entries), and choosing one sets the
//                    value to its number and tells the listener.
//
// Two-frame controls (buttons, keys) show frame 0 for value 0 and frame 1 for
// any other value.

#include <string>
#include <string_view>
#include <vector>

#include "CView.h"

enum CSliderStyle : int32_t { kBottom = 1 << 0, kTop = 1 << 1 };

class CVerticalSlider : public CControl {
 public:
  CVerticalSlider(const CRect& size, CControlListener* listener, int32_t tag, int32_t iMinPos,
                  int32_t iMaxPos, CBitmap* handle, CBitmap* background,
                  const CPoint& offset = CPoint(0, 0), int32_t style = kBottom);

  void setOffsetHandle(const CPoint& offset) {
    offsetHandle = offset;
    setDirty();
  }
  CPoint getOffsetHandle() const { return offsetHandle; }
  // Value change per pixel of drag is (1 / travel) x this (default 0.1 with Shift).
  void setZoomFactor(float f) { zoomFactor = f > 0.0f ? f : 1.0f; }

  void draw(CDrawContext* context) override;
  void mouse(CDrawContext* context, CPoint& where, int32_t buttons) override;
  void onMouseMoved(CDrawContext* context, CPoint& where, int32_t buttons) override;

  // The handle's rectangle for the current value (editor pixels).
  CRect handleRect() const;

 protected:
  ~CVerticalSlider() override;

 private:
  float valueAtHandleTop(int32_t top) const;

  CBitmap* handle;
  CPoint offset;
  CPoint offsetHandle;
  int32_t minPos;
  int32_t maxPos;
  int32_t style;
  float zoomFactor = 10.0f;
  int32_t lastY = 0;
};

class CKnob : public CControl {
 public:
  CKnob(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* background,
        CBitmap* handle, const CPoint& offset = CPoint(0, 0));

  void draw(CDrawContext* context) override;
  void mouse(CDrawContext* context, CPoint& where, int32_t buttons) override;
  void onMouseMoved(CDrawContext* context, CPoint& where, int32_t buttons) override;
  // Pixels of vertical drag for the whole range (default 200).
  void setDragRange(int32_t pixels) { dragRange = pixels > 0 ? pixels : 200; }

 protected:
  ~CKnob() override;
  CBitmap* handle;
  CPoint offset;
  int32_t dragRange = 200;
  int32_t lastY = 0;
};

class CAnimKnob : public CKnob {
 public:
  CAnimKnob(const CRect& size, CControlListener* listener, int32_t tag, int32_t subPixmaps,
            int32_t heightOfOneImage, CBitmap* background, const CPoint& offset = CPoint(0, 0));
  // Frames of the control's height, as many as the bitmap holds.
  CAnimKnob(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* background,
            const CPoint& offset = CPoint(0, 0));

  void draw(CDrawContext* context) override;
  int32_t currentFrame() const { return nearestFrame(subPixmaps); }

 private:
  int32_t subPixmaps;
  int32_t heightOfOneImage;
};

class CVerticalSwitch : public CControl {
 public:
  CVerticalSwitch(const CRect& size, CControlListener* listener, int32_t tag, int32_t subPixmaps,
                  int32_t heightOfOneImage, int32_t iMaxPositions, CBitmap* background,
                  const CPoint& offset = CPoint(0, 0));

  void draw(CDrawContext* context) override;
  void mouse(CDrawContext* context, CPoint& where, int32_t buttons) override;
  void onMouseMoved(CDrawContext* context, CPoint& where, int32_t buttons) override;
  int32_t currentFrame() const { return nearestFrame(subPixmaps); }

 private:
  void pick(CDrawContext* context, const CPoint& where);

  int32_t subPixmaps;
  int32_t heightOfOneImage;
  int32_t positions;
  CPoint offset;
};

class CMovieButton : public CControl {
 public:
  CMovieButton(const CRect& size, CControlListener* listener, int32_t tag, int32_t heightOfOneImage,
               CBitmap* background, const CPoint& offset = CPoint(0, 0));

  void draw(CDrawContext* context) override;
  void mouse(CDrawContext* context, CPoint& where, int32_t buttons) override;

 private:
  int32_t heightOfOneImage;
  CPoint offset;
};

class CKickButton : public CControl {
 public:
  CKickButton(const CRect& size, CControlListener* listener, int32_t tag, int32_t heightOfOneImage,
              CBitmap* background, const CPoint& offset = CPoint(0, 0));

  void draw(CDrawContext* context) override;
  void mouse(CDrawContext* context, CPoint& where, int32_t buttons) override;
  void onMouseUp(CDrawContext* context, CPoint& where, int32_t buttons) override;

 private:
  int32_t heightOfOneImage;
  CPoint offset;
};

class CMovieBitmap : public CControl {
 public:
  CMovieBitmap(const CRect& size, CControlListener* listener, int32_t tag, int32_t subPixmaps,
               int32_t heightOfOneImage, CBitmap* background, const CPoint& offset = CPoint(0, 0));

  void draw(CDrawContext* context) override;
  int32_t currentFrame() const { return nearestFrame(subPixmaps); }

 private:
  int32_t subPixmaps;
  int32_t heightOfOneImage;
  CPoint offset;
};

// What a text label and an option menu share: the font, the colours and the
// horizontal alignment of their text. Setting the frame colour also turns a
// label's frame on (a menu without a background is always framed).
class CTextControl : public CControl {
 public:
  void setFont(CFont f) {
    font = f;
    setDirty();
  }
  // A standard font by number (CFont); other numbers give kNormalFont.
  void setFont(int32_t number) {
    setFont(number >= 0 && number < kNumStandardFonts ? static_cast<CFont>(number) : kNormalFont);
  }
  void setFontColor(const CColor& c) {
    fontColor = c;
    setDirty();
  }
  void setBackColor(const CColor& c) {
    backColor = c;
    setDirty();
  }
  void setFrameColor(const CColor& c) {
    frameColor = c;
    framed = true;
    setDirty();
  }
  void setHoriAlign(int32_t align) {
    horiAlign =
        align == kLeftText || align == kRightText ? static_cast<CHoriTxtAlign>(align) : kCenterText;
    setDirty();
  }
  CFont getFont() const { return font; }
  CColor getFontColor() const { return fontColor; }
  CColor getBackColor() const { return backColor; }
  CColor getFrameColor() const { return frameColor; }
  CHoriTxtAlign getHoriAlign() const { return horiAlign; }

 protected:
  CTextControl(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* background,
               const CColor& fontColor, const CColor& backColor)
      : CControl(size, listener, tag, background), fontColor(fontColor), backColor(backColor) {}

  // The text in the control's font and colour, one pixel in from each side;
  // fitted: narrowed to fit instead of cut off.
  void drawText(CDrawContext* context, std::string_view text, bool fitted) const;

  CFont font = kNormalFontSmall;
  CColor fontColor;
  CColor backColor;
  CColor frameColor = kBlackCColor;
  CHoriTxtAlign horiAlign = kCenterText;
  bool framed = false;
};

class CTextLabel : public CTextControl {
 public:
  // background: drawn under the text when given, else the back colour
  // (unless transparent).
  CTextLabel(const CRect& size, const char* text = nullptr, CBitmap* background = nullptr);

  void setText(const char* text);
  const char* getText() const { return text.c_str(); }
  // Transparent: only the text is drawn, over what lies below.
  void setTransparency(bool t) {
    transparent = t;
    setDirty();
  }

  void draw(CDrawContext* context) override;

 private:
  std::string text;
  bool transparent = false;
};

class COptionMenu : public CTextControl {
 public:
  // background: drawn under the text when given; bgWhenClick: drawn instead
  // while the pop-up is open; style: reserved, 0.
  COptionMenu(const CRect& size, CControlListener* listener, int32_t tag,
              CBitmap* background = nullptr, CBitmap* bgWhenClick = nullptr, int32_t style = 0);

  // Appends (index -1 or past the end) or inserts an entry. False for a null
  // text.
  bool addEntry(const char* text, int32_t index = -1);
  bool removeEntry(int32_t index);
  void removeAllEntry();
  int32_t getNbEntries() const { return static_cast<int32_t>(entries.size()); }
  // The entry's text, or null for an index outside the entries.
  const char* getEntry(int32_t index) const;
  int32_t getCurrent() const { return static_cast<int32_t>(value); }
  bool setCurrent(int32_t index);
  // Shows the entry whose number is the integer part of `value`; a value
  // outside the entries leaves the menu unchanged.
  void setValue(float value) override;

  void setNbItemsPerColumn(int32_t n) { itemsPerColumn = n > 0 ? n : 0; }
  // With fitting on, an entry wider than the menu is narrowed to fit rather
  // than cut off (default off).
  void setFitText(bool on) {
    fitText = on;
    setDirty();
  }
  bool getFitText() const { return fitText; }
  int32_t getNbItemsPerColumn() const { return itemsPerColumn; }

  void draw(CDrawContext* context) override;
  // Opens the pop-up list over the frame.
  void mouse(CDrawContext* context, CPoint& where, int32_t buttons) override;
  bool isPopupOpen() const { return popupOpen; }

  // Called by the pop-up list: the entry chosen (-1 for none) and the list closed.
  void popupClosed(CDrawContext* context, int32_t chosen);

 protected:
  ~COptionMenu() override;

 private:
  std::vector<std::string> entries;
  CBitmap* bgWhenClick;
  int32_t itemsPerColumn = 0;
  bool fitText = false;
  bool popupOpen = false;
};

// The list a COptionMenu opens: entries in columns, the current one marked.
// A press on an entry chooses it; a press elsewhere closes the list.
class COptionMenuPopup : public CView {
 public:
  explicit COptionMenuPopup(COptionMenu* menu);

  void draw(CDrawContext* context) override;
  void mouse(CDrawContext* context, CPoint& where, int32_t buttons) override;
  void onMouseMoved(CDrawContext* context, CPoint& where, int32_t buttons) override;
  // The entry under `where`, or -1.
  int32_t entryAt(const CPoint& where) const;
  // The rectangle of entry i.
  CRect entryRect(int32_t i) const;

 protected:
  ~COptionMenuPopup() override;

 private:
  COptionMenu* menu;
  int32_t rows = 1;
  int32_t rowHeight = 12;
  int32_t columnWidth = 40;
  int32_t hover = -1;
};
