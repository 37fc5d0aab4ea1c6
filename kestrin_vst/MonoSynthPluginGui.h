#pragma once

// The class the host talks to: the solo synthesizer plug-in with its
// identity, and every parameter change forwarded to the editor when one is
// attached.

#include "MonoSynthPlugin.h"

class MonoSynthPluginGui : public MonoSynthPlugin {
 public:
  static constexpr int32_t kVendorVersion = 106;

  explicit MonoSynthPluginGui(audioMasterCallback audioMaster);
  ~MonoSynthPluginGui() override;

  // ---- Any thread -----------------------------------------------------------
  // On the audio thread too (MIDI controllers and program changes): the
  // editor's setParameter only stores the value and asks for a redraw.
  void setParameter(int32_t index, float value) override;
  int32_t getVendorVersion() override;
};
