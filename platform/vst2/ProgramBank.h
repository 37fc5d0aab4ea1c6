#pragma once

// The programs of a plug-in and the number of the one being played.
//
//   vst2::ProgramBank<MyProgram> programs{128};
//   programs.create();                      // in the constructor; may throw bad_alloc
//   programs[programs.target()].setValue(index, v);   // setParameter
//   programs.select(n, [&](int32_t i, float v) { setParameterAutomated(i, v); });
//   programs.setCurrentName(name);          // setProgramName
//   programs.currentName(name);             // getProgramName
//   programs.nameAt(index, text);           // getProgramNameIndexed
//
// Program changes come from the host's user-interface thread and from MIDI on
// the audio thread, so the current number is atomic. While select() hands a
// program's values out on a thread, target() on that thread answers the
// program being selected: the values it sends back through setParameter
// land in that program even if another thread changes the program meanwhile.

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

#include "AudioEffect.h"
#include "VstInterface.h"

namespace vst2 {

namespace detail {
// The bank whose select() is running on this thread, and the program it hands out.
struct SelectingProgram {
  const void* bank = nullptr;
  int32_t program = 0;
};
inline thread_local SelectingProgram selectingProgram;
}  // namespace detail

template <class Program>
class ProgramBank {
 public:
  explicit ProgramBank(int32_t count) : count(count) {}

  // Makes `count` new programs; throws std::bad_alloc when memory runs out.
  void create() { programs = std::make_unique<Program[]>(static_cast<std::size_t>(count)); }
  // Frees them (exists() is false afterwards).
  void reset() { programs.reset(); }
  bool exists() const { return programs != nullptr; }
  int32_t size() const { return count; }

  // Program `index`, 0 to size() - 1, of a bank that exists.
  Program& operator[](int32_t index) { return programs[index]; }
  const Program& operator[](int32_t index) const { return programs[index]; }

  int32_t current() const { return number.load(std::memory_order_relaxed); }
  // The program a parameter change on this thread is stored in.
  int32_t target() const {
    const detail::SelectingProgram& s = detail::selectingProgram;
    return s.bank == this ? s.program : current();
  }

  // Makes `program` current and calls apply(index, value) for each of its
  // values in index order. False, with nothing changed, when the bank does
  // not exist or `program` is outside it.
  template <class Apply>
  bool select(int32_t program, Apply&& apply) {
    if (!programs || program < 0 || program >= count) return false;
    number.store(program, std::memory_order_relaxed);
    const Program& p = programs[program];
    const detail::SelectingProgram outer = detail::selectingProgram;
    detail::selectingProgram = {this, program};
    for (int32_t i = 0; i < Program::kNumValues; ++i) apply(i, p.value(i));
    detail::selectingProgram = outer;
    return true;
  }

  // Names the current program (null changes nothing).
  void setCurrentName(const char* name) {
    if (!programs || name == nullptr) return;
    programs[current()].setName(name);
  }

  // The current program's name for the host; a program still called "Init"
  // shows its number, "Init 1" to "Init 128". Empty when the bank does not exist.
  void currentName(char* text) const {
    if (text == nullptr) return;
    if (!programs) {
      *text = 0;
      return;
    }
    const int32_t p = current();
    const char* stored = programs[p].getName();
    if (std::strcmp(stored, "Init") == 0) {
      char numbered[Program::kNameSize + 16];
      std::snprintf(numbered, sizeof numbered, "%s %d", stored, static_cast<int>(p + 1));
      copyText(text, numbered, kVstProgNameCapacity);
    } else {
      copyText(text, stored, kVstProgNameCapacity);
    }
  }

  // Program `index`'s stored name; false for an index outside the bank.
  bool nameAt(int32_t index, char* text) const {
    if (!programs || text == nullptr || index < 0 || index >= count) return false;
    copyText(text, programs[index].getName(), kVstProgNameCapacity);
    return true;
  }

 private:
  std::unique_ptr<Program[]> programs;
  const int32_t count;
  std::atomic<int32_t> number{0};
};

}  // namespace vst2
