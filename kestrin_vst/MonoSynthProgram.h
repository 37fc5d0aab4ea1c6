#pragma once

// One program of the solo synthesizer: a value per parameter and a name.
// Every program starts as "Init" with the defaults of the parameter table
// (MonoSynthParameters.h).

#include "ProgramRecord.h"

class MonoSynthProgram : public vst2::ProgramRecord<18> {
 public:
  MonoSynthProgram();
};
