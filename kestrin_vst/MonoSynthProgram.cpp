#include "MonoSynthProgram.h"

#include <cstring>

#include "MonoSynthParameters.h"

MonoSynthProgram::MonoSynthProgram() {
  std::memset(values, 0, sizeof values);
  std::memset(name, 0, sizeof name);
  for (int i = 0; i < kNumValues; ++i) values[i] = kMonoSynthParameters.defaultValue(i);
  setName("Init");
}

void MonoSynthProgram::setName(const char* text) {
  std::memset(name, 0, sizeof name);
  if (text == nullptr) return;
  std::size_t n = 0;
  while (n < kNameSize - 1 && text[n] != '\0') ++n;
  std::memcpy(name, text, n);
}
