#include "OrganNoteGenerator.h"

#include <cmath>
#include <initializer_list>

#include "OrganToneGenerator.h"

namespace {

// Footages: the wheel offset from the note and the multiple of the ring
// position (one ring period is the 16' period).
enum Footage { k16, k5_13, k8, k4, k2_23, k2, k1_35, k1_13, k1, kSeventh };
constexpr int kWheelOffset[] = {-12, 7, 0, 12, 19, 24, 28, 31, 36, 0};
constexpr int kMultiplier[] = {1, 3, 2, 4, 6, 8, 10, 12, 16, 14};

// Wheels from here on sound their harmonic an octave lower; from the second
// bound on they are silent.
constexpr int kFirstFoldedWheel = 115;
constexpr int kFirstSilentWheel = 127;

// The percussion's top harmonic drops from the 1' to the 2 2/3' pitch here.
constexpr int kFirstHighPercussionNote = 84;

constexpr double kPositionWrap = 4294000000.0;

// sin(2 pi j / 512): the percussion harmonics at whole ring positions.
struct SineTable {
  float value[OrganNoteGenerator::kRingSize];
};

SineTable makeSineTable() {
  SineTable t{};
  for (int j = 0; j < OrganNoteGenerator::kRingSize; ++j) {
    t.value[j] = static_cast<float>(std::sin(j * (6.283185307179586 / 512.0)));
  }
  return t;
}

const float* sineTable() {
  static const SineTable table = makeSineTable();
  return table.value;
}

}  // namespace

void OrganNoteGenerator::setSampleRate(float rate) {
  if (rate > 0.0f && std::isfinite(rate)) sampleRate = rate;
}

void OrganNoteGenerator::reset() {
  state = kWaiting;
  position = 0.0;
  envelope = 0.0f;
}

void OrganNoteGenerator::addComponent(const OrganToneGenerator& tone, int note, int footage,
                                      double weight) {
  if (weight == 0.0 || componentCount >= kMaxComponents) return;
  // Wheels below the first (the 16' of the lowest notes) and above the last
  // contribute nothing.
  const int wheel = note + kWheelOffset[footage];
  if (wheel < 0 || wheel >= kFirstSilentWheel) return;
  const float* const wave = tone.getWheel(bank, wheel);
  if (wave == nullptr) return;
  components[componentCount++] = {wave, weight, kMultiplier[footage], wheel >= kFirstFoldedWheel};
}

void OrganNoteGenerator::reloadSettings(const OrganToneGenerator& tone, int note) {
  pedalDrawbar = tone.getPedalDrawbar();
  perc2nd = tone.getPerc2ndHarmonic();
  perc3rd = tone.getPerc3rdHarmonic();
  bank = tone.getHarmSw() ? 1 : 0;
  lowerPresetTab = tone.getLowerPresetTab();
  upperPresetTab = tone.getUpperPresetTab();
  for (int i = 0; i < 7; ++i) lowerDrawbars[i] = tone.getLowerDrawbar(i);
  for (int i = 0; i < 9; ++i) upperDrawbars[i] = tone.getUpperDrawbar(i);

  componentCount = 0;
  ringScale = 0.0;
  auto add = [&](int footage, double weight) { addComponent(tone, note, footage, weight); };
  switch (manualKind) {
    case OrganToneGenerator::kUpperManual:
      ringScale = 0.01;
      if (upperPresetTab <= 0) {
        const bool anyPerc = perc2nd || perc3rd;
        const double g4 = perc2nd ? 0.4 : 1.0;
        const double g5 = perc3rd ? 0.4 : 1.0;
        const double g8 = anyPerc ? 0.3 : 1.0;
        const float* const u = upperDrawbars;
        add(k16, u[0]);
        add(k5_13, u[1]);
        add(k8, u[2]);
        add(k4, g4 * u[3]);
        add(k2_23, g5 * u[4]);
        add(k2, u[5]);
        add(k1_35, u[6]);
        add(k1_13, g8 * u[7]);
        add(k1, u[8]);
      } else if (upperPresetTab == 1) {  // trumpet
        add(k8, 6);
        add(k4, 6);
        for (int f : {k2_23, k2, k1_35, k1_13, k1}) add(f, 8);
      } else if (upperPresetTab == 2) {  // clarinet
        for (int f : {k8, k2_23, k1_35}) add(f, 8);
      } else {  // full
        for (int f : {k16, k8, k4, k2}) add(f, 8);
        for (int f : {k5_13, k2_23, k1}) add(f, 6);
        for (int f : {k1_35, k1_13}) add(f, 4);
      }
      break;
    case OrganToneGenerator::kLowerManual:
      ringScale = 0.012;
      if (lowerPresetTab <= 0) {
        const int footages[7] = {k8, k4, k2_23, k2, k1_35, k1_13, k1};
        for (int i = 0; i < 7; ++i) add(footages[i], lowerDrawbars[i]);
      } else {  // ensemble
        for (int f : {k8, k4, k2_23}) add(f, 2);
        for (int f : {k2, k1_35}) add(f, 4);
        for (int f : {k1_13, k1}) add(f, 6);
      }
      break;
    case OrganToneGenerator::kPedalManual: {
      ringScale = 0.3;
      const double p = pedalDrawbar;
      add(k8, p);
      add(k2_23, 0.2 * p);
      add(k1_35, 0.05 * p);
      add(kSeventh, 0.01 * p);
      break;
    }
    default:  // no such manual: silent
      break;
  }
  percHarmonic = note < kFirstHighPercussionNote ? 12 : 6;
}

void OrganNoteGenerator::fillRange(int count) {
  if (count <= 0) return;
  if (count > kRingSize - fillCount) count = kRingSize - fillCount;
  // Component by component over the entries: each entry still sums its
  // components in order, in double precision.
  double sum[kRingSize];
  for (int e = 0; e < count; ++e) sum[e] = 0.0;
  for (int c = 0; c < componentCount; ++c) {
    const Component& component = components[c];
    const int shift = component.folded ? 1 : 0;
    for (int e = 0; e < count; ++e) {
      const int index = (writeIndex + e) & kRingMask;
      const int j = ((component.multiplier * index) >> shift) & kRingMask;
      sum[e] += component.weight * component.wave[j];
    }
  }
  const float* const s = sineTable();
  for (int e = 0; e < count; ++e) {
    const int index = (writeIndex + e) & kRingMask;
    ring[index] = static_cast<float>(ringScale * sum[e]);
    float perc = 0.0f;
    if (perc2nd || perc3rd) {
      const float h = 0.5f * s[(percHarmonic * index) & kRingMask];
      if (perc2nd) perc += s[(4 * index) & kRingMask] + h;
      if (perc3rd) perc += s[(6 * index) & kRingMask] + h;
    }
    percRing[index] = perc;
  }
  writeIndex = (writeIndex + count) & kRingMask;
  fillCount += count;
}

bool OrganNoteGenerator::renderNote(float* left, float* right, OrganToneGenerator* tone, int frames,
                                    double startFrequency, double endFrequency, bool released,
                                    int voiceNumber, bool firstVoice, float* level, int note,
                                    int32_t* startDelta, int32_t* releaseDelta) {
  if (frames <= 0 || left == nullptr || right == nullptr) return false;
  if (tone == nullptr) {
    // Without its manual the voice has nothing to play.
    if (firstVoice) {
      for (int j = 0; j < frames; ++j) left[j] = right[j] = 0.0f;
    }
    reset();
    if (level != nullptr) *level = 0.0f;
    return true;
  }
  int32_t noDelta = 0;
  int32_t noRelease = 0;
  int32_t& delta = startDelta != nullptr ? *startDelta : noDelta;
  int32_t& releaseCount = releaseDelta != nullptr ? *releaseDelta : noRelease;

  const float rate = sampleRate;
  const float clickDecay = 529.2f / rate;
  const float attack = 882.0f / rate;
  const double i0 = startFrequency * 512.0;
  const double i1 = endFrequency * 512.0;
  const float release = (tone->getSustain() ? tone->getDecayTime() * 44100.0f : 882.0f) / rate;
  bool restart = tone->isChanged();

  // Keep the read position small: whole ring periods are dropped, so the
  // phase is unchanged and the index arithmetic stays exact.
  if (!std::isfinite(position)) position = 0.0;
  if (position >= kRingSize) {
    position -= kRingSize * std::floor(position / kRingSize);
  }

  float& percEnvelope = tone->percussionEnvelope();
  if (state == kWaiting) {
    percDecay = tone->getPercDecay() * rate * 2.2675736545352265e-05f;
    manualKind = tone->getManualKind();
    restart = true;
    if (voiceNumber == 1) percEnvelope = tone->getPercLevel();
    click = tone->getKeyClick() ? tone->getKeyClickLevel() * 3.0518509e-05f : 0.0f;
  }
  if (restart) reloadSettings(*tone, note);

  // A decay shorter than one sample ends the percussion at once.
  const float percDivisor = percDecay >= 1.0f ? percDecay : 1.0f;
  const bool decaysPercussion = voiceNumber == 1;
  float p = percEnvelope;
  float env = envelope;
  bool finished = false;
  // The read rate moves linearly from i0 / 2 at the first frame to i1 / 2
  // at the end of the block.
  const double baseStep = 0.5 * i0;
  const double stepSlope = 0.5 * (i1 - i0) / frames;

  int j = 0;
  for (; j < frames; ++j) {
    // Held, full, click gone and attack done: the rest of the block needs
    // only the ring read (and the percussion).
    if (state == kSounding && !released && !restart && fillCount >= kRingSize && env >= 0.9999f &&
        !(click > 1e-8)) {
      break;
    }
    position += baseStep + stepSlope * j;

    if (finished) {
      // The release ended earlier in this block: silence from here on.
      if (firstVoice) left[j] = right[j] = 0.0f;
      continue;
    }

    if (state == kWaiting) {
      if (delta > 0) {
        --delta;
      } else {
        state = kSounding;
      }
    }
    // The release offset counts from the start of the block, but the
    // release waits for the note to have started.
    bool releaseNow = false;
    if (released && state != kReleasing) {
      if (releaseCount > 0) {
        --releaseCount;
      } else if (state == kSounding) {
        releaseNow = true;
      }
    }

    const double flooredPosition = std::floor(position);
    const int i = static_cast<int>(static_cast<int64_t>(flooredPosition) & kRingMask);
    const float f = static_cast<float>(position - flooredPosition);
    const int next = (i + 1) & kRingMask;
    // Both entries that this frame reads are computed first.
    if (restart) {
      // The entries this block will read are computed at once (the same
      // values the frames would compute one by one).
      restartIndex = i;
      writeIndex = i;
      fillCount = 0;
      restart = false;
      const double advance =
          (frames - j) * baseStep +
          stepSlope * 0.5 *
              (static_cast<double>(frames) * (frames - 1) - static_cast<double>(j) * (j - 1));
      const double entries = std::ceil(std::fabs(advance)) + 3.0;
      fillRange(entries < kRingSize ? static_cast<int>(entries) : kRingSize);
    }
    // Entries from the restart up to the one after the read index, counted
    // along the ring (a full lap is all 512).
    const int needed = ((i + 1 - restartIndex) & kRingMask) + 1;
    if (fillCount < needed && fillCount < kRingSize) fillRange(needed - fillCount);

    float a = 0.0f;
    if (state != kWaiting) {
      if (p > 0.0001) {
        a = (percRing[i] + f * (percRing[next] - percRing[i])) * p;
        if (decaysPercussion) p = p - p / percDivisor;
      }
      if (state == kSounding) {
        if (click > 1e-8) {
          a += static_cast<float>(tone->nextClickNoise()) * click;
          click = click - click * clickDecay;
        }
        if (env < 0.9999f) env = env + (1.0f - env) * attack;
        if (releaseNow) state = kReleasing;
      } else {
        click = 0.0f;
        if (env > 0.0001f) {
          env = env - env * release;
        } else {
          finished = true;
          if (firstVoice) left[j] = right[j] = 0.0f;
          continue;
        }
      }
    }

    const float y = (ring[i] + f * (ring[next] - ring[i]) + a) * env;
    if (firstVoice) {
      left[j] = y;
      right[j] = y;
    } else {
      left[j] += y;
      right[j] += y;
    }
  }

  if (j < frames) {
    if (p > 0.0001) {
      renderSteady<true>(left, right, j, frames, baseStep, stepSlope, env, firstVoice,
                         decaysPercussion, p, percDivisor);
    } else {
      renderSteady<false>(left, right, j, frames, baseStep, stepSlope, env, firstVoice, false, p,
                          percDivisor);
    }
  }

  if (decaysPercussion) percEnvelope = p;
  if (finished) {
    reset();
  } else {
    envelope = env;
  }
  if (level != nullptr) *level = envelope;
  return finished;
}

template <bool kPercussion>
void OrganNoteGenerator::renderSteady(float* left, float* right, int from, int frames,
                                      double baseStep, double stepSlope, float env, bool firstVoice,
                                      bool decaysPercussion, float& percussion, float percDivisor) {
  double pos = position;
  float p = percussion;
  for (int j = from; j < frames; ++j) {
    pos += baseStep + stepSlope * j;
    // The position is never negative here: truncation is the floor.
    const int64_t whole = static_cast<int64_t>(pos);
    const int i = static_cast<int>(whole & kRingMask);
    const int next = (i + 1) & kRingMask;
    const float f = static_cast<float>(pos - static_cast<double>(whole));
    float y = ring[i] + f * (ring[next] - ring[i]);
    if constexpr (kPercussion) {
      if (p > 0.0001) {
        y += (percRing[i] + f * (percRing[next] - percRing[i])) * p;
        if (decaysPercussion) p = p - p / percDivisor;
      }
    }
    y *= env;
    if (firstVoice) {
      left[j] = y;
      right[j] = y;
    } else {
      left[j] += y;
      right[j] += y;
    }
  }
  position = pos;
  percussion = p;
}
