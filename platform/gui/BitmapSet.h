#pragma once

// The bitmaps an editor's open() loads together, before it builds its
// controls. Each resource is checked as it is loaded: it must be loaded and
// of the size the editor was laid out for. The set holds one reference to
// each bitmap; the controls remember their own, so an editor releases the
// set once its controls exist (or when it gives up).
//
//   BitmapSet bitmaps(hasExpectedSize);
//   if (!bitmaps.usable(background) || !bitmaps.load(kLoadOrder, kNumLoaded)) {
//     bitmaps.release();
//     return false;
//   }
//   new CAnimKnob(..., bitmaps.get(kKnob), ...);
//   ...
//   bitmaps.release();
//
// The set itself allocates nothing; loading a bitmap may throw std::bad_alloc,
// and what was loaded before stays held until release() (or the destructor).

#include <cstdint>

#include "CBitmap.h"

class BitmapSet {
 public:
  static constexpr int kCapacity = 64;
  // True when the bitmap has the size its editor expects.
  using SizeCheck = bool (*)(const CBitmap* bitmap);

  explicit BitmapSet(SizeCheck expectedSize) : expectedSize(expectedSize) {}
  ~BitmapSet() { release(); }
  BitmapSet(const BitmapSet&) = delete;
  BitmapSet& operator=(const BitmapSet&) = delete;

  // Not null, loaded and of the expected size.
  bool usable(const CBitmap* bitmap) const {
    return bitmap != nullptr && bitmap->isLoaded() && expectedSize(bitmap);
  }

  // Loads the resources `ids[0]` to `ids[count - 1]` in that order, stopping
  // at the first that is not usable. True when every one is; false also for
  // more than kCapacity ids.
  bool load(const int32_t* ids, int count);

  // The bitmap of resource `id`, or null when the set does not hold it.
  CBitmap* get(int32_t id) const;

  // Forgets every bitmap the set holds.
  void release();

 private:
  SizeCheck expectedSize;
  CBitmap* bitmaps[kCapacity] = {};
  int32_t ids[kCapacity] = {};
  int held = 0;
};

// A size check against a table of rows with `id`, `width` and `height`: the
// bitmap's resource must be listed with its size.
template <class Row, int N>
bool hasListedSize(const Row (&sizes)[N], const CBitmap* bitmap) {
  for (const Row& s : sizes)
    if (s.id == bitmap->getResourceId())
      return bitmap->getWidth() == s.width && bitmap->getHeight() == s.height;
  return false;
}
