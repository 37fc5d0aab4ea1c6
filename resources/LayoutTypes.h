#pragma once

// The types every editor layout is written in: a control's box in editor
// pixels and a bitmap resource's size. Each product's layout header (and the
// artwork program drawing for it) uses these.

#include <cstdint>

namespace qnl::layout {

struct Box {
  int32_t left, top, right, bottom;
  constexpr int32_t width() const { return right - left; }
  constexpr int32_t height() const { return bottom - top; }
};

struct BitmapSize {
  int32_t id, width, height;
};

}  // namespace qnl::layout
