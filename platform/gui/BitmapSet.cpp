/*
 * Holds bitmaps in load order, with their numbers alongside, and owns one reference to each until
 * release.
 */
#include "BitmapSet.h"

bool BitmapSet::load(const int32_t* resourceIds, int count) {
  // Several loads share the capacity: with 60 held, 5 more are refused before any is loaded.
  if (count < 0 || count > kCapacity - held) return false;
  for (int i = 0; i < count; ++i) {
    CBitmap* b = new CBitmap(resourceIds[i]);
    // Stored before the check, so that release() also forgets a bitmap that turns out unusable.
    bitmaps[held] = b;
    ids[held] = resourceIds[i];
    ++held;
    if (!usable(b)) return false;
  }
  return true;
}

CBitmap* BitmapSet::get(int32_t id) const {
  for (int i = 0; i < held; ++i)
    if (ids[i] == id) return bitmaps[i];
  return nullptr;
}

void BitmapSet::release() {
  for (int i = 0; i < held; ++i) {
    bitmaps[i]->forget();
    bitmaps[i] = nullptr;
  }
  held = 0;
}
