/*
 * Gives each value of a new program its default from the parameter table.
 */
#include "PianoProgram.h"

#include "PianoParameters.h"

PianoProgram::PianoProgram() {
  for (int i = 0; i < kNumValues; ++i) setValue(i, piano::kParameters.defaultValue(i));
}
static_assert(PianoProgram::kNumValues == piano::kNumParams, "one value per parameter");
