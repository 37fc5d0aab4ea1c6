#include "PianoPluginGui.h"

#include <new>

#include "AEffEditor.h"
#include "PianoEditor.h"
#include "VstEntry.h"

PianoPluginGui::PianoPluginGui(audioMasterCallback audioMaster) : PianoPlugin(audioMaster) {
  setUniqueID(kUniqueId);
  if (hasConstructionFailed()) return;
  // The editor attaches itself to the plug-in, which then reports an
  // editor. Without memory for it the plug-in is not built at all.
  try {
    new PianoEditor(this);
  } catch (const std::bad_alloc&) {
    setConstructionFailed();
  }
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
