/*
 * Hands the host callback to the editor-equipped base and reports vendor version 101.
 */
#include "OrganPluginGui.h"

#include "OrganEditor.h"

OrganPluginGui::OrganPluginGui(audioMasterCallback audioMaster) : PluginWithEditor(audioMaster) {}

OrganPluginGui::~OrganPluginGui() = default;

int32_t OrganPluginGui::getVendorVersion() {
  return 101;
}
