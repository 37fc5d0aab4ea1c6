#pragma once

// Where the Dravik editor's controls lie, which bitmaps they show and how the
// bitmaps are cut into frames; shared by the editor and the program that draws
// its artwork, so that the panel's labels, the knob caps and the controls
// always meet.

#include <cstdint>

#include "LayoutTypes.h"

namespace organ_layout {

using qnl::layout::BitmapSize;
using qnl::layout::Box;

constexpr int32_t kEditorWidth = 700;
constexpr int32_t kEditorHeight = 413;

// Bitmap resources.
enum BitmapId : int32_t {
  kBackground = 128,
  kBlackKey = 129,
  kWhiteKeyC = 130,  // C, D, E, F, G, A, B: 130 to 136
  kTopKey = 137,
  kPedalNatural = 138,
  kPedalSharp = 139,
  kDrawbarWhite = 140,
  kDrawbarBrown = 141,
  kDrawbarBlack = 142,
  kFirstTab = 143,  // the 18 stop tabs: 143 to 160
  kLastTab = 160,
  kExpressionPedal = 161,
  kMotorSwitch = 162,
  kMotorLamp = 163,
  kRotorRocker = 164,
  kSpeedRocker = 165,
  kTubeRocker = 166,
  kKnobHandle = 167,
  kMidiPageButton = 168,
  kRotaryPageButton = 169,
  kMiscPageButton = 170,
  kMidiPanel = 171,
  kRotaryPanel = 172,
  kMiscPanel = 173,
  kFirstBitmap = 128,
  kLastBitmap = 173,
};

// Frame heights of the film strips.
constexpr int32_t kBlackKeyFrame = 57;
constexpr int32_t kWhiteKeyFrame = 83;
constexpr int32_t kPedalNaturalFrame = 40;
constexpr int32_t kPedalSharpFrame = 26;
constexpr int32_t kDrawbarFrame = 65;
constexpr int32_t kDrawbarFrames = 9;
constexpr int32_t kTabFrame = 30;
constexpr int32_t kPedalFrame = 55;
constexpr int32_t kPedalFrames = 16;
constexpr int32_t kMotorSwitchFrame = 19;
constexpr int32_t kLampFrame = 12;
constexpr int32_t kRockerFrame = 37;
constexpr int32_t kPageButtonFrame = 10;

constexpr BitmapSize bitmapSize(int32_t id) {
  if (id == kBackground) return {id, kEditorWidth, kEditorHeight};
  if (id == kBlackKey) return {id, 12, 2 * kBlackKeyFrame};
  if (id >= kWhiteKeyC && id <= kTopKey) return {id, 15, 2 * kWhiteKeyFrame};
  if (id == kPedalNatural) return {id, 12, 2 * kPedalNaturalFrame};
  if (id == kPedalSharp) return {id, 11, 2 * kPedalSharpFrame};
  if (id >= kDrawbarWhite && id <= kDrawbarBlack) return {id, 11, kDrawbarFrames * kDrawbarFrame};
  if (id >= kFirstTab && id <= kLastTab) return {id, 18, 2 * kTabFrame};
  if (id == kExpressionPedal) return {id, 36, kPedalFrames * kPedalFrame};
  if (id == kMotorSwitch) return {id, 15, 2 * kMotorSwitchFrame};
  if (id == kMotorLamp) return {id, 12, 2 * kLampFrame};
  if (id >= kRotorRocker && id <= kTubeRocker) return {id, 25, 2 * kRockerFrame};
  if (id == kKnobHandle) return {id, 3, 3};
  if (id >= kMidiPageButton && id <= kMiscPageButton) return {id, 26, 2 * kPageButtonFrame};
  if (id >= kMidiPanel && id <= kMiscPanel) return {id, 121, 61};
  return {id, 0, 0};
}

// ---------------------------------------------------------------- tags

constexpr int32_t kUpperKeyTag = 500;  // 500 to 543
constexpr int32_t kLowerKeyTag = 600;  // 600 to 643
constexpr int32_t kPedalKeyTag = 700;  // 700 to 712
constexpr int32_t kManualKeys = 44;
constexpr int32_t kPedalKeys = 13;
constexpr int32_t kLowerPresetTag = 800;  // 800, 801
constexpr int32_t kUpperPresetTag = 802;  // 802 to 805
constexpr int32_t kMidiPageButtonTag = 2000;
constexpr int32_t kRotaryPageButtonTag = 2001;
constexpr int32_t kMiscPageButtonTag = 2002;
constexpr int32_t kMidiPanelTag = 2003;
constexpr int32_t kRotaryPanelTag = 2004;
constexpr int32_t kMiscPanelTag = 2005;

// ---------------------------------------------------------------- controls

struct KnobPlace {
  int32_t tag;
  int32_t left, top;
};
constexpr int32_t kKnobSize = 16;

// Knobs on the main background.
constexpr KnobPlace kVolumeKnob{0, 590, 96};
constexpr KnobPlace kDriveKnobs[3] = {{63, 124, 222}, {64, 124, 244}, {65, 124, 266}};

constexpr Box kMotorLampBox{628, 98, 640, 110};
constexpr Box kMotorSwitchBox{647, 94, 662, 113};
constexpr Box kExpressionBox{482, 354, 518, 409};

struct RockerPlace {
  int32_t tag, left, bitmap;
};
constexpr int32_t kRockerTop = 233;
constexpr int32_t kRockerBottom = 270;
constexpr int32_t kRockerWidth = 25;
constexpr RockerPlace kRockers[3] = {
    {52, 33, kRotorRocker}, {53, 58, kSpeedRocker}, {62, 93, kTubeRocker}};

// Stop tabs, left to right.
struct TabPlace {
  int32_t tag, left, bitmap;
};
constexpr int32_t kTabTop = 91;
constexpr int32_t kTabBottom = 121;
constexpr int32_t kTabWidth = 18;
constexpr int32_t kNumTabs = 19;
constexpr TabPlace kTabs[kNumTabs] = {
    {66, 48, 159},   {67, 67, 160},   {800, 120, 145}, {801, 139, 146}, {802, 183, 145},
    {803, 202, 154}, {804, 221, 144}, {805, 240, 147}, {24, 284, 148},  {25, 303, 149},
    {26, 322, 150},  {27, 341, 151},  {28, 385, 156},  {29, 404, 157},  {30, 423, 155},
    {31, 467, 152},  {32, 486, 153},  {33, 530, 158},  {34, 549, 143}};

// The words on each stop tab's bitmap (143 to 160), one to three short lines:
// a tab is 18 pixels wide, so a long word is broken by its syllables. The
// lower and upper drawbar tabs share bitmap 145.
struct TabLabel {
  const char* lines[3];  // null after the last line
};
constexpr TabLabel kTabLabels[kLastTab - kFirstTab + 1] = {
    {"BRIL-", "LI-", "ANCE"},  // 143 brilliance
    {"CLA-", "RI-", "NET"},    // 144 clarinet
    {"DRAW-", "BARS"},         // 145 drawbars
    {"EN-", "SEM-", "BLE"},    // 146 ensemble
    {"FULL", "ORGAN"},         // 147 full organ
    {"PERC", "2ND"},           // 148 percussion 2nd
    {"PERC", "3RD"},           // 149 percussion 3rd
    {"PERC", "FAST"},          // 150 percussion fast
    {"PERC", "SOFT"},          // 151 percussion soft
    {"REV", "I"},              // 152 reverb I
    {"REV", "II"},             // 153 reverb II
    {"TRUM-", "PET"},          // 154 trumpet
    {"VIB", "CHOR"},           // 155 vibrato chorus
    {"VIB", "NORM"},           // 156 vibrato normal
    {"VIB", "SMALL"},          // 157 vibrato small
    {"VOL", "SOFT"},           // 158 volume soft
    {"HAR-", "MO-", "NICS"},   // 159 harmonics
    {"KEY", "CLICK"},          // 160 key click
};

// Drawbars: left to right, lower 6 to 12, pedal 5, upper 13 to 21.
struct DrawbarPlace {
  int32_t tag, left, bitmap;
  const char* footage;
};
constexpr int32_t kDrawbarTop = 123;
constexpr int32_t kDrawbarBottom = 188;
constexpr int32_t kDrawbarWidth = 11;
constexpr int32_t kNumDrawbars = 17;
constexpr DrawbarPlace kDrawbars[kNumDrawbars] = {
    {6, 36, kDrawbarWhite, "8"},         {7, 48, kDrawbarWhite, "4"},
    {8, 60, kDrawbarBlack, "2\u2154"},   {9, 72, kDrawbarWhite, "2"},
    {10, 84, kDrawbarBlack, "1\u2157"},  {11, 96, kDrawbarBlack, "1\u2153"},
    {12, 108, kDrawbarWhite, "1"},       {5, 128, kDrawbarBrown, "8"},
    {13, 148, kDrawbarBrown, "16"},      {14, 160, kDrawbarBrown, "5\u2153"},
    {15, 172, kDrawbarWhite, "8"},       {16, 184, kDrawbarWhite, "4"},
    {17, 196, kDrawbarBlack, "2\u2154"}, {18, 208, kDrawbarWhite, "2"},
    {19, 220, kDrawbarBlack, "1\u2157"}, {20, 232, kDrawbarBlack, "1\u2153"},
    {21, 244, kDrawbarWhite, "1"}};
// Handle height and where the handle of position k (0 pushed in, 8 out) lies
// in its frame: its top at k x kDrawbarTravel / 8.
constexpr int32_t kDrawbarHandle = 12;
constexpr int32_t kDrawbarTravel = kDrawbarFrame - kDrawbarHandle;

// ---------------------------------------------------------------- keys

struct Origin {
  int32_t x, y;
};
constexpr Origin kUpperOrigin{268, 126};
constexpr Origin kLowerOrigin{165, 216};
constexpr int32_t kGroupWidth = 105;
constexpr int32_t kNaturalWidth = 15;
constexpr int32_t kNaturalHeight = 83;
constexpr int32_t kSharpWidth = 12;
constexpr int32_t kSharpHeight = 57;
constexpr int32_t kSharpRaise = 3;

// Pitch class i mod 12 of a manual key, counted from F.
constexpr bool manualKeyIsSharp(int32_t i) {
  const int32_t c = i % 12;
  return c == 1 || c == 3 || c == 5 || c == 8 || c == 10;
}
// Place of a natural among the naturals of its group (F 0 ... E 6).
constexpr int32_t kNaturalPlace[12] = {0, -1, 1, -1, 2, -1, 3, 4, -1, 5, -1, 6};
// Left of a sharp within its group.
constexpr int32_t kSharpLeft[12] = {-1, 7, -1, 24, -1, 41, -1, -1, 68, -1, 85, -1};
// Bitmap of a natural by pitch class (F 133, G 134, A 135, B 136, C 130, D 131, E 132).
constexpr int32_t kNaturalBitmap[12] = {133, -1, 134, -1, 135, -1, 136, 130, -1, 131, -1, 132};

constexpr Box manualKeyBox(const Origin& o, int32_t i) {
  if (i == kManualKeys - 1)
    return {o.x + 375, o.y, o.x + 375 + kNaturalWidth, o.y + kNaturalHeight};
  const int32_t g = i / 12, c = i % 12;
  if (manualKeyIsSharp(i)) {
    const int32_t x = o.x + kGroupWidth * g + kSharpLeft[c];
    return {x, o.y - kSharpRaise, x + kSharpWidth, o.y - kSharpRaise + kSharpHeight};
  }
  const int32_t x = o.x + kGroupWidth * g + kNaturalWidth * kNaturalPlace[c];
  return {x, o.y, x + kNaturalWidth, o.y + kNaturalHeight};
}
constexpr int32_t manualKeyBitmap(int32_t i) {
  if (i == kManualKeys - 1) return kTopKey;
  return manualKeyIsSharp(i) ? kBlackKey : kNaturalBitmap[i % 12];
}

// The cut-outs of each natural's bitmap (130 C to 136 B): the widths the
// neighbouring sharps take from its left and right over their length.
struct Cut {
  int32_t left, right;
};
constexpr Cut kNaturalCuts[7] = {{0, 7}, {5, 5}, {7, 0}, {0, 8}, {4, 6}, {6, 4}, {8, 0}};
constexpr int32_t kCutDepth = kSharpHeight - kSharpRaise;

// Pedalboard: C, C#, D, D#, E, F, F#, G, G#, A, A#, B, C.
constexpr int32_t kPedalLeft = 80;
constexpr int32_t kPedalTop = 370;
constexpr int32_t kPedalPitch = 28;
constexpr bool pedalKeyIsSharp(int32_t i) {
  const int32_t c = i % 12;
  return c == 1 || c == 3 || c == 6 || c == 8 || c == 10;
}
constexpr Box pedalKeyBox(int32_t i) {
  constexpr int32_t kNaturalOf[13] = {0, 0, 1, 1, 2, 3, 3, 4, 4, 5, 5, 6, 7};
  const int32_t x = kPedalLeft + kPedalPitch * kNaturalOf[i];
  if (pedalKeyIsSharp(i)) return {x + 14, kPedalTop, x + 14 + 11, kPedalTop + kPedalSharpFrame};
  return {x, kPedalTop, x + 12, kPedalTop + kPedalNaturalFrame};
}

// ---------------------------------------------------------------- settings area

constexpr Box kPageButtons[3] = {{598, 217, 624, 227},   // 2002 miscellaneous
                                 {625, 217, 651, 227},   // 2001 rotary
                                 {652, 217, 678, 227}};  // 2000 MIDI
constexpr Box kPanelBox{558, 227, 679, 288};
// The area the page switch redraws.
constexpr Box kPanelArea{556, 224, 680, 290};

constexpr KnobPlace kMiscKnobs[5] = {
    {68, 587, 232}, {69, 633, 232}, {2, 596, 261}, {3, 624, 261}, {4, 652, 261}};
constexpr KnobPlace kRotaryKnobs[8] = {{58, 569, 235}, {56, 597, 235}, {57, 625, 235},
                                       {60, 653, 235}, {61, 569, 262}, {59, 597, 262},
                                       {55, 625, 262}, {54, 653, 262}};
constexpr const char* kRotaryLabels[8] = {"TREBLE", "WIDTH", "DEPTH",     "VELOCITY",
                                          "BASS",   "WIDTH", "CROSSOVER", "GAIN"};

// MIDI page: rows upper, lower, pedal; columns channel, semitone, octave,
// low limit, high limit.
constexpr int32_t kMenuRowTop[3] = {246, 261, 276};
constexpr int32_t kMenuHeight = 10;
struct MenuColumn {
  int32_t left, width, firstTag;
};
constexpr MenuColumn kMenuColumns[5] = {
    {578, 12, 37}, {596, 12, 40}, {612, 12, 43}, {630, 22, 46}, {655, 22, 49}};

}  // namespace organ_layout
