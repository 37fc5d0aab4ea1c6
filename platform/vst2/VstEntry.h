#pragma once

// Entry-point glue of a plug-in module.
//
//   QNL_VST2_ENTRY(MyPluginClass)
//
// in exactly one source file of the module defines the exported C entry
// points VSTPluginMain and main. Both run vst2::createEffect<MyPluginClass>:
// a host that answers audioMasterVersion with 0 gets null; otherwise the
// class is constructed with the host callback, and when that allocation fails
// (null or std::bad_alloc) or the constructor marked the object with
// setConstructionFailed(), whatever was built is freed and null returned.

#include <exception>
#include <new>

#include "AudioEffect.h"

namespace vst2 {

template <class Plugin>
AEffect* createEffect(audioMasterCallback audioMaster) noexcept {
  if (audioMaster == nullptr) return nullptr;
  if (audioMaster(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f) == 0) return nullptr;
  AudioEffect* effect = nullptr;
  try {
    effect = new (std::nothrow) Plugin(audioMaster);
  } catch (...) {
    // A member allocation threw: the new-expression has already destroyed
    // the built parts and freed the object.
    return nullptr;
  }
  if (effect == nullptr) return nullptr;
  if (effect->hasConstructionFailed()) {
    delete effect;
    return nullptr;
  }
  return effect->getAeffect();
}

}  // namespace vst2

#define QNL_VST2_EXPORT extern "C" __attribute__((visibility("default")))

// `main` cannot be declared with this type in C++; the assembler name gives
// the module the exported symbol "main" that older Linux hosts look up.
#define QNL_VST2_ENTRY(PluginClass)                                                              \
  QNL_VST2_EXPORT AEffect* VSTPluginMain(audioMasterCallback audioMaster) {                      \
    return ::vst2::createEffect<PluginClass>(audioMaster);                                       \
  }                                                                                              \
  QNL_VST2_EXPORT AEffect* qnl_vst2_main_entry(audioMasterCallback audioMaster) __asm__("main"); \
  QNL_VST2_EXPORT AEffect* qnl_vst2_main_entry(audioMasterCallback audioMaster) {                \
    return ::vst2::createEffect<PluginClass>(audioMaster);                                       \
  }
