#pragma once

#include "OrganPlugin.h"
#include "PluginWithEditor.h"

class OrganEditor;

// The organ as the host loads it: the plug-in with its editor (OrganEditor),
// which follows every parameter change.
class OrganPluginGui final : public vst2::PluginWithEditor<OrganPlugin, OrganEditor> {
 public:
  explicit OrganPluginGui(audioMasterCallback audioMaster);
  ~OrganPluginGui() override;

  int32_t getVendorVersion() override;
};
