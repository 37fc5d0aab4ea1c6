#pragma once

// Helpers of the editor kit tests: film strips whose frames have known
// colours, pixel reads from a frame's image, and a listener that records.

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "CBitmap.h"
#include "CFrame.h"
#include "CView.h"
#include "FontCacheRelease.h"

namespace qnl::gui::test {

// The colour that frame `i` of a testStrip is filled with.
inline uint32_t frameColour(int32_t i) {
  return 0x00101010u * static_cast<uint32_t>(i + 1) + 0x00400000u;
}

// A bitmap of `frames` frames of w x h, frame i filled with frameColour(i).
inline CBitmap* testStrip(int32_t w, int32_t h, int32_t frames) {
  auto* b = new CBitmap(w, h * frames);
  cairo_t* cr = cairo_create(b->getSurface());
  for (int32_t i = 0; i < frames; ++i) {
    const uint32_t c = frameColour(i);
    cairo_set_source_rgb(cr, ((c >> 16) & 255) / 255.0, ((c >> 8) & 255) / 255.0,
                         (c & 255) / 255.0);
    cairo_rectangle(cr, 0, i * h, w, h);
    cairo_fill(cr);
  }
  cairo_destroy(cr);
  cairo_surface_flush(b->getSurface());
  return b;
}

// The pixel of the frame's image at editor pixel (x, y), 0x00RRGGBB.
inline uint32_t pixelAt(CFrame& frame, int32_t x, int32_t y) {
  cairo_surface_t* s = frame.getSurface();
  cairo_surface_flush(s);
  const unsigned char* data = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  const CRect r = frame.getViewSize();
  const auto* row = reinterpret_cast<const uint32_t*>(data + (y - r.top) * stride);
  return row[x - r.left] & 0x00FFFFFFu;
}

struct Change {
  int32_t tag;
  float value;
};

class RecordingListener : public CControlListener {
 public:
  void valueChanged(CDrawContext* /*context*/, CControl* control) override {
    changes.push_back({control->getTag(), control->getValue()});
  }
  std::vector<Change> changes;
};

}  // namespace qnl::gui::test

namespace qnl::gui::test {

// Frees the font and surface caches of cairo and fontconfig when the tests
// end, so that the leak checker sees only what the kit itself left behind.
using qnl::test::FontCacheRelease;

}  // namespace qnl::gui::test
