#include "MonoSynthPluginGui.h"

#include <new>

#include "AEffEditor.h"
#include "MonoSynthEditor.h"
#include "VstEntry.h"

MonoSynthPluginGui::MonoSynthPluginGui(audioMasterCallback audioMaster)
    : MonoSynthPlugin(audioMaster) {
  setUniqueID(kUniqueId);
  if (hasConstructionFailed()) return;
  // The editor attaches itself to the plug-in, which then reports an
  // editor. Without memory for it the plug-in is not built at all.
  try {
    new MonoSynthEditor(this);
  } catch (const std::bad_alloc&) {
    setConstructionFailed();
  }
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
