/*
 * Looks up the fixed description of an audio unit parameter by its ID: display name, unit,
 * minimum, maximum, default value and a closing flag. Parameters with an entry of their own are
 * matched in a switch, while the voice selectors and the keys are matched afterwards as two ID
 * ranges. The lookup keeps no state between calls and takes its names from the string constants
 * defined first; the menu item strings beside them play no part in it.
 */
#include "KestrinParameters.h"

namespace kestrin_au {

// CFSTR yields constant strings that live as long as the program, so code that gets one of these
// references must not release it.
const CFStringRef kParamName_Level = CFSTR("Volume");
const CFStringRef kParamName_Expression = CFSTR("Expression");
const CFStringRef kParamName_EffectAmount = CFSTR("Effect Amount");
const CFStringRef kParamName_Brilliance = CFSTR("Brilliance");
const CFStringRef kParamName_PortamentoRate = CFSTR("Portamento Speed");
const CFStringRef kParamName_VibratoRepeatSpeed = CFSTR("Vibrato Repeat Speed");
const CFStringRef kParamName_BendEffect = CFSTR("Bend Effect Switch");
const CFStringRef kParamName_WowEffect = CFSTR("Wow Effect Switch");
const CFStringRef kParamName_GrowlEffect = CFSTR("Growl Effect Switch");
const CFStringRef kParamName_BrillianceEffect = CFSTR("Brilliance Effect Switch");
const CFStringRef kParamName_VolumeEffect = CFSTR("Volume Effect Switch");
const CFStringRef kParamName_VibratoEffect = CFSTR("Vibrato Effect Switch");
const CFStringRef kParamName_RepeatSwitch = CFSTR("Repeat Switch");
const CFStringRef kParamName_PortamentoSwitch = CFSTR("Portamento Switch");
const CFStringRef kParamName_Legato = CFSTR("Legato Switch");
const CFStringRef kParamName_NotePriority = CFSTR("Note Priority");
const CFStringRef kParamName_KeyboardOctaveTranspose = CFSTR("Octave Transpose");
const CFStringRef kParamName_VoiceSelector = CFSTR("Voice Selector");
const CFStringRef kParamName_BankSelector = CFSTR("Bank Selector");
const CFStringRef kParamName_Key = CFSTR("Key");

// The item counts agree with the indexed ranges in parameterRow: two for a switch (0 to 1), three
// each for note priority and octave transpose (0 to 2). Adding an item means raising that maximum
// too.
const CFStringRef kMenuItem_Switch_OFF = CFSTR("Off");
const CFStringRef kMenuItem_Switch_ON = CFSTR("On");
const CFStringRef kMenuItem_NotePriority_Low = CFSTR("Low");
const CFStringRef kMenuItem_NotePriority_High = CFSTR("High");
const CFStringRef kMenuItem_NotePriority_Last = CFSTR("Last");
const CFStringRef kMenuItem_OctaveTranspose_Down = CFSTR("-1");
const CFStringRef kMenuItem_OctaveTranspose_Normal = CFSTR("Normal");
const CFStringRef kMenuItem_OctaveTranspose_High = CFSTR("+1");

// Returns true after filling the whole of `s`; for an unknown ID it returns false and leaves `s`
// as it was, so check the result before reading the row.
bool parameterRow(AudioUnitParameterID id, ParameterRow& s) {
  constexpr auto generic = kAudioUnitParameterUnit_Generic;
  constexpr auto indexed = kAudioUnitParameterUnit_Indexed;
  switch (id) {
    case kParam_Level:
      s = {kParamName_Level,    generic, kMinimumValue_Level, kMaximumValue_Level,
           kDefaultValue_Level, true};
      return true;
    case kParam_Expression:
      s = {kParamName_Expression,    generic, kMinimumValue_Expression, kMaximumValue_Expression,
           kDefaultValue_Expression, false};
      return true;
    case kParam_EffectAmount:
      s = {kParamName_EffectAmount,    generic,
           kMinimumValue_EffectAmount, kMaximumValue_EffectAmount,
           kDefaultValue_EffectAmount, true};
      return true;
    case kParam_Brilliance:
      s = {kParamName_Brilliance,    generic, kMinimumValue_Brilliance, kMaximumValue_Brilliance,
           kDefaultValue_Brilliance, true};
      return true;
    case kParam_PortamentoRate:
      s = {kParamName_PortamentoRate,    generic,
           kMinimumValue_PortamentoRate, kMaximumValue_PortamentoRate,
           kDefaultValue_PortamentoRate, true};
      return true;
    case kParam_VibratoRepeatSpeed:
      s = {kParamName_VibratoRepeatSpeed,    generic,
           kMinimumValue_VibratoRepeatSpeed, kMaximumValue_VibratoRepeatSpeed,
           kDefaultValue_VibratoRepeatSpeed, true};
      return true;
    case kParam_BendEffect:
    case kParam_WowEffect:
    case kParam_GrowlEffect:
    case kParam_BrillianceEffect:
    case kParam_VolumeEffect:
    case kParam_VibratoEffect:
    case kParam_RepeatSwitch:
    case kParam_PortamentoSwitch:
    case kParam_Legato: {
      // Indexed by distance from kParam_BendEffect, so these nine IDs must stay consecutive and in
      // table order: an ID two above it picks the third entry, the growl name.
      static const CFStringRef* const kNames[] = {
          &kParamName_BendEffect,       &kParamName_WowEffect,        &kParamName_GrowlEffect,
          &kParamName_BrillianceEffect, &kParamName_VolumeEffect,     &kParamName_VibratoEffect,
          &kParamName_RepeatSwitch,     &kParamName_PortamentoSwitch, &kParamName_Legato};
      s = {*kNames[id - kParam_BendEffect], indexed, 0.0f, 1.0f, 0.0f, true};
      return true;
    }
    case kParam_NotePriority:
      s = {kParamName_NotePriority, indexed, 0.0f, 2.0f, 2.0f, true};
      return true;
    // The default 1 is the middle of 0 to 2, leaving one step either way.
    case kParam_KeyboardOctaveTranspose:
      s = {kParamName_KeyboardOctaveTranspose, indexed, 0.0f, 2.0f, 1.0f, true};
      return true;
    case kParam_BankSelector:
      s = {kParamName_BankSelector, indexed, 0.0f, 1.0f, 0.0f, false};
      return true;
    // Leaves the switch without returning, so that the range checks below still get their turn.
    default:
      break;
  }
  // The selectors share one name and differ only in default: the first starts at 1, the others at
  // 0, so exactly one is on initially.
  if (id >= kParam_FirstVoiceSelector && id <= kParam_LastVoiceSelector) {
    s = {kParamName_VoiceSelector,
         indexed,
         0.0f,
         1.0f,
         id == kParam_FirstVoiceSelector ? 1.0f : 0.0f,
         false};
    return true;
  }
  // Keys also share a single name, so a row alone does not tell which key it describes.
  if (id >= kParam_FirstKey && id <= kParam_LastKey) {
    s = {kParamName_Key, indexed, 0.0f, 1.0f, 0.0f, false};
    return true;
  }
  return false;
}

}  // namespace kestrin_au
