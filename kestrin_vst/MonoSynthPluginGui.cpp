/*
 * Gives the host-facing plug-in class its unique id and vendor version, and names that class to
 * the QNL_VST2_ENTRY macro.
 */
#include "MonoSynthPluginGui.h"

#include "MonoSynthEditor.h"
#include "VstEntry.h"

MonoSynthPluginGui::MonoSynthPluginGui(audioMasterCallback audioMaster)
    : PluginWithEditor(audioMaster) {
  // The identity also when the construction failed.
  setUniqueID(kUniqueId);
}

MonoSynthPluginGui::~MonoSynthPluginGui() = default;

int32_t MonoSynthPluginGui::getVendorVersion() {
  return kVendorVersion;
}

QNL_VST2_ENTRY(MonoSynthPluginGui)
