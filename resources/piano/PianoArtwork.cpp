// Draws Pellory's editor bitmaps:  piano-artwork OUTDIR
// writes OUTDIR/<resource>.png for every resource the editor loads.
//
// Page 0 is a stage piano's front: a brushed-metal control strip with the
// bass and volume faders and the seven voicing tabs, a black name board, and
// the 68 keys in their key bed with the effect switches beside them. Page 1
// is the service panel under the lid: flat plates with the reverb, phaser,
// chorus and touch knobs.

#include <cmath>
#include <string>

#include "ArtKit.h"
#include "PianoEditorLayout.h"

using namespace qnl::art;
using namespace piano_layout;

namespace {

constexpr Rgb kInk{0.12, 0.12, 0.13};
constexpr Rgb kSubInk{0.26, 0.26, 0.27};
constexpr Rgb kRed{0.72, 0.10, 0.08};
constexpr Rgb kLampRed{1.0, 0.18, 0.08};
constexpr Rgb kPlate{0.20, 0.205, 0.215};
constexpr Rgb kPlateEdge{0.36, 0.37, 0.38};

constexpr int kCheekWidth = 14;
constexpr int kMetalBottom = 142;
constexpr int kKeyBedTop = 178;

struct Voicing {
  const char* label;
  Rgb tab;
};
constexpr Voicing kVoicings[kNumVoicingSwitches] = {
    {"PIANO", {0.94, 0.92, 0.85}},    {"PIANO PP", {0.94, 0.92, 0.85}},
    {"HARPSI", {0.96, 0.80, 0.22}},   {"HARPSI PP", {0.96, 0.80, 0.22}},
    {"LUTE", {0.93, 0.52, 0.16}},     {"ORGAN MOD", {0.78, 0.16, 0.12}},
    {"ACCENTER", {0.42, 0.45, 0.50}},
};

constexpr ScrewStyle kScrew{3.0, 3.2, 0.92, 0.38, 2.0, 1.1};
constexpr HeadingStyle kVoicingHeading{7.5, kInk, kRed};
constexpr HeadingStyle kPlateHeading{7.5, kCream, kOrange};
constexpr Rgb kLampCore{1, 0.95, 0.8};

// Screws in the four corners of the panel between the cheeks, the lower two
// with their centres at `bottom`.
void screws(cairo_t* cr, double bottom) {
  const double left = kCheekWidth + 8, right = kEditorWidth - kCheekWidth - 8;
  for (const double y : {9.0, bottom}) {
    screw(cr, left, y, kScrew);
    screw(cr, right, y, kScrew);
  }
}

// The cabinet both pages share: tolex, wooden end cheeks.
void cabinet(cairo_t* cr) {
  darkPanel(cr, 0, 0, kEditorWidth, kEditorHeight);
  woodCheek(cr, 0, 0, kCheekWidth, kEditorHeight, 31u);
  woodCheek(cr, kEditorWidth - kCheekWidth, 0, kCheekWidth, kEditorHeight, 47u);
}

// The scale beside a fader: ticks 0 to 10 along the handle's travel.
void faderScale(cairo_t* cr, const Box& b, const char* name) {
  const double cx = b.left + b.width() / 2.0;
  fittedText(cr, name, cx, b.top - 6, 7.5, 44, kInk);
  const double top = kSliderMinPos + kSliderHandleHeight / 2.0;
  const double bottom = kSliderMaxPos + kSliderHandleHeight / 2.0;
  for (int t = 0; t <= 10; ++t) {
    const double y = std::round(bottom - (bottom - top) * t / 10.0) + 0.5;
    const double len = t % 5 == 0 ? 6 : 3.5;
    rule(cr, b.left - 2 - len, y, b.left - 2, y, kInk, 0.8);
    rule(cr, b.right + 2, y, b.right + 2 + len, y, kInk, 0.8);
    if (t % 5 == 0) {
      const std::string n = std::to_string(t);
      text(cr, n, b.left - 11, y + 2.5, 6.0, kInk, Align::Right, false);
      text(cr, n, b.right + 11, y + 2.5, 6.0, kInk, Align::Left, false);
    }
  }
}

// The slot a fader runs in, over a background cut from the panel.
void faderSlot(cairo_t* cr, double w, double h) {
  const double top = kSliderHandleHeight / 2.0 - 3;
  cairo_set_source_rgb(cr, 0.02, 0.02, 0.025);
  roundedRect(cr, w / 2 - 3, top, 6, h - 2 * top, 2.5);
  cairo_fill(cr);
  cairo_set_source_rgba(cr, 1, 1, 1, 0.35);
  cairo_rectangle(cr, w / 2 - 3, h - top, 6, 1);
  cairo_fill(cr);
}

// A fader cap: black plastic with ridges and a white index line.
void faderCap(cairo_t* cr, double w, double h) {
  cairo_set_source_rgba(cr, 0, 0, 0, 0.45);
  roundedRect(cr, 2, 1.5, w - 3, h - 2, 3);
  cairo_fill(cr);
  cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, h);
  cairo_pattern_add_color_stop_rgb(g, 0.0, 0.34, 0.34, 0.35);
  cairo_pattern_add_color_stop_rgb(g, 0.48, 0.12, 0.12, 0.13);
  cairo_pattern_add_color_stop_rgb(g, 0.52, 0.06, 0.06, 0.07);
  cairo_pattern_add_color_stop_rgb(g, 1.0, 0.20, 0.20, 0.21);
  cairo_set_source(cr, g);
  roundedRect(cr, 1, 0.5, w - 3, h - 2.5, 3);
  cairo_fill(cr);
  cairo_pattern_destroy(g);
  for (int i = 0; i < 3; ++i) {
    rule(cr, 4, 3.5 + i * 2, w - 6, 3.5 + i * 2, {0.42, 0.42, 0.43}, 0.6);
    rule(cr, 4, h - 5.5 - i * 2, w - 6, h - 5.5 - i * 2, {0.02, 0.02, 0.02}, 0.6);
  }
  rule(cr, 3, h / 2.0 - 0.5, w - 5, h / 2.0 - 0.5, {0.98, 0.97, 0.92}, 1.4);
}

// A voicing tab of frame height h: the label printed above it, the rocker,
// and a lamp below that lights while the voicing is on.
void voicingTab(cairo_t* cr, int k, double w, double h, bool on) {
  const Voicing& v = kVoicings[k];
  fittedText(cr, v.label, w / 2.0, 8.5, 7.0, w - 3, kInk);
  const double tx = 5, ty = 14, tw = w - 10, th = 66;
  // Bezel.
  cairo_set_source_rgb(cr, 0.03, 0.03, 0.03);
  roundedRect(cr, tx - 2, ty - 2, tw + 4, th + 4, 3);
  cairo_fill(cr);
  // The rocker: the raised half is lit from above, the sunken half shaded.
  const double split = ty + th / 2.0;
  auto half = [&](double y0, double y1, double k0, double k1) {
    cairo_rectangle(cr, tx, y0, tw, y1 - y0);
    fillVertical(cr, y0, y1, scaled(v.tab, k0), scaled(v.tab, k1));
  };
  if (on) {
    half(ty, split, 0.55, 0.72);
    half(split, ty + th, 1.0, 0.86);
  } else {
    half(ty, split, 1.0, 0.86);
    half(split, ty + th, 0.55, 0.72);
  }
  const double edgeY = on ? split : split;
  rule(cr, tx, edgeY, tx + tw, edgeY, {0, 0, 0}, 1.2);
  rule(cr, tx, on ? split + 1.2 : ty + 0.8, tx + tw, on ? split + 1.2 : ty + 0.8, {1, 1, 1}, 0.8);
  // Engraved grip lines on the raised half.
  const double gy = on ? split + th / 4.0 : ty + th / 4.0;
  for (int i = -1; i <= 1; ++i)
    rule(cr, tx + 6, gy + 3 * i, tx + tw - 6, gy + 3 * i, {0, 0, 0}, 0.5);
  // Lamp.
  const double lx = w / 2.0, ly = h - 9.5;
  disc(cr, lx, ly, 3.8, {0.05, 0.05, 0.05});
  if (on)
    lampGlow(cr, lx, ly, 0.4, 5.5, kLampCore, 0.45, 0.95, kLampRed);
  else
    disc(cr, lx, ly, 2.5, {0.30, 0.06, 0.04});
}

// A small push switch of 39 x 13: a lamp and its name; `lit` pressed in and
// lamp on. `arrow` draws a page arrow after the name (1 right, -1 left).
void smallSwitch(cairo_t* cr, double w, double h, const char* name, bool lit, bool lamp,
                 int arrow = 0) {
  cairo_set_source_rgb(cr, 0.01, 0.01, 0.01);
  roundedRect(cr, 0.5, 0.5, w - 1, h - 1, 2);
  cairo_fill(cr);
  const double inset = lit ? 1.5 : 1.0;
  const double top = lit ? 0.16 : 0.34, bottom = lit ? 0.24 : 0.17;
  roundedRect(cr, inset, inset, w - 2 * inset, h - 2 * inset, 1.5);
  fillVertical(cr, inset, h - inset, {top, top, top + 0.01}, {bottom, bottom, bottom + 0.01});
  double textLeft = 4;
  if (lamp) {
    const double lx = 5.5, ly = h / 2.0;
    if (lit)
      lampGlow(cr, lx, ly, 0.3, 3.6, kLampCore, 0.5, 1.0, kLampRed);
    else
      disc(cr, lx, ly, 1.8, {0.28, 0.05, 0.04});
    textLeft = 10;
  }
  const Rgb ink = lit || !lamp ? kCream : kLabelGrey;
  const double room = w - textLeft - (arrow != 0 ? 9 : 3);
  const double shift = lit ? 0.5 : 0.0;
  fittedText(cr, name, textLeft + room / 2.0 + shift, h / 2.0 + 2.3 + shift, 6.5, room, ink);
  if (arrow != 0) {
    const double ax = arrow > 0 ? w - 7 : 4, ay = h / 2.0 + shift;
    setColour(cr, kOrange);
    cairo_move_to(cr, ax + (arrow > 0 ? 0 : 3.5), ay - 3);
    cairo_line_to(cr, ax + (arrow > 0 ? 3.5 : 0), ay);
    cairo_line_to(cr, ax + (arrow > 0 ? 0 : 3.5), ay + 3);
    cairo_close_path(cr);
    cairo_fill(cr);
  }
}

constexpr Keyboard kKeyboard{kNumKeys, isSharp, keyBox};

void drawPage0(cairo_t* cr) {
  cabinet(cr);
  const double mx = kCheekWidth, mw = kEditorWidth - 2 * kCheekWidth;
  brushedMetal(cr, mx, 0, mw, kMetalBottom, 13u);
  rule(cr, mx, kMetalBottom - 1.5, mx + mw, kMetalBottom - 1.5, kRed, 1.5);
  screws(cr, kMetalBottom - 14);

  faderScale(cr, kBassSliderBox, "BASS");
  faderScale(cr, kVolSliderBox, "VOLUME");
  text(cr, "EQ", kBassSliderBox.left + kBassSliderBox.width() / 2.0, kBassSliderBox.bottom + 9.5,
       6.0, kSubInk);
  text(cr, "MASTER", kVolSliderBox.left + kVolSliderBox.width() / 2.0, kVolSliderBox.bottom + 9.5,
       6.0, kSubInk);

  const Box first = voicingSwitchBox(0), last = voicingSwitchBox(kNumVoicingSwitches - 1);
  heading(cr, "VOICING", first.left + 2, last.right - 2, 15, kVoicingHeading);
  // Groups of like voicings: piano, harpsichord, lute and modulation.
  const int groups[4][2] = {{0, 1}, {2, 3}, {4, 4}, {5, 6}};
  for (const auto& g : groups) {
    const Box a = voicingSwitchBox(g[0]), b = voicingSwitchBox(g[1]);
    rule(cr, a.left + 4, last.bottom + 3.5, b.right - 4, last.bottom + 3.5, kInk, 0.8);
  }
  const char* groupNames[4] = {"ELECTRIC PIANO", "HARPSICHORD", "LUTE", "MODULATION"};
  for (int i = 0; i < 4; ++i) {
    const Box a = voicingSwitchBox(groups[i][0]), b = voicingSwitchBox(groups[i][1]);
    fittedText(cr, groupNames[i], (a.left + b.right) / 2.0, last.bottom + 11.5, 6.0,
               b.right - a.left - 6, kSubInk);
  }

  // Name board.
  fillRect(cr, mx, kMetalBottom, mw, kKeyBedTop - kMetalBottom, {0.05, 0.05, 0.055});
  rule(cr, mx, kMetalBottom + 0.5, mx + mw, kMetalBottom + 0.5, {0.5, 0.5, 0.5}, 1.0);
  text(cr, "PELLORY", 30, 169, 24, kCream, Align::Left, true, false);
  const double nameEnd = 30 + textWidth(cr, "PELLORY", 24, true, false);
  text(cr, "electric piano  \xC2\xB7  harpsichord", nameEnd + 12, 168, 10, kLabelGrey, Align::Left,
       false, false);
  text(cr, "QUENLACE", kEditorWidth - 30, 167, 12, kCream, Align::Right, true, false);

  // Key bed with a red felt strip behind the keys.
  fillRect(cr, mx, kKeyBedTop, mw, kEditorHeight - kKeyBedTop, {0.025, 0.025, 0.025});
  fillRect(cr, kKeyboardLeft - 1, kKeyBedTop + 2, 40 * kNaturalWidth + 2,
           kNaturalTop - kKeyBedTop - 2, {0.48, 0.06, 0.07});
  fillRect(cr, kKeyboardLeft - 1, kKeyBedTop + 2, 40 * kNaturalWidth + 2, 1.5, {0, 0, 0}, 0.5);
  restingKeys(cr, kKeyboard, kSharpBottom - kNaturalTop);

  // Effect switches and the page button beside the keys.
  const double ex = kReverbSwitchBox.left, ew = kReverbSwitchBox.width();
  cairo_set_source_rgb(cr, 0.09, 0.09, 0.095);
  roundedRect(cr, ex - 3, kKeyBedTop + 3, ew + 6, kEditorHeight - kKeyBedTop - 6, 3);
  cairo_fill(cr);
  text(cr, "EFFECTS", ex + ew / 2.0, kReverbSwitchBox.top - 5, 6.5, kCream);
  // The rule closes the effects; the page button's caption stands clear below it.
  rule(cr, ex, kChorusSwitchBox.bottom + 3.5, ex + ew, kChorusSwitchBox.bottom + 3.5, kOrange, 1.0);
  text(cr, "PAGE", ex + ew / 2.0, kPageButtonBox.top - 2, 5.0, kLabelGrey, Align::Centre, false);
}

// A flat plate on page 1 holding a group of knobs.
void knobPlate(cairo_t* cr, double x0, double y0, double x1, double y1, const char* title) {
  setColour(cr, kPlateEdge);
  roundedRect(cr, x0 - 1, y0 - 1, x1 - x0 + 2, y1 - y0 + 2, 5);
  cairo_fill(cr);
  setColour(cr, kPlate);
  roundedRect(cr, x0, y0, x1 - x0, y1 - y0, 4);
  cairo_fill(cr);
  heading(cr, title, x0 + 8, x1 - 8, y0 + 13, kPlateHeading);
}

void knobLabels(cairo_t* cr, const KnobPlace& k, const char* name, const char* low,
                const char* high) {
  knobScale(cr, k.x, k.y, 17.5, 11, kCream);
  text(cr, name, k.x, k.y + 32, 7.0, kCream);
  if (low == nullptr) return;
  text(cr, low, k.x - 17, k.y + 22, 5.5, kLabelGrey, Align::Centre, false);
  text(cr, high, k.x + 17, k.y + 22, 5.5, kLabelGrey, Align::Centre, false);
}

const KnobPlace& knobOf(int tag) {
  for (const KnobPlace& k : kKnobs)
    if (k.tag == tag) return k;
  return kKnobs[0];
}

void drawPage1(cairo_t* cr) {
  cabinet(cr);
  const double mx = kCheekWidth, mw = kEditorWidth - 2 * kCheekWidth;
  fillRect(cr, mx, 0, mw, kEditorHeight, {0.075, 0.075, 0.08});
  screws(cr, kEditorHeight - 9);

  knobPlate(cr, 45, 28, 215, 128, "REVERB");
  knobPlate(cr, 280, 28, 412, 128, "PHASER");
  knobPlate(cr, 498, 28, 622, 128, "CHORUS");
  knobPlate(cr, 280, 164, 412, 264, "TOUCH");
  // The reverb knobs stand too close for end labels.
  knobLabels(cr, knobOf(16), "DEPTH", nullptr, nullptr);
  knobLabels(cr, knobOf(17), "SIZE", nullptr, nullptr);
  knobLabels(cr, knobOf(18), "FILTER", nullptr, nullptr);
  knobLabels(cr, knobOf(13), "SPEED", "SLOW", "FAST");
  knobLabels(cr, knobOf(14), "DEPTH", "MIN", "MAX");
  knobLabels(cr, knobOf(10), "SPEED", "SLOW", "FAST");
  knobLabels(cr, knobOf(11), "DEPTH", "MIN", "MAX");
  knobLabels(cr, knobOf(19), "VEL OFFSET", "0", "MAX");
  knobLabels(cr, knobOf(20), "VEL SENS", "0", "MAX");

  // Name plate and a note on what lives where.
  text(cr, "PELLORY", 48, 196, 22, kCream, Align::Left, true, false);
  text(cr, "effects & touch", 49, 212, 9, kLabelGrey, Align::Left, false, false);
  rule(cr, 48, 222.5, 215, 222.5, kOrange, 1.0);
  text(cr, "QUENLACE", 215, 254, 10, kCream, Align::Right, true, false);
  text(cr, "PAGE", kPageButtonBox.left + kPageButtonBox.width() / 2.0, kPageButtonBox.top - 2, 5.0,
       kLabelGrey, Align::Centre, false);
}

// A film strip cut from the panel at `at`, its frames drawn by
// paint(cr, frameIndex) with the frame's top at y 0.
template <class Paint>
cairo_surface_t* strip(cairo_surface_t* panel, const Box& at, int frames, int frameHeight,
                       Paint paint) {
  return filmStrip(panel, at, frames, frameHeight, [&](cairo_t* cr, int top, int f) {
    cairo_translate(cr, 0, top);
    paint(cr, f);
  });
}

void drawAll(BitmapWriter& out) {
  auto save = [&](cairo_surface_t* s, int id) { out.save(s, id); };
  cairo_surface_t* page0 = drawnImage(kEditorWidth, kEditorHeight, drawPage0);
  cairo_surface_t* page1 = drawnImage(kEditorWidth, kEditorHeight, drawPage1);

  // Keys: frame 0 up, frame 1 pressed. The naturals by name come from a
  // middle octave, where both neighbours are there.
  const Box sharp = keyBox(1);
  save(sharpKeyStrip(page0, sharp, kSharpFrameHeight, sharp.width(), sharp.height()), kSharpKey);
  const double depth = kSharpBottom - kNaturalTop;
  constexpr int kPitchClasses[7] = {0, 2, 4, 5, 7, 9, 11};
  for (int i = 0; i < 7; ++i) {
    int k = 24;
    while (pitchClass(k) != kPitchClasses[i]) ++k;
    const Box b = keyBox(k);
    save(naturalKeyStrip(page0, b, kNaturalFrameHeight, b.width(), b.height(), kKeyboard.cut(k, -1),
                         kKeyboard.cut(k, 1), depth),
         kNaturalKeyC + i);
  }
  const Box top = keyBox(kNumKeys - 1);
  save(naturalKeyStrip(page0, top, kNaturalFrameHeight, top.width(), top.height(),
                       kKeyboard.cut(kNumKeys - 1, -1), 0, depth),
       kTopKey);

  for (int k = 0; k < kNumVoicingSwitches; ++k) {
    const Box b = voicingSwitchBox(k);
    save(strip(page0, b, 2, kVoicingFrameHeight,
               [&](cairo_t* cr, int f) {
                 voicingTab(cr, k, b.width(), kVoicingFrameHeight, f == 1);
               }),
         kVoicingSwitch + k);
  }

  auto fader = [&](const Box& b, int backId, int handleId) {
    save(strip(page0, b, 1, b.height(),
               [&](cairo_t* cr, int) { faderSlot(cr, b.width(), b.height()); }),
         backId);
    const Box cap{b.left, b.top, b.right, b.top + kSliderHandleHeight};
    save(strip(page0, cap, 1, kSliderHandleHeight,
               [&](cairo_t* cr, int) { faderCap(cr, cap.width(), kSliderHandleHeight); }),
         handleId);
  };
  fader(kBassSliderBox, kBassSliderBack, kBassHandle);
  fader(kVolSliderBox, kVolSliderBack, kVolHandle);

  // Effect switches: frame 0 (the control at 0) is the effect on.
  auto effect = [&](const Box& b, const char* name, int id) {
    save(strip(page0, b, 2, kSmallFrameHeight,
               [&](cairo_t* cr, int f) {
                 smallSwitch(cr, b.width(), kSmallFrameHeight, name, f == 0, true);
               }),
         id);
  };
  effect(kPhaserSwitchBox, "PHASER", kPhaserSwitch);
  effect(kChorusSwitchBox, "CHORUS", kChorusSwitch);
  effect(kReverbSwitchBox, "REVERB", kReverbSwitch);
  // Page buttons: frame 1 held down.
  save(strip(page0, kPageButtonBox, 2, kSmallFrameHeight,
             [&](cairo_t* cr, int f) {
               smallSwitch(cr, kPageButtonBox.width(), kSmallFrameHeight, "EDIT", f == 1, false, 1);
             }),
       kToPage1Button);
  save(strip(page1, kPageButtonBox, 2, kSmallFrameHeight,
             [&](cairo_t* cr, int f) {
               smallSwitch(cr, kPageButtonBox.width(), kSmallFrameHeight, "KEYS", f == 1, false,
                           -1);
             }),
       kToPage0Button);

  save(knobStrip(page1, knobBox(kKnobs[0]), kKnobFrames, kKnobSize), kKnob);

  // The backgrounds carry the controls at rest, so each page alone already
  // shows them.
  {
    cairo_t* cr = cairo_create(page0);
    for (int k = 0; k < kNumVoicingSwitches; ++k) {
      const Box b = voicingSwitchBox(k);
      cairo_save(cr);
      cairo_translate(cr, b.left, b.top);
      voicingTab(cr, k, b.width(), kVoicingFrameHeight, false);
      cairo_restore(cr);
    }
    cairo_destroy(cr);
  }
  save(page1, kPage1Background);
  save(page0, kBackground);
}

}  // namespace

int main(int argc, char** argv) {
  return artworkMain(argc, argv, "piano-artwork", drawAll);
}
