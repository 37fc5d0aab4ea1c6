#pragma once

// A small instrument built on the framework for the tests: voices that play a
// known constant signal with sample-accurate start and release, parts that
// mix their buffers with a gain, and a plug-in class that records its hooks
// and can make allocations fail.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "SynthBase.h"
#include "VstEventSupport.h"

namespace synth_test {

// Plays `amplitude` on both channels from its start offset until its release
// offset, then a tail of `tailFrames` frames at half the amplitude, then
// reports finished. Its level follows the same shape.
class TestVoice : public SynthVoice {
 public:
  bool render(float* left, float* right, int frames, double startFrequency, double endFrequency,
              SynthPart* renderPart, int voiceNumber, bool firstVoice) override {
    ++renderCount;
    lastStart = startFrequency;
    lastEnd = endFrequency;
    lastPart = renderPart;
    lastNumber = voiceNumber;
    lastFirst = firstVoice;
    lastLeft = left;
    freeHeadAtRender = synth != nullptr ? synth->getFreeList() : nullptr;
    if (log != nullptr) log->push_back("voice " + std::to_string(getNote()));
    for (int i = 0; i < frames; ++i) {
      if (!started) {
        if (delta > 0) {
          --delta;
        } else {
          started = true;
        }
      }
      if (released && !releasing) {
        if (releaseDelta > 0) {
          --releaseDelta;
        } else if (started) {
          releasing = true;
          tailLeft = tailFrames;
        }
      }
      float value = 0.0f;
      if (releasing) {
        if (tailLeft > 0) {
          value = 0.5f * amplitude;
          --tailLeft;
        } else {
          done = true;
        }
      } else if (started) {
        value = amplitude;
      }
      if (done) value = 0.0f;
      if (firstVoice) {
        left[i] = value;
        right[i] = value;
      } else {
        left[i] += value;
        right[i] += value;
      }
    }
    level = done ? 0.0f : (releasing ? 0.5f * amplitude : amplitude);
    return done || finishNow;
  }

  void startNote(bool stolen) override {
    ++startCount;
    lastStolen = stolen;
    started = false;
    releasing = false;
    done = false;
    tailLeft = 0;
    finishNow = false;
  }
  void stop() override {
    ++stopCount;
    done = true;
  }
  void setSampleRate(float rate) override {
    ++sampleRateCalls;
    sampleRate = rate;
  }

  // Settings.
  float amplitude = 1.0f;
  int tailFrames = 0;
  bool finishNow = false;
  std::vector<std::string>* log = nullptr;

  // Sound state.
  bool started = false;
  bool releasing = false;
  bool done = false;
  int tailLeft = 0;

  // What the framework did.
  int renderCount = 0;
  double lastStart = 0.0;
  double lastEnd = 0.0;
  SynthPart* lastPart = nullptr;
  int lastNumber = 0;
  bool lastFirst = false;
  float* lastLeft = nullptr;
  VoiceNode* freeHeadAtRender = nullptr;
  int startCount = 0;
  bool lastStolen = false;
  int stopCount = 0;
  int sampleRateCalls = 0;
  float sampleRate = 0.0f;
};

// Mixes its part buffers into the mix with `gain`, as the hook contract says.
class TestPart : public SynthPart {
 public:
  void prepareBlock(int frames, float* speed) override {
    ++prepareCount;
    lastPrepareFrames = frames;
    if (log != nullptr) log->push_back("prepare " + std::to_string(getIndex()));
    if (prepareSpeed > 0.0f) *speed = prepareSpeed;
  }
  void mixVoices(float* partLeft, float* partRight, float* mixLeft, float* mixRight, int frames,
                 bool firstPart) override {
    ++mixCount;
    lastFirstPart = firstPart;
    if (log != nullptr) {
      log->push_back(std::string("mix ") + std::to_string(getIndex()) +
                     (firstPart ? " first" : ""));
    }
    partPeak = 0.0f;
    for (int i = 0; i < frames; ++i) {
      const float l = gain * partLeft[i];
      const float r = gain * partRight[i];
      partPeak = std::fmax(partPeak, std::fabs(partLeft[i]));
      partPeak = std::fmax(partPeak, std::fabs(partRight[i]));
      if (std::isnan(partLeft[i]) || std::isnan(partRight[i])) partPeak = NAN;
      if (firstPart) {
        mixLeft[i] = l;
        mixRight[i] = r;
      } else {
        mixLeft[i] += l;
        mixRight[i] += r;
      }
    }
  }
  void attach() override {
    indexAtAttach = getIndex();
    ++attachCount;
  }
  void setSustain(int value) override { sustainValues.push_back(value); }
  void setSampleRate(float rate) override {
    ++sampleRateCalls;
    SynthPart::setSampleRate(rate);
  }

  float gain = 1.0f;
  float prepareSpeed = 0.0f;
  std::vector<std::string>* log = nullptr;

  int prepareCount = 0;
  int lastPrepareFrames = 0;
  int mixCount = 0;
  bool lastFirstPart = false;
  float partPeak = 0.0f;
  int indexAtAttach = -1;
  int attachCount = 0;
  std::vector<int> sustainValues;
  int sampleRateCalls = 0;
};

// The piano's parts have a velocity curve, the organ's do not.
template <class Part>
void setVelocityCurve(Part& part, float sensitivity, float offset) {
  if constexpr (!kSynthByteVelocity) {
    part.setVelocitySensitivity(sensitivity);
    part.setVelocityOffset(offset);
  }
}

struct TestOptions {
  int voices = 8;
  int parts = 1;
  // 1-based number of the voice / part node allocation that fails; 0: none.
  int failVoiceNode = 0;
  int failPartNode = 0;
};

class TestSynth : public SynthBase {
 public:
  static constexpr int kMaxVoices = 128;
  static constexpr int kMaxParts = 3;

  explicit TestSynth(TestOptions options = {}) : SynthBase(nullptr, 1, 1), opts(options) {
    for (TestPart& part : parts) setVelocityCurve(part, 1.0f, 0.0f);
    addParts(opts.parts, parts.data(), sizeof(TestPart));
    addVoices(opts.voices, voices.data(), sizeof(TestVoice));
  }

  // The tests take and return pool nodes directly.
  using SynthBase::popFreeNode;
  using SynthBase::pushFreeNode;

  VoiceNode* newVoiceNode() override {
    if (++voiceNodeCalls == opts.failVoiceNode) return nullptr;
    return SynthBase::newVoiceNode();
  }
  PartNode* newPartNode() override {
    if (++partNodeCalls == opts.failPartNode) return nullptr;
    return SynthBase::newPartNode();
  }
  float* allocateBuffer(std::size_t frames) override {
    ++allocations;
    if (failAllocations) return nullptr;
    float* buffer = SynthBase::allocateBuffer(frames);
    // Storage as the heap may hand it out: not zero, and not even numbers.
    if (buffer != nullptr && garbageAllocations) {
      for (std::size_t i = 0; i < frames; ++i) buffer[i] = std::numeric_limits<float>::quiet_NaN();
    }
    return buffer;
  }
  void updateSpeedFactor(int frames, float* speed) override {
    ++speedHookCalls;
    lastSpeedHookFrames = frames;
    if (log != nullptr) log->push_back("speed");
    if (nextSpeed > 0.0f) *speed = nextSpeed;
  }
  void processOutput(float* mixL, float* mixR, float* outLeft, float* outRight, int frames,
                     bool replacing) override {
    ++outputCalls;
    if (log != nullptr) log->push_back("output");
    SynthBase::processOutput(mixL, mixR, outLeft, outRight, frames, replacing);
  }

  // Renders one block into outLeft/outRight (resized to frames) and returns
  // whether every output sample is finite.
  bool renderBlock(int frames, bool replacing = true, float fill = 0.0f) {
    outLeft.assign(static_cast<std::size_t>(frames), fill);
    outRight.assign(static_cast<std::size_t>(frames), fill);
    float* outputs[2] = {outLeft.data(), outRight.data()};
    if (replacing) {
      processReplacing(nullptr, outputs, frames);
    } else {
      process(nullptr, outputs, frames);
    }
    for (int i = 0; i < frames; ++i) {
      if (!std::isfinite(outLeft[i]) || !std::isfinite(outRight[i])) return false;
    }
    return true;
  }

  // Sends one short MIDI message through processEvents.
  int32_t midi(uint8_t status, uint8_t data1, uint8_t data2, int32_t deltaFrames = 0) {
    qnl::test::OneMidiEvent event(deltaFrames, status, data1, data2);
    return processEvents(event.list());
  }

  TestPart& part(int index) { return parts[static_cast<std::size_t>(index)]; }
  // Part 0, with every other part moved to channel 16 so that only part 0
  // takes the notes a test sends on its channel.
  TestPart& firstPartAlone() {
    for (int p = 1; p < opts.parts; ++p) part(p).setChannel(15);
    return part(0);
  }
  TestVoice& voice(int index) { return voices[static_cast<std::size_t>(index)]; }

  std::array<TestVoice, kMaxVoices> voices;
  std::array<TestPart, kMaxParts> parts;
  TestOptions opts;
  int voiceNodeCalls = 0;
  int partNodeCalls = 0;
  int allocations = 0;
  bool failAllocations = false;
  bool garbageAllocations = false;
  int speedHookCalls = 0;
  int lastSpeedHookFrames = 0;
  float nextSpeed = 0.0f;
  int outputCalls = 0;
  std::vector<std::string>* log = nullptr;
  std::vector<float> outLeft;
  std::vector<float> outRight;
};

// The note table's formula in extended precision, for any note: frequency in
// cycles per sample.
inline double noteFormula(int note, double rate = 44100.0) {
  return static_cast<double>(8.175798915636872L * std::pow(1.059463094359L, note) / rate);
}

// Voices in a part's list, in list order.
inline std::vector<SynthVoice*> voicesOf(const SynthPart& part) {
  std::vector<SynthVoice*> result;
  for (VoiceNode* node = part.getFirstVoiceNode(); node != nullptr; node = node->next) {
    result.push_back(node->voice);
  }
  return result;
}

inline int freeCount(const SynthBase& synth) {
  int count = 0;
  for (VoiceNode* node = synth.getFreeList(); node != nullptr; node = node->next) ++count;
  return count;
}

inline bool isFree(const SynthBase& synth, const SynthVoice* voice) {
  for (VoiceNode* node = synth.getFreeList(); node != nullptr; node = node->next) {
    if (node->voice == voice) return true;
  }
  return false;
}

// Every registered voice's node is in exactly one list (the free list or one
// part's), the part lists are consistent doubly linked lists whose voices
// name that part, and every channel-change mark is null or the first node.
inline ::testing::AssertionResult listsConsistent(TestSynth& synth) {
  std::set<const VoiceNode*> nodes;
  std::set<const SynthVoice*> seen;
  auto take = [&](const VoiceNode* node) {
    return nodes.insert(node).second && node->voice != nullptr && seen.insert(node->voice).second;
  };
  if (synth.getFreeList() != nullptr && synth.getFreeList()->previous != nullptr) {
    return ::testing::AssertionFailure() << "free-list head has a predecessor";
  }
  for (VoiceNode* node = synth.getFreeList(); node != nullptr; node = node->next) {
    if (!take(node)) return ::testing::AssertionFailure() << "free node listed twice";
  }
  for (PartNode* p = synth.getPartList(); p != nullptr; p = p->next) {
    const SynthPart* part = p->part;
    const VoiceNode* first = part->getFirstVoiceNode();
    const VoiceNode* last = part->getLastVoiceNode();
    if ((first == nullptr) != (last == nullptr)) {
      return ::testing::AssertionFailure()
             << "part " << int(part->getIndex()) << ": half-empty list";
    }
    if (first != nullptr && (first->previous != nullptr || last->next != nullptr)) {
      return ::testing::AssertionFailure() << "part " << int(part->getIndex()) << ": open ends";
    }
    const VoiceNode* previous = nullptr;
    for (const VoiceNode* node = first; node != nullptr; node = node->next) {
      if (node->previous != previous) {
        return ::testing::AssertionFailure()
               << "part " << int(part->getIndex()) << ": bad back link";
      }
      if (!take(node)) return ::testing::AssertionFailure() << "node in two lists";
      if (node->voice->getPart() != part) {
        return ::testing::AssertionFailure() << "voice does not name its part";
      }
      previous = node;
    }
    if (previous != last) return ::testing::AssertionFailure() << "last node is not the tail";
    if (part->getChannelChangeMark() != nullptr && part->getChannelChangeMark() != first) {
      return ::testing::AssertionFailure() << "channel-change mark is not the first node";
    }
  }
  if (static_cast<int>(nodes.size()) != synth.opts.voices) {
    return ::testing::AssertionFailure()
           << nodes.size() << " nodes for " << synth.opts.voices << " voices";
  }
  return ::testing::AssertionSuccess();
}

}  // namespace synth_test
