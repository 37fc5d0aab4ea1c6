#include "PianoNoteGenerator.h"

#include <cmath>

namespace {

constexpr float kResonatorCentre = 1000.0f;
constexpr float kResonatorHighPass = 10.0f;
constexpr float kResonatorResonance = 0.8f;
constexpr int kRecordedSlots = PianoToneGenerator::kRecordedCount;

// Linear read of a table with guard points at a position 0 to its length.
inline float readTable(const float* t, double position) {
  const int i = static_cast<int>(position);
  const float frac = static_cast<float>(position - i);
  return t[i] + frac * (t[i + 1] - t[i]);
}

}  // namespace

PianoNoteGenerator::PianoNoteGenerator()
    : resonator(kResonatorCentre, kResonatorHighPass, kResonatorResonance, 44100.0f) {}

void PianoNoteGenerator::setSampleRate(float rate) {
  if (!(rate > 0.0f) || !std::isfinite(rate)) return;
  sampleRate = rate;
  resonator.SetFrequencies(kResonatorCentre, kResonatorHighPass, kResonatorResonance, rate);
}

void PianoNoteGenerator::reset() {
  envelope = 0.0f;
  accent = 0.0f;
  state = kStart;
}

void PianoNoteGenerator::beginNote(const PianoToneGenerator& tones, int n) {
  if (n < 0) n = 0;
  if (n > 127) n = 127;
  // Held notes decay ten times faster at the top of the keyboard than at
  // its bottom, rising linearly from note 29 to note 95.
  const float r = 0.441f / sampleRate;
  if (n >= 96)
    decayRate = r * 10.0f;
  else if (n >= 29)
    decayRate =
        r * (static_cast<float>(96 - n) * 0.014925373f + static_cast<float>(n - 29) * 0.14925373f);
  else
    decayRate = r;
  accentDecayRate = kAccentDecayRate;
  releaseRate =
      (static_cast<float>(n) * 0.0078125f * 3.0f + static_cast<float>(128 - n) * 0.0078125f) *
      (8.82f / sampleRate);

  // Recorded tables: the pair whose lower table starts at or below the note,
  // the upper one faded in over the pair (1/12 per note).
  lowerSlot = upperSlot = 0;
  lowestNote = 0;
  lowerWeight = 1.0f;
  upperWeight = 0.0f;
  if (n >= tones.table(0).lowestNote) {
    for (int j = 0; j < kRecordedSlots; ++j) {
      if (n >= tones.table(j).lowestNote) {
        lowestNote = tones.table(j).lowestNote;
        lowerSlot = j;
        upperSlot = j + 1;
      }
    }
    if (upperSlot == kRecordedSlots) {
      upperSlot = lowerSlot;
    } else {
      upperWeight = static_cast<float>(n - lowestNote) / 12.0f;
      lowerWeight = 1.0f - upperWeight;
    }
  }

  // Harpsichord: the low pulse alone up to its note, the high pulse alone
  // from its note, a linear crossfade between.
  const int low = tones.table(PianoToneGenerator::kLowPulse).lowestNote;
  const int high = tones.table(PianoToneGenerator::kHighPulse).lowestNote;
  lowPulseWeight = 1.0f;
  highPulseWeight = 0.0f;
  if (n >= high) {
    lowPulseWeight = 0.0f;
    highPulseWeight = 1.0f;
  } else if (n >= low) {
    highPulseWeight = static_cast<float>(n - low) / static_cast<float>(high - low);
    lowPulseWeight = 1.0f - highPulseWeight;
  }

  mixPianoTable(tones);
  mixPulseTable(tones);
  resonator.Init(kResonatorCentre, kResonatorHighPass, kResonatorResonance, sampleRate);
  phase = 0.0;
  state = kAttack;
}

void PianoNoteGenerator::mixPianoTable(const PianoToneGenerator& tones) {
  const WaveTable& lower = tones.table(lowerSlot);
  pianoLength = lower.length;
  if (upperWeight == 0.0f || lower.length > kMaxPianoLength) {
    pianoTable = lower.data.get();
    return;
  }
  // The upper table read at the lower table's points: the same position in
  // the period, so the sum is the crossfade of both at every point.
  const WaveTable& upper = tones.table(upperSlot);
  const double step = static_cast<double>(upper.length) / lower.length;
  for (int i = 0; i < lower.length + WaveTable::kGuardPoints; ++i) {
    const int k = i % lower.length;
    pianoMix[i] = readTable(upper.data.get(), k * step) * upperWeight + lower.data[k] * lowerWeight;
  }
  pianoTable = pianoMix;
}

void PianoNoteGenerator::mixPulseTable(const PianoToneGenerator& tones) {
  const WaveTable& low = tones.table(PianoToneGenerator::kLowPulse);
  const WaveTable& high = tones.table(PianoToneGenerator::kHighPulse);
  if (highPulseWeight == 0.0f) {
    pulseTable = low.data.get();
  } else if (lowPulseWeight == 0.0f) {
    pulseTable = high.data.get();
  } else {
    for (int i = 0; i < kPulseLength + WaveTable::kGuardPoints; ++i)
      pulseMix[i] = high.data[i] * highPulseWeight + low.data[i] * lowPulseWeight;
    pulseTable = pulseMix;
  }
}

bool PianoNoteGenerator::render(const Block& b) {
  if (b.frames <= 0 || b.tones == nullptr || b.left == nullptr || b.right == nullptr) {
    if (b.level != nullptr) *b.level = envelope;
    return false;
  }
  const PianoToneGenerator& tones = *b.tones;
  const bool pedal = tones.getSustainPedal();
  const bool pianoOn = tones.getPiano();
  const bool pianoPP = tones.getPianoPP();
  const bool harpsiOn = tones.getHarpsi();
  const bool harpsiPP = tones.getHarpsiPP();
  const bool lute = tones.getLute();
  const bool organMod = tones.getOrganMod();
  const bool accenter = tones.getAccenter();

  const float threshold = accenter ? 0.6f : 0.7f;
  const float attack = 882.0f / sampleRate;
  // Periods shorter than one sample are read as one sample.
  double frequency = b.frequency;
  if (!(frequency > 0.0)) frequency = 0.0;
  if (frequency > 1.0) frequency = 1.0;
  if (!(phase >= 0.0 && phase < 1.0))
    phase = std::isfinite(phase) ? phase - std::floor(phase) : 0.0;
  if (!(phase >= 0.0 && phase < 1.0)) phase = 0.0;

  const bool readPiano = pianoOn || pianoPP || lute;
  const float pianoGain = pianoOn ? 2.0f : (pianoPP ? 1.0f : 0.0f);
  const bool readPulse = harpsiOn || harpsiPP;
  const float pulseGain = harpsiOn ? 1.0f : 0.5f;
  const float velocity = b.velocity;
  const float* const sine = tones.table(PianoToneGenerator::kSine).data.get();
  const double sineLength = tones.table(PianoToneGenerator::kSine).length;

  int32_t startDelta = b.delta != nullptr ? *b.delta : 0;
  int32_t releaseDelta = b.releaseDelta != nullptr ? *b.releaseDelta : 0;
  const bool released = b.released;
  bool finished = false;

  // The release offset counts from the start of the block, whatever the
  // state; the note is released once it has counted down and the note has
  // started.
  auto releaseTest = [&] {
    if (!released) return;
    if (releaseDelta > 0)
      --releaseDelta;
    else
      state = kRelease;
  };
  auto accentStep = [&] {
    if (accent > kSilent)
      accent -= accent * accentDecayRate;
    else
      accent = 0.0f;
  };

  for (int i = 0; i < b.frames; ++i) {
    switch (state) {
      case kStart:
        if (startDelta > 0) {
          --startDelta;
          if (released && releaseDelta > 0) --releaseDelta;
          break;
        }
        beginNote(tones, b.note);
        [[fallthrough]];
      case kAttack:
        if (envelope < 0.9999f) {
          envelope += (1.0f - envelope) * attack;
          accent = envelope * 1.6f;
        } else {
          state = kDecay;
        }
        releaseTest();
        break;
      case kDecay:
        if (envelope > threshold) {
          envelope -= envelope * decayRate * 12.0f;
        } else if (!organMod) {
          if (envelope > kSilent)
            envelope -= envelope * decayRate;
          else
            envelope = 0.0f;
        }
        accentStep();
        releaseTest();
        break;
      case kRelease:
        accentStep();
        if (envelope > kSilent) {
          if (!pedal)
            envelope -= envelope * releaseRate;
          else if (!organMod)
            envelope -= envelope * decayRate;
        } else {
          envelope = 0.0f;
          accent = 0.0f;
          finished = true;
          state = kIdle;
        }
        break;
      case kIdle:
        break;
    }

    phase += frequency;
    if (phase >= 1.0) phase -= 1.0;

    float sample = 0.0f;
    if (readPiano && pianoTable != nullptr) {
      const float c = readTable(pianoTable, phase * pianoLength);
      sample = pianoGain * c;
      if (readPulse) sample += pulseGain * readTable(pulseTable, phase * kPulseLength);
      if (lute) sample += resonator.Resonator(c);
    } else if (readPulse && pulseTable != nullptr) {
      sample = pulseGain * readTable(pulseTable, phase * kPulseLength);
    }
    sample *= envelope;
    if (accenter) sample += readTable(sine, phase * sineLength) * accent;

    const float out = velocity * sample;
    if (b.firstVoice) {
      b.left[i] = out;
      b.right[i] = out;
    } else {
      b.left[i] += out;
      b.right[i] += out;
    }
  }

  if (b.delta != nullptr) *b.delta = startDelta;
  if (b.releaseDelta != nullptr) *b.releaseDelta = releaseDelta;
  if (b.level != nullptr) *b.level = envelope;
  if (finished) state = kStart;
  return finished;
}
