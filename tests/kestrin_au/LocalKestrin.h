#pragma once

// A KestrinAU instrument made in the test process (no component instance,
// so nothing is notified), for the tests that look inside its engine.

#include <gtest/gtest.h>

#include <vector>

#include "EngineProbe.h"
#include "KestrinVst.h"

namespace kestrin_au_test {

struct LocalKestrin {
  explicit LocalKestrin(bool initialize = true, double rate = 44100.0, UInt32 slice = 512) {
    synth.SetProperty(kAudioUnitProperty_SampleRate, kAudioUnitScope_Output, 0, &rate, sizeof rate);
    synth.SetProperty(kAudioUnitProperty_MaximumFramesPerSlice, kAudioUnitScope_Global, 0, &slice,
                      sizeof slice);
    if (initialize) {
      EXPECT_EQ(synth.DoInitialize(), noErr);
    }
    for (auto& b : buffers) b.assign(slice, 0.0f);
  }

  OSStatus render(UInt32 frames, UInt32 count = 2) {
    AudioBufferList list{};
    list.mNumberBuffers = count;
    for (UInt32 i = 0; i < count && i < 3; ++i)
      list.mBuffers[i] = {1, static_cast<UInt32>(buffers[i].size() * sizeof(float)),
                          buffers[i].data()};
    AudioUnitRenderActionFlags flags = 0;
    return synth.DoRender(flags, AudioTimeStamp{}, 0, frames, &list);
  }

  OSStatus midi(UInt32 status, UInt32 d1, UInt32 d2, UInt32 offset = 0) {
    return synth.MIDIEvent(status, d1, d2, offset);
  }

  OSStatus set(AudioUnitParameterID id, float v) {
    return synth.SetParameter(id, kAudioUnitScope_Global, 0, v, 0);
  }
  float get(AudioUnitParameterID id) const { return synth.Globals()->GetParameter(id); }
  // Writes the store directly (as a host's automation of a single value
  // would, without the instrument's own rules).
  void store(AudioUnitParameterID id, float v) { synth.Globals()->SetParameter(id, v); }

  KestrinXtprocProbe probe() {
    return KestrinXtprocProbe(const_cast<KestrinXtproc&>(synth.note().engine()));
  }

  KestrinVst synth{nullptr};
  std::vector<float> buffers[3];
};

}  // namespace kestrin_au_test
