#pragma once

// One program of the organ: the 70 parameter values and a name. A new
// program is "Init" with the defaults of the parameter table.

#include "ProgramRecord.h"

class OrganProgram : public vst2::ProgramRecord<70> {
 public:
  OrganProgram();
};
