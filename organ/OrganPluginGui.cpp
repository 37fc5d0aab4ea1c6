#include "OrganPluginGui.h"

OrganPluginGui::OrganPluginGui(audioMasterCallback audioMaster) : OrganPlugin(audioMaster) {}

OrganPluginGui::~OrganPluginGui() = default;

void OrganPluginGui::setParameter(int32_t index, float value) {
  OrganPlugin::setParameter(index, value);
}

int32_t OrganPluginGui::getVendorVersion() {
  return 101;
}
