#pragma once

// Shared helpers of the KestrinAU tests: opening the bundle through the test
// host, recording parameter notifications, rendering into vectors and
// measuring them.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "AuHost.h"
#include "ParameterListeners.h"
#include "SignalMeasures.h"

namespace kestrin_au_test {

using qnl::host::AuBundle;
using qnl::host::AuInstance;
using qnl::host::AuView;

inline constexpr const char* kBundle = KESTRIN_AU_BUNDLE_PATH;
inline constexpr UInt32 kSlice = 512;

struct Kestrin {
  std::unique_ptr<AuBundle> bundle;
  std::unique_ptr<AuInstance> au;
  AuInstance* operator->() const { return au.get(); }
};

inline Kestrin openKestrin() {
  Kestrin k;
  std::string error;
  k.bundle = AuBundle::open(kBundle, error);
  EXPECT_TRUE(k.bundle) << error;
  if (!k.bundle) return k;
  k.au = AuInstance::open(k.bundle->instrument(), error);
  EXPECT_TRUE(k.au) << error;
  return k;
}

inline Kestrin startedKestrin(double rate = 44100.0, UInt32 slice = kSlice) {
  Kestrin k = openKestrin();
  if (k.au) {
    EXPECT_EQ(k.au->start(rate, slice), noErr);
  }
  return k;
}

// Every notification of one unit's global parameters 0 to 70, in order.
class Notifications {
 public:
  explicit Notifications(AudioUnit unit) {
    AUListenerDispatch();  // drop what earlier steps notified
    AUListenerCreate(&Notifications::record, this, &listener_);
    for (AudioUnitParameterID id = 0; id <= 70; ++id) {
      const AudioUnitParameter p{unit, id, kAudioUnitScope_Global, 0};
      AUListenerAddParameter(listener_, nullptr, &p);
    }
  }
  ~Notifications() { AUListenerDispose(listener_); }
  Notifications(const Notifications&) = delete;
  Notifications& operator=(const Notifications&) = delete;

  // The ids notified since the last call.
  std::vector<AudioUnitParameterID> take() {
    AUListenerDispatch();
    auto out = std::move(ids_);
    ids_.clear();
    return out;
  }

 private:
  static void record(void* ref, void*, const AudioUnitParameter* p, AudioUnitParameterValue) {
    static_cast<Notifications*>(ref)->ids_.push_back(p->mParameterID);
  }
  AUParameterListenerRef listener_ = nullptr;
  std::vector<AudioUnitParameterID> ids_;
};

// Renders `frames` frames in slices and returns buffer 0.
inline std::vector<float> renderLeft(AuInstance& au, std::size_t frames, UInt32 buffers = 2,
                                     UInt32 slice = kSlice) {
  std::vector<float> out;
  while (out.size() < frames) {
    const auto n = static_cast<UInt32>(std::min<std::size_t>(slice, frames - out.size()));
    EXPECT_EQ(au.render(n, buffers), noErr);
    out.insert(out.end(), au.output(0), au.output(0) + n);
  }
  return out;
}

using qnl::test::allFinite;
using qnl::test::rms;

}  // namespace kestrin_au_test
