// Draws KestrinAU's view images: AUBackground.png (the whole view) and
// about.png (the maker's plate), into the folder given as the argument.

#include <cairo.h>

#include <cstdio>
#include <string>

#include "ArtKit.h"

namespace {

using qnl::art::Align;
using qnl::art::Rgb;

constexpr int kWidth = 640;
constexpr int kHeight = 330;

// Lettering in DejaVu Sans from its left end at (x, y).
void text(cairo_t* cr, const char* t, double x, double y, double size, const Rgb& c, bool bold) {
  // Condensed is passed as false, so the plate and the view use the normal width of the face. The
  // qualified name picks the ArtKit function, which this wrapper's own name would otherwise hide.
  qnl::art::text(cr, t, x, y, size, c, Align::Left, bold, false);
}

void panel(cairo_t* cr, double x, double y, double w, double h, const char* title) {
  // The black is translucent, so the view's gradient still shows through the panel.
  cairo_set_source_rgba(cr, 0, 0, 0, 0.28);
  cairo_rectangle(cr, x, y, w, h);
  cairo_fill(cr);
  cairo_set_source_rgb(cr, 0.55, 0.48, 0.36);
  cairo_set_line_width(cr, 1);
  // A one-pixel line straddles its path, so the half-pixel inset puts it on whole pixels and w - 1
  // keeps it inside the box.
  cairo_rectangle(cr, x + 0.5, y + 0.5, w - 1, h - 1);
  cairo_stroke(cr);
  text(cr, title, x + 6, y + 12, 9, {0.85, 0.78, 0.62}, true);
}

// The surface stays the caller's to destroy, whether or not the write succeeds.
bool save(cairo_surface_t* s, const std::string& path) {
  if (cairo_surface_write_to_png(s, path.c_str()) != CAIRO_STATUS_SUCCESS) {
    std::fprintf(stderr, "make-kestrin-au-artwork: cannot write %s\n", path.c_str());
    return false;
  }
  return true;
}

bool background(const std::string& dir) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
  cairo_t* cr = cairo_create(s);
  cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, kHeight);
  cairo_pattern_add_color_stop_rgb(g, 0, 0.30, 0.20, 0.13);
  cairo_pattern_add_color_stop_rgb(g, 1, 0.14, 0.09, 0.06);
  cairo_set_source(cr, g);
  cairo_paint(cr);
  cairo_pattern_destroy(g);
  text(cr, "KESTRIN", 20, 34, 24, {0.96, 0.86, 0.62}, true);
  text(cr, "solo synthesizer", 150, 34, 12, {0.80, 0.70, 0.52}, false);
  panel(cr, 12, 40, 240, 150, "LEVELS");
  panel(cr, 258, 40, 84, 150, "SPEED");
  panel(cr, 348, 40, 284, 150, "EFFECTS AND PLAYING");
  panel(cr, 12, 190, 210, 56, "");
  panel(cr, 224, 190, 408, 56, "VOICE");
  cairo_set_source_rgb(cr, 0.05, 0.04, 0.03);
  cairo_rectangle(cr, 14, 248, 612, 80);
  cairo_fill(cr);
  cairo_destroy(cr);
  // The result is held in ok so that the surface is destroyed on failure too; the context is
  // released before the image is written.
  const bool ok = save(s, dir + "/AUBackground.png");
  cairo_surface_destroy(s);
  return ok;
}

bool about(const std::string& dir) {
  // An ARGB32 surface starts out transparent; the fill below covers all 94 x 30 pixels, which
  // makes the plate opaque.
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 94, 30);
  cairo_t* cr = cairo_create(s);
  cairo_set_source_rgb(cr, 0.12, 0.08, 0.05);
  cairo_rectangle(cr, 0, 0, 94, 30);
  cairo_fill(cr);
  cairo_set_source_rgb(cr, 0.85, 0.70, 0.40);
  cairo_set_line_width(cr, 1);
  cairo_rectangle(cr, 0.5, 0.5, 93, 29);
  cairo_stroke(cr);
  text(cr, "QUENLACE", 10, 14, 11, {0.85, 0.70, 0.40}, true);
  text(cr, "KestrinAU 2.0.5", 10, 25, 8, {0.70, 0.60, 0.45}, false);
  cairo_destroy(cr);
  const bool ok = save(s, dir + "/about.png");
  cairo_surface_destroy(s);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make-kestrin-au-artwork OUTDIR\n");
    return 2;
  }
  // about() runs only when background() succeeded, so a first failure leaves about.png unwritten
  // and gives exit status 1.
  return background(argv[1]) && about(argv[1]) ? 0 : 1;
}
