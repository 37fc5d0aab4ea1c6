#pragma once

// Where Pellory's editor controls lie, which bitmaps they draw and how the
// 68 keys are laid out; shared by the editor and the program that draws its
// artwork, so that the panel's labels and the controls always meet.

#include <cstdint>

#include "LayoutTypes.h"

namespace piano_layout {

using qnl::layout::BitmapSize;
using qnl::layout::Box;

constexpr int32_t kEditorWidth = 680;
constexpr int32_t kEditorHeight = 270;

// Bitmap resources.
enum BitmapId : int32_t {
  kBackground = 128,     // page 0
  kSharpKey = 129,       // every sharp
  kNaturalKeyC = 130,    // C, D, E, F, G, A, B: 130 to 136
  kTopKey = 137,         // the top C
  kVoicingSwitch = 138,  // tag k: 138 + k
  kBassSliderBack = 145,
  kVolSliderBack = 146,
  kBassHandle = 147,
  kVolHandle = 148,
  kPhaserSwitch = 150,
  kChorusSwitch = 151,
  kReverbSwitch = 152,
  kToPage1Button = 153,
  kToPage0Button = 154,
  kKnob = 156,
  kPage1Background = 157,
};

constexpr BitmapSize kBitmapSizes[] = {
    {kBackground, 680, 270},
    {kSharpKey, 12, 114},
    {130, 15, 166},
    {131, 15, 166},
    {132, 15, 166},
    {133, 15, 166},
    {134, 15, 166},
    {135, 15, 166},
    {136, 15, 166},
    {kTopKey, 15, 166},
    {138, 46, 198},
    {139, 46, 198},
    {140, 46, 198},
    {141, 46, 198},
    {142, 46, 198},
    {143, 46, 198},
    {144, 46, 198},
    {kBassSliderBack, 30, 103},
    {kVolSliderBack, 30, 103},
    {kBassHandle, 30, 18},
    {kVolHandle, 30, 18},
    {kPhaserSwitch, 39, 26},
    {kChorusSwitch, 39, 26},
    {kReverbSwitch, 39, 26},
    {kToPage1Button, 39, 26},
    {kToPage0Button, 39, 26},
    {kKnob, 31, 2015},
    {kPage1Background, 680, 270},
};

// Tags besides the parameter indices 0 to 20.
constexpr int32_t kFirstKeyTag = 500;
constexpr int32_t kLastKeyTag = 567;
constexpr int32_t kToPage0Tag = 3002;
constexpr int32_t kPage1BackgroundTag = 3003;
constexpr int32_t kToPage1Tag = 3004;

// Sliders: handle tops from kSliderMinPos to kSliderMaxPos (value 1 at the top).
constexpr Box kBassSliderBox{65, 24, 95, 127};
constexpr Box kVolSliderBox{585, 24, 615, 127};
constexpr int32_t kSliderHandleHeight = 18;
constexpr int32_t kSliderMinPos = 24;
constexpr int32_t kSliderMaxPos = 24 + 103 - kSliderHandleHeight;  // 109

// Voicing switches, tag k (0 to 6) at voicingSwitchBox(k).
constexpr int32_t kNumVoicingSwitches = 7;
constexpr int32_t kVoicingFrameHeight = 99;
constexpr Box voicingSwitchBox(int32_t k) {
  return {180 + 46 * k, 26, 226 + 46 * k, 125};
}

// Effect switches and the page buttons: two frames of 13 pixels.
constexpr int32_t kSmallFrameHeight = 13;
constexpr Box kReverbSwitchBox{624, 194, 663, 207};
constexpr Box kPhaserSwitchBox{624, 208, 663, 221};
constexpr Box kChorusSwitchBox{624, 222, 663, 235};
constexpr Box kPageButtonBox{624, 247, 663, 260};

// Knobs of page 1: 31 x 31, 65 frames, centred on their point.
constexpr int32_t kKnobSize = 31;
constexpr int32_t kKnobFrames = 65;
struct KnobPlace {
  int32_t tag, x, y;
};
// In the order open() builds them.
constexpr KnobPlace kKnobs[9] = {
    {16, 80, 79},  {17, 130, 79}, {18, 180, 79},  {13, 315, 79},  {14, 377, 79},
    {10, 530, 79}, {11, 590, 79}, {19, 315, 215}, {20, 377, 215},
};
constexpr Box knobBox(const KnobPlace& k) {
  return {k.x - kKnobSize / 2, k.y - kKnobSize / 2, k.x - kKnobSize / 2 + kKnobSize,
          k.y - kKnobSize / 2 + kKnobSize};
}

// The keyboard: key k (0 to 67, tag 500 + k) plays MIDI note k + 29, from F
// to the top C; 40 naturals and 28 sharps.
constexpr int32_t kNumKeys = 68;
constexpr int32_t kFirstKeyNote = 29;
constexpr int32_t kNaturalTop = 187;
constexpr int32_t kNaturalBottom = 270;
constexpr int32_t kNaturalWidth = 15;
constexpr int32_t kNaturalFrameHeight = 83;
constexpr int32_t kKeyboardLeft = 17;
constexpr int32_t kSharpTop = 184;
constexpr int32_t kSharpBottom = 241;
constexpr int32_t kSharpWidth = 12;
constexpr int32_t kSharpFrameHeight = 57;

// Pitch class of key k: 0 C, 1 C sharp, ... 11 B.
constexpr int32_t pitchClass(int32_t k) {
  return (k + kFirstKeyNote) % 12;
}
constexpr bool isSharp(int32_t k) {
  const int32_t p = pitchClass(k);
  return p == 1 || p == 3 || p == 6 || p == 8 || p == 10;
}
// How many naturals lie left of key k.
constexpr int32_t naturalsBefore(int32_t k) {
  int32_t n = 0;
  for (int32_t i = 0; i < k; ++i)
    if (!isSharp(i)) ++n;
  return n;
}
// A sharp's left edge lies this far right of the natural below its name
// (C sharp over C, ...).
constexpr int32_t sharpOffset(int32_t pc) {
  switch (pc) {
    case 1:
      return 8;
    case 3:
      return 10;
    case 6:
      return 7;
    case 8:
      return 9;
    default:
      return 11;
  }
}
constexpr Box keyBox(int32_t k) {
  if (isSharp(k)) {
    const int32_t left =
        kKeyboardLeft + kNaturalWidth * (naturalsBefore(k) - 1) + sharpOffset(pitchClass(k));
    return {left, kSharpTop, left + kSharpWidth, kSharpBottom};
  }
  const int32_t left = kKeyboardLeft + kNaturalWidth * naturalsBefore(k);
  return {left, kNaturalTop, left + kNaturalWidth, kNaturalBottom};
}
// The bitmap of key k.
constexpr int32_t keyBitmap(int32_t k) {
  if (k == kNumKeys - 1) return kTopKey;
  if (isSharp(k)) return kSharpKey;
  constexpr int32_t kByPitchClass[12] = {0, -1, 1, -1, 2, 3, -1, 4, -1, 5, -1, 6};
  return kNaturalKeyC + kByPitchClass[pitchClass(k)];
}
constexpr int32_t keyFrameHeight(int32_t k) {
  return isSharp(k) ? kSharpFrameHeight : kNaturalFrameHeight;
}

// The order in which keys join the frame: for each of the five groups of
// twelve keys from key 0, 12, 24, 36 and 48, its seven naturals and then its
// five sharps; then the last eight keys the same way (naturals, then
// sharps), so that every sharp lies over the naturals beside it and takes
// the clicks on it.
constexpr int32_t keyAddOrder(int32_t i) {
  int32_t seen = 0;
  for (int32_t group = 0; group < kNumKeys; group += 12) {
    const int32_t end = group + 12 < kNumKeys ? group + 12 : kNumKeys;
    for (int32_t pass = 0; pass < 2; ++pass)
      for (int32_t k = group; k < end; ++k)
        if (isSharp(k) == (pass == 1) && seen++ == i) return k;
  }
  return -1;
}

}  // namespace piano_layout
