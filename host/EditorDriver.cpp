/*
 * Turns simple calls into plug-in dispatches: the standard edit opcodes for opening, closing,
 * idling and size, and effVendorSpecific with kQnlEditorExtension for mouse, control values and
 * pictures. A zero result from the plug-in is treated as "not supported" or "failed" and becomes
 * false or nullopt. The mouse methods all end in mouse(), and savePng joins capture() with
 * writePng(). The one piece of state kept here is `open_`, which makes repeated open and close
 * calls harmless.
 */
#include "EditorDriver.h"

#include <cairo.h>

#include <cstdio>
#include <cstdlib>

#include "EditorExtension.h"

namespace qnl::host {

EditorDriver::~EditorDriver() {
  close();
}

bool EditorDriver::hasEditor() const {
  return plugin_.hasFlag(effFlagsHasEditor);
}

std::optional<std::pair<int32_t, int32_t>> EditorDriver::size() {
  ERect* r = nullptr;
  // The plug-in answers by pointing `r` at a rectangle; a nonzero result with the pointer still
  // null also counts as no size.
  if (plugin_.dispatch(effEditGetRect, 0, 0, &r) == 0 || r == nullptr) return std::nullopt;
  return std::make_pair(static_cast<int32_t>(r->right - r->left),
                        static_cast<int32_t>(r->bottom - r->top));
}

bool EditorDriver::open(void* window) {
  // An editor already open is kept, and a different `window` passed now is ignored.
  if (open_) return true;
  open_ = plugin_.dispatch(effEditOpen, 0, 0, window) != 0;
  return open_;
}

void EditorDriver::close() {
  // The destructor comes through here too, so a plug-in that was closed first must not be sent
  // another dispatch.
  if (!open_ || plugin_.isClosed()) return;
  plugin_.dispatch(effEditClose);
  open_ = false;
}

void EditorDriver::idle() {
  plugin_.dispatch(effEditIdle);
}

bool EditorDriver::mouse(int32_t type, int32_t x, int32_t y, int32_t buttons) {
  QnlEditorMouse m{type, x, y, buttons};
  return plugin_.dispatch(effVendorSpecific, kQnlEditorExtension, kQnlEditorMouse, &m) != 0;
}

bool EditorDriver::press(int32_t x, int32_t y, int32_t modifiers) {
  // Bit 1 is the held button, joined with the modifier bits: with Shift (8) the plug-in gets 9.
  // release() sends the modifiers alone, since the button is up by then.
  return mouse(kQnlMouseDown, x, y, 1 | modifiers);
}
bool EditorDriver::move(int32_t x, int32_t y, int32_t modifiers) {
  return mouse(kQnlMouseMove, x, y, 1 | modifiers);
}
bool EditorDriver::release(int32_t x, int32_t y, int32_t modifiers) {
  return mouse(kQnlMouseUp, x, y, modifiers);
}
bool EditorDriver::click(int32_t x, int32_t y, int32_t modifiers) {
  return press(x, y, modifiers) && release(x, y, modifiers);
}

bool EditorDriver::drag(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t modifiers) {
  if (!press(x0, y0, modifiers)) return false;
  // The longer axis sets the number of moves. From (0,0) to (4,2) there are 4: (1,0), (2,1),
  // (3,1), (4,2). Equal points give 0 moves, just press and release. The products below are
  // int32_t: with coordinates within 10000 either way they reach 20000 * 20000 = 400 million,
  // which fits.
  const int32_t steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
  for (int32_t i = 1; i <= steps; ++i)
    move(x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps, modifiers);
  return release(x1, y1, modifiers);
}

std::optional<float> EditorDriver::controlValue(int32_t tag) {
  QnlEditorControl c{tag, 0.0f};
  if (plugin_.dispatch(effVendorSpecific, kQnlEditorExtension, kQnlEditorControlValue, &c) == 0)
    return std::nullopt;
  return c.value;
}

std::optional<EditorImage> EditorDriver::capture() {
  // The first request carries no pixel buffer and serves to learn the size; the second one, below,
  // fills a buffer of that size.
  QnlEditorImage probe{0, 0, 0, nullptr};
  if (plugin_.dispatch(effVendorSpecific, kQnlEditorExtension, kQnlEditorCapture, &probe) == 0)
    return std::nullopt;
  // Bounds the allocation that follows: 8192 x 8192 pixels of 4 bytes are 256 MiB.
  if (probe.width <= 0 || probe.height <= 0 || probe.width > 8192 || probe.height > 8192)
    return std::nullopt;
  EditorImage image;
  image.width = probe.width;
  image.height = probe.height;
  image.pixels.assign(
      static_cast<std::size_t>(probe.width) * static_cast<std::size_t>(probe.height), 0u);
  QnlEditorImage req{image.width, image.height, image.width * 4, image.pixels.data()};
  if (plugin_.dispatch(effVendorSpecific, kQnlEditorExtension, kQnlEditorCapture, &req) == 0)
    return std::nullopt;
  // If the size changed between the two requests, the buffer was laid out for the wrong width, so
  // the picture is dropped.
  if (req.width != image.width || req.height != image.height) return std::nullopt;
  return image;
}

bool EditorDriver::writePng(const EditorImage& image, const std::string& path, std::string& error) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, image.width, image.height);
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    // cairo returns an error surface rather than null, so it is destroyed on this path as well.
    cairo_surface_destroy(s);
    error = "cannot make an image of " + std::to_string(image.width) + " x " +
            std::to_string(image.height);
    return false;
  }
  // cairo requires a flush before its pixels are touched directly and mark_dirty afterwards.
  cairo_surface_flush(s);
  unsigned char* data = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  for (int32_t y = 0; y < image.height; ++y) {
    // Rows are found by cairo's stride, which may be larger than width * 4. RGB24 stores 32 bits a
    // pixel with the top byte unused, the same layout as EditorImage.
    auto* row = reinterpret_cast<uint32_t*>(data + y * stride);
    for (int32_t x = 0; x < image.width; ++x) row[x] = image.at(x, y);
  }
  cairo_surface_mark_dirty(s);
  // Written next to the target and renamed, so a failed write leaves no
  // half file under the name.
  const std::string tmp = path + ".part";
  const cairo_status_t st = cairo_surface_write_to_png(s, tmp.c_str());
  cairo_surface_destroy(s);
  if (st != CAIRO_STATUS_SUCCESS) {
    std::remove(tmp.c_str());
    error = "cannot write " + path + ": " + cairo_status_to_string(st);
    return false;
  }
  if (std::rename(tmp.c_str(), path.c_str()) != 0) {
    std::remove(tmp.c_str());
    error = "cannot write " + path;
    return false;
  }
  return true;
}

bool EditorDriver::savePng(const std::string& path, std::string& error) {
  const auto image = capture();
  if (!image) {
    error = "the editor gave no picture";
    return false;
  }
  return writePng(*image, path, error);
}

}  // namespace qnl::host
