#pragma once

// Where the KestrinVst editor's controls lie and which bitmaps they use;
// shared by the editor and the program that draws its artwork, so that the
// panel's labels and the controls always meet.

#include <cstdint>

#include "LayoutTypes.h"

namespace kestrin_layout {

using qnl::layout::BitmapSize;
using qnl::layout::Box;

constexpr int32_t kEditorWidth = 898;
constexpr int32_t kEditorHeight = 288;

// Bitmap resources.
enum BitmapId : int32_t {
  kBackground = 128,
  kSliderGroove = 129,
  kSliderHandle = 130,
  kOctaveSwitch = 131,
  kNotePrioritySwitch = 132,
  kLegatoSwitch = 133,
  kEffectButton = 134,
  kVoiceButton = 135,
  kBlackKey = 136,
  kWhiteKeyC = 137,  // C, D, E, F, G, A, B: 137 to 143
  kTopKey = 144,
  kPlateA = 145,  // in the library, never loaded by the editor
  kPlateB = 146,
  kKnob = 147,
};

constexpr BitmapSize kBitmapSizes[] = {
    {kBackground, 898, 288},
    {kSliderGroove, 9, 60},
    {kSliderHandle, 7, 10},
    {kOctaveSwitch, 9, 114},
    {kNotePrioritySwitch, 9, 114},
    {kLegatoSwitch, 9, 52},
    {kEffectButton, 18, 40},
    {kVoiceButton, 18, 40},
    {kBlackKey, 17, 176},
    {137, 23, 260},
    {138, 23, 260},
    {139, 23, 260},
    {140, 23, 260},
    {141, 23, 260},
    {142, 23, 260},
    {143, 23, 260},
    {kTopKey, 23, 260},
    {kPlateA, 550, 286},
    {kPlateB, 550, 286},
    {kKnob, 31, 2015},
};

// Frame heights of the film strips.
constexpr int32_t kSwitch3FrameHeight = 38;
constexpr int32_t kSwitch2FrameHeight = 26;
constexpr int32_t kButtonFrameHeight = 20;
constexpr int32_t kBlackKeyFrameHeight = 88;
constexpr int32_t kWhiteKeyFrameHeight = 130;
constexpr int32_t kKnobFrames = 65;
constexpr int32_t kKnobFrameHeight = 31;

// Sliders, in the order the editor holds and adds them: "Level",
// "Brillian", "Effect", "Portamen".
constexpr int32_t kSliderTags[4] = {0, 3, 2, 4};
constexpr int32_t kSliderLeft[4] = {51, 93, 135, 177};
constexpr int32_t kSliderTop = 185;
constexpr int32_t kSliderBottom = 245;
constexpr int32_t kSliderWidth = 9;
constexpr int32_t kSliderMinPos = 185;  // handle top at value 1
constexpr int32_t kSliderMaxPos = 235;  // handle top at value 0
constexpr int32_t kSliderHandleOffsetX = 1;

constexpr Box kKnobBox{209, 83, 240, 114};
constexpr Box kOctaveBox{233, 203, 242, 241};
constexpr Box kNotePriorityBox{838, 175, 847, 213};
constexpr Box kLegatoBox{838, 238, 847, 264};

// Buttons: effect buttons for tags 6 to 13, voice buttons for tags 17 to 31,
// the bank button (tag 32).
constexpr int32_t kButtonTop = 89;
constexpr int32_t kButtonBottom = 109;
constexpr int32_t kButtonWidth = 18;
constexpr int32_t kEffectLeft[8] = {39, 66, 93, 120, 147, 174, 251, 590};
constexpr int32_t kVoiceLeft[15] = {292, 319, 346, 391, 418, 463, 490, 517,
                                    544, 633, 660, 705, 732, 759, 798};
constexpr int32_t kBankLeft = 837;

// The keyboard: key k (0 to 36) plays note 48 + k.
constexpr int32_t kNumKeys = 37;
constexpr bool isBlackKey(int32_t k) {
  const int32_t pc = k % 12;
  return pc == 1 || pc == 3 || pc == 6 || pc == 8 || pc == 10;
}
// The key's place among the white keys (for a white key).
constexpr int32_t whiteIndex(int32_t k) {
  constexpr int32_t kPlace[12] = {0, 0, 1, 1, 2, 3, 3, 4, 4, 5, 5, 6};
  return (k / 12) * 7 + kPlace[k % 12];
}
constexpr Box keyBox(int32_t k) {
  if (isBlackKey(k)) {
    constexpr int32_t kFirstOctave[12] = {0, 309, 0, 338, 0, 0, 380, 0, 407, 0, 435, 0};
    const int32_t x = kFirstOctave[k % 12] + 168 * (k / 12);
    return {x, 150, x + 17, 238};
  }
  const int32_t left = 297 + 24 * whiteIndex(k);
  return {left, 157, left + 23, 287};
}
// The bitmap of key k.
constexpr int32_t keyBitmap(int32_t k) {
  if (k == kNumKeys - 1) return kTopKey;
  if (isBlackKey(k)) return kBlackKey;
  constexpr int32_t kByPitchClass[12] = {137, 0, 138, 0, 139, 140, 0, 141, 0, 142, 0, 143};
  return kByPitchClass[k % 12];
}

}  // namespace kestrin_layout
