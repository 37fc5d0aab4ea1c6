#pragma once

// The organ's 61 factory presets, programs 0 to 60: a name, the nine upper
// drawbars as digits '0' to '8', and 14 switches as '0' or '1'.

struct OrganFactoryPreset {
  const char* name;
  const char* drawbars;  // Udrawb1 .. Udrawb9
  const char* switches;  // the parameters of kOrganPresetSwitches, in order
};

inline constexpr int kOrganFactoryPresetCount = 61;
extern const OrganFactoryPreset kOrganFactoryPresets[kOrganFactoryPresetCount];

// The parameter each switch character sets.
inline constexpr int kOrganPresetSwitches[14] = {24, 25, 26, 27, 28, 29, 30,
                                                 32, 34, 52, 53, 62, 66, 67};

// The parameter value of a drawbar digit: 1 for '8', else digit / 8 + 0.001.
inline constexpr float organDrawbarValue(char digit) {
  const int d = digit - '0';
  return d == 8 ? 1.0f : static_cast<float>(d) * 0.125f + 0.001f;
}
