#pragma once

// The class the host talks to: the solo synthesizer plug-in with its
// identity and its editor (MonoSynthEditor), which follows every parameter
// change.

#include "MonoSynthPlugin.h"
#include "PluginWithEditor.h"

class MonoSynthEditor;

class MonoSynthPluginGui : public vst2::PluginWithEditor<MonoSynthPlugin, MonoSynthEditor> {
 public:
  static constexpr int32_t kVendorVersion = 106;

  explicit MonoSynthPluginGui(audioMasterCallback audioMaster);
  ~MonoSynthPluginGui() override;

  int32_t getVendorVersion() override;
};
