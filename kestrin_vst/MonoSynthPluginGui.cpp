#include "MonoSynthPluginGui.h"

#include "AEffEditor.h"
#include "MonoSynthEditor.h"
#include "VstEntry.h"

MonoSynthPluginGui::MonoSynthPluginGui(audioMasterCallback audioMaster)
    : MonoSynthPlugin(audioMaster) {
  setUniqueID(kUniqueId);
  // Attaches itself to the plug-in, which then reports an editor.
  new MonoSynthEditor(this);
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
