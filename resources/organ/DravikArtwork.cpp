// Draws the Dravik editor's bitmaps:  dravik-artwork OUTDIR
// writes OUTDIR/<resource>.png for the resources 128 to 173: the cabinet with
// its control strip, drawbar bay, keyboard bays, pedalboard and settings
// area, and the film strips of every control, cut out of the very panel each
// control sits on.

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <utility>

#include "ArtKit.h"
#include "OrganEditorLayout.h"

using namespace qnl::art;
using namespace organ_layout;

namespace {

constexpr double kPi = 3.14159265358979323846;

constexpr Rgb kIvory{0.95, 0.92, 0.83};
constexpr Rgb kGold{192 / 255.0, 177 / 255.0, 114 / 255.0};
constexpr Rgb kInk{0.10, 0.09, 0.08};
constexpr Rgb kStrip{0.055, 0.052, 0.05};
constexpr Rgb kSettingsFace{0.20, 0.20, 0.21};

// Walnut with grain running along the board (horizontal or vertical).
void walnut(cairo_t* cr, double x, double y, double w, double h, unsigned seed, bool horizontal,
            double light = 1.0) {
  // clipTo saves the cairo state, and the restore at the end of the function pairs with it. The
  // clip lets cairo_paint fill just the board and trims grain that wanders past its edges.
  clipTo(cr, x, y, w, h);
  // The shading runs across the board, so a horizontal board gets a vertical gradient and a
  // vertical one a horizontal gradient.
  cairo_pattern_t* g = horizontal ? cairo_pattern_create_linear(0, y, 0, y + h)
                                  : cairo_pattern_create_linear(x, 0, x + w, 0);
  cairo_pattern_add_color_stop_rgb(g, 0.0, 0.40 * light, 0.22 * light, 0.11 * light);
  cairo_pattern_add_color_stop_rgb(g, 0.5, 0.47 * light, 0.27 * light, 0.13 * light);
  cairo_pattern_add_color_stop_rgb(g, 1.0, 0.33 * light, 0.18 * light, 0.09 * light);
  cairo_set_source(cr, g);
  cairo_paint(cr);
  cairo_pattern_destroy(g);
  // The same seed gives the same grain. The numbers are drawn in a fixed sequence, so adding or
  // removing one next() call changes everything drawn after it.
  Lcg rnd{seed};
  const double across = horizontal ? h : w;
  const double along = horizontal ? w : h;
  // The line count follows the board's breadth: 62 pixels give 28 + 4 = 32 lines. The added 4
  // keeps narrow pieces grained, so a 6-pixel block still gets 2 + 4 = 6.
  const int lines = static_cast<int>(across / 2.2) + 4;
  for (int i = 0; i < lines; ++i) {
    const double p = rnd.next() * across;
    cairo_set_source_rgba(cr, 0.14, 0.07, 0.03, 0.10 + 0.20 * rnd.next());
    cairo_set_line_width(cr, 0.4 + rnd.next() * 1.2);
    const double wave = 0.6 + rnd.next() * 2.2;
    const double freq = 0.008 + rnd.next() * 0.02;
    const double phase = rnd.next() * 6.28;
    // Each grain line is a slow sine sampled every 4 pixels. The first sample starts the path and
    // the rest extend it; comparing q with 0 is exact because q starts there.
    for (double q = 0; q <= along; q += 4) {
      const double off = p + wave * std::sin(q * freq + phase);
      if (horizontal)
        q == 0 ? cairo_move_to(cr, x + q, y + off) : cairo_line_to(cr, x + q, y + off);
      else
        q == 0 ? cairo_move_to(cr, x + off, y + q) : cairo_line_to(cr, x + off, y + q);
    }
    cairo_stroke(cr);
  }
  // A few lighter streaks.
  for (int i = 0; i < lines / 4; ++i) {
    // The streaks are straight and slant by at most 1.5 pixels over the whole length. They are
    // drawn after the dark grain so that they lie on top of it.
    const double p = rnd.next() * across;
    cairo_set_source_rgba(cr, 1.0, 0.85, 0.6, 0.05 + 0.05 * rnd.next());
    cairo_set_line_width(cr, 0.8);
    if (horizontal) {
      cairo_move_to(cr, x, y + p);
      cairo_line_to(cr, x + w, y + p + rnd.next() * 3 - 1.5);
    } else {
      cairo_move_to(cr, x + p, y);
      cairo_line_to(cr, x + p + rnd.next() * 3 - 1.5, y + h);
    }
    cairo_stroke(cr);
  }
  // Undoes the save made inside clipTo; without it the clip would stay in force for the caller.
  cairo_restore(cr);
}

// A recess: dark inside, shadow along the top and left, light along the
// bottom and right.
void recess(cairo_t* cr, double x, double y, double w, double h, const Rgb& inside) {
  // The fill has to come first, because the four edges are translucent and tint what is already
  // there.
  fillRect(cr, x, y, w, h, inside);
  fillRect(cr, x, y, w, 2, {0, 0, 0}, 0.55);
  fillRect(cr, x, y, 2, h, {0, 0, 0}, 0.40);
  fillRect(cr, x, y + h - 1, w, 1, {1, 0.9, 0.7}, 0.18);
  fillRect(cr, x + w - 1, y, 1, h, {1, 0.9, 0.7}, 0.12);
}

// A chrome trim strip.
void chrome(cairo_t* cr, double x, double y, double w, double h) {
  // The gradient is tied to the strip's own height, so a 1.5-pixel trim line and a 24-pixel plate
  // run through the same bright, dark, bright shading.
  cairo_pattern_t* g = cairo_pattern_create_linear(0, y, 0, y + h);
  cairo_pattern_add_color_stop_rgb(g, 0.0, 0.95, 0.95, 0.95);
  cairo_pattern_add_color_stop_rgb(g, 0.45, 0.55, 0.56, 0.58);
  cairo_pattern_add_color_stop_rgb(g, 1.0, 0.85, 0.86, 0.88);
  cairo_set_source(cr, g);
  cairo_rectangle(cr, x, y, w, h);
  cairo_fill(cr);
  cairo_pattern_destroy(g);
}

// The fields are size, ink, line, gap, lineWidth, minRule and fit. With fit on, a long name is
// shrunk to its span instead of running into the next section.
constexpr HeadingStyle kHeading{6.0, kGold, kGold, 3.0, 0.6, 4.0, true};

// A section heading with a thin rule on either side.
void heading(cairo_t* cr, const std::string& s, double x0, double x1, double y) {
  qnl::art::heading(cr, s, x0, x1, y, kHeading);
}

// The radii nest: the cap ends at 4.4, the knurls run from 5.6 to 7.4 and the skirt ends at 7.6,
// so a plain ring stays visible between cap and knurls. Designated initialisers must keep the
// order in which KnobBody declares its fields.
constexpr KnobBody kCapBody{.radius = 7.6,
                            .shadowDx = 0.8,
                            .shadowDy = 1.2,
                            .shadowAlpha = 0.55,
                            .skirtReach = 7.0,
                            .skirtLight = {0.34, 0.33, 0.32},
                            .skirtDark = {0.03, 0.03, 0.03},
                            .knurls = 24,
                            .knurlWidth = 0.5,
                            .knurlAlpha = 0.12,
                            .knurlInner = 5.6,
                            .knurlOuter = 7.4,
                            .capLightDx = 1.5,
                            .capLightDy = 2.0,
                            .capLightRadius = 0.5,
                            .capReach = 4.6,
                            .capRadius = 4.4,
                            .capLight = {0.45, 0.44, 0.42},
                            .capDark = {0.12, 0.12, 0.12}};

// The cap of a knob without its pointer (the control draws the handle dot),
// with a scale of ticks around it.
void knobCap(cairo_t* cr, double cx, double cy, const Rgb& ticks) {
  // The scale's radius of 8.6 lies one pixel outside the 7.6 skirt. The body is drawn second and
  // so covers anything of the scale that reaches inwards.
  knobScale(cr, cx, cy, 8.6, 11, ticks);
  knobBody(cr, cx, cy, kCapBody);
}

// Knob places are in editor pixels. dx and dy are the editor position of the target image's top
// left corner: 0, 0 for the whole panel and the corner of kPanelBox for a page image.
void knobCapAt(cairo_t* cr, const KnobPlace& k, double dx, double dy, const Rgb& ticks) {
  knobCap(cr, k.left - dx + kKnobSize / 2.0, k.top - dy + kKnobSize / 2.0, ticks);
}

// ---------------------------------------------------------------- background

void drawSettingsFace(cairo_t* cr, double x, double y, double w, double h) {
  // Used for both the settings area and the page images, so the two share their colours; the
  // gradient spans whatever height is passed.
  verticalGradient(cr, x, y, w, h, {0.23, 0.23, 0.24}, {0.16, 0.16, 0.17});
}

// Everything is painted back to front on one surface: cabinet, lid and cheeks, then strips and
// bays, then the lettering and rails on them. drawAll cuts the control frames out of the result,
// so a change here also shows in the film strips.
void drawPanel(cairo_t* cr) {
  // The cabinet.
  walnut(cr, 0, 0, kEditorWidth, kEditorHeight, 11u, true);
  // Lid with the name board.
  walnut(cr, 0, 0, kEditorWidth, 62, 23u, true, 1.12);
  // A dark line along the lid's foot and a light one along its top edge make it stand forward of
  // the cabinet.
  fillRect(cr, 0, 60, kEditorWidth, 2, {0, 0, 0}, 0.5);
  fillRect(cr, 0, 0, kEditorWidth, 1.5, {1, 0.9, 0.7}, 0.25);
  chrome(cr, 22, 64, kEditorWidth - 44, 3);
  text(cr, "Dravik", 36, 44, 30, {0.96, 0.90, 0.74}, Align::Left, true, false);
  // The subtitle's start is measured from the name, so size 30, bold and uncondensed must be the
  // same here as in the call above.
  text(cr, "TONEWHEEL ORGAN", 36 + textWidth(cr, "Dravik", 30, true, false) + 12, 43, 9,
       {0.90, 0.82, 0.64}, Align::Left, true, false);
  text(cr, "QUENLACE", kEditorWidth - 36, 42, 12, {0.90, 0.82, 0.64}, Align::Right, true, false);
  // Side cheeks.
  walnut(cr, 0, 62, 24, kEditorHeight - 62, 31u, false, 0.85);
  walnut(cr, kEditorWidth - 24, 62, 24, kEditorHeight - 62, 37u, false, 0.85);
  // These dark seams lie over the joint between each cheek and the cabinet, so they have to follow
  // the walnut.
  fillRect(cr, 23, 62, 1.5, kEditorHeight - 62, {0, 0, 0}, 0.45);
  fillRect(cr, kEditorWidth - 24.5, 62, 1.5, kEditorHeight - 62, {0, 0, 0}, 0.45);

  // Control strip: stop tabs, volume and motor.
  fillRect(cr, 26, 68, kEditorWidth - 52, 55, kStrip);
  fillRect(cr, 26, 68, kEditorWidth - 52, 1, {1, 1, 1}, 0.10);
  struct Section {
    const char* name;
    int32_t x0, x1;
  };
  // The spans are literal pixels, while the rails below follow kTabs. Moving a group of tabs
  // therefore means changing its span here as well.
  const Section sections[] = {
      {"SOUND", 48, 85},        {"PRESETS", 120, 157}, {"UPPER PRESETS", 183, 258},
      {"PERCUSSION", 284, 359}, {"VIBRATO", 385, 441}, {"REVERB", 467, 504},
      {"TONE", 530, 567},       {"VOLUME", 584, 612},  {"MOTOR", 624, 664}};
  for (const Section& s : sections) heading(cr, s.name, s.x0, s.x1, 85);
  // This small line sits 8 pixels above the PRESETS heading and is centred on the same span, at
  // 138.5, so that the two read as one title.
  text(cr, "LOWER", (120 + 157) / 2.0, 77, 5.0, kGold);
  // Tab rails.
  for (const TabPlace& t : kTabs)
    fillRect(cr, t.left - 1, kTabTop - 1, kTabWidth + 2, kTabBottom - kTabTop + 2, {0, 0, 0}, 0.9);
  knobCapAt(cr, kVolumeKnob, 0, 0, kGold);
  text(cr, "MIN", kVolumeKnob.left - 3, 119, 4.5, kLabelGrey);
  text(cr, "MAX", kVolumeKnob.left + kKnobSize + 3, 119, 4.5, kLabelGrey);
  // Lamp bezel and switch plate.
  cairo_set_source_rgb(cr, 0.6, 0.6, 0.62);
  // The bezel's radius is 7.5 and the lamp drawn by motorLamp has 5.2, which leaves a metal ring
  // around the lamp.
  cairo_arc(cr, (kMotorLampBox.left + kMotorLampBox.right) / 2.0,
            (kMotorLampBox.top + kMotorLampBox.bottom) / 2.0, 7.5, 0, 2 * kPi);
  cairo_fill(cr);
  // The plate reaches 2 pixels beyond the switch on each side, so a chrome border remains when the
  // control is drawn over it.
  chrome(cr, kMotorSwitchBox.left - 2, kMotorSwitchBox.top - 2, kMotorSwitchBox.width() + 4,
         kMotorSwitchBox.height() + 4);
  text(cr, "RUN", (kMotorSwitchBox.left + kMotorSwitchBox.right) / 2.0, 92, 4.5, kLabelGrey);
  text(cr, "STOP", (kMotorSwitchBox.left + kMotorSwitchBox.right) / 2.0, 121, 4.5, kLabelGrey);

  // Drawbar bay.
  recess(cr, 28, 122, 236, 91, {0.09, 0.06, 0.04});
  for (const DrawbarPlace& d : kDrawbars) {
    // Only the mouth of the slot is drawn here. The shaft and handle belong to the drawbar strips,
    // whose frames start from this background.
    fillRect(cr, d.left - 0.5, kDrawbarTop - 1, kDrawbarWidth + 1, 2, {0, 0, 0});
    fittedText(cr, std::string(d.footage) + "'", d.left + kDrawbarWidth / 2.0, 197, 5.2, 12.5,
               kIvory, Align::Centre);
  }
  heading(cr, "LOWER", 34, 121, 208);
  // 133.5 is the middle of the gap between the LOWER span, which ends at 121, and the UPPER span,
  // which starts at 146.
  text(cr, "PED", 133.5, 208, 5.0, kGold);
  heading(cr, "UPPER", 146, 257, 208);

  // Keyboard bays: key beds with red felt and wooden end blocks.
  auto bay = [&](const Origin& o, unsigned seed) {
    // The bed extends 6 pixels past the keys at either end, exactly the width of the wooden end
    // blocks, so the blocks do not cover the key span from o.x to o.x + 375 + kNaturalWidth.
    const double x0 = o.x - 6, x1 = o.x + 375 + kNaturalWidth + 6;
    const double y0 = o.y - kSharpRaise - 2, y1 = o.y + kNaturalHeight + 2;
    fillRect(cr, x0, y0, x1 - x0, y1 - y0, {0.03, 0.03, 0.03});
    fillRect(cr, o.x, y0, 375 + kNaturalWidth, 2, {0.50, 0.05, 0.07});
    // The two blocks use seed and seed + 1. The bays are therefore given seeds two apart, 41 and
    // 43, so that all four blocks have different grain.
    walnut(cr, x0, y0, 6, y1 - y0, seed, false, 0.75);
    walnut(cr, x1 - 6, y0, 6, y1 - y0, seed + 1, false, 0.75);
    fillRect(cr, x0, y1 - 1, x1 - x0, 1, {0, 0, 0}, 0.6);
  };
  bay(kUpperOrigin, 41u);
  bay(kLowerOrigin, 43u);

  // Rotary and overdrive section.
  fillRect(cr, 26, 216, 133, 80, kStrip);
  fillRect(cr, 26, 216, 133, 1, {1, 1, 1}, 0.10);
  heading(cr, "ROTARY", 31, 85, 228);
  heading(cr, "TUBE", 91, 120, 228);
  for (const RockerPlace& r : kRockers)
    fillRect(cr, r.left, kRockerTop - 1, kRockerWidth, kRockerBottom - kRockerTop + 2, {0, 0, 0});
  const char* driveNames[3] = {"DRIVE", "TONE", "GAIN"};
  for (int k = 0; k < 3; ++k) {
    // The panel itself is the target, so the offsets are 0 and the editor coordinates are used
    // unchanged.
    knobCapAt(cr, kDriveKnobs[k], 0, 0, kGold);
    text(cr, driveNames[k], 143, kDriveKnobs[k].top + 10.5, 5.0, kGold, Align::Left);
  }
  text(cr, "OVERDRIVE", 128, 292, 5.0, kGold);

  // Settings area.
  chrome(cr, kPanelArea.left - 2, 212, kPanelArea.width() + 4, 1.5);
  // The face starts where the 1.5-pixel trim ends, 212 + 1.5 = 213.5, and the height is written as
  // a difference so that it stops at 292.
  drawSettingsFace(cr, kPanelArea.left, 213.5, kPanelArea.width(), 292 - 213.5);
  text(cr, "PAGE", 578, 225, 5.5, kGold);
  fillRect(cr, kPanelBox.left - 1, kPanelBox.top - 1, kPanelBox.width() + 2, kPanelBox.height() + 2,
           {0, 0, 0}, 0.6);

  // Pedalboard and expression pedal.
  recess(cr, 68, 360, 232, kEditorHeight - 360, {0.10, 0.07, 0.05});
  // Dark gaps around the eight natural pedals, starting one pixel outside each pedal; the pedals
  // themselves come from their film strips.
  for (int i = 0; i < 8; ++i) {
    const double x = kPedalLeft + kPedalPitch * i;
    fillRect(cr, x - 1, kPedalTop - 1, 14, 42, {0, 0, 0}, 0.55);
  }
  text(cr, "PEDAL", 184, 367, 5.0, kGold);
  // The recess starts 8 pixels above the pedal's box, and the 8 added to the height makes it end
  // exactly at the bottom edge of the editor.
  recess(cr, kExpressionBox.left - 6, kExpressionBox.top - 8, kExpressionBox.width() + 12,
         kEditorHeight - kExpressionBox.top + 8, {0.05, 0.04, 0.03});
  text(cr, "EXPRESSION", (kExpressionBox.left + kExpressionBox.right) / 2.0,
       kExpressionBox.top - 10, 5.0, kGold);
  // A maker's plate on the kick board.
  chrome(cr, 330, 330, 110, 24);
  text(cr, "QUENLACE  DRAVIK", 385, 345, 7.0, {0.15, 0.15, 0.16});
}

// ---------------------------------------------------------------- controls

struct TabColour {
  Rgb face, ink;
};

// The colour group is chosen by bitmap number; a number not listed gets the ivory face with dark
// ink. The cases are literal numbers, so renumbering the tabs means changing them too.
TabColour tabColour(int bitmap) {
  switch (bitmap) {
    case 145:  // drawbars
      return {{0.12, 0.11, 0.10}, kIvory};
    case 146:  // ensemble
    case 154:  // trumpet
    case 144:  // clarinet
    case 147:  // full organ
      return {{0.80, 0.30, 0.14}, {0.98, 0.95, 0.88}};
    case 152:  // reverb
    case 153:
      return {{0.93, 0.80, 0.35}, kInk};
    case 159:  // harmonics
    case 160:  // key click
      return {{0.72, 0.78, 0.84}, kInk};
    default:
      return {kIvory, kInk};
  }
}

constexpr Rgb kTabLamp{1.0, 0.72, 0.26};

// A stop tab. Pressed in (on) it sits low in its rail with its face lit from
// behind and an amber lamp strip glowing along its foot; out (off) it stands
// proud with its shadow below, its face unlit and its strip dark.
void stopTab(cairo_t* cr, int y, bool in, int bitmap) {
  // One frame of a tab strip, with y as the top of the frame. Pressed, the face runs from y + 4 to
  // y + h - 2; out, it runs from y + 1 to y + h - 4, which leaves room for the shadow below it.
  const TabColour c = tabColour(bitmap);
  const double w = kTabWidth, h = kTabFrame;
  const double top = y + (in ? 4.0 : 1.0);
  const double faceH = h - (in ? 6.0 : 5.0);
  // Shadow below an out tab.
  if (!in) fillRect(cr, 2, y + h - 4, w - 3, 3, {0, 0, 0}, 0.6);
  // A lit face takes on some of the lamp's warm light.
  const double mix = in ? 0.22 : 0.0;
  // The face is mixed with the lamp colour, then scaled by k and by the gradient's factor. For
  // ivory red, an out tab gives 0.95 * 0.74 * 1.12 = 0.79. A pressed one gives (0.95 * 0.78 +
  // 0.22) * 1.08 * 1.12 = 1.16, which is why the result is limited to 1.
  const double k = in ? 1.08 : 0.74;
  auto shade = [&](double f) {
    return Rgb{std::min(1.0, (c.face.r * (1 - mix) + kTabLamp.r * mix) * k * f),
               std::min(1.0, (c.face.g * (1 - mix) + kTabLamp.g * mix) * k * f),
               std::min(1.0, (c.face.b * (1 - mix) + kTabLamp.b * mix) * k * f)};
  };
  cairo_pattern_t* g = cairo_pattern_create_linear(0, top, 0, top + faceH);
  // Brightest at the top edge, the plain shade at 70 percent of the height and darker at the foot,
  // which rounds the face.
  for (const auto& [at, f] : {std::pair{0.0, 1.12}, std::pair{0.7, 1.0}, std::pair{1.0, 0.8}}) {
    const Rgb s = shade(f);
    cairo_pattern_add_color_stop_rgb(g, at, s.r, s.g, s.b);
  }
  cairo_set_source(cr, g);
  roundedRect(cr, 1, top, w - 2, faceH, 2.5);
  cairo_fill(cr);
  cairo_pattern_destroy(g);
  // The lamp strip along the foot of the face.
  const double lampY = top + faceH - 4;
  if (in) {
    // The wide translucent band is the glow and must come before the narrow bright strip that lies
    // on it.
    fillRect(cr, 2.5, lampY - 1, w - 5, 3.5, kTabLamp, 0.35);
    fillRect(cr, 3, lampY, w - 6, 1.5, {1.0, 0.93, 0.70});
  } else {
    fillRect(cr, 3, lampY, w - 6, 1.5, {0, 0, 0}, 0.45);
  }
  setColour(cr, {0, 0, 0}, 0.6);
  cairo_set_line_width(cr, 0.7);
  // The inset of 0.35 is half the 0.7 line width, so the outline stays within the face.
  roundedRect(cr, 1.35, top + 0.35, w - 2.7, faceH - 0.7, 2.5);
  cairo_stroke(cr);
  if (!in) fillRect(cr, 3, top + 1, w - 6, 1, {1, 1, 1}, 0.45);
  // The label: bold (thinner strokes fade out at this size) with a little air
  // between the letters so that they do not run together, as large as the
  // widest line lets it be within the face, its lines on whole-pixel steps
  // between the top of the face and the lamp strip.
  const TabLabel& l = kTabLabels[bitmap - kFirstTab];
  constexpr double kTracking = 0.35;
  int lines = 0;
  double size = 6.0;
  const double room = w - 4;
  for (const char* line : l.lines) {
    if (line == nullptr) break;
    ++lines;
    const double tw = textWidth(cr, line, size, true, true, kTracking);
    if (tw > room) size *= room / tw;
  }
  // The pitch is a whole number, so once the first baseline is rounded the others fall on pixel
  // rows too. Three lines are set closer to fit the face.
  const double pitch = lines > 2 ? 6.0 : 7.0;
  const double capHeight = 0.73 * size;
  const double middle = (top + 1 + lampY) / 2.0;
  const double first = std::round(middle - (lines - 1) * pitch / 2.0 + capHeight / 2.0);
  for (int i = 0; i < lines; ++i)
    text(cr, l.lines[i], w / 2.0, first + i * pitch, size, c.ink, Align::Centre, true, true, 0.0,
         kTracking);
}

// A drawbar pulled out to position k: its shaft with the numbers 1 to k
// showing below the slot and the handle at the end.
void drawbar(cairo_t* cr, int y, int k, int bitmap) {
  // The bitmap number selects the material; anything other than white or brown is drawn black.
  // Only brown gets wood grain.
  Rgb face, ink;
  bool wood = false;
  if (bitmap == kDrawbarWhite) {
    face = {0.93, 0.91, 0.85};
    ink = kInk;
  } else if (bitmap == kDrawbarBrown) {
    face = {0.52, 0.30, 0.14};
    ink = {0.98, 0.94, 0.84};
    wood = true;
  } else {
    face = {0.13, 0.12, 0.11};
    ink = {0.96, 0.94, 0.88};
  }
  // Each step is an eighth of the travel, rounded so that the handle's edges stay on whole pixels.
  // At k = 0 the handle sits at y, and the shaft below is skipped because it would have no height.
  const double handleTop = y + std::round(k * kDrawbarTravel / 8.0);
  // Shaft.
  if (handleTop > y) {
    const double sh = handleTop - y;
    cairo_pattern_t* g = cairo_pattern_create_linear(1.5, 0, 9.5, 0);
    cairo_pattern_add_color_stop_rgb(g, 0.0, face.r * 0.7, face.g * 0.7, face.b * 0.7);
    cairo_pattern_add_color_stop_rgb(g, 0.4, face.r, face.g, face.b);
    cairo_pattern_add_color_stop_rgb(g, 1.0, face.r * 0.6, face.g * 0.6, face.b * 0.6);
    cairo_set_source(cr, g);
    cairo_rectangle(cr, 1.5, y, 8, sh);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    // The seed includes k, so each position of a brown drawbar has its own grain; the board is
    // painted over the plain gradient.
    if (wood) walnut(cr, 1.5, y, 8, sh, 51u + k, false, 1.05);
    const double step = kDrawbarTravel / 8.0;
    // Number 1 is nearest the handle and k nearest the slot. At k = 3 the digits are centred 0.5,
    // 1.5 and 2.5 steps above the handle, so each further pull brings the next number out at the
    // top.
    for (int n = 1; n <= k; ++n) {
      const double cy = handleTop - (n - 0.5) * step;
      // The added 2.2 lowers the baseline by about half a digit's height, which centres the digit
      // on cy.
      text(cr, std::to_string(n), 5.5, cy + 2.2, 5.6, ink, Align::Centre, true, true);
      fillRect(cr, 2, cy - step / 2.0, 7, 0.5, ink, 0.35);
    }
    // Drawn after the digits, so that the shadow of the slot falls on them as well.
    fillRect(cr, 1.5, y, 8, 2, {0, 0, 0}, 0.6);  // into the slot
  }
  // Handle.
  const double hy = handleTop, hh = kDrawbarHandle;
  fillRect(cr, 0.5, hy + hh - 1.5, 10, 1.5, {0, 0, 0}, 0.5);
  cairo_pattern_t* g = cairo_pattern_create_linear(0, hy, 0, hy + hh);
  // The added 0.08 gives the black handle a visible highlight, 0.13 * 1.25 + 0.08 = 0.24, while
  // the white one would reach 1.24 and is limited to 1.
  cairo_pattern_add_color_stop_rgb(g, 0.0, std::min(1.0, face.r * 1.25 + 0.08),
                                   std::min(1.0, face.g * 1.25 + 0.08),
                                   std::min(1.0, face.b * 1.25 + 0.08));
  cairo_pattern_add_color_stop_rgb(g, 0.5, face.r, face.g, face.b);
  cairo_pattern_add_color_stop_rgb(g, 1.0, face.r * 0.6, face.g * 0.6, face.b * 0.6);
  cairo_set_source(cr, g);
  roundedRect(cr, 0, hy, 11, hh - 1, 3);
  cairo_fill(cr);
  cairo_pattern_destroy(g);
  if (wood) {
    // walnut clips only to a rectangle, so the rounded clip around it keeps the grain from filling
    // the handle's corners. The clips combine, and the restore removes this one.
    cairo_save(cr);
    roundedRect(cr, 0, hy, 11, hh - 1, 3);
    cairo_clip(cr);
    walnut(cr, 0, hy, 11, hh - 1, 71u, true, 1.15);
    cairo_restore(cr);
  }
  // The highlight and the crease come last, or the wood would cover them.
  fillRect(cr, 2, hy + 1.5, 7, 1, {1, 1, 1}, 0.35);
  fillRect(cr, 1, hy + hh - 4, 9, 0.8, {0, 0, 0}, 0.25);
}

// Pressing moves the top down 3 pixels and darkens the wood. The height loses the same 3 pixels,
// so the lower edge stays at y + h - 0.5 in both frames.
void pedalNatural(cairo_t* cr, int y, bool pressed) {
  const double w = 12, h = kPedalNaturalFrame;
  const double top = y + (pressed ? 3.0 : 0.0);
  const double k = pressed ? 0.8 : 1.0;
  cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, w, 0);
  cairo_pattern_add_color_stop_rgb(g, 0.0, 0.62 * k, 0.47 * k, 0.30 * k);
  cairo_pattern_add_color_stop_rgb(g, 0.5, 0.84 * k, 0.68 * k, 0.46 * k);
  cairo_pattern_add_color_stop_rgb(g, 1.0, 0.55 * k, 0.41 * k, 0.26 * k);
  cairo_set_source(cr, g);
  roundedRect(cr, 0.5, top, w - 1, h - (pressed ? 3.5 : 0.5), 2);
  cairo_fill(cr);
  cairo_pattern_destroy(g);
  cairo_save(cr);
  roundedRect(cr, 0.5, top, w - 1, h - 1, 2);
  cairo_clip(cr);
  // The seed is taken from the frame's offset in the strip, so the up and down frames have
  // different grain, though the same on every run.
  Lcg rnd{static_cast<unsigned>(17 + y)};
  for (int i = 0; i < 4; ++i) {
    // The lines start between 2 and 10 of the 12 pixels and lean by at most half a pixel; the clip
    // trims them to the pedal's outline.
    const double x = 2 + rnd.next() * 8;
    rule(cr, x, top, x + rnd.next() - 0.5, top + h, {0.45, 0.30, 0.16}, 0.5);
  }
  cairo_restore(cr);
  fillRect(cr, 1, top + h - (pressed ? 8 : 6), w - 2, 1.5, {0, 0, 0}, 0.25);
  if (!pressed) fillRect(cr, 1.5, top + 0.5, w - 3, 1, {1, 1, 1}, 0.3);
}

void pedalSharp(cairo_t* cr, int y, bool pressed) {
  const double w = 11, h = kPedalSharpFrame;
  const double top = y + (pressed ? 3.0 : 0.0);
  // Pressed is shown by a grey of 0.08 in place of 0.22 and a fainter highlight, besides the
  // 3-pixel drop. The lower edge stays put, as it does on the natural pedal.
  const double t = pressed ? 0.08 : 0.22;
  cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, w, 0);
  cairo_pattern_add_color_stop_rgb(g, 0.0, t * 0.4, t * 0.4, t * 0.4);
  cairo_pattern_add_color_stop_rgb(g, 0.5, t, t, t);
  cairo_pattern_add_color_stop_rgb(g, 1.0, t * 0.3, t * 0.3, t * 0.3);
  cairo_set_source(cr, g);
  roundedRect(cr, 0.5, top, w - 1, h - (pressed ? 3.5 : 0.5), 2);
  cairo_fill(cr);
  cairo_pattern_destroy(g);
  fillRect(cr, 4, top + 2, 1.5, h - 8, {1, 1, 1}, pressed ? 0.05 : 0.16);
}

// Expression pedal, frame f of 16: frame 0 toe pressed fully down (full
// expression), frame 15 heel down.
void expressionPedal(cairo_t* cr, int y, int f) {
  const double w = kExpressionBox.width();
  const double bottom = y + 52;
  // The lower edge is fixed at y + 52 and the upper edge rises 1.2 pixels per frame, from y + 22
  // at frame 0 through y + 16 at frame 5 to y + 4 at frame 15. The plate thus looks longer as it
  // tilts up.
  const double top = y + 22 - f * (18.0 / 15.0);
  // The far edge narrows as it tips away: the inset is 4.8 at frame 0 and 3 at frame 15.
  const double inset = 3 + (15 - f) * 0.12;
  fillRect(cr, 4, bottom - 1, w - 8, 3, {0, 0, 0}, 0.6);
  // Drops any path still pending, so that the outline consists of these four corners alone.
  cairo_new_path(cr);
  cairo_move_to(cr, inset + 1.5, top);
  cairo_line_to(cr, w - inset - 1.5, top);
  cairo_line_to(cr, w - 2, bottom);
  cairo_line_to(cr, 2, bottom);
  cairo_close_path(cr);
  // The plate brightens from 0.75 at frame 0 to full at frame 15.
  const double k = 0.75 + 0.25 * f / 15.0;
  fillVertical(cr, top, bottom, scaled({0.40, 0.40, 0.42}, k), scaled({0.12, 0.12, 0.13}, k));
  // Rubber ribs.
  const int ribs = 7;
  for (int i = 1; i < ribs; ++i) {
    const double ry = top + (bottom - top) * i / ribs;
    const double t = (ry - top) / (bottom - top);
    // Follows the slanting side, keeping 2 pixels inside it: inset + 3.5 at the top of the plate
    // and 4 at the bottom. The right end mirrors it as w - xl.
    const double xl = inset + 1.5 + (2 - inset - 1.5) * t + 2;
    rule(cr, xl, ry, w - xl, ry, {0.02, 0.02, 0.02}, 1.0);
    rule(cr, xl, ry + 1, w - xl, ry + 1, {0.55, 0.55, 0.56}, 0.4);
  }
  chrome(cr, inset + 1.5, top, w - 2 * inset - 3, 2);
}

void motorSwitch(cairo_t* cr, int y, bool on) {
  // Position 0 is the top of the slot, so on points the lever at the RUN label and off at STOP.
  leverSwitch(cr, 1, y + 1, kMotorSwitchBox.width() - 2, kMotorSwitchFrame - 2, on ? 0 : 1, 2);
}

void motorLamp(cairo_t* cr, int y, bool lit) {
  const double cx = 6, cy = y + 6;
  // The inner circle is set up and to the left of the outer one, which moves the bright spot off
  // centre and makes the lens look domed.
  cairo_pattern_t* g = cairo_pattern_create_radial(cx - 1.2, cy - 1.5, 0.5, cx, cy, 5.2);
  if (lit) {
    cairo_pattern_add_color_stop_rgb(g, 0.0, 0.85, 1.0, 0.80);
    cairo_pattern_add_color_stop_rgb(g, 0.5, 0.20, 0.95, 0.25);
    cairo_pattern_add_color_stop_rgb(g, 1.0, 0.05, 0.45, 0.08);
  } else {
    cairo_pattern_add_color_stop_rgb(g, 0.0, 0.30, 0.40, 0.30);
    cairo_pattern_add_color_stop_rgb(g, 1.0, 0.03, 0.10, 0.04);
  }
  cairo_set_source(cr, g);
  cairo_arc(cr, cx, cy, 5.2, 0, 2 * kPi);
  cairo_fill(cr);
  cairo_pattern_destroy(g);
  cairo_set_source_rgba(cr, 1, 1, 1, 0.5);
  cairo_arc(cr, cx - 1.6, cy - 1.8, 1.1, 0, 2 * kPi);
  cairo_fill(cr);
}

// A rocker: the half for the switch's state (on above, off below) is pressed
// in.
void rocker(cairo_t* cr, int y, bool on, const char* title, const char* onText, const char* offText,
            const Rgb& band) {
  const double w = kRockerWidth, h = kRockerFrame;
  fillRect(cr, 0, y, w, h, {0, 0, 0});
  // The two halves: the pressed one darker, the raised one lit.
  const double mid = y + h / 2.0;
  // The shading is mirrored between the halves: the upper one darkens downwards and the lower one
  // upwards, so both are lighter at the outer end. The rectangle is left as the current path for
  // fillVertical to fill.
  auto half = [&](double top, double bottom, bool pressed, bool upper) {
    const Rgb hi = scaled(kIvory, pressed ? 0.62 : 0.98),
              lo = scaled(kIvory, pressed ? 0.50 : 0.80);
    cairo_rectangle(cr, 2, top, w - 4, bottom - top);
    fillVertical(cr, top, bottom, upper ? hi : lo, upper ? lo : hi);
  };
  // The halves get opposite states, so exactly one of them looks pressed.
  half(y + 2, mid, on, true);
  half(mid, y + h - 2, !on, false);
  // The 8-pixel band covers the joint between the halves and has to follow them. The edge shadow
  // drawn last lies directly against it, on the side that is pressed.
  fillRect(cr, 2, mid - 4, w - 4, 8, band);
  text(cr, title, w / 2.0, mid + 2, 4.8, {0.98, 0.95, 0.88}, Align::Centre);
  text(cr, onText, w / 2.0, y + 10, 5.0, kInk, Align::Centre);
  text(cr, offText, w / 2.0, y + h - 5, 5.0, kInk, Align::Centre);
  // The pressed half's edge shadow.
  if (on)
    fillRect(cr, 2, mid - 5.5, w - 4, 1.5, {0, 0, 0}, 0.35);
  else
    fillRect(cr, 2, mid + 4, w - 4, 1.5, {0, 0, 0}, 0.35);
}

void pageButton(cairo_t* cr, int y, bool on, const char* name) {
  const double w = 26, h = kPageButtonFrame;
  fillRect(cr, 0, y, w, h, {0, 0, 0});
  // Leaves the path that fillVertical fills in either branch below; the black rectangle before it
  // shows as a one-pixel border.
  roundedRect(cr, 1, y + 1, w - 2, h - 2, 1.5);
  if (on)
    fillVertical(cr, y, y + h, {1.0, 0.82, 0.40}, {0.85, 0.55, 0.12});
  else
    fillVertical(cr, y, y + h, {0.42, 0.42, 0.43}, {0.26, 0.26, 0.27});
  text(cr, name, w / 2.0, y + 7.3, 5.5, on ? kInk : Rgb{0.85, 0.85, 0.84}, Align::Centre);
}

// ---------------------------------------------------------------- page panels

cairo_surface_t* panelImage(cairo_surface_t* panel) {
  // Makes an empty page of the settings panel, which the caller must free or hand to save(). The
  // face is painted over the copied background, so its gradient runs over the page's own height.
  cairo_surface_t* s = newImage(kPanelBox.width(), kPanelBox.height());
  cairo_t* cr = cairo_create(s);
  panelBase(cr, panel, kPanelBox.left, kPanelBox.top, kPanelBox.width(), kPanelBox.height(), 0);
  drawSettingsFace(cr, 0, 0, kPanelBox.width(), kPanelBox.height());
  cairo_destroy(cr);
  return s;
}

void midiPage(cairo_t* cr) {
  // The menu places are in editor pixels; subtracting the panel's corner turns them into page
  // coordinates.
  const double dx = kPanelBox.left, dy = kPanelBox.top;
  auto columnCentre = [&](int c) {
    return kMenuColumns[c].left - dx + kMenuColumns[c].width / 2.0;
  };
  // One title spans two columns of menus: the semitone and octave columns here, and the low and
  // high limits on the next line.
  heading(cr, "TRANSPOSE", kMenuColumns[1].left - dx - 2, kMenuColumns[2].left - dx + 14, 7);
  heading(cr, "KEY LIMITS", kMenuColumns[3].left - dx, kMenuColumns[4].left - dx + 22, 7);
  text(cr, "MIDI", columnCentre(0), 7, 5.0, kGold);
  const char* heads[5] = {"CH", "SEMI", "OCT", "LOW", "HIGH"};
  for (int c = 0; c < 5; ++c)
    fittedText(cr, heads[c], columnCentre(c), 16, 5.0, 16, kGold, Align::Centre);
  const char* rows[3] = {"UPPER", "LOWER", "PEDAL"};
  for (int r = 0; r < 3; ++r) {
    const double y = kMenuRowTop[r] - dy;
    // The label starts at 1.5 and its room ends 2 pixels before the first menu, one pixel clear of
    // the dark frame drawn around that menu.
    fittedText(cr, rows[r], 1.5, y + 7, 4.8, kMenuColumns[0].left - dx - 3.5, kGold, Align::Left);
    for (const MenuColumn& c : kMenuColumns)
      fillRect(cr, c.left - dx - 1, y - 1, c.width + 2, kMenuHeight + 2, {0, 0, 0}, 0.5);
  }
}

void rotaryPage(cairo_t* cr) {
  // kRotaryKnobs and kRotaryLabels are read with the same index, so they must keep the same order.
  // A label wider than 27 pixels is shrunk to keep it off its neighbours.
  for (int k = 0; k < 8; ++k) {
    const KnobPlace& p = kRotaryKnobs[k];
    knobCapAt(cr, p, kPanelBox.left, kPanelBox.top, kGold);
    fittedText(cr, kRotaryLabels[k], p.left - kPanelBox.left + kKnobSize / 2.0,
               p.top - kPanelBox.top + kKnobSize + 7.5, 4.6, 27, kGold, Align::Centre);
  }
}

void miscPage(cairo_t* cr) {
  const double dx = kPanelBox.left, dy = kPanelBox.top;
  for (const KnobPlace& p : kMiscKnobs) knobCapAt(cr, p, dx, dy, kGold);
  // The names follow the order of kMiscKnobs. The first two are the longest and get 40 pixels of
  // room instead of 27.
  const char* names[5] = {"HARMONICS", "KEY CLICK", "PEDAL", "LOWER", "UPPER"};
  for (int k = 0; k < 5; ++k) {
    const KnobPlace& p = kMiscKnobs[k];
    fittedText(cr, names[k], p.left - dx + kKnobSize / 2.0, p.top - dy + kKnobSize + 7.5, 4.6,
               k < 2 ? 40 : 27, kGold, Align::Centre);
  }
  text(cr, "SUSTAIN", 2, 41, 4.8, kGold, Align::Left);
  text(cr, "DECAY", 2, 48, 4.8, kGold, Align::Left);
  text(cr, "LEVEL", 2, 15, 4.8, kGold, Align::Left);
}

// The first of `places` (drawbars, tabs) that shows bitmap `id`.
template <class Places>
const auto& placeOf(const Places& places, int id) {
  // Several places can share a bitmap and the first one found is taken. Without a match the first
  // entry is returned, so the list must not be empty; the result refers into the list passed in.
  for (const auto& p : places)
    if (p.bitmap == id) return p;
  return places[0];
}

void drawAll(BitmapWriter& out) {
  auto save = [&](cairo_surface_t* s, int id) {
    // Passing the layout's size makes the writer record a failure when a strip has the wrong
    // number or height of frames, so a mismatch shows in the exit status.
    const BitmapSize want = bitmapSize(id);
    out.save(s, id, want.width, want.height);
  };
  // The strips below copy their backgrounds from this image, so it has to be complete before the
  // first one and must not be saved, and so freed, until the end.
  cairo_surface_t* panel = drawnImage(kEditorWidth, kEditorHeight, drawPanel);

  // Manual keys, cut from the upper manual's place.
  save(sharpKeyStrip(panel, manualKeyBox(kUpperOrigin, 1), kBlackKeyFrame, kSharpWidth,
                     kSharpHeight),
       kBlackKey);
  // The seven naturals are cut from one and the same key place and differ only in what the
  // neighbouring sharps take away. Their ids run on from kWhiteKeyC in the order of kNaturalCuts.
  for (int n = 0; n < 7; ++n) {
    const Cut cut = kNaturalCuts[n];
    save(naturalKeyStrip(panel, manualKeyBox(kUpperOrigin, 0), kWhiteKeyFrame, kNaturalWidth,
                         kNaturalHeight, cut.left, cut.right, kCutDepth),
         kWhiteKeyC + n);
  }
  // The last key of the manual is drawn whole, with both cuts and the depth at 0.
  save(naturalKeyStrip(panel, manualKeyBox(kUpperOrigin, kManualKeys - 1), kWhiteKeyFrame,
                       kNaturalWidth, kNaturalHeight, 0, 0, 0),
       kTopKey);
  // Pedals 0 and 1 supply the backgrounds for the natural and the sharp strip.
  save(filmStrip(panel, pedalKeyBox(0), 2, kPedalNaturalFrame,
                 [](cairo_t* cr, int y, int f) { pedalNatural(cr, y, f == 1); }),
       kPedalNatural);
  save(filmStrip(panel, pedalKeyBox(1), 2, kPedalSharpFrame,
                 [](cairo_t* cr, int y, int f) { pedalSharp(cr, y, f == 1); }),
       kPedalSharp);

  // Drawbars.
  for (int id = kDrawbarWhite; id <= kDrawbarBlack; ++id) {
    // One strip serves the drawbars of a colour, so its background is taken at the first drawbar
    // that uses this bitmap. The frame number is the distance the bar is pulled out.
    const int left = placeOf(kDrawbars, id).left;
    const Box at{left, kDrawbarTop, left + kDrawbarWidth, kDrawbarBottom};
    save(filmStrip(panel, at, kDrawbarFrames, kDrawbarFrame,
                   [id](cairo_t* cr, int y, int f) { drawbar(cr, y, f, id); }),
         id);
  }

  // Stop tabs: frame 0 pressed in (on), frame 1 out (off).
  for (int id = kFirstTab; id <= kLastTab; ++id) {
    const int left = placeOf(kTabs, id).left;
    const Box at{left, kTabTop, left + kTabWidth, kTabBottom};
    // Frame 0 is the on state here, the reverse of the motor switch, lamp, rockers and page
    // buttons further down, where frame 1 is on.
    save(filmStrip(panel, at, 2, kTabFrame,
                   [id](cairo_t* cr, int y, int f) { stopTab(cr, y, f == 0, id); }),
         id);
  }

  save(filmStrip(panel, kExpressionBox, kPedalFrames, kPedalFrame,
                 [](cairo_t* cr, int y, int f) { expressionPedal(cr, y, f); }),
       kExpressionPedal);
  save(filmStrip(panel, kMotorSwitchBox, 2, kMotorSwitchFrame,
                 [](cairo_t* cr, int y, int f) { motorSwitch(cr, y, f == 1); }),
       kMotorSwitch);
  save(filmStrip(panel, kMotorLampBox, 2, kLampFrame,
                 [](cairo_t* cr, int y, int f) { motorLamp(cr, y, f == 1); }),
       kMotorLamp);
  // These three arrays and the bands are indexed like kRockers, which also supplies each strip's
  // place and bitmap number.
  const char* rockerTitles[3] = {"ROTOR", "SPEED", "TUBE"};
  const char* rockerOn[3] = {"ON", "FAST", "ON"};
  const char* rockerOff[3] = {"OFF", "SLOW", "OFF"};
  const Rgb rockerBands[3] = {{0.55, 0.12, 0.10}, {0.20, 0.30, 0.55}, {0.75, 0.38, 0.08}};
  for (int r = 0; r < 3; ++r) {
    const Box at{kRockers[r].left, kRockerTop, kRockers[r].left + kRockerWidth, kRockerBottom};
    save(filmStrip(panel, at, 2, kRockerFrame,
                   [&](cairo_t* cr, int y, int f) {
                     rocker(cr, y, f == 1, rockerTitles[r], rockerOn[r], rockerOff[r],
                            rockerBands[r]);
                   }),
         kRockers[r].bitmap);
  }
  // The dot that goes on a knob's cap. It is drawn on its own, with no panel under it, since it
  // has no fixed place.
  save(drawnImage(3, 3,
                  [](cairo_t* cr) {
                    fillRect(cr, 0, 0, 3, 3, {0.35, 0.33, 0.30});
                    fillRect(cr, 0.5, 0.5, 2, 2, {0.98, 0.95, 0.86});
                  }),
       kKnobHandle);
  const char* pageNames[3] = {"MIDI", "ROTARY", "MISC"};
  // The bitmaps run MIDI, ROTARY, MISC while kPageButtons holds the boxes the other way round, so
  // the order is reversed here to cut each button from its own place.
  const Box pageBoxes[3] = {kPageButtons[2], kPageButtons[1], kPageButtons[0]};
  for (int b = 0; b < 3; ++b)
    save(filmStrip(panel, pageBoxes[b], 2, kPageButtonFrame,
                   [&](cairo_t* cr, int y, int f) { pageButton(cr, y, f == 1, pageNames[b]); }),
         kMidiPageButton + b);

  // The order matches the ids counted up from kMidiPanel.
  const std::function<void(cairo_t*)> pages[3] = {midiPage, rotaryPage, miscPage};
  for (int p = 0; p < 3; ++p) {
    cairo_surface_t* s = panelImage(panel);
    cairo_t* cr = cairo_create(s);
    pages[p](cr);
    // The context is released before save() writes the image and frees it.
    cairo_destroy(cr);
    save(s, kMidiPanel + p);
  }
  // The background under the settings panel shows the miscellaneous page, the
  // one shown first.
  {
    cairo_surface_t* misc = panelImage(panel);
    cairo_t* cr = cairo_create(misc);
    miscPage(cr);
    cairo_destroy(cr);
    cairo_t* pc = cairo_create(panel);
    // The source's origin is put at the panel's corner. A surface source is transparent outside
    // its own area, so cairo_paint changes only the pixels of the page.
    cairo_set_source_surface(pc, misc, kPanelBox.left, kPanelBox.top);
    cairo_paint(pc);
    cairo_destroy(pc);
    cairo_surface_destroy(misc);
  }
  // Saving frees the panel, so this has to come after every cut and after the page has been
  // painted in.
  save(panel, kBackground);
}

}  // namespace

int main(int argc, char** argv) {
  return artworkMain(argc, argv, "dravik-artwork", drawAll);
}
