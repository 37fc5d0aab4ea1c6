// The module's entry points: VSTPluginMain and main create the organ.
#include "OrganPluginGui.h"
#include "VstEntry.h"

QNL_VST2_ENTRY(OrganPluginGui)
