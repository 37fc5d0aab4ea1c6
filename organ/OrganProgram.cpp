/*
 * Fills a new program with each parameter's default from kOrganParameters.
 */
#include "OrganProgram.h"

#include "OrganParameters.h"

OrganProgram::OrganProgram() {
  for (int i = 0; i < kNumValues; ++i) setValue(i, kOrganParameters.defaultValue(i));
}
