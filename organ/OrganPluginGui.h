#pragma once

#include "OrganPlugin.h"

// The organ as the host loads it: the plug-in with its editor (OrganEditor).
// Every parameter change, pseudo-parameters included, reaches the editor
// after the plug-in, so that its controls follow.
class OrganPluginGui final : public OrganPlugin {
 public:
  explicit OrganPluginGui(audioMasterCallback audioMaster);
  ~OrganPluginGui() override;

  void setParameter(int32_t index, float value) override;
  int32_t getVendorVersion() override;
};
