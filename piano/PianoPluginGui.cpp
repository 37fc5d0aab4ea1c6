/*
 * Gives the piano its editor and exposes it to the host through the identity, vendor version and
 * entry point.
 */
#include "PianoPluginGui.h"

#include "PianoEditor.h"
#include "VstEntry.h"

PianoPluginGui::PianoPluginGui(audioMasterCallback audioMaster) : PluginWithEditor(audioMaster) {
  // The identity also when the construction failed.
  setUniqueID(kUniqueId);
}

PianoPluginGui::~PianoPluginGui() = default;

int32_t PianoPluginGui::getVendorVersion() {
  return kVendorVersion;
}

QNL_VST2_ENTRY(PianoPluginGui)
