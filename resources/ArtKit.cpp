/*
 * Paints instrument-panel artwork with cairo: wood, metal, lettering, keys, knobs, lamps and
 * sliders, and writes the results as numbered PNG files. artworkMain hands a BitmapWriter to a
 * drawing callback and turns the writer's accumulated status into the exit code. Painters draw at
 * coordinates in the caller's context, while the strip functions stack the states of a control as
 * frames down one image, each over a copy of the panel behind it. Surfaces returned here belong to
 * the caller until BitmapWriter::save takes and destroys them. A painter that calls clipTo must
 * balance it with cairo_restore.
 */
#include "ArtKit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace qnl::art {
namespace {

constexpr double kPi = 3.14159265358979323846;

}  // namespace

void setColour(cairo_t* cr, const Rgb& c, double alpha) {
  cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha);
}

// Only appends the outline to the path; the caller sets a source and then fills or strokes.
void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
  // Keeps opposite corners from overlapping: a 10 by 4 box asked for radius 3 gets 2, which makes
  // its short ends semicircles.
  r = std::min(r, std::min(w, h) / 2.0);
  // Drops the current point, as cairo_arc would otherwise draw a line from it to the first corner.
  // With y pointing down the angles run clockwise, from the top right corner to the top left, and
  // cairo joins the arcs with the straight sides.
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -kPi / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, kPi / 2);
  cairo_arc(cr, x + r, y + h - r, r, kPi / 2, kPi);
  cairo_arc(cr, x + r, y + r, r, kPi, 3 * kPi / 2);
  cairo_close_path(cr);
}

// Leaves a cairo_save open on purpose. A clip can only be narrowed, so the caller's matching
// cairo_restore is what lifts it, along with any other state changed in between.
void clipTo(cairo_t* cr, double x, double y, double w, double h) {
  cairo_save(cr);
  cairo_rectangle(cr, x, y, w, h);
  cairo_clip(cr);
}

// Leaves the source colour changed, and fills any path already begun together with the rectangle.
void fillRect(cairo_t* cr, double x, double y, double w, double h, const Rgb& c, double alpha) {
  setColour(cr, c, alpha);
  cairo_rectangle(cr, x, y, w, h);
  cairo_fill(cr);
}

void disc(cairo_t* cr, double cx, double cy, double r, const Rgb& c) {
  setColour(cr, c);
  cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
  cairo_fill(cr);
}

// The format has no alpha channel, so translucent painting blends into the opaque black laid down
// here. The caller owns the returned surface.
cairo_surface_t* newImage(int w, int h) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
  cairo_t* cr = cairo_create(s);
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_paint(cr);
  // Drops only the context's reference; the surface lives on through s.
  cairo_destroy(cr);
  return s;
}

// Directory "out" and id 12 give "out/12.png". The directory is not created here, so it has to
// exist already.
bool savePng(cairo_surface_t* image, const std::string& dir, int id) {
  const std::string path = dir + "/" + std::to_string(id) + ".png";
  // Completes any pending drawing before the pixels are read.
  cairo_surface_flush(image);
  if (cairo_surface_write_to_png(image, path.c_str()) != CAIRO_STATUS_SUCCESS) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    return false;
  }
  return true;
}

// The context is lent to the callback for the length of the call and must not be kept, since it is
// released straight afterwards.
cairo_surface_t* drawnImage(int w, int h, const std::function<void(cairo_t*)>& paint) {
  cairo_surface_t* s = newImage(w, h);
  cairo_t* cr = cairo_create(s);
  paint(cr);
  cairo_destroy(cr);
  return s;
}

// Takes ownership of the image and destroys it whether or not the write succeeded, so the caller
// must not use it again.
void BitmapWriter::save(cairo_surface_t* image, int id) {
  // savePng stands first so that an earlier failure cannot short-circuit it: later images are
  // still written, while ok_ stays false once one has failed.
  ok_ = savePng(image, dir_, id) && ok_;
  cairo_surface_destroy(image);
}

// A wrong size is reported and remembered, yet the image is still written and released by the
// other overload.
void BitmapWriter::save(cairo_surface_t* image, int id, int width, int height) {
  if (cairo_image_surface_get_width(image) != width ||
      cairo_image_surface_get_height(image) != height) {
    std::fprintf(stderr, "bitmap %d has the wrong size\n", id);
    ok_ = false;
  }
  save(image, id);
}

// Exit status is 2 for a wrong argument count, 1 if any save failed or had the wrong size, and 0
// otherwise.
int artworkMain(int argc, char** argv, const char* name,
                const std::function<void(BitmapWriter&)>& draw) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTDIR\n", name);
    return 2;
  }
  BitmapWriter out(argv[1]);
  draw(out);
  return out.ok() ? 0 : 1;
}

// The grain depends only on the seed and the geometry, so repeated runs give the same picture. The
// clip is needed because the wavy lines can swing past the sides of the box.
void woodCheek(cairo_t* cr, double x, double y, double w, double h, unsigned seed) {
  clipTo(cr, x, y, w, h);
  cairo_pattern_t* g = cairo_pattern_create_linear(x, 0, x + w, 0);
  cairo_pattern_add_color_stop_rgb(g, 0.0, 0.36, 0.20, 0.10);
  cairo_pattern_add_color_stop_rgb(g, 0.45, 0.47, 0.27, 0.13);
  cairo_pattern_add_color_stop_rgb(g, 1.0, 0.27, 0.14, 0.07);
  cairo_set_source(cr, g);
  cairo_paint(cr);
  // The context holds its own reference to the source pattern, so this gives up only the local
  // one. The same pattern of create, set and destroy recurs below.
  cairo_pattern_destroy(g);
  Lcg rnd{seed};
  // The order of the random draws in this loop is part of the picture: one draw added, removed or
  // moved changes the grain that follows it.
  for (int i = 0; i < 26; ++i) {
    const double gx = x + rnd.next() * w;
    const double dark = 0.10 + 0.18 * rnd.next();
    cairo_set_source_rgba(cr, 0.16, 0.08, 0.03, dark);
    cairo_set_line_width(cr, 0.5 + rnd.next() * 1.3);
    cairo_move_to(cr, gx, y);
    const double wave = 1.0 + rnd.next() * 2.5;
    // Steps of 6 pixels approximate the curve with short segments. At 0.021 radians per pixel one
    // full wave takes about 299 pixels, and adding i shifts the phase so that neighbouring lines
    // do not run in parallel.
    for (double yy = y; yy <= y + h; yy += 6)
      cairo_line_to(cr, gx + wave * std::sin((yy + seed) * 0.021 + i), yy);
    cairo_stroke(cr);
  }
  // Rounded edge highlight and shadow.
  cairo_set_source_rgba(cr, 1, 0.9, 0.7, 0.12);
  cairo_rectangle(cr, x + 1, y, 1.5, h);
  cairo_fill(cr);
  cairo_set_source_rgba(cr, 0, 0, 0, 0.35);
  cairo_rectangle(cr, x + w - 2, y, 2, h);
  cairo_fill(cr);
  cairo_restore(cr);
}

// A vertical gradient gives the body, and one faint hairline per pixel row gives the brushing. The
// same seed repeats the same streaks.
void brushedMetal(cairo_t* cr, double x, double y, double w, double h, unsigned seed) {
  clipTo(cr, x, y, w, h);
  cairo_pattern_t* g = cairo_pattern_create_linear(0, y, 0, y + h);
  cairo_pattern_add_color_stop_rgb(g, 0.0, 0.80, 0.81, 0.80);
  cairo_pattern_add_color_stop_rgb(g, 0.5, 0.70, 0.71, 0.70);
  cairo_pattern_add_color_stop_rgb(g, 1.0, 0.60, 0.61, 0.60);
  cairo_set_source(cr, g);
  cairo_paint(cr);
  cairo_pattern_destroy(g);
  Lcg rnd{seed};
  cairo_set_line_width(cr, 1.0);
  // Starting half a pixel down centres each 1 pixel line on a row when y is whole; on the boundary
  // it would smear over two rows.
  for (double yy = y + 0.5; yy < y + h; yy += 1.0) {
    // The first draw picks a white or black streak, the second its opacity: a second draw of 0.5
    // gives 0.0425. Each row uses exactly two draws.
    const double shade = rnd.next();
    cairo_set_source_rgba(cr, shade > 0.5 ? 1 : 0, shade > 0.5 ? 1 : 0, shade > 0.5 ? 1 : 0,
                          0.025 + 0.035 * rnd.next());
    cairo_move_to(cr, x, yy);
    cairo_line_to(cr, x + w, yy);
    cairo_stroke(cr);
  }
  cairo_set_source_rgba(cr, 1, 1, 1, 0.5);
  cairo_rectangle(cr, x, y, w, 1);
  cairo_fill(cr);
  cairo_set_source_rgba(cr, 0, 0, 0, 0.45);
  cairo_rectangle(cr, x, y + h - 2, w, 2);
  cairo_fill(cr);
  cairo_restore(cr);
}

// Fills whatever path is current, so the caller builds the shape first. y0 and y1 are absolute
// positions, not a height, and beyond them the end colours simply continue.
void fillVertical(cairo_t* cr, double y0, double y1, const Rgb& top, const Rgb& bottom) {
  cairo_pattern_t* g = cairo_pattern_create_linear(0, y0, 0, y1);
  cairo_pattern_add_color_stop_rgb(g, 0.0, top.r, top.g, top.b);
  cairo_pattern_add_color_stop_rgb(g, 1.0, bottom.r, bottom.g, bottom.b);
  cairo_set_source(cr, g);
  cairo_fill(cr);
  cairo_pattern_destroy(g);
}

void verticalGradient(cairo_t* cr, double x, double y, double w, double h, const Rgb& top,
                      const Rgb& bottom) {
  cairo_rectangle(cr, x, y, w, h);
  fillVertical(cr, y, y + h, top, bottom);
}

void darkPanel(cairo_t* cr, double x, double y, double w, double h) {
  verticalGradient(cr, x, y, w, h, {0.15, 0.155, 0.165}, {0.085, 0.088, 0.095});
}

// Saves and restores the state so that the line width and colour do not leak into the caller's
// drawing.
void rule(cairo_t* cr, double x0, double y0, double x1, double y1, const Rgb& c, double width) {
  cairo_save(cr);
  setColour(cr, c);
  cairo_set_line_width(cr, width);
  cairo_move_to(cr, x0, y0);
  cairo_line_to(cr, x1, y1);
  cairo_stroke(cr);
  cairo_restore(cr);
}

namespace {

// The face, and the options every piece of lettering is set with: true
// (unhinted) advances, so that the string keeps the spacing its designer gave
// it, and outlines hinted along the vertical only, so that the baseline,
// x-height and cap height fall on pixel rows without moving any letter
// sideways.
void selectFace(cairo_t* cr, double size, bool bold, bool condensed) {
  cairo_select_font_face(cr, condensed ? "DejaVu Sans Condensed" : "DejaVu Sans",
                         CAIRO_FONT_SLANT_NORMAL,
                         bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, size);
  cairo_font_options_t* fo = cairo_font_options_create();
  cairo_font_options_set_hint_metrics(fo, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_hint_style(fo, CAIRO_HINT_STYLE_SLIGHT);
  cairo_font_options_set_antialias(fo, CAIRO_ANTIALIAS_GRAY);
  cairo_set_font_options(cr, fo);
  // The context has copied the options by now.
  cairo_font_options_destroy(fo);
}

// The string laid out once as a whole from (x, y) in the current face, with
// `tracking` pixels added between letters, and filled as one shape. Drawn
// glyph by glyph, each letter would be moved to the nearest whole pixel on
// its own, and the gaps between letters would differ by up to a pixel
// ("PHAS ER").
void fillLine(cairo_t* cr, const std::string& s, double x, double y, double tracking) {
  // A null array asks cairo to allocate one, which must go back through cairo_glyph_free. If the
  // conversion fails, nothing is drawn.
  cairo_glyph_t* glyphs = nullptr;
  int count = 0;
  if (cairo_scaled_font_text_to_glyphs(cairo_get_scaled_font(cr), x, y, s.c_str(),
                                       static_cast<int>(s.size()), &glyphs, &count, nullptr,
                                       nullptr, nullptr) != CAIRO_STATUS_SUCCESS)
    return;
  // Each glyph moves by the tracking of all the gaps before it: with 1.5 the first three shift by
  // 0, 1.5 and 3.
  for (int i = 0; i < count; ++i) glyphs[i].x += i * tracking;
  // Clears any leftover path, which would otherwise be filled along with the letters.
  cairo_new_path(cr);
  cairo_glyph_path(cr, glyphs, count);
  cairo_fill(cr);
  cairo_glyph_free(glyphs);
}

// The advance of the string in the current face, tracking included.
double lineAdvance(cairo_t* cr, const std::string& s, double tracking) {
  cairo_text_extents_t e;
  cairo_text_extents(cr, s.c_str(), &e);
  // Without tracking the glyph count is not needed, so the second layout is skipped.
  if (tracking == 0.0) return e.x_advance;
  cairo_glyph_t* glyphs = nullptr;
  int count = 0;
  // Laid out only to count the glyphs. The byte length would not do, since a UTF-8 character can
  // take several bytes.
  cairo_scaled_font_text_to_glyphs(cairo_get_scaled_font(cr), 0, 0, s.c_str(),
                                   static_cast<int>(s.size()), &glyphs, &count, nullptr, nullptr,
                                   nullptr);
  cairo_glyph_free(glyphs);
  // Tracking goes between glyphs, not after the last: 4 glyphs with tracking 2 add 6. The max
  // keeps an empty string from losing one gap's width.
  return e.x_advance + tracking * std::max(0, count - 1);
}

// y moved to the nearest pixel row of the target (for unrotated text).
double onPixelRow(cairo_t* cr, double x, double y) {
  // Rounds in device space so that the context's translation and scale count: at scale 2, y = 10.3
  // maps to 20.6, rounds to 21 and comes back as 10.5.
  cairo_user_to_device(cr, &x, &y);
  y = std::round(y);
  cairo_device_to_user(cr, &x, &y);
  return y;
}

}  // namespace

// Selects the face exactly as text does, so the measured width matches what is later drawn. The
// save and restore keep the font choice from the caller.
double textWidth(cairo_t* cr, const std::string& s, double size, bool bold, bool condensed,
                 double tracking) {
  cairo_save(cr);
  selectFace(cr, size, bold, condensed);
  const double w = lineAdvance(cr, s, tracking);
  cairo_restore(cr);
  return w;
}

// y is the baseline, and x is the start, middle or end of the string according to align. Upright
// text is snapped to a pixel row, text reading upwards goes through a temporary image, and any
// other angle is drawn directly as outlines.
void text(cairo_t* cr, const std::string& s, double x, double y, double size, const Rgb& c,
          Align align, bool bold, bool condensed, double angle, double tracking) {
  cairo_save(cr);
  selectFace(cr, size, bold, condensed);
  const double advance = lineAdvance(cr, s, tracking);
  // The shift is applied after the rotation, so alignment works along the direction of the text. A
  // centred string with an advance of 40 starts 20 before the anchor.
  double dx = 0;
  if (align == Align::Centre) dx = -advance / 2.0;
  if (align == Align::Right) dx = -advance;
  // Compared with a tolerance, so that a quarter turn computed in a slightly different way still
  // takes this branch.
  if (std::abs(angle + kPi / 2) < 1e-9) {
    // Reading upwards: set upright (hinted, crisp) and turned by a quarter,
    // which moves whole pixels.
    const int w = static_cast<int>(std::ceil(advance)) + 2;
    // Room for ascenders above the baseline and descenders below: size 10 gives 18 rows with the
    // baseline at 12. The spare 2 pixels leave a margin, and the string starts at column 1 of it.
    const int h = static_cast<int>(std::ceil(size * 1.6)) + 2;
    const double base = std::round(size * 1.2);
    cairo_surface_t* t = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* tc = cairo_create(t);
    selectFace(tc, size, bold, condensed);
    setColour(tc, c);
    fillLine(tc, s, 1, base, tracking);
    cairo_destroy(tc);
    // A whole-pixel origin, together with the whole-pixel offsets below, lets each pixel of the
    // temporary image land on exactly one pixel of an unscaled target.
    cairo_translate(cr, std::round(x), std::round(y));
    cairo_rotate(cr, -kPi / 2);
    // Puts the baseline on the anchor; the -1 takes back the margin column left before the first
    // letter.
    cairo_set_source_surface(cr, t, std::round(dx) - 1, -base);
    // Copies pixels unchanged where a smoothing filter could blur them. It has to follow
    // cairo_set_source_surface, because it acts on the pattern that call installs.
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_paint(cr);
    cairo_surface_destroy(t);
    cairo_restore(cr);
    return;
  }
  // Rotated text has no single row for its baseline, so only upright text is snapped.
  if (angle == 0.0) y = onPixelRow(cr, x, y);
  cairo_translate(cr, x, y);
  cairo_rotate(cr, angle);
  setColour(cr, c);
  fillLine(cr, s, dx, 0, tracking);
  cairo_restore(cr);
}

// Shrinks the lettering to fit but never enlarges it.
void fittedText(cairo_t* cr, const std::string& s, double x, double y, double size, double room,
                const Rgb& c, Align align, bool bold, bool condensed, double angle) {
  const double w = textWidth(cr, s, size, bold, condensed);
  // Takes width as proportional to size: a string 120 wide at size 12 in a room of 90 is set at
  // size 9.
  if (w > room) size *= room / w;
  text(cr, s, x, y, size, c, align, bold, condensed, angle);
}

// Centres the title between x0 and x1, with a rule on each side filling what remains of the span.
void heading(cairo_t* cr, const std::string& s, double x0, double x1, double y,
             const HeadingStyle& style) {
  const double cx = (x0 + x1) / 2.0;
  double size = style.size;
  double w = textWidth(cr, s, size);
  if (style.fit && w > x1 - x0) {
    size *= (x1 - x0) / w;
    // The fitted width is taken as the full span without measuring again, so the rule lengths
    // below follow from it.
    w = x1 - x0;
  }
  text(cr, s, cx, y, size, style.ink);
  // The title is centred, so the left rule's length stands for both. Over a span of 200, a title
  // 100 wide with gap 6 leaves 44; if that is below minRule, neither rule is drawn.
  if (cx - w / 2 - style.gap - x0 < style.minRule) return;
  // 2.5 above the baseline puts the rule level with the body of the letters, and the half pixel
  // centres a 1 pixel line on a row when y is whole.
  rule(cr, x0, y - 2.5, cx - w / 2 - style.gap, y - 2.5, style.line, style.lineWidth);
  rule(cr, cx + w / 2 + style.gap, y - 2.5, x1, y - 2.5, style.line, style.lineWidth);
}

// The gradient's inner circle sits one pixel up and to the left, so the head looks lit from there.
// With positive slot values the slot rises from lower left to upper right.
void screw(cairo_t* cr, double x, double y, const ScrewStyle& style) {
  cairo_pattern_t* g = cairo_pattern_create_radial(x - 1, y - 1, 0.5, x, y, style.glowRadius);
  cairo_pattern_add_color_stop_rgb(g, 0, style.light, style.light, style.light);
  cairo_pattern_add_color_stop_rgb(g, 1, style.dark, style.dark, style.dark);
  cairo_set_source(cr, g);
  cairo_arc(cr, x, y, style.radius, 0, 2 * kPi);
  cairo_fill(cr);
  cairo_pattern_destroy(g);
  rule(cr, x - style.slotX, y + style.slotY, x + style.slotX, y - style.slotY, {0.15, 0.15, 0.15},
       0.9);
}

// The last two stops share the lamp colour and differ only in alpha, so the glow fades without
// changing hue. It reaches zero at the radius of the filled arc, which leaves no visible rim.
void lampGlow(cairo_t* cr, double x, double y, double inner, double outer, const Rgb& core,
              double midStop, double midAlpha, const Rgb& lamp) {
  cairo_pattern_t* glow = cairo_pattern_create_radial(x, y, inner, x, y, outer);
  cairo_pattern_add_color_stop_rgba(glow, 0.0, core.r, core.g, core.b, 1.0);
  cairo_pattern_add_color_stop_rgba(glow, midStop, lamp.r, lamp.g, lamp.b, midAlpha);
  cairo_pattern_add_color_stop_rgba(glow, 1.0, lamp.r, lamp.g, lamp.b, 0.0);
  cairo_set_source(cr, glow);
  cairo_arc(cr, x, y, outer, 0, 2 * kPi);
  cairo_fill(cr);
  cairo_pattern_destroy(glow);
}

// Copies the part of the panel at (x, y) into the strip at row dy, so that the control's
// surroundings match the panel when the frame is shown in place.
void panelBase(cairo_t* cr, cairo_surface_t* panel, int x, int y, int w, int h, int dy) {
  clipTo(cr, 0, dy, w, h);
  // The offset places the panel's origin, not the copied part. With x = 50, y = 120 and dy = 40 it
  // lies at (-50, -80), so strip pixel (0, 40) shows panel pixel (50, 120).
  cairo_set_source_surface(cr, panel, -x, dy - y);
  cairo_paint(cr);
  cairo_restore(cr);
}

// Frame f starts at row f * frameHeight, so frame 3 of height 40 begins at 120. The context is not
// translated: the painter receives that row and must add it to its own coordinates.
cairo_surface_t* filmStrip(cairo_surface_t* panel, const Box& at, int frames, int frameHeight,
                           const FramePainter& paint) {
  cairo_surface_t* s = newImage(at.width(), frames * frameHeight);
  cairo_t* cr = cairo_create(s);
  for (int f = 0; f < frames; ++f) {
    panelBase(cr, panel, at.left, at.top, at.width(), frameHeight, f * frameHeight);
    // Keeps a painter's shadows and glows out of the neighbouring frames. The restore after it
    // also undoes colours and line widths the painter changed, provided its own saves are
    // balanced.
    clipTo(cr, 0, f * frameHeight, at.width(), frameHeight);
    paint(cr, f * frameHeight, f);
    cairo_restore(cr);
  }
  cairo_destroy(cr);
  return s;
}

// cutLeft and cutRight are the widths taken off the key's back part to make room for sharps, down
// to cutDepth; zero cuts give a plain key.
void naturalKey(cairo_t* cr, double x, double y, double w, double h, bool pressed, double cutLeft,
                double cutRight, double cutDepth) {
  clipTo(cr, x, y, w, h);
  // Key bed showing between keys and in the cut-outs.
  cairo_set_source_rgb(cr, 0.07, 0.06, 0.06);
  cairo_paint(cr);
  // The key's outline: full width below the sharps, narrowed beside them.
  cairo_new_path(cr);
  const double r = 2.5;
  // Runs clockwise from the back left. A key 20 wide with cuts 5 and 4 has a neck from x + 5 to x
  // + 16, then widens to its full width at cutDepth. The arcs round the two front corners and are
  // joined to the sides by cairo.
  cairo_move_to(cr, x + cutLeft, y);
  cairo_line_to(cr, x + w - cutRight, y);
  cairo_line_to(cr, x + w - cutRight, y + cutDepth);
  cairo_line_to(cr, x + w, y + cutDepth);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, kPi / 2);
  cairo_arc(cr, x + r, y + h - r, r, kPi / 2, kPi);
  cairo_line_to(cr, x, y + cutDepth);
  cairo_line_to(cr, x + cutLeft, y + cutDepth);
  cairo_close_path(cr);
  cairo_pattern_t* g = cairo_pattern_create_linear(0, y, 0, y + h);
  // The pressed key is darker overall, and its shaded back end reaches 12% of the length instead
  // of 6%, as if it lay below its neighbours.
  if (pressed) {
    cairo_pattern_add_color_stop_rgb(g, 0.0, 0.52, 0.50, 0.46);
    cairo_pattern_add_color_stop_rgb(g, 0.12, 0.74, 0.72, 0.67);
    cairo_pattern_add_color_stop_rgb(g, 1.0, 0.80, 0.78, 0.72);
  } else {
    cairo_pattern_add_color_stop_rgb(g, 0.0, 0.80, 0.78, 0.73);
    cairo_pattern_add_color_stop_rgb(g, 0.06, 0.97, 0.95, 0.90);
    cairo_pattern_add_color_stop_rgb(g, 1.0, 0.99, 0.98, 0.94);
  }
  cairo_set_source(cr, g);
  // Keeps the path so that the stroke below can outline the same shape.
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(g);
  cairo_set_source_rgba(cr, 0, 0, 0, 0.55);
  cairo_set_line_width(cr, 1.0);
  cairo_stroke(cr);
  // Front lip: a pressed key shows less of it.
  const double lip = pressed ? 3.0 : 7.0;
  cairo_pattern_t* l = cairo_pattern_create_linear(0, y + h - lip, 0, y + h);
  cairo_pattern_add_color_stop_rgba(l, 0.0, 0, 0, 0, pressed ? 0.20 : 0.06);
  cairo_pattern_add_color_stop_rgba(l, 1.0, 0, 0, 0, pressed ? 0.35 : 0.22);
  cairo_set_source(cr, l);
  cairo_rectangle(cr, x + 1, y + h - lip, w - 2, lip);
  cairo_fill(cr);
  cairo_pattern_destroy(l);
  cairo_restore(cr);
}

// The whole box is painted near black first; what the top face and front slope leave uncovered
// forms the key's dark edge.
void sharpKey(cairo_t* cr, double x, double y, double w, double h, bool pressed) {
  clipTo(cr, x, y, w, h);
  cairo_set_source_rgb(cr, 0.02, 0.02, 0.02);
  cairo_paint(cr);
  // Length of the visible front. With h = 60 a resting key's top face ends at y + 46 and its front
  // spans y + 47 to y + 59; pressed, the face runs on to y + 53 and the front shrinks to 5 pixels.
  const double slope = pressed ? 4.0 : 11.0;
  // Top face.
  cairo_pattern_t* g = cairo_pattern_create_linear(x, 0, x + w, 0);
  const double t = pressed ? 0.06 : 0.24;
  cairo_pattern_add_color_stop_rgb(g, 0.0, t * 0.5, t * 0.5, t * 0.5);
  cairo_pattern_add_color_stop_rgb(g, 0.5, t, t, t);
  cairo_pattern_add_color_stop_rgb(g, 1.0, t * 0.4, t * 0.4, t * 0.4);
  cairo_set_source(cr, g);
  // Starts 2 pixels above the box so that the clip cuts off the rounded back corners, leaving the
  // back end square.
  roundedRect(cr, x + 2, y - 2, w - 4, h - slope - 1, 1.5);
  cairo_fill(cr);
  cairo_pattern_destroy(g);
  // Front slope.
  cairo_pattern_t* s = cairo_pattern_create_linear(0, y + h - slope - 2, 0, y + h);
  cairo_pattern_add_color_stop_rgb(s, 0.0, pressed ? 0.12 : 0.30, pressed ? 0.12 : 0.30,
                                   pressed ? 0.12 : 0.31);
  cairo_pattern_add_color_stop_rgb(s, 1.0, 0.05, 0.05, 0.05);
  cairo_set_source(cr, s);
  roundedRect(cr, x + 1, y + h - slope - 2, w - 2, slope + 1, 1.5);
  cairo_fill(cr);
  cairo_pattern_destroy(s);
  // Gloss streak along the top face.
  cairo_set_source_rgba(cr, 1, 1, 1, pressed ? 0.04 : 0.18);
  cairo_rectangle(cr, x + w * 0.35, y + 4, 2, h - slope - 12);
  cairo_fill(cr);
  if (pressed) {
    // Sunk into the key bed: the felt's red shows on the key's back end.
    cairo_pattern_t* f = cairo_pattern_create_linear(0, y, 0, y + 10);
    cairo_pattern_add_color_stop_rgba(f, 0.0, 0.45, 0.05, 0.06, 0.8);
    cairo_pattern_add_color_stop_rgba(f, 1.0, 0.45, 0.05, 0.06, 0.0);
    cairo_set_source(cr, f);
    cairo_rectangle(cr, x + 2, y, w - 4, 10);
    cairo_fill(cr);
  }
  cairo_restore(cr);
}

// Returns how far the sharp overlaps the natural on the side given by dir, negative meaning left.
// A natural starting at 20 beside a sharp ending at 26 loses 6; boxes that do not overlap give 0.
double sharpCut(const Box& natural, const Box& sharp, int dir) {
  return dir < 0 ? std::max(0, sharp.right - natural.left)
                 : std::max(0, natural.right - sharp.left);
}

double Keyboard::cut(int k, int dir) const {
  const int n = k + dir;
  // The range test comes first so that isSharp is not asked about a key beyond either end. An end
  // key, or one next to another natural, is not cut on that side.
  if (n < 0 || n >= keys || !isSharp(n)) return 0.0;
  return sharpCut(box(k), box(n), dir);
}

// Draws the whole keyboard unpressed, in two passes: sharps overlap the naturals on both sides, so
// a single pass would let the next natural paint over part of a sharp.
void restingKeys(cairo_t* cr, const Keyboard& keyboard, double cutDepth) {
  for (int k = 0; k < keyboard.keys; ++k) {
    if (keyboard.isSharp(k)) continue;
    const Box b = keyboard.box(k);
    // Without a cut depth the widths are dropped too, and each natural is drawn as a full
    // rectangle with the sharps laid over it.
    const bool cuts = cutDepth > 0;
    naturalKey(cr, b.left, b.top, b.width(), b.height(), false, cuts ? keyboard.cut(k, -1) : 0,
               cuts ? keyboard.cut(k, 1) : 0, cutDepth);
  }
  for (int k = 0; k < keyboard.keys; ++k) {
    if (!keyboard.isSharp(k)) continue;
    const Box b = keyboard.box(k);
    sharpKey(cr, b.left, b.top, b.width(), b.height(), false);
  }
}

// Frame 0 is the key at rest and frame 1 the key pressed. The key is drawn at x = 0 because the
// strip's left edge already corresponds to at.left.
cairo_surface_t* sharpKeyStrip(cairo_surface_t* panel, const Box& at, int frameHeight, double w,
                               double h) {
  return filmStrip(panel, at, 2, frameHeight,
                   [&](cairo_t* cr, int y, int f) { sharpKey(cr, 0, y, w, h, f == 1); });
}

// Same frame order as sharpKeyStrip. Both frames use the same cuts, so the outline stays put when
// the key goes down.
cairo_surface_t* naturalKeyStrip(cairo_surface_t* panel, const Box& at, int frameHeight, double w,
                                 double h, double cutLeft, double cutRight, double cutDepth) {
  return filmStrip(panel, at, 2, frameHeight, [&](cairo_t* cr, int y, int f) {
    naturalKey(cr, 0, y, w, h, f == 1, cutLeft, cutRight, cutDepth);
  });
}

// Painted from the bottom up: shadow, skirt, knurls, cap. The order matters, as each layer covers
// part of the one before.
void knobBody(cairo_t* cr, double cx, double cy, const KnobBody& k) {
  cairo_save(cr);
  cairo_set_source_rgba(cr, 0, 0, 0, k.shadowAlpha);
  cairo_arc(cr, cx + k.shadowDx, cy + k.shadowDy, k.radius, 0, 2 * kPi);
  cairo_fill(cr);
  cairo_pattern_t* g = cairo_pattern_create_linear(cx - k.skirtReach, cy - k.skirtReach,
                                                   cx + k.skirtReach, cy + k.skirtReach);
  cairo_pattern_add_color_stop_rgb(g, 0.0, k.skirtLight.r, k.skirtLight.g, k.skirtLight.b);
  cairo_pattern_add_color_stop_rgb(g, 1.0, k.skirtDark.r, k.skirtDark.g, k.skirtDark.b);
  cairo_set_source(cr, g);
  cairo_arc(cr, cx, cy, k.radius, 0, 2 * kPi);
  cairo_fill(cr);
  cairo_pattern_destroy(g);
  cairo_set_line_width(cr, k.knurlWidth);
  for (int i = 0; i < k.knurls; ++i) {
    // Spreads the knurls evenly over the full turn; 36 of them stand 10 degrees apart. With zero
    // knurls the loop, and so the division, is not reached.
    const double a = i * 2 * kPi / k.knurls;
    cairo_set_source_rgba(cr, 1, 1, 1, k.knurlAlpha);
    cairo_move_to(cr, cx + k.knurlInner * std::cos(a), cy + k.knurlInner * std::sin(a));
    cairo_line_to(cr, cx + k.knurlOuter * std::cos(a), cy + k.knurlOuter * std::sin(a));
    cairo_stroke(cr);
  }
  cairo_pattern_t* c = cairo_pattern_create_radial(cx - k.capLightDx, cy - k.capLightDy,
                                                   k.capLightRadius, cx, cy, k.capReach);
  cairo_pattern_add_color_stop_rgb(c, 0.0, k.capLight.r, k.capLight.g, k.capLight.b);
  cairo_pattern_add_color_stop_rgb(c, 1.0, k.capDark.r, k.capDark.g, k.capDark.b);
  cairo_set_source(cr, c);
  cairo_arc(cr, cx, cy, k.capRadius, 0, 2 * kPi);
  cairo_fill(cr);
  cairo_pattern_destroy(c);
  cairo_restore(cr);
}

// norm runs from 0 to 1 and is not clamped here. size is the side of the square that holds the
// knob, with (x, y) its top left corner.
void knob(cairo_t* cr, double x, double y, double size, double norm) {
  const double cx = x + size / 2.0, cy = y + size / 2.0;
  // Leaves a one pixel margin inside the square: size 40 gives a radius of 19 and a cap radius of
  // 11.78.
  const double r = size / 2.0 - 1.0;
  const double rc = r * 0.62;
  // Designated initialisers have to follow the order in which KnobBody declares its fields.
  const KnobBody body{.radius = r,
                      .shadowDx = 1,
                      .shadowDy = 1.5,
                      .shadowAlpha = 0.5,
                      .skirtReach = r,
                      .skirtLight = {0.32, 0.32, 0.33},
                      .skirtDark = {0.04, 0.04, 0.05},
                      .knurls = 36,
                      .knurlWidth = 0.6,
                      .knurlAlpha = 0.10,
                      .knurlInner = r - 2.2,
                      .knurlOuter = r - 0.5,
                      .capLightDx = rc * 0.4,
                      .capLightDy = rc * 0.5,
                      .capLightRadius = rc * 0.1,
                      .capReach = rc,
                      .capRadius = rc,
                      .capLight = {0.85, 0.85, 0.86},
                      .capDark = {0.45, 0.45, 0.47}};
  knobBody(cr, cx, cy, body);
  cairo_save(cr);
  // Pointer.
  const double a = (-135.0 + 270.0 * norm) * kPi / 180.0;
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_width(cr, 2.0);
  cairo_set_source_rgb(cr, 0.98, 0.98, 0.95);
  cairo_move_to(cr, cx + rc * 0.15 * std::sin(a), cy - rc * 0.15 * std::cos(a));
  cairo_line_to(cr, cx + (r - 1.5) * std::sin(a), cy - (r - 1.5) * std::cos(a));
  cairo_stroke(cr);
  // A narrower orange line goes over the pointer's outer part, so a little of the white remains as
  // an edge on both sides.
  cairo_set_source_rgb(cr, 0.9, 0.35, 0.1);
  cairo_set_line_width(cr, 1.2);
  cairo_move_to(cr, cx + rc * 0.95 * std::sin(a), cy - rc * 0.95 * std::cos(a));
  cairo_line_to(cr, cx + (r - 1.5) * std::sin(a), cy - (r - 1.5) * std::cos(a));
  cairo_stroke(cr);
  cairo_restore(cr);
}

// Uses the same 270 degree sweep as knob, so tick i marks where the pointer stands at i / (ticks -
// 1).
void knobScale(cairo_t* cr, double cx, double cy, double radius, int ticks, const Rgb& c) {
  cairo_save(cr);
  setColour(cr, c);
  for (int i = 0; i < ticks; ++i) {
    // A single tick would divide by zero, so it is placed at the start of the sweep.
    const double norm = ticks > 1 ? static_cast<double>(i) / (ticks - 1) : 0.0;
    const double a = (-135.0 + 270.0 * norm) * kPi / 180.0;
    // The ends and the middle get longer, thicker marks: with 11 ticks these are 0, 5 and 10.
    const bool major = i == 0 || i == ticks - 1 || i == (ticks - 1) / 2;
    cairo_set_line_width(cr, major ? 1.4 : 0.9);
    const double r0 = radius, r1 = radius + (major ? 4.0 : 2.5);
    cairo_move_to(cr, cx + r0 * std::sin(a), cy - r0 * std::cos(a));
    cairo_line_to(cr, cx + r1 * std::sin(a), cy - r1 * std::cos(a));
    cairo_stroke(cr);
  }
  cairo_restore(cr);
}

// The frames cover the whole sweep, ends included: 11 frames step norm by 0.1. At least two are
// needed, since the divisor is frames - 1.
cairo_surface_t* knobStrip(cairo_surface_t* panel, const Box& at, int frames, int size) {
  return filmStrip(panel, at, frames, size, [&](cairo_t* cr, int y, int f) {
    knob(cr, 0, y, size, static_cast<double>(f) / (frames - 1));
  });
}

// A lit button is also drawn pressed: its cap is smaller and darker, with a shadow instead of a
// highlight along the top.
void lampButton(cairo_t* cr, double x, double y, double w, double h, bool lit, const Rgb& cap,
                const Rgb& lamp) {
  cairo_save(cr);
  // Bezel.
  cairo_set_source_rgb(cr, 0.02, 0.02, 0.02);
  roundedRect(cr, x, y, w, h, 2.0);
  cairo_fill(cr);
  const double inset = lit ? 2.0 : 1.0;
  const double bx = x + inset, by = y + inset, bw = w - 2 * inset, bh = h - 2 * inset;
  // The path is left open for fillVertical, which fills it in either branch. The unlit cap's top
  // is brightened by 15% and capped at 1, so a component of 0.95 becomes 1 rather than 1.0925.
  roundedRect(cr, bx, by, bw, bh, 1.5);
  if (lit)
    fillVertical(cr, by, by + bh, scaled(cap, 0.55), scaled(cap, 0.80));
  else
    fillVertical(
        cr, by, by + bh,
        {std::min(1.0, cap.r * 1.15), std::min(1.0, cap.g * 1.15), std::min(1.0, cap.b * 1.15)},
        scaled(cap, 0.7));
  // Lamp window at the top of the cap.
  const double lx = x + w / 2.0, ly = by + 3.5;
  // The lit window lies 5.5 below the top of the button, so a glow of radius 5 spreads onto the
  // bezel but stays inside its upper edge.
  if (lit)
    lampGlow(cr, lx, ly, 0.5, 5.0, {1, 1, 0.85}, 0.4, 0.95, lamp);
  else
    disc(cr, lx, ly, 2.0, {lamp.r * 0.25, lamp.g * 0.25, lamp.b * 0.25});
  // Highlight on a raised cap, shadow on a pressed one.
  cairo_set_source_rgba(cr, lit ? 0 : 1, lit ? 0 : 1, lit ? 0 : 1, lit ? 0.35 : 0.35);
  cairo_rectangle(cr, bx + 1, by + (lit ? 0 : 0.5), bw - 2, 1);
  cairo_fill(cr);
  cairo_restore(cr);
}

// pos counts from 0 at the top of the slot and is used as given, without a range check.
void leverSwitch(cairo_t* cr, double x, double y, double w, double h, int pos, int positions) {
  cairo_save(cr);
  cairo_set_source_rgb(cr, 0.02, 0.02, 0.02);
  roundedRect(cr, x, y, w, h, 2.0);
  cairo_fill(cr);
  cairo_set_source_rgba(cr, 1, 1, 1, 0.08);
  cairo_rectangle(cr, x + w / 2.0 - 0.5, y + 3, 1, h - 6);
  cairo_fill(cr);
  // The lever is at most 10 high and gets shorter when many positions share the slot.
  const double lh = std::min(10.0, h / positions + 1.0);
  // Spreads the positions over the travel left after a one pixel margin at each end. With h = 40
  // and 3 positions the lever is 10 high, the step is 14, and its top sits at y + 1, y + 15 or y +
  // 29. A single position needs no step.
  const double step = positions > 1 ? (h - lh - 2) / (positions - 1) : 0.0;
  const double ly = y + 1 + step * pos;
  cairo_pattern_t* g = cairo_pattern_create_linear(0, ly, 0, ly + lh);
  cairo_pattern_add_color_stop_rgb(g, 0.0, 0.95, 0.95, 0.93);
  cairo_pattern_add_color_stop_rgb(g, 0.5, 0.70, 0.70, 0.69);
  cairo_pattern_add_color_stop_rgb(g, 1.0, 0.40, 0.40, 0.40);
  cairo_set_source(cr, g);
  roundedRect(cr, x + 1, ly, w - 2, lh, 1.5);
  cairo_fill(cr);
  cairo_pattern_destroy(g);
  cairo_set_source_rgba(cr, 0, 0, 0, 0.5);
  cairo_rectangle(cr, x + 2, ly + lh / 2.0 - 0.5, w - 4, 1);
  cairo_fill(cr);
  cairo_restore(cr);
}

// Draws only the empty slot; the bright line along its bottom edge makes it look recessed.
// sliderHandle is painted separately on top.
void sliderGroove(cairo_t* cr, double x, double y, double w, double h) {
  cairo_save(cr);
  cairo_set_source_rgb(cr, 0.03, 0.03, 0.035);
  roundedRect(cr, x, y, w, h, 2.0);
  cairo_fill(cr);
  cairo_set_source_rgb(cr, 0.0, 0.0, 0.0);
  cairo_rectangle(cr, x + w / 2.0 - 1, y + 3, 2, h - 6);
  cairo_fill(cr);
  cairo_set_source_rgba(cr, 1, 1, 1, 0.12);
  cairo_rectangle(cr, x + 0.5, y + h - 1, w - 1, 1);
  cairo_fill(cr);
  cairo_restore(cr);
}

void sliderHandle(cairo_t* cr, double x, double y, double w, double h) {
  cairo_save(cr);
  cairo_pattern_t* g = cairo_pattern_create_linear(0, y, 0, y + h);
  cairo_pattern_add_color_stop_rgb(g, 0.0, 0.96, 0.96, 0.95);
  // The two close stops make a sharp change of tone across the middle, which reads as a ridge
  // between a lit upper face and a shaded lower one.
  cairo_pattern_add_color_stop_rgb(g, 0.45, 0.78, 0.78, 0.77);
  cairo_pattern_add_color_stop_rgb(g, 0.55, 0.62, 0.62, 0.62);
  cairo_pattern_add_color_stop_rgb(g, 1.0, 0.38, 0.38, 0.38);
  cairo_set_source(cr, g);
  cairo_rectangle(cr, x, y, w, h);
  cairo_fill(cr);
  cairo_pattern_destroy(g);
  cairo_set_source_rgb(cr, 0.85, 0.30, 0.08);
  // The index line is centred on the handle's height: a handle 11 high has it from y + 5 to y + 6,
  // exactly one pixel row when y is whole.
  cairo_rectangle(cr, x, y + h / 2.0 - 0.5, w, 1);
  cairo_fill(cr);
  cairo_restore(cr);
}

}  // namespace qnl::art
