#pragma once

// The solo engine's voice record and the preset table that fills it.
//
// A voice is nothing but these values: which sources, filters and resonators
// are in the signal path, the filter and envelope settings, the LFO routing
// and the levels. Selecting a voice copies its row of the preset table into
// the engine's record; the engine then derives the values that depend on it.
//
// The fields are declared in the order of a preset row: the 28 switches in
// seven groups, then the 22 values (times in seconds).

struct KestrinVoice {
  // Switches.
  bool lfoToPitch;   // the LFO modulates the pitch (vibrato)
  bool lfoToCutoff;  // three times the LFO output is added to the cutoff multiplier
  // Pulse-mask segment sets (step 64): (3, 7), (1, 7), (0, 0), (0, 32), (8, 15).
  bool pulseSegment[5];
  bool pulseWidthFromEnvelope;  // the ADSR output widens the pulse
  bool highPassOn[4];           // high-pass filters at 2000, 1000, 500 and 250 Hz
  // Resonators by flag position: 0-1 group A, 2-4 group B, 5-9 group C (the
  // engine's resonator wiring table maps positions to resonators).
  bool resonatorOn[10];
  bool groupCDirect;    // group C joins A and B on the direct path
  bool groupCToFilter;  // group C joins the high-pass sum at the ladder filter
  bool arToAmp;         // envelope routing to the amplifier and the cutoff
  bool arToFilter;
  bool adsrToAmp;
  bool adsrToFilter;

  // Values.
  float octaveRegister;  // octave k = value2ivalue(0, 6, octaveRegister)
  float keyTrackAmount;  // how far the cutoff follows the pitch
  float lfoDepth;        // LFO output scale while the vibrato effect is off
  float lfoDelay;        // LFO fade-in time while repeat is off
  float sawToHighPass;   // sawtooth level into the high-pass bank
  float pulseToHighPass;
  float pulseToResonators;
  float directGain;       // gain of the path that bypasses the ladder filter
  float filterInputGain;  // gain of the ladder filter's input
  float growlDepth;       // depth of the 32 Hz growl
  float presetGain;       // factor of the main level
  float filterEnvAmount;  // weight of the routed envelopes in the cutoff multiplier
  float resonance;        // ladder-filter resonance
  float cutoffOffset;     // constant part of the cutoff multiplier
  float arAttack;
  float arRelease;
  float adsrAttack;
  float adsrDecay;
  float adsrSustain;  // level 0..1
  float adsrRelease;
  float adsrSR;    // sustain-rate time; 0 holds the sustain level
  float loudness;  // factor of the main level
};

// One row of the preset table: the name the plug-in displays and the voice.
struct KestrinPreset {
  const char* name;
  KestrinVoice voice;
};

// The preset of voice v (0..29) as this build plays it; nullptr for any other
// number.
const KestrinPreset* kestrinPreset(int v);
