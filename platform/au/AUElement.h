#pragma once

// One element of a scope, holding indexed parameters. Values are atomic
// floats: any thread may set or read them, without side effects and without
// a lock; the render reads them while the user-interface thread sets them.
// The values are stored as given (no clamping).

#include <atomic>
#include <memory>

#include "AudioUnitTypes.h"

class AUBase;

class AUElement {
 public:
  explicit AUElement(AUBase* owner) : owner_(owner) {}
  virtual ~AUElement() = default;
  AUElement(const AUElement&) = delete;
  AUElement& operator=(const AUElement&) = delete;

  // Gives the element `count` parameters, ids 0 .. count - 1, all 0.
  // Construction time only: not while other threads use the element.
  void UseIndexedParameters(UInt32 count) {
    values_ = std::make_unique<std::atomic<float>[]>(count);
    for (UInt32 i = 0; i < count; ++i) values_[i].store(0.0f, std::memory_order_relaxed);
    count_ = count;
  }

  UInt32 GetNumberOfParameters() const { return count_; }
  bool HasParameter(AudioUnitParameterID id) const { return id < count_; }

  // 0 for an id the element does not hold.
  AudioUnitParameterValue GetParameter(AudioUnitParameterID id) const {
    return id < count_ ? values_[id].load(std::memory_order_relaxed) : 0.0f;
  }
  // False (nothing stored) for an id the element does not hold.
  bool SetParameter(AudioUnitParameterID id, AudioUnitParameterValue value) {
    if (id >= count_) return false;
    values_[id].store(value, std::memory_order_relaxed);
    return true;
  }

  AUBase* GetAudioUnit() const { return owner_; }

 private:
  AUBase* owner_;
  std::unique_ptr<std::atomic<float>[]> values_;
  UInt32 count_ = 0;
};
