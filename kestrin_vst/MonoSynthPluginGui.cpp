#include "MonoSynthPluginGui.h"

#include "AEffEditor.h"
#include "VstEntry.h"

MonoSynthPluginGui::MonoSynthPluginGui(audioMasterCallback audioMaster)
    : MonoSynthPlugin(audioMaster) {
  setUniqueID(kUniqueId);
}

MonoSynthPluginGui::~MonoSynthPluginGui() = default;

void MonoSynthPluginGui::setParameter(int32_t index, float value) {
  MonoSynthPlugin::setParameter(index, value);
  if (AEffEditor* e = getEditor()) e->setParameter(index, value);
}

int32_t MonoSynthPluginGui::getVendorVersion() {
  return kVendorVersion;
}

QNL_VST2_ENTRY(MonoSynthPluginGui)
