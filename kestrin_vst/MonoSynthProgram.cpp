/*
 * Fills every value slot of a new program from kMonoSynthParameters.
 */
#include "MonoSynthProgram.h"

#include "MonoSynthParameters.h"

MonoSynthProgram::MonoSynthProgram() {
  for (int i = 0; i < kNumValues; ++i) setValue(i, kMonoSynthParameters.defaultValue(i));
}
