#pragma once

// Value types of the editor kit: points, rectangles, colours, fonts, mouse
// buttons and the reference count that bitmaps and views share.
//
// Coordinates are whole pixels of the editor, x to the right and y
// downwards. A rectangle holds left and top and excludes right and bottom.

#include <algorithm>
#include <cstdint>

struct CPoint {
  int32_t h = 0;  // x
  int32_t v = 0;  // y

  constexpr CPoint() = default;
  constexpr CPoint(int32_t x, int32_t y) : h(x), v(y) {}
  constexpr CPoint& offset(int32_t dx, int32_t dy) {
    h += dx;
    v += dy;
    return *this;
  }
  friend constexpr bool operator==(const CPoint&, const CPoint&) = default;
};

struct CRect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;

  constexpr CRect() = default;
  constexpr CRect(int32_t l, int32_t t, int32_t r, int32_t b)
      : left(l), top(t), right(r), bottom(b) {}

  constexpr int32_t width() const { return right - left; }
  constexpr int32_t height() const { return bottom - top; }
  constexpr bool isEmpty() const { return right <= left || bottom <= top; }
  constexpr bool pointInside(const CPoint& p) const {
    return p.h >= left && p.h < right && p.v >= top && p.v < bottom;
  }
  constexpr CRect& offset(int32_t dx, int32_t dy) {
    left += dx;
    right += dx;
    top += dy;
    bottom += dy;
    return *this;
  }
  constexpr CRect& moveTo(int32_t x, int32_t y) { return offset(x - left, y - top); }
  // Smallest rectangle holding both; an empty rectangle adds nothing.
  constexpr CRect united(const CRect& o) const {
    if (o.isEmpty()) return *this;
    if (isEmpty()) return o;
    return {std::min(left, o.left), std::min(top, o.top), std::max(right, o.right),
            std::max(bottom, o.bottom)};
  }
  constexpr CRect intersected(const CRect& o) const {
    CRect r{std::max(left, o.left), std::max(top, o.top), std::min(right, o.right),
            std::min(bottom, o.bottom)};
    if (r.isEmpty()) return {};
    return r;
  }
  constexpr bool intersects(const CRect& o) const { return !intersected(o).isEmpty(); }
  friend constexpr bool operator==(const CRect&, const CRect&) = default;
};

// 8-bit red, green, blue and a fourth byte that the 24-bit drawing ignores
// (editors pass 0 there).
struct CColor {
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;
  uint8_t unused = 0;
  friend constexpr bool operator==(const CColor&, const CColor&) = default;
};

constexpr CColor kBlackCColor{0, 0, 0, 0};
constexpr CColor kWhiteCColor{255, 255, 255, 0};
constexpr CColor kGreyCColor{127, 127, 127, 0};
constexpr CColor kRedCColor{255, 0, 0, 0};
constexpr CColor kGreenCColor{0, 255, 0, 0};
constexpr CColor kBlueCColor{0, 0, 255, 0};
constexpr CColor kYellowCColor{255, 255, 0, 0};

// The kit's standard fonts by number; see CDrawContext for their faces and
// sizes.
enum CFont : int32_t {
  kSystemFont = 0,
  kNormalFontVeryBig,
  kNormalFontBig,
  kNormalFont,
  kNormalFontSmall,
  kNormalFontSmaller,
  kNormalFontVerySmall,
  kSymbolFont,
  kNumStandardFonts
};

enum CHoriTxtAlign : int32_t { kLeftText = 0, kCenterText, kRightText };

// Mouse buttons and modifier keys, as or-ed into the `buttons` argument of
// the mouse calls.
enum CButton : int32_t {
  kLButton = 1 << 0,
  kMButton = 1 << 1,
  kRButton = 1 << 2,
  kShift = 1 << 3,
  kControl = 1 << 4,
  kAlt = 1 << 5,
};

// Shared ownership by count. An object starts with one reference (its
// creator's); remember() adds one, forget() drops one and deletes the object
// when none is left. User-interface thread only.
class CReferenceCounter {
 public:
  CReferenceCounter() = default;
  CReferenceCounter(const CReferenceCounter&) = delete;
  CReferenceCounter& operator=(const CReferenceCounter&) = delete;

  void remember() { ++references_; }
  void forget() {
    if (--references_ <= 0) delete this;
  }
  int32_t getNbReference() const { return references_; }

 protected:
  virtual ~CReferenceCounter() = default;

 private:
  int32_t references_ = 1;
};
