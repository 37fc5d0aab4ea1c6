/*
 * Turns PNG bytes, a PNG file or a plain size into a cairo surface and copies parts of it to a
 * drawing context. The surface and size are set only after cairo reports success, so a failure
 * leaves surface_ null, which draw treats as nothing to do. The surface belongs to the bitmap and
 * is destroyed with it.
 */
#include "CBitmap.h"

#include <cstring>

#include "BitmapResources.h"
#include "CDrawContext.h"

namespace {

struct PngReader {
  const unsigned char* data;
  std::size_t size;
  std::size_t pos;
};

cairo_status_t readPng(void* closure, unsigned char* out, unsigned int length) {
  auto* r = static_cast<PngReader*>(closure);
  // pos never passes size, so the subtraction cannot wrap. A request for 20 bytes with 10 left
  // fails without copying any.
  if (length > r->size - r->pos) return CAIRO_STATUS_READ_ERROR;
  std::memcpy(out, r->data + r->pos, length);
  r->pos += length;
  return CAIRO_STATUS_SUCCESS;
}

}  // namespace

CBitmap::CBitmap(int32_t resourceId) : resourceId_(resourceId) {
  if (const auto* res = qnl::gui::findBitmapResource(resourceId)) load(res->png, res->size);
}

CBitmap::CBitmap(const unsigned char* png, std::size_t size) {
  load(png, size);
}

CBitmap::CBitmap(int32_t width, int32_t height) {
  if (width <= 0 || height <= 0) return;
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  // On failure cairo returns an error surface rather than null, and that still has to be
  // destroyed.
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    return;
  }
  surface_ = s;
  width_ = width;
  height_ = height;
}

CBitmap* CBitmap::fromPngFile(const char* path) {
  // A size of 0 by 0 gives an empty bitmap, to be filled in below or returned as not loaded.
  auto* b = new CBitmap(0, 0);
  if (path == nullptr) return b;
  cairo_surface_t* s = cairo_image_surface_create_from_png(path);
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    return b;
  }
  b->surface_ = s;
  b->width_ = cairo_image_surface_get_width(s);
  b->height_ = cairo_image_surface_get_height(s);
  return b;
}

void CBitmap::load(const unsigned char* png, std::size_t size) {
  if (png == nullptr || size == 0) return;
  // The reader can live on the stack because cairo reads the whole image before returning.
  PngReader reader{png, size, 0};
  cairo_surface_t* s = cairo_image_surface_create_from_png_stream(readPng, &reader);
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    return;
  }
  surface_ = s;
  width_ = cairo_image_surface_get_width(s);
  height_ = cairo_image_surface_get_height(s);
}

CBitmap::~CBitmap() {
  if (surface_) cairo_surface_destroy(surface_);
}

void CBitmap::draw(CDrawContext* context, const CRect& dest, const CPoint& offset) {
  if (!surface_ || context == nullptr || dest.isEmpty()) return;
  cairo_t* cr = context->getCairo();
  cairo_save(cr);
  cairo_rectangle(cr, dest.left, dest.top, dest.width(), dest.height());
  cairo_clip(cr);
  // Places the image's origin so that offset lands on dest's corner: with dest.left 10 and
  // offset.h 30 the origin is at -20, and image column 30 shows at 10.
  cairo_set_source_surface(cr, surface_, dest.left - offset.h, dest.top - offset.v);
  // Whole-pixel copies: no filtering between film-strip frames.
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
  cairo_rectangle(cr, dest.left, dest.top, dest.width(), dest.height());
  cairo_fill(cr);
  cairo_restore(cr);
}
