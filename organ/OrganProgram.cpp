#include "OrganProgram.h"

#include "OrganParameters.h"

OrganProgram::OrganProgram() : name{} {
  for (int i = 0; i < kNumValues; ++i) values[i] = kOrganParameters.defaultValue(i);
  setName("Init");
}

void OrganProgram::setName(const char* text) {
  std::size_t n = 0;
  if (text != nullptr) {
    for (; n + 1 < kNameSize && text[n] != 0; ++n) name[n] = text[n];
  }
  for (std::size_t i = n; i < kNameSize; ++i) name[i] = 0;
}
