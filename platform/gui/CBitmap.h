#pragma once

// An image loaded from the library's bitmap resources (or from PNG bytes),
// reference counted: the creator holds the first reference, every control
// that draws it remembers it, and the last forget() deletes it.
//
//   CBitmap* knob = new CBitmap(147);
//   if (!knob->isLoaded()) { knob->forget(); return false; }
//
// A bitmap whose resource is missing or unreadable exists but is not loaded:
// width and height 0, and drawing it draws nothing.

#include <cairo.h>

#include <cstddef>

#include "GuiTypes.h"

class CDrawContext;

class CBitmap : public CReferenceCounter {
 public:
  // The resource with this number.
  explicit CBitmap(int32_t resourceId);
  // An image decoded from PNG bytes (copied as needed).
  CBitmap(const unsigned char* png, std::size_t size);
  // A blank (black) image of this size.
  CBitmap(int32_t width, int32_t height);
  // An image read from a PNG file (for views whose images come from files
  // beside the library rather than from inside it); not loaded when the
  // file is missing or no PNG.
  static CBitmap* fromPngFile(const char* path);

  bool isLoaded() const { return surface_ != nullptr; }
  int32_t getWidth() const { return width_; }
  int32_t getHeight() const { return height_; }
  int32_t getResourceId() const { return resourceId_; }
  // The image as a 24-bit cairo surface (null when not loaded).
  cairo_surface_t* getSurface() const { return surface_; }

  // Copies the part of the image that starts at `offset` into `dest`
  // (dest's size; parts outside the image stay as they were).
  void draw(CDrawContext* context, const CRect& dest, const CPoint& offset = {});

 protected:
  ~CBitmap() override;

 private:
  void load(const unsigned char* png, std::size_t size);

  cairo_surface_t* surface_ = nullptr;
  int32_t width_ = 0;
  int32_t height_ = 0;
  int32_t resourceId_ = -1;
};
