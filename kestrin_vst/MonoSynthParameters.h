#pragma once

// KestrinVst's 18 parameters as one table: name, label, default, display and
// the engine call each value makes. The plug-in's texts, a new program's
// values and the engine dispatch are all read from it.

#include "ParameterTable.h"

class KestrinXtproc;

extern const vst2::ParameterTable<KestrinXtproc> kMonoSynthParameters;
