#pragma once

// One program of the piano: a value per parameter and a name. Every program
// starts as "Init" with the instrument's defaults.

#include "ProgramRecord.h"

class PianoProgram : public vst2::ProgramRecord<21> {
 public:
  PianoProgram();
};
