#pragma once

// An instrument's hand-over from the user-interface and automation threads
// to its audio thread: one change slot per parameter plus one for the
// sample rate, and a queue for the on-screen keys' events (KeyEvent, a
// plain record). The audio thread drains both at the top of the next block.
//
//   class MyPlugin::Handover : public rt::PluginHandover<kNumParams, MyKeyEvent> {};
//   handover->slots.set(Handover::kSampleRateSlot, rate);
//   handover->keys.push(Handover::KeyEvent{...});

#include <cstddef>
#include <cstdint>

#include "EventQueue.h"
#include "ParameterSlots.h"

namespace rt {

template <int32_t NumParams, class Key>
struct PluginHandover {
  using KeyEvent = Key;
  static constexpr int32_t kSampleRateSlot = NumParams;
  static constexpr std::size_t kKeyQueueSize = 256;

  ParameterSlots slots{NumParams + 1};
  EventQueue<KeyEvent> keys{kKeyQueueSize};
};

}  // namespace rt
