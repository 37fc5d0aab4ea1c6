#include "PianoPluginGui.h"

#include "AEffEditor.h"
#include "VstEntry.h"

PianoPluginGui::PianoPluginGui(audioMasterCallback audioMaster) : PianoPlugin(audioMaster) {
  setUniqueID(kUniqueId);
}

PianoPluginGui::~PianoPluginGui() = default;

void PianoPluginGui::setParameter(int32_t index, float value) {
  PianoPlugin::setParameter(index, value);
  if (AEffEditor* e = getEditor()) e->setParameter(index, value);
}

int32_t PianoPluginGui::getVendorVersion() {
  return kVendorVersion;
}

QNL_VST2_ENTRY(PianoPluginGui)
