#pragma once

// The class the host talks to: the piano with its identity and its editor
// (PianoEditor), which follows every parameter change.

#include "PianoPlugin.h"
#include "PluginWithEditor.h"

class PianoEditor;

class PianoPluginGui final : public vst2::PluginWithEditor<PianoPlugin, PianoEditor> {
 public:
  static constexpr int32_t kVendorVersion = 101;

  explicit PianoPluginGui(audioMasterCallback audioMaster);
  ~PianoPluginGui() override;

  int32_t getVendorVersion() override;
};
