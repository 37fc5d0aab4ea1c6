#pragma once

// Drawing helpers shared by the products' artwork programs: the pieces an
// instrument panel is made of (wood, brushed metal, lettering, keys, knobs,
// buttons, levers, slider parts), drawn with cairo in the pixel sizes the
// editors use, and PNG output by resource number.
//
// An artwork program draws its background first, then cuts the film strips
// of its controls out of it (panelBase), so that every control sits on the
// very panel it is placed on.

#include <cairo.h>

#include <string>

namespace qnl::art {

struct Rgb {
  double r, g, b;
};

constexpr Rgb kCream{0.93, 0.90, 0.81};
constexpr Rgb kOrange{0.92, 0.47, 0.16};
constexpr Rgb kPanelDark{0.105, 0.108, 0.118};
constexpr Rgb kLabelGrey{0.62, 0.62, 0.60};

void setColour(cairo_t* cr, const Rgb& c, double alpha = 1.0);

// A 24-bit image of w x h.
cairo_surface_t* newImage(int w, int h);
// Writes `image` as DIR/ID.png; false (with a message) on failure.
bool savePng(cairo_surface_t* image, const std::string& dir, int id);

// Walnut end cheek with grain, lit from the left.
void woodCheek(cairo_t* cr, double x, double y, double w, double h, unsigned seed);
// Brushed aluminium strip with a bevelled lower edge.
void brushedMetal(cairo_t* cr, double x, double y, double w, double h, unsigned seed);
// Dark painted panel with a faint vertical gradient.
void darkPanel(cairo_t* cr, double x, double y, double w, double h);
// A thin engraved line.
void rule(cairo_t* cr, double x0, double y0, double x1, double y1, const Rgb& c,
          double width = 1.0);

enum class Align { Left, Centre, Right };
// Text with its baseline middle at (x, y) (or its left/right end), in DejaVu
// Sans (condensed when asked), `size` pixels; rotated by `angle` radians
// around (x, y) (-pi/2 reads bottom to top).
void text(cairo_t* cr, const std::string& s, double x, double y, double size, const Rgb& c,
          Align align = Align::Centre, bool bold = true, bool condensed = true, double angle = 0.0);
double textWidth(cairo_t* cr, const std::string& s, double size, bool bold = true,
                 bool condensed = true);

// Copies the part of `panel` that lies under (x, y) to (0, dy) of the
// current target: the base of a control's film-strip frame.
void panelBase(cairo_t* cr, cairo_surface_t* panel, int x, int y, int w, int h, int dy);

// Piano keys filling (x, y, w, h). Natural key: ivory; `cutLeft`/`cutRight`
// are the widths taken by neighbouring sharps over the top `cutDepth`
// pixels (drawn as the key bed). Sharp: black with a lighter front slope.
void naturalKey(cairo_t* cr, double x, double y, double w, double h, bool pressed, double cutLeft,
                double cutRight, double cutDepth);
void sharpKey(cairo_t* cr, double x, double y, double w, double h, bool pressed);

// A round knob with skirt and pointer centred in a square of `size` at (x, y);
// `norm` 0 to 1 turns the pointer from lower left (-135 degrees) to lower
// right (+135 degrees).
void knob(cairo_t* cr, double x, double y, double size, double norm);
// Tick marks and end labels around a knob centred at (cx, cy).
void knobScale(cairo_t* cr, double cx, double cy, double radius, int ticks, const Rgb& c);

// A square push button with a lamp, filling (x, y, w, h): `lit` lamp on and
// cap pressed in; `cap` the cap colour, `lamp` the lit lamp colour.
void lampButton(cairo_t* cr, double x, double y, double w, double h, bool lit, const Rgb& cap,
                const Rgb& lamp);

// A slot with a toggle lever at position `pos` of `positions` (0 the top),
// filling (x, y, w, h).
void leverSwitch(cairo_t* cr, double x, double y, double w, double h, int pos, int positions);

// Slider groove (a dark slot) and handle (a metal cap with an index line).
void sliderGroove(cairo_t* cr, double x, double y, double w, double h);
void sliderHandle(cairo_t* cr, double x, double y, double w, double h);

}  // namespace qnl::art
