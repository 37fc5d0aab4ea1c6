#pragma once

// KestrinAU's parameters: ids, names, ranges, defaults and value strings.
// Values are in each parameter's own range (not 0 to 1). There is no
// parameter 17.

#include "AudioUnitTypes.h"

namespace kestrin_au {

enum : AudioUnitParameterID {
  kParam_Level = 0,
  kParam_Expression = 1,
  kParam_EffectAmount = 2,
  kParam_Brilliance = 3,
  kParam_PortamentoRate = 4,
  kParam_VibratoRepeatSpeed = 5,
  kParam_BendEffect = 6,
  kParam_WowEffect = 7,
  kParam_GrowlEffect = 8,
  kParam_BrillianceEffect = 9,
  kParam_VolumeEffect = 10,
  kParam_VibratoEffect = 11,
  kParam_RepeatSwitch = 12,
  kParam_PortamentoSwitch = 13,
  kParam_Legato = 14,
  kParam_NotePriority = 15,
  kParam_KeyboardOctaveTranspose = 16,
  kParam_Missing = 17,  // no parameter
  kParam_FirstVoiceSelector = 18,
  kParam_LastVoiceSelector = 32,
  kParam_BankSelector = 33,
  kParam_FirstKey = 34,
  kParam_LastKey = 70,
  kNumberOfParameterSlots = 71,
};

inline constexpr int kNumVoiceSelectors = 15;
inline constexpr int kNumKeys = 37;
inline constexpr int kKeyNoteOffset = 14;  // key id + 14 = MIDI note (48 to 84)

inline constexpr float kDefaultValue_Level = 0.8f;
inline constexpr float kMinimumValue_Level = 0.0f;
inline constexpr float kMaximumValue_Level = 1.0f;
inline constexpr float kDefaultValue_Expression = 1.0f;
inline constexpr float kMinimumValue_Expression = 0.0f;
inline constexpr float kMaximumValue_Expression = 1.0f;
inline constexpr float kDefaultValue_EffectAmount = 0.7f;
inline constexpr float kMinimumValue_EffectAmount = 0.0f;
inline constexpr float kMaximumValue_EffectAmount = 1.0f;
inline constexpr float kDefaultValue_Brilliance = 0.5f;
inline constexpr float kMinimumValue_Brilliance = 0.0f;
inline constexpr float kMaximumValue_Brilliance = 1.0f;
inline constexpr float kDefaultValue_PortamentoRate = 0.063f;
inline constexpr float kMinimumValue_PortamentoRate = 0.0f;
inline constexpr float kMaximumValue_PortamentoRate = 1.0f;
inline constexpr float kDefaultValue_VibratoRepeatSpeed = 4.45f;
inline constexpr float kMinimumValue_VibratoRepeatSpeed = 1.0f;
inline constexpr float kMaximumValue_VibratoRepeatSpeed = 10.0f;

// Names (CFString constants).
extern const CFStringRef kParamName_Level;
extern const CFStringRef kParamName_Expression;
extern const CFStringRef kParamName_EffectAmount;
extern const CFStringRef kParamName_Brilliance;
extern const CFStringRef kParamName_PortamentoRate;
extern const CFStringRef kParamName_VibratoRepeatSpeed;
extern const CFStringRef kParamName_BendEffect;
extern const CFStringRef kParamName_WowEffect;
extern const CFStringRef kParamName_GrowlEffect;
extern const CFStringRef kParamName_BrillianceEffect;
extern const CFStringRef kParamName_VolumeEffect;
extern const CFStringRef kParamName_VibratoEffect;
extern const CFStringRef kParamName_RepeatSwitch;
extern const CFStringRef kParamName_PortamentoSwitch;
extern const CFStringRef kParamName_Legato;
extern const CFStringRef kParamName_NotePriority;
extern const CFStringRef kParamName_KeyboardOctaveTranspose;
extern const CFStringRef kParamName_VoiceSelector;
extern const CFStringRef kParamName_BankSelector;
extern const CFStringRef kParamName_Key;

// Value strings.
extern const CFStringRef kMenuItem_Switch_OFF;
extern const CFStringRef kMenuItem_Switch_ON;
extern const CFStringRef kMenuItem_NotePriority_Low;
extern const CFStringRef kMenuItem_NotePriority_High;
extern const CFStringRef kMenuItem_NotePriority_Last;
extern const CFStringRef kMenuItem_OctaveTranspose_Down;
extern const CFStringRef kMenuItem_OctaveTranspose_Normal;
extern const CFStringRef kMenuItem_OctaveTranspose_High;

struct ParameterRow {
  CFStringRef name;
  AudioUnitParameterUnit unit;
  float minValue;
  float maxValue;
  float defaultValue;
  bool readWrite;
};

// The parameter's row, or false for id 17 and ids above 70.
bool parameterRow(AudioUnitParameterID id, ParameterRow& row);

}  // namespace kestrin_au
