#include "PianoNoteGenerator.h"

#include <algorithm>
#include <cmath>
#include <cstring>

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

// The fractional part of a phase from 0 up (at most a few thousand cycles).
inline double fraction(double x) {
  return x - static_cast<double>(static_cast<int64_t>(x));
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
  previous = kStart;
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

namespace {

// x0 x k^(s + 1) into out[s] for s = 0 .. n - 1 (n >= 1), in four
// interleaved chains so the products do not wait for each other. Returns
// the last value.
// Four floats handled as one (GCC's vector extension: SSE on x86-64).
typedef float Float4 __attribute__((vector_size(16)));

inline Float4 load4(const float* p) {
  Float4 v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

inline void store4(float* p, Float4 v) {
  std::memcpy(p, &v, sizeof v);
}

float fillGeometric(float* __restrict out, float x0, float k, int n) {
  if (k == 1.0f) {
    for (int s = 0; s < n; ++s) out[s] = x0;
    return x0;
  }
  const float k2 = k * k;
  const float k4 = k2 * k2;
  Float4 lanes = {x0 * k, x0 * k2, x0 * k2 * k, x0 * k4};
  int s = 0;
  for (; s + 4 <= n; s += 4) {
    store4(out + s, lanes);
    lanes *= k4;
  }
  for (int l = 0; s < n; ++s, ++l) out[s] = lanes[l];
  return out[n - 1];
}

// k^n by repeated squaring.
float power(float k, int n) {
  float result = 1.0f;
  while (n > 0) {
    if (n & 1) result *= k;
    k *= k;
    n >>= 1;
  }
  return result;
}

}  // namespace

// One stretch of the envelopes: fills env[0 .. n) and, when `wantAccent`,
// acc[0 .. n) for at most `maxFrames` frames and returns n. A stretch never
// spans the start of a note: a note starts at the first frame of a stretch
// (`started` is then set), so all its frames share one phase origin.
int PianoNoteGenerator::runEnvelope(Envelope& e, float* env, float* acc, int maxFrames,
                                    bool& started, bool& previousNote) {
  started = false;
  previousNote = false;
  if (state == kStart) {
    if (e.startDelta > 0) {
      // Waiting for the note's offset; the release offset counts from the
      // start of the block too.
      const int n = e.startDelta < maxFrames ? e.startDelta : maxFrames;
      e.startDelta -= n;
      if (e.released) e.releaseDelta = e.releaseDelta > n ? e.releaseDelta - n : 0;
      if (previous != kStart) {
        previousNote = true;
        return runPrevious(e, env, acc, n);
      }
      // No note sounds: the envelopes hold (a fresh voice is silent).
      for (int s = 0; s < n; ++s) env[s] = envelope;
      if (e.wantAccent)
        for (int s = 0; s < n; ++s) acc[s] = accent;
      return n;
    }
    previous = kStart;
    beginNote(*e.tones, e.note);
    takeRates(e);
    started = true;
  }
  return runStates(e, env, acc, maxFrames);
}

// The note taken over goes on for n frames in its own state, held (the
// release the voice may have is the new note's), and falls silent for good
// if its release ends meanwhile; the voice itself finishes only with the new
// note.
int PianoNoteGenerator::runPrevious(Envelope& e, float* env, float* acc, int n) {
  const bool released = e.released;
  const bool finished = e.finished;
  e.released = false;
  state = previous;
  runStates(e, env, acc, n);
  previous = state == kIdle ? kStart : state;
  state = kStart;
  e.released = released;
  e.finished = finished;
  return n;
}

int PianoNoteGenerator::runStates(Envelope& e, float* env, float* acc, int maxFrames) {
  e.geometric.on = false;
  // The whole stretch steady, with no accent to show: the sample loop
  // computes the envelope itself.
  if (e.geometricWanted && !e.wantAccent && steadyStretch(e, nullptr, nullptr, maxFrames) > 0)
    return maxFrames;
  int done = 0;
  while (done < maxFrames) {
    const int left = maxFrames - done;
    const int steady = steadyStretch(e, env + done, e.wantAccent ? acc + done : nullptr, left);
    if (steady > 0) {
      done += steady;
      continue;
    }
    // Something changes soon: sample by sample for a while.
    const int n = left < kStepFrames ? left : kStepFrames;
    for (int s = 0; s < n; ++s) {
      step(e);
      env[done + s] = envelope;
      if (e.wantAccent) acc[done + s] = accent;
    }
    done += n;
  }
  return done;
}

// The frames from here on, up to n, in which the state does not change and
// both envelopes only multiply: filled at once. Returns how many (0 when a
// change falls inside the n frames or the state is not a steady one).
int PianoNoteGenerator::steadyStretch(Envelope& e, float* env, float* acc, int n) {
  float k = 1.0f;      // envelope factor per sample
  float floor = 0.0f;  // the value before each step must stay above this
  switch (state) {
    case kIdle:
      if (env != nullptr)
        for (int s = 0; s < n; ++s) env[s] = 0.0f;
      else
        e.geometric = {true, 0.0f, 1.0f};
      if (acc != nullptr)
        for (int s = 0; s < n; ++s) acc[s] = 0.0f;
      return n;
    case kDecay:
      if (e.released && e.releaseDelta < n) return 0;
      if (envelope > e.threshold) {
        k = e.fastDecay;
        floor = e.threshold;
      } else if (e.organMod || envelope == 0.0f) {
        k = 1.0f;
        floor = -1.0f;
      } else {
        k = e.decay;
        floor = kSilent;
      }
      break;
    case kRelease:
      if (envelope <= kSilent) return 0;
      k = !e.pedal ? e.release : (e.organMod ? 1.0f : e.decay);
      floor = kSilent;
      break;
    case kAttack:
      return env != nullptr ? steadyAttack(e, env, acc, n) : 0;
    default:
      return 0;
  }
  if (k != 1.0f && !(envelope * power(k, n - 1) > floor)) return 0;
  float ka = 1.0f;
  if (accent > kSilent) {
    ka = e.accentDecay;
    if (!(accent * power(ka, n - 1) > kSilent)) return 0;
  } else if (accent != 0.0f) {
    return 0;
  }
  if (env != nullptr) {
    envelope = fillGeometric(env, envelope, k, n);
  } else {
    // Left to the sample loop, which multiplies as it goes.
    e.geometric = {true, envelope, k};
    envelope = k == 1.0f ? envelope : envelope * power(k, n);
  }
  if (acc != nullptr)
    accent = fillGeometric(acc, accent, ka, n);
  else
    accent *= power(ka, n);
  if (state == kDecay && e.released) e.releaseDelta -= n;
  return n;
}

void PianoNoteGenerator::takeRates(Envelope& e) const {
  e.fastDecay = 1.0f - decayRate * 12.0f;
  e.decay = 1.0f - decayRate;
  e.release = 1.0f - releaseRate;
  e.accentDecay = 1.0f - accentDecayRate;
}

// The attack rises as 1 - (1 - envelope) x (1 - a)^(s + 1): a steady
// stretch while it stays below its end (0.9999) and the note is not
// released within it. The accent follows the envelope (x 1.6).
int PianoNoteGenerator::steadyAttack(Envelope& e, float* env, float* acc, int n) {
  if (e.released && e.releaseDelta < n) return 0;
  const float q = 1.0f - e.attack;
  const float distance = 1.0f - envelope;
  if (!(distance * power(q, n - 1) > 1.0f - 0.9999f)) return 0;
  fillGeometric(env, distance, q, n);
  for (int s = 0; s < n; ++s) env[s] = 1.0f - env[s];
  if (acc != nullptr)
    for (int s = 0; s < n; ++s) acc[s] = env[s] * 1.6f;
  envelope = env[n - 1];
  accent = envelope * 1.6f;
  if (e.released) e.releaseDelta -= n;
  return n;
}

// One sample of the envelopes, by state.
void PianoNoteGenerator::step(Envelope& e) {
  auto accentStep = [&] {
    if (accent > kSilent)
      accent *= e.accentDecay;
    else
      accent = 0.0f;
  };
  // The note is released once its offset has counted down.
  auto releaseTest = [&] {
    if (!e.released) return;
    if (e.releaseDelta > 0)
      --e.releaseDelta;
    else
      state = kRelease;
  };
  switch (state) {
    case kAttack:
      if (envelope < 0.9999f) {
        envelope += (1.0f - envelope) * e.attack;
        accent = envelope * 1.6f;
      } else {
        state = kDecay;
      }
      releaseTest();
      break;
    case kDecay:
      if (envelope > e.threshold) {
        envelope *= e.fastDecay;
      } else if (!e.organMod) {
        if (envelope > kSilent)
          envelope *= e.decay;
        else
          envelope = 0.0f;
      }
      accentStep();
      releaseTest();
      break;
    case kRelease:
      accentStep();
      if (envelope > kSilent) {
        if (!e.pedal)
          envelope *= e.release;
        else if (!e.organMod)
          envelope *= e.decay;
      } else {
        envelope = 0.0f;
        accent = 0.0f;
        e.finished = true;
        state = kIdle;
      }
      break;
    case kStart:  // only reached through runEnvelope, which starts the note
    case kIdle:
      break;
  }
}

namespace {

// Frames [0, n) of the piano voicing alone: gain x envelope x the table
// read one step further each frame. The phase is a 32-bit fraction of the
// period, which wraps by itself; the table position is the phase times the
// table's length, its integer part the point and its low 32 bits the
// fraction between two points. The sample loop so needs no conversion
// between double and integer and no wrap test. The table reads go into
// `wave` first, so the products and the stores into the buffers run as a
// plain loop the compiler vectorises. The envelope comes from `env`, or,
// when kGeometric, is x0 x k^(s + 1) at frame s, multiplied up four frames
// at a time in the same loop. Returns the phase after the last frame.
constexpr double kPhaseOne = 4294967296.0;  // 2^32: one period

template <bool kFirst, bool kGeometric>
uint32_t renderPianoOnly(float* __restrict left, float* __restrict right,
                         const float* __restrict env, float x0, float k, float* __restrict wave,
                         int n, const float* __restrict table, uint32_t length, uint32_t phase,
                         uint32_t step, float gain) {
  for (int s = 0; s < n; ++s) {
    phase += step;
    const uint64_t position = static_cast<uint64_t>(phase) * length;
    const auto i = static_cast<uint32_t>(position >> 32);
    // The upper 24 bits of the fraction, exact in a float.
    const float frac =
        static_cast<float>(static_cast<int32_t>(static_cast<uint32_t>(position) >> 8)) *
        (1.0f / 16777216.0f);
    wave[s] = table[i] + frac * (table[i + 1] - table[i]);
  }
  const float k2 = k * k;
  const float k4 = k2 * k2;
  Float4 lanes = {x0 * k, x0 * k2, x0 * k2 * k, x0 * k4};
  int s = 0;
  for (; s + 4 <= n; s += 4) {
    Float4 envelope;
    if constexpr (kGeometric) {
      envelope = lanes;
      lanes *= k4;
    } else {
      envelope = load4(env + s);
    }
    const Float4 out = gain * envelope * load4(wave + s);
    if constexpr (kFirst) {
      store4(left + s, out);
      store4(right + s, out);
    } else {
      store4(left + s, load4(left + s) + out);
      store4(right + s, load4(right + s) + out);
    }
  }
  for (int l = 0; s < n; ++s, ++l) {
    const float out = gain * (kGeometric ? lanes[l] : env[s]) * wave[s];
    if constexpr (kFirst) {
      left[s] = out;
      right[s] = out;
    } else {
      left[s] += out;
      right[s] += out;
    }
  }
  return phase;
}

}  // namespace

bool PianoNoteGenerator::render(const Block& b) {
  if (b.frames <= 0 || b.tones == nullptr || b.left == nullptr || b.right == nullptr) {
    if (b.level != nullptr) *b.level = envelope;
    return false;
  }
  const PianoToneGenerator& tones = *b.tones;
  const bool pianoOn = tones.getPiano();
  const bool pianoPP = tones.getPianoPP();
  const bool harpsiOn = tones.getHarpsi();
  const bool harpsiPP = tones.getHarpsiPP();
  const bool lute = tones.getLute();
  const bool accenter = tones.getAccenter();

  Envelope e;
  e.tones = &tones;
  e.note = b.note;
  e.pedal = tones.getSustainPedal();
  e.organMod = tones.getOrganMod();
  e.released = b.released;
  e.wantAccent = accenter;
  e.threshold = accenter ? 0.6f : 0.7f;
  // At most the whole distance in one sample (rates below 882 Hz), so the
  // attack never overshoots.
  e.attack = std::min(882.0f / sampleRate, 1.0f);
  e.startDelta = b.delta != nullptr ? *b.delta : 0;
  e.releaseDelta = b.releaseDelta != nullptr ? *b.releaseDelta : 0;

  // Periods shorter than one sample are read as one sample.
  double blockFrequency = b.frequency;
  if (!(blockFrequency > 0.0)) blockFrequency = 0.0;
  if (blockFrequency > 1.0) blockFrequency = 1.0;
  if (!(phase >= 0.0 && phase < 1.0))
    phase = std::isfinite(phase) ? phase - std::floor(phase) : 0.0;
  if (!(phase >= 0.0 && phase < 1.0)) phase = 0.0;

  const bool readPiano = pianoOn || pianoPP || lute;
  const float pianoGain = pianoOn ? 2.0f : (pianoPP ? 1.0f : 0.0f);
  const bool readPulse = harpsiOn || harpsiPP;
  const float pulseGain = harpsiOn ? 1.0f : (harpsiPP ? 0.5f : 0.0f);
  const bool pianoOnly = readPiano && !lute && !readPulse && !accenter;
  const WaveTable& sineTable = tones.table(PianoToneGenerator::kSine);
  const float* const sine = sineTable.data.get();
  const double sineLength = sineTable.length;
  float env[kStretchFrames];
  float acc[kStretchFrames];
  float wave[kStretchFrames];

  // The phase of a frame is the fraction of the phase before the stretch
  // plus (frames since then) x frequency: the first frame of a note reads at
  // one step past 0.
  for (int i = 0; i < b.frames;) {
    takeRates(e);
    const int maxFrames = b.frames - i < kStretchFrames ? b.frames - i : kStretchFrames;
    bool started = false;
    bool previousNote = false;
    e.geometricWanted = pianoOnly && pianoTable != nullptr;
    const int n = runEnvelope(e, env, acc, maxFrames, started, previousNote);
    // The note taken over keeps its own pitch and velocity until the new
    // one starts.
    const double frequency = previousNote ? previousFrequency : blockFrequency;
    const float velocity = previousNote ? previousVelocity : b.velocity;
    const double phaseBase = phase;
    float* const left = b.left + i;
    float* const right = b.right + i;
    if (pianoOnly && pianoTable != nullptr) {
      const float gain = velocity * pianoGain;
      const auto length = static_cast<uint32_t>(pianoLength);
      const auto start = static_cast<uint32_t>(static_cast<uint64_t>(phaseBase * kPhaseOne));
      // One cycle per sample (the highest frequency) steps by a whole period.
      const auto step = static_cast<uint32_t>(static_cast<uint64_t>(frequency * kPhaseOne));
      const float x0 = e.geometric.x0, k = e.geometric.k;
      uint32_t end;
      if (e.geometric.on)
        end = b.firstVoice ? renderPianoOnly<true, true>(left, right, env, x0, k, wave, n,
                                                         pianoTable, length, start, step, gain)
                           : renderPianoOnly<false, true>(left, right, env, x0, k, wave, n,
                                                          pianoTable, length, start, step, gain);
      else
        end = b.firstVoice ? renderPianoOnly<true, false>(left, right, env, x0, k, wave, n,
                                                          pianoTable, length, start, step, gain)
                           : renderPianoOnly<false, false>(left, right, env, x0, k, wave, n,
                                                           pianoTable, length, start, step, gain);
      phase = static_cast<double>(end) / kPhaseOne;
    } else {
      for (int s = 0; s < n; ++s) {
        const double ph = fraction(phaseBase + (frequency + s * frequency));
        float sample = 0.0f;
        float c = 0.0f;
        if (readPiano && pianoTable != nullptr) c = readTable(pianoTable, ph * pianoLength);
        sample = pianoGain * c;
        if (readPulse && pulseTable != nullptr)
          sample += pulseGain * readTable(pulseTable, ph * kPulseLength);
        if (lute) sample += resonator.Resonator(c);
        sample *= env[s];
        if (accenter) sample += readTable(sine, ph * sineLength) * acc[s];
        const float out = velocity * sample;
        if (b.firstVoice) {
          left[s] = out;
          right[s] = out;
        } else {
          left[s] += out;
          right[s] += out;
        }
      }
      phase = fraction(phaseBase + n * frequency);
    }
    i += n;
  }

  if (b.delta != nullptr) *b.delta = e.startDelta;
  if (b.releaseDelta != nullptr) *b.releaseDelta = e.releaseDelta;
  if (b.level != nullptr) *b.level = envelope;
  if (previous == kStart) {
    previousFrequency = static_cast<float>(blockFrequency);
    previousVelocity = b.velocity;
  }
  // A note that ended waits for the voice's next one.
  if (e.finished) state = kStart;
  return e.finished;
}
