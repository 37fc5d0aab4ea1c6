#pragma once

// The piano's parameters and its MIDI controller map, as tables: one row per
// parameter (name, default, what a value drives) and one row per mapped
// controller (what it sets and how its value is scaled).

#include <cstdint>

namespace piano {

enum Param : int32_t {
  kPiano = 0,
  kPianoPP,
  kHarpsi,
  kHarpsiPP,
  kLute,
  kOrganMod,
  kAccenter,
  kVolume,
  kBass,
  kChorus,
  kChorusSpeed,
  kChorusDepth,
  kPhaser,
  kPhaserSpeed,
  kPhaserDepth,
  kReverb,
  kReverbDepth,
  kReverbSize,
  kReverbFilter,
  kVelocityOffset,
  kVelocitySensitivity,
  kNumParams,
};

// What a parameter's value drives.
enum class Target : uint8_t {
  // Tone generator switches (on above 0.5).
  PianoSwitch,
  PianoPPSwitch,
  HarpsiSwitch,
  HarpsiPPSwitch,
  LuteSwitch,
  OrganModSwitch,
  AccenterSwitch,
  // Output section.
  Volume,
  Bass,
  ChorusSwitch,
  ChorusSpeed,
  ChorusDepth,
  PhaserSwitch,
  PhaserSpeed,
  PhaserDepth,
  ReverbSwitch,
  ReverbDepth,
  ReverbSize,
  ReverbFilter,
  // The part's velocity curve.
  VelocityOffset,
  VelocitySensitivity,
};

struct ParameterInfo {
  const char* name;  // the host sees at most 8 characters
  float defaultValue;
  Target target;
};

inline constexpr ParameterInfo kParameters[kNumParams] = {
    {"Piano", 1.0f, Target::PianoSwitch},
    {"PianoPP", 0.0f, Target::PianoPPSwitch},
    {"Harpsi", 0.0f, Target::HarpsiSwitch},
    {"HarpsiPP", 0.0f, Target::HarpsiPPSwitch},
    {"Lute", 0.0f, Target::LuteSwitch},
    {"OrganMod", 0.0f, Target::OrganModSwitch},
    {"Accenter", 0.0f, Target::AccenterSwitch},
    {"Vol", 0.7f, Target::Volume},
    {"Bass", 0.5f, Target::Bass},
    {"Chorus", 0.0f, Target::ChorusSwitch},
    {"ChSpeed", 0.6f, Target::ChorusSpeed},
    {"ChDepth", 0.6f, Target::ChorusDepth},
    {"Phaser", 0.0f, Target::PhaserSwitch},
    {"PhSpeed", 0.3f, Target::PhaserSpeed},
    {"PhDepth", 0.7f, Target::PhaserDepth},
    {"Reverb", 0.0f, Target::ReverbSwitch},
    {"RevDepth", 0.5f, Target::ReverbDepth},
    {"RevSize", 0.5f, Target::ReverbSize},
    {"RevFilter", 0.5f, Target::ReverbFilter},
    {"VelOff", 0.0f, Target::VelocityOffset},
    {"VelySens", 1.0f, Target::VelocitySensitivity},
};

// Switch parameters are on above 0.5 (0.5 itself is off).
inline bool switchOn(float value) {
  return value > 0.5f;
}

// How a controller's value 0 to 127 becomes a parameter value.
enum class Scale : uint8_t {
  Linear,   // v x 1/127
  Eighths,  // in eighths: trunc((v + 1) x 8/127) / 8
};

struct ControllerInfo {
  uint8_t controller;
  Param param;
  Scale scale;
};

inline constexpr ControllerInfo kControllerMap[] = {
    {7, kVolume, Scale::Linear},     {12, kReverb, Scale::Eighths},
    {13, kPhaser, Scale::Eighths},   {14, kChorus, Scale::Eighths},
    {16, kPiano, Scale::Eighths},    {17, kPianoPP, Scale::Eighths},
    {18, kHarpsi, Scale::Eighths},   {19, kHarpsiPP, Scale::Eighths},
    {20, kLute, Scale::Eighths},     {21, kOrganMod, Scale::Eighths},
    {22, kAccenter, Scale::Eighths}, {70, kBass, Scale::Linear},
};

// Controllers the plug-in handles itself (not parameters).
inline constexpr uint8_t kExpressionController = 11;
inline constexpr uint8_t kSustainController = 64;
inline constexpr uint8_t kSostenutoController = 66;

inline constexpr float kOneOver127 = 0.007874016f;  // 1/127 as a float
inline constexpr float kEightOver127 = 8.0f / 127.0f;

inline float controllerValue(Scale scale, int v) {
  if (scale == Scale::Linear) return static_cast<float>(v) * kOneOver127;
  return static_cast<float>(static_cast<int>(static_cast<float>(v + 1) * kEightOver127)) / 8.0f;
}

// The on-screen keyboard: pseudo-parameters 500 to 567 play notes 29 to 96.
inline constexpr int32_t kFirstKey = 500;
inline constexpr int32_t kLastKey = 567;
inline constexpr int kFirstKeyNote = 29;
inline constexpr int kKeyVelocity = 100;

}  // namespace piano
