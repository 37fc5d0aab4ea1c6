#pragma once

// The class the host talks to: the piano with its identity, its editor
// (PianoEditor), and every parameter change forwarded to the editor.

#include "PianoPlugin.h"

class PianoPluginGui final : public PianoPlugin {
 public:
  static constexpr int32_t kVendorVersion = 101;

  explicit PianoPluginGui(audioMasterCallback audioMaster);
  ~PianoPluginGui() override;

  void setParameter(int32_t index, float value) override;
  int32_t getVendorVersion() override;
};
