#include "PianoProgram.h"

#include <cstring>

#include "PianoParameters.h"

PianoProgram::PianoProgram() {
  std::memset(name, 0, sizeof name);
  for (int i = 0; i < kNumValues; ++i) values[i] = piano::kParameters.defaultValue(i);
  setName("Init");
}

void PianoProgram::setName(const char* text) {
  std::memset(name, 0, sizeof name);
  if (text == nullptr) return;
  std::size_t n = 0;
  while (n < kNameSize - 1 && text[n] != '\0') ++n;
  std::memcpy(name, text, n);
}
