#pragma once

// The piano's 21 parameters as one table: name, default and what each value
// drives (the tone generator's voicing switches, the output section, the
// part's velocity curve). The plug-in's texts, a new program's values and
// the dispatch are all read from it. The controller map is the plug-in's
// own table (PianoPlugin), since its rows reach the plug-in.

#include <cstdint>

#include "ParameterTable.h"

class PianoEffects;
class PianoPart;
class PianoToneGenerator;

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

// What the parameters act on; all of it belongs to the audio thread.
struct Sound {
  PianoToneGenerator& tones;
  PianoEffects& effects;
  PianoPart& part;
};

extern const vst2::ParameterTable<Sound> kParameters;

// Switch parameters are on above 0.5 (0.5 itself is off).
inline bool switchOn(float value) {
  return value > 0.5f;
}

// The on-screen keyboard: pseudo-parameters 500 to 567 play notes 29 to 96.
inline constexpr int32_t kFirstKey = 500;
inline constexpr int32_t kLastKey = 567;
inline constexpr int kFirstKeyNote = 29;

}  // namespace piano
