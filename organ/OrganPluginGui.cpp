#include "OrganPluginGui.h"

#include <new>

#include "AEffEditor.h"
#include "OrganEditor.h"

OrganPluginGui::OrganPluginGui(audioMasterCallback audioMaster) : OrganPlugin(audioMaster) {
  if (hasConstructionFailed()) return;
  // The editor attaches itself to the plug-in, which then reports an
  // editor. Without memory for it the plug-in is not built at all.
  try {
    new OrganEditor(this);
  } catch (const std::bad_alloc&) {
    setConstructionFailed();
  }
}

OrganPluginGui::~OrganPluginGui() = default;

void OrganPluginGui::setParameter(int32_t index, float value) {
  OrganPlugin::setParameter(index, value);
  if (AEffEditor* e = getEditor()) e->setParameter(index, value);
}

int32_t OrganPluginGui::getVendorVersion() {
  return 101;
}
