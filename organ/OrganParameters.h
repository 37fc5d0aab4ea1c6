#pragma once

// The organ's 70 parameters as one table (name, label, default, display and
// the sound call each value makes) and its MIDI controller map as another.
// Names, labels, displays, a new program's values and the routing are all
// read from them. The rows act on the plug-in's sound on the audio thread,
// once setParameter's value has been handed over.

#include "ParameterTable.h"

class OrganPlugin;

extern const vst2::ParameterTable<OrganPlugin> kOrganParameters;
extern const vst2::ControllerMap<OrganPlugin> kOrganControllers;
