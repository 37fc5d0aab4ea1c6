#pragma once

#include "OrganPlugin.h"

// The organ as the host loads it. It has no editor yet: parameter changes
// only reach the plug-in.
class OrganPluginGui final : public OrganPlugin {
 public:
  explicit OrganPluginGui(audioMasterCallback audioMaster);
  ~OrganPluginGui() override;

  void setParameter(int32_t index, float value) override;
  int32_t getVendorVersion() override;
};
