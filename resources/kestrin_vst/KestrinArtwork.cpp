// Draws the KestrinVst editor's bitmaps:  kestrin-artwork OUTDIR
// writes OUTDIR/<resource>.png for every resource the editor and its library
// hold.

#include <cmath>
#include <string>

#include "ArtKit.h"
#include "MonoSynthEditorLayout.h"

using namespace qnl::art;
using namespace kestrin_layout;

namespace {

// Both banks are indexed like kVoiceLeft: entry b of each names the same button, so a reordering
// must be made in all three arrays.
constexpr const char* kBankOne[15] = {"Bassoon", "EnglHorn", "Oboe",     "Clarinet", "Flute",
                                      "Tuba",    "Trombone", "FrchHorn", "Trumpet",  "Cello",
                                      "Violin",  "Bass",     "Piano",    "Banjo",    "FuzGtr1"};
constexpr const char* kBankTwo[15] = {"BuzBassn", "Sax",      "SpaceRd",  "Telstar",  "SngWhstl",
                                      "Noze",     "Pulsar",   "ComicWow", "MutTrump", "SteelGtr",
                                      "Harpsich", "SpaceBas", "SteelDrm", "CntryGtr", "FuzGtr2"};
// Indexed like kEffectLeft. The first six stand in a row under one heading, while REPEAT and the
// portamento button are lettered separately in drawPanel.
constexpr const char* kEffectNames[8] = {"BEND", "WOW",  "GROWL",  "BRILL",
                                         "VOL",  "VIBR", "REPEAT", "PORTA"};
constexpr const char* kSliderNames[4] = {"LEVEL", "BRILLIANCE", "EFFECT", "PORTAMENTO"};
// Voice buttons in groups of like instruments (first and last button).
constexpr int kGroups[6][2] = {{0, 2}, {3, 4}, {5, 8}, {9, 10}, {11, 13}, {14, 14}};

constexpr Rgb kBankTwoColour{0.98, 0.62, 0.20};
constexpr Rgb kDarkInk{0.13, 0.13, 0.14};
constexpr Rgb kEffectCap{0.30, 0.30, 0.32};
constexpr Rgb kEffectLamp{1.0, 0.16, 0.08};
constexpr Rgb kVoiceCap{0.80, 0.78, 0.72};
constexpr Rgb kVoiceLamp{1.0, 0.62, 0.12};

constexpr ScrewStyle kScrew{3.2, 3.5, 0.9, 0.35, 2.2, 1.2};
// The fields are size, ink, line, gap, lineWidth and minRule; fit keeps its default of false, so a
// long heading is not shrunk to its span.
constexpr HeadingStyle kHeading{7.5, kCream, kOrange, 4.0, 1.0, 6.0};

void heading(cairo_t* cr, const std::string& s, double x0, double x1, double y) {
  qnl::art::heading(cr, s, x0, x1, y, kHeading);
}

void roundedOutline(cairo_t* cr, double x, double y, double w, double h, double r, const Rgb& c,
                    double alpha) {
  // The save and restore keep the colour and line width from leaking into later drawing. Callers
  // pass coordinates ending in .5 so that the one-pixel stroke fills whole pixels.
  cairo_save(cr);
  roundedRect(cr, x, y, w, h, r);
  setColour(cr, c, alpha);
  cairo_set_line_width(cr, 1.0);
  cairo_stroke(cr);
  cairo_restore(cr);
}

// A label that reads bottom to top, its start at the bottom (x, yBottom),
// made smaller when it would be taller than `room`.
void upwardLabel(cairo_t* cr, const std::string& s, double x, double yBottom, double room,
                 const Rgb& c) {
  fittedText(cr, s, x, yBottom, 8.0, room, c, Align::Left, false, true, -M_PI / 2);
}

// The layout's own functions are used here, so the drawn keys and the editor's key boxes come from
// the same geometry.
constexpr Keyboard kKeyboard{kNumKeys, isBlackKey, keyBox};

// Later pieces paint over earlier ones, so the order matters: the face comes first, the labels
// next, then the key bed with its keys, and the end cheeks last over both edges.
void drawPanel(cairo_t* cr) {
  darkPanel(cr, 0, 0, kEditorWidth, kEditorHeight);
  // Top name strip.
  brushedMetal(cr, 20, 0, kEditorWidth - 40, 36, 7u);
  text(cr, "KESTRIN", 36, 27, 22, kDarkInk, Align::Left, true, false);
  // The subtitle starts 10 pixels after the measured name, so textWidth must get the same size,
  // weight and width as the text() call above.
  text(cr, "solo synthesizer", 36 + textWidth(cr, "KESTRIN", 22, true, false) + 10, 27, 10,
       {0.25, 0.25, 0.26}, Align::Left, false, false);
  text(cr, "QUENLACE", kEditorWidth - 34, 25, 12, kDarkInk, Align::Right, true, false);
  screw(cr, 28, 18, kScrew);
  screw(cr, kEditorWidth - 28, 18, kScrew);

  // Performance effects.
  heading(cr, "PERFORMANCE EFFECTS", 34, 196, 52);
  for (int i = 0; i < 6; ++i)
    text(cr, kEffectNames[i], kEffectLeft[i] + kButtonWidth / 2.0, 84, 7.0, kCream);

  // Vibrato / repeat speed knob and the repeat switch.
  heading(cr, "VIBRATO / REPEAT", 204, 276, 52);
  // The box is 31 pixels wide, so the centre falls on a half pixel: 209 + 15.5 = 224.5.
  const double kcx = kKnobBox.left + kKnobBox.width() / 2.0;
  const double kcy = kKnobBox.top + kKnobBox.height() / 2.0;
  knobScale(cr, kcx, kcy, 17.5, 11, kCream);
  text(cr, "SPEED", kcx, 70, 7.0, kCream);
  text(cr, "SLOW", kcx - 14, 125, 5.5, kLabelGrey);
  text(cr, "FAST", kcx + 14, 125, 5.5, kLabelGrey);
  text(cr, kEffectNames[6], kEffectLeft[6] + kButtonWidth / 2.0, 84, 7.0, kCream);

  // Voices: two names per button, the first bank's and the second's.
  heading(cr, "VOICES", 286, 560, 46);
  text(cr, "BANK I", 660, 46, 7.0, kCream, Align::Left);
  text(cr, "BANK II", 700, 46, 7.0, kBankTwoColour, Align::Left);
  rule(cr, 740, 43.5, 864, 43.5, kOrange, 1.0);
  rule(cr, 566, 43.5, 654, 43.5, kOrange, 1.0);
  for (const auto& g : kGroups) {
    // Each frame reaches 4 pixels beyond its outer buttons. For the first group, x0 is 292 - 4 =
    // 288 and x1 is 346 + 18 + 4 = 368, giving an outline from 288.5 to 367.5.
    const double x0 = kVoiceLeft[g[0]] - 4;
    const double x1 = kVoiceLeft[g[1]] + kButtonWidth + 4;
    roundedOutline(cr, x0 + 0.5, 51.5, x1 - x0 - 1, 62, 3, kLabelGrey, 0.45);
  }
  for (int b = 0; b < 15; ++b) {
    const double x = kVoiceLeft[b];
    // Both names stand over one 18-pixel button, with baselines at 8 and 17. They start 3 pixels
    // above the button top at 89 and may rise 32 pixels to 54, which stays below the frame's top
    // at 51.5.
    upwardLabel(cr, kBankOne[b], x + 8, 86, 32, kCream);
    upwardLabel(cr, kBankTwo[b], x + 17, 86, 32, kBankTwoColour);
  }
  // Portamento switch between the voice groups.
  roundedOutline(cr, kEffectLeft[7] - 8.5, 51.5, kButtonWidth + 16, 62, 3, kEffectLamp, 0.45);
  text(cr, "PORTA", kEffectLeft[7] + kButtonWidth / 2.0, 72, 7.0, kCream);
  text(cr, "ON/OFF", kEffectLeft[7] + kButtonWidth / 2.0, 82, 5.5, kLabelGrey);
  // Bank switch.
  roundedOutline(cr, kBankLeft - 6.5, 51.5, kButtonWidth + 12, 62, 3, kBankTwoColour, 0.55);
  text(cr, "BANK", kBankLeft + kButtonWidth / 2.0, 72, 7.0, kCream);
  text(cr, "II", kBankLeft + kButtonWidth / 2.0, 83, 8.0, kBankTwoColour);

  // Sliders with their scales.
  heading(cr, "SOUND", 34, 196, 160);
  for (int s = 0; s < 4; ++s) {
    const double left = kSliderLeft[s];
    const double cx = left + kSliderWidth / 2.0;
    for (int t = 0; t <= 10; ++t) {
      // The extra 5 is half the 10-pixel handle, so a tick meets the handle's middle: t = 0 gives
      // 190.5 for a handle top of 185, and t = 10 gives 240.5 for one of 235.
      const double y = kSliderMinPos + 5 + 5 * t + 0.5;
      // The ticks at 0, 5 and 10 are the long ones.
      const double len = t % 5 == 0 ? 5 : 3;
      rule(cr, left - 2 - len, y, left - 2, y, kLabelGrey, 0.8);
      rule(cr, left + kSliderWidth + 2, y, left + kSliderWidth + 2 + len, y, kLabelGrey, 0.8);
    }
    text(cr, "10", left - 9, kSliderMinPos + 7.5, 5.5, kLabelGrey, Align::Right, false);
    text(cr, "0", left - 9, kSliderMaxPos + 7.5, 5.5, kLabelGrey, Align::Right, false);
    fittedText(cr, kSliderNames[s], cx, 258, 7.0, 40, kCream);
  }
  text(cr, "MONOPHONIC SOLO VOICE  \xC2\xB7  30 PRESETS", 113, 280, 6.0, kLabelGrey);

  // Octave switch.
  heading(cr, "OCTAVE", 216, 282, 196);
  // The minus sign is three UTF-8 bytes. The literal is split before the 1 because a hex escape
  // takes in every hex digit that follows it.
  const char* octave[3] = {"+1", "0",
                           "\xE2\x88\x92"
                           "1"};
  // The rows are 13 pixels apart, so three labels fit the 38-pixel height of the switch.
  for (int p = 0; p < 3; ++p)
    text(cr, octave[p], kOctaveBox.right + 5, kOctaveBox.top + 9 + 13 * p, 7.0, kCream,
         Align::Left);

  // Note priority and legato, right of the keyboard.
  text(cr, "PRIORITY", 855, 168, 7.0, kCream);
  rule(cr, 836, 171.5, 874, 171.5, kOrange, 1.0);
  const char* prio[3] = {"LAST", "HIGH", "LOW"};
  for (int p = 0; p < 3; ++p)
    text(cr, prio[p], kNotePriorityBox.right + 4, kNotePriorityBox.top + 9 + 13 * p, 6.5, kCream,
         Align::Left);
  text(cr, "LEGATO", 855, 231, 7.0, kCream);
  rule(cr, 836, 234.5, 874, 234.5, kOrange, 1.0);
  text(cr, "ON", kLegatoBox.right + 4, kLegatoBox.top + 9, 6.5, kCream, Align::Left);
  text(cr, "OFF", kLegatoBox.right + 4, kLegatoBox.top + 22, 6.5, kCream, Align::Left);

  // Key bed: black well with a red felt strip along the back of the keys.
  fillRect(cr, 290, 140, 541, kEditorHeight - 140, {0.03, 0.03, 0.03});
  fillRect(cr, 294, 146, 534, 11, {0.45, 0.05, 0.06});
  fillRect(cr, 294, 146, 534, 2, {0, 0, 0}, 0.45);
  // The keys as they look at rest, so the panel alone already shows them.
  restingKeys(cr, kKeyboard, 0);

  // Wooden end cheeks.
  woodCheek(cr, 0, 0, 20, kEditorHeight, 11u);
  woodCheek(cr, kEditorWidth - 20, 0, 20, kEditorHeight, 23u);
}

cairo_surface_t* plate(const char* line) {
  // The returned image belongs to the caller; here it is passed straight to save(), which frees
  // it.
  return drawnImage(550, 286, [&](cairo_t* cr) {
    darkPanel(cr, 0, 0, 550, 286);
    brushedMetal(cr, 0, 0, 550, 70, 5u);
    text(cr, "KESTRIN", 275, 52, 40, kDarkInk, Align::Centre, true, false);
    text(cr, "solo synthesizer", 275, 110, 16, kCream, Align::Centre, false, false);
    text(cr, line, 275, 150, 12, kBankTwoColour, Align::Centre, true, false);
    text(cr, "QUENLACE", 275, 250, 14, kCream, Align::Centre, true, false);
    rule(cr, 100, 200, 450, 200, kOrange, 1.5);
  });
}

// The panel is drawn once, the strips are cut from it, and it is saved last because saving frees
// it.
void drawAll(BitmapWriter& out) {
  auto save = [&](cairo_surface_t* s, int id) { out.save(s, id); };
  cairo_surface_t* panel = drawnImage(kEditorWidth, kEditorHeight, drawPanel);

  // The first slider's place supplies the background for the one groove bitmap.
  const Box groove{kSliderLeft[0], kSliderTop, kSliderLeft[0] + kSliderWidth, kSliderBottom};
  save(filmStrip(panel, groove, 1, groove.height(),
                 [&](cairo_t* cr, int y, int) {
                   sliderGroove(cr, 0, y, groove.width(), groove.height());
                 }),
       kSliderGroove);
  save(drawnImage(7, 10, [](cairo_t* cr) { sliderHandle(cr, 0, 0, 7, 10); }), kSliderHandle);
  auto lever = [&](const Box& at, int positions, int frameHeight, int id) {
    // There is one frame per lever position and the frame number is the position, 0 at the top.
    // Three frames of 38 make the 114 pixels listed for the octave switch.
    save(filmStrip(panel, at, positions, frameHeight,
                   [&](cairo_t* cr, int y, int f) {
                     leverSwitch(cr, 0, y, at.width(), frameHeight, f, positions);
                   }),
         id);
  };
  lever(kOctaveBox, 3, kSwitch3FrameHeight, kOctaveSwitch);
  lever(kNotePriorityBox, 3, kSwitch3FrameHeight, kNotePrioritySwitch);
  lever(kLegatoBox, 2, kSwitch2FrameHeight, kLegatoSwitch);

  // Frame 0 is the lit (on, selected) state.
  auto button = [&](int left, const Rgb& cap, const Rgb& lamp, int id) {
    const Box at{left, kButtonTop, left + kButtonWidth, kButtonBottom};
    // Two frames of 20 pixels give the 40-pixel strip. A single bitmap per kind is cut at the
    // place of that kind's first button.
    save(filmStrip(panel, at, 2, kButtonFrameHeight,
                   [&](cairo_t* cr, int y, int f) {
                     lampButton(cr, 0, y, kButtonWidth, kButtonFrameHeight, f == 0, cap, lamp);
                   }),
         id);
  };
  button(kEffectLeft[0], kEffectCap, kEffectLamp, kEffectButton);
  button(kVoiceLeft[0], kVoiceCap, kVoiceLamp, kVoiceButton);

  // Keys: frame 0 up, frame 1 pressed.
  const Box sharp = keyBox(1);
  save(sharpKeyStrip(panel, sharp, kBlackKeyFrameHeight, sharp.width(), sharp.height()), kBlackKey);
  // Semitone offsets of the seven naturals in an octave; their order must match the consecutive
  // ids that start at kWhiteKeyC.
  constexpr int kFirstOfPitchClass[7] = {0, 2, 4, 5, 7, 9, 11};
  for (int i = 0; i < 7; ++i) {
    const int k = kFirstOfPitchClass[i] + 12;  // a key with both neighbours present
    const Box b = keyBox(k);
    // The cuts come from the overlap of the key boxes. Key 14 starts at 489 and the sharp before
    // it ends at 494, which takes 5 pixels off its left. The cut depth is 238 - 157 = 81.
    save(naturalKeyStrip(panel, b, kWhiteKeyFrameHeight, b.width(), b.height(),
                         kKeyboard.cut(k, -1), kKeyboard.cut(k, 1), sharp.bottom - b.top),
         kWhiteKeyC + i);
  }
  // Key 36 has a natural below it and no key above it, so it is drawn whole, with no cuts.
  const Box top = keyBox(kNumKeys - 1);
  save(naturalKeyStrip(panel, top, kWhiteKeyFrameHeight, top.width(), top.height(), 0, 0, 0),
       kTopKey);

  // 65 frames of 31 pixels make the 2015-pixel strip.
  save(knobStrip(panel, kKnobBox, kKnobFrames, kKnobFrameHeight), kKnob);

  save(plate("37 keys  \xC2\xB7  30 voices"), kPlateA);
  save(plate("version 1.04"), kPlateB);
  // This must stay the last use of the panel, since save() frees it.
  save(panel, kBackground);
}

}  // namespace

int main(int argc, char** argv) {
  return artworkMain(argc, argv, "kestrin-artwork", drawAll);
}
