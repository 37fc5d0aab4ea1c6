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

#include <functional>
#include <string>
#include <utility>

#include "LayoutTypes.h"

namespace qnl::art {

struct Rgb {
  double r, g, b;
};

constexpr Rgb kCream{0.93, 0.90, 0.81};
constexpr Rgb kOrange{0.92, 0.47, 0.16};
constexpr Rgb kPanelDark{0.105, 0.108, 0.118};
constexpr Rgb kLabelGrey{0.62, 0.62, 0.60};

using qnl::layout::Box;

// A small deterministic generator, so the artwork is the same on every build.
struct Lcg {
  unsigned state;
  double next() {
    state = state * 1664525u + 1013904223u;
    return static_cast<double>(state >> 8) / 16777216.0;
  }
};

// c with each component times k.
constexpr Rgb scaled(const Rgb& c, double k) {
  return {c.r * k, c.g * k, c.b * k};
}

void setColour(cairo_t* cr, const Rgb& c, double alpha = 1.0);
// Fills the current path with a gradient from `top` at y0 to `bottom` at y1.
void fillVertical(cairo_t* cr, double y0, double y1, const Rgb& top, const Rgb& bottom);
// A rectangle's path with corners of radius r (at most half its shorter side).
void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r);
// Saves the state and clips to the rectangle (the caller restores).
void clipTo(cairo_t* cr, double x, double y, double w, double h);
void fillRect(cairo_t* cr, double x, double y, double w, double h, const Rgb& c,
              double alpha = 1.0);
// A filled circle.
void disc(cairo_t* cr, double cx, double cy, double r, const Rgb& c);

// A 24-bit image of w x h.
cairo_surface_t* newImage(int w, int h);
// A w x h image drawn by `paint`.
cairo_surface_t* drawnImage(int w, int h, const std::function<void(cairo_t*)>& paint);
// Writes `image` as DIR/ID.png; false (with a message) on failure.
bool savePng(cairo_surface_t* image, const std::string& dir, int id);

// Where an artwork program writes its bitmaps: save() writes DIR/ID.png and
// frees the image; ok() is false once anything failed.
class BitmapWriter {
 public:
  explicit BitmapWriter(std::string dir) : dir_(std::move(dir)) {}
  void save(cairo_surface_t* image, int id);
  // The same, and a failure when the image is not width x height.
  void save(cairo_surface_t* image, int id, int width, int height);
  bool ok() const { return ok_; }

 private:
  std::string dir_;
  bool ok_ = true;
};

// The whole of an artwork program's main: `name OUTDIR` runs draw() with a
// writer into OUTDIR; the exit status is 0 when every bitmap was written,
// 1 when one failed and 2 on a wrong command line.
int artworkMain(int argc, char** argv, const char* name,
                const std::function<void(BitmapWriter&)>& draw);

// Walnut end cheek with grain, lit from the left.
void woodCheek(cairo_t* cr, double x, double y, double w, double h, unsigned seed);
// Brushed aluminium strip with a bevelled lower edge.
void brushedMetal(cairo_t* cr, double x, double y, double w, double h, unsigned seed);
// A rectangle filled with a gradient from `top` to `bottom`.
void verticalGradient(cairo_t* cr, double x, double y, double w, double h, const Rgb& top,
                      const Rgb& bottom);
// Dark painted panel with a faint vertical gradient.
void darkPanel(cairo_t* cr, double x, double y, double w, double h);
// A thin engraved line.
void rule(cairo_t* cr, double x0, double y0, double x1, double y1, const Rgb& c,
          double width = 1.0);

enum class Align { Left, Centre, Right };
// Text with its baseline middle at (x, y) (or its left/right end), in DejaVu
// Sans (condensed when asked), `size` pixels; rotated by `angle` radians
// around (x, y) (-pi/2 reads bottom to top). The whole string is laid out at
// once with the face's true spacing and filled as one shape, so its letters
// stand evenly at any size; unrotated text sits on a pixel row. `tracking`
// adds that many pixels between letters.
void text(cairo_t* cr, const std::string& s, double x, double y, double size, const Rgb& c,
          Align align = Align::Centre, bool bold = true, bool condensed = true, double angle = 0.0,
          double tracking = 0.0);
double textWidth(cairo_t* cr, const std::string& s, double size, bool bold = true,
                 bool condensed = true, double tracking = 0.0);
// text(), made smaller when it would be wider than `room`.
void fittedText(cairo_t* cr, const std::string& s, double x, double y, double size, double room,
                const Rgb& c, Align align = Align::Centre, bool bold = true, bool condensed = true,
                double angle = 0.0);

// A section heading centred between x0 and x1 with a rule on either side
// (left out when there is less than `minRule` room for them).
struct HeadingStyle {
  double size;
  Rgb ink, line;
  double gap = 4.0;  // between the text and the rules
  double lineWidth = 1.0;
  double minRule = 5.0;
  bool fit = false;  // shrink the text to fit between x0 and x1
};
void heading(cairo_t* cr, const std::string& s, double x0, double x1, double y,
             const HeadingStyle& style);

// A slotted screw head centred at (x, y).
struct ScrewStyle {
  double radius, glowRadius;
  double light, dark;   // grey of the lit and the far side
  double slotX, slotY;  // half the slot's extent
};
void screw(cairo_t* cr, double x, double y, const ScrewStyle& style);

// A lit lamp's glow centred at (x, y): white-hot `core` in the middle, the
// lamp's colour at `midStop` (with `midAlpha`), fading out at `outer`.
void lampGlow(cairo_t* cr, double x, double y, double inner, double outer, const Rgb& core,
              double midStop, double midAlpha, const Rgb& lamp);

// Copies the part of `panel` that lies under (x, y) to (0, dy) of the
// current target: the base of a control's film-strip frame.
void panelBase(cairo_t* cr, cairo_surface_t* panel, int x, int y, int w, int h, int dy);

// A film strip of `frames` frames of `frameHeight`, each cut from `panel`
// at `at` and then drawn on by paint(cr, frameTop, frameIndex), clipped to
// the frame.
using FramePainter = std::function<void(cairo_t*, int top, int frame)>;
cairo_surface_t* filmStrip(cairo_surface_t* panel, const Box& at, int frames, int frameHeight,
                           const FramePainter& paint);

// Piano keys filling (x, y, w, h). Natural key: ivory; `cutLeft`/`cutRight`
// are the widths taken by neighbouring sharps over the top `cutDepth`
// pixels (drawn as the key bed). Sharp: black with a lighter front slope.
void naturalKey(cairo_t* cr, double x, double y, double w, double h, bool pressed, double cutLeft,
                double cutRight, double cutDepth);
void sharpKey(cairo_t* cr, double x, double y, double w, double h, bool pressed);
// The width of a natural key covered by the sharp beside it (dir -1 on its
// left, +1 on its right).
double sharpCut(const Box& natural, const Box& sharp, int dir);
// A product's keyboard: how many keys, which are sharps, where each lies.
struct Keyboard {
  int keys;
  bool (*isSharp)(int32_t);
  Box (*box)(int32_t);
  // The width of natural key k covered by the sharp at k + dir, if any.
  double cut(int k, int dir) const;
};
// Every key at rest, the sharps over the naturals. With `cutDepth` the
// naturals are cut out round the sharps that far down; with 0 they are drawn
// whole under them.
void restingKeys(cairo_t* cr, const Keyboard& keyboard, double cutDepth);
// Two-frame key strips cut from the panel at `at`: frame 0 up, frame 1 down.
cairo_surface_t* sharpKeyStrip(cairo_surface_t* panel, const Box& at, int frameHeight, double w,
                               double h);
cairo_surface_t* naturalKeyStrip(cairo_surface_t* panel, const Box& at, int frameHeight, double w,
                                 double h, double cutLeft, double cutRight, double cutDepth);

// A knob without its pointer, centred where it is drawn: a shadow, a skirt
// with a knurled edge and a domed cap.
struct KnobBody {
  double radius;  // of the skirt
  double shadowDx, shadowDy, shadowAlpha;
  double skirtReach;  // the skirt's shading runs from -reach to +reach on both axes
  Rgb skirtLight, skirtDark;
  int knurls;
  double knurlWidth, knurlAlpha, knurlInner, knurlOuter;
  double capLightDx, capLightDy, capLightRadius;  // the cap's highlight, up and left
  double capReach, capRadius;
  Rgb capLight, capDark;
};
void knobBody(cairo_t* cr, double cx, double cy, const KnobBody& body);

// A round knob with skirt and pointer centred in a square of `size` at (x, y);
// `norm` 0 to 1 turns the pointer from lower left (-135 degrees) to lower
// right (+135 degrees).
void knob(cairo_t* cr, double x, double y, double size, double norm);
// Tick marks and end labels around a knob centred at (cx, cy).
void knobScale(cairo_t* cr, double cx, double cy, double radius, int ticks, const Rgb& c);
// The film strip of a knob of `frames` square frames of `size`, turning from
// one end to the other, cut from the panel at `at`.
cairo_surface_t* knobStrip(cairo_surface_t* panel, const Box& at, int frames, int size);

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
