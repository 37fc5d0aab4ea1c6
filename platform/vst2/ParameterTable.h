#pragma once

// A plug-in's parameters and its MIDI controller map as two tables, one row
// per parameter and one per controller, from which the host-facing texts,
// the defaults and the dispatch are derived.
//
//   constexpr vst2::Parameter<Engine> kRows[] = {
//       {.name = "Level", .defaultValue = 0.8f,
//        .apply = [](Engine& e, float v) { e.setLevel(v); }},
//       {.name = "Chorus", .defaultValue = 0.0f, .display = vst2::Display::kChoice,
//        .choices = vst2::kOffOn, .apply = ...},
//   };
//   constinit const vst2::ParameterTable<Engine> kParameters{kRows, "Dummy%d", "."};
//
//   kParameters.name(index, text);          // getParameterName
//   kParameters.label(index, text);         // getParameterLabel
//   kParameters.display(index, v, text);    // getParameterDisplay
//   kParameters.defaultValue(index);        // a new program's values
//   kParameters.apply(index, engine, v);    // the engine call of setParameter
//
//   constexpr vst2::Controller<MyPlugin> kMap[] = {
//       {.number = 7, .parameter = 0},                                  // value / 127
//       {.number = 12, .parameter = 13, .conversion = vst2::Conversion::kEighths},
//       {.number = 64, .conversion = vst2::Conversion::kOwn,
//        .handle = [](MyPlugin& p, int c) { ... }},
//   };
//   constinit const vst2::ControllerMap<MyPlugin> kControllers{kMap};
//   kControllers.apply(plugin, m.data1, m.data2);   // for a control change
//
// The rows are constant data: the helpers read them on any thread, allocate
// nothing and may run on the audio thread.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "AudioEffect.h"
#include "VstInterface.h"

namespace vst2 {

// The texts a value can show, each for a range of values: position i holds
// the values below limits[i] and at or above the limit before it.
struct Choices {
  static constexpr int kMax = 8;

  int count = 0;                 // texts in use, 1 .. kMax
  double limits[kMax - 1] = {};  // count - 1 ascending limits
  const char* texts[kMax] = {};  // count texts
  int notANumber = -1;           // position of a NaN; -1 for the last one

  // Compared in double precision, so a limit written as 0.33 is the double
  // nearest to 0.33, not a float.
  constexpr int position(float value) const {
    const double v = value;
    if (v != v) return notANumber >= 0 ? notANumber : count - 1;
    for (int i = 0; i + 1 < count; ++i)
      if (v < limits[i]) return i;
    return count - 1;
  }
  constexpr const char* text(float value) const { return texts[position(value)]; }
};

// The common switch: "Off" below 0.5, "On" from 0.5; a NaN is off.
inline constexpr Choices kOffOn{2, {0.5}, {"Off", "On"}, 0};

enum class Display : uint8_t {
  kNumber,  // the value through AudioEffect::float2string
  kChoice,  // the text of the value's position among the row's choices
  kOwn,     // written by the plug-in itself (display() leaves it empty)
};

// One parameter. `Target` is what the parameter acts on (the engine, or the
// plug-in itself).
template <class Target>
struct Parameter {
  const char* name = nullptr;   // null: the table's name for unnamed indices
  const char* label = nullptr;  // null: the table's label
  float defaultValue = 0.0f;
  Display display = Display::kNumber;
  Choices choices = {};                     // for Display::kChoice
  void (*apply)(Target&, float) = nullptr;  // null: stored only
};

template <class Target>
class ParameterTable {
 public:
  // unnamedFormat: a printf format with one int, used for indices without a
  // row or with a row without a name ("Param%d", "Dummy%d"); label: the label
  // of every index whose row gives none.
  template <std::size_t N>
  constexpr ParameterTable(const Parameter<Target> (&rows)[N], const char* unnamedFormat,
                           const char* label)
      : rows(rows), count(static_cast<int32_t>(N)), unnamedFormat(unnamedFormat), label_(label) {}

  constexpr int32_t size() const { return count; }
  // The row of an index, null outside 0 .. size() - 1.
  constexpr const Parameter<Target>* find(int32_t index) const {
    return index >= 0 && index < count ? &rows[index] : nullptr;
  }
  constexpr float defaultValue(int32_t index) const {
    const Parameter<Target>* row = find(index);
    return row != nullptr ? row->defaultValue : 0.0f;
  }

  // The texts below write at most capacity - 1 characters and terminate
  // them; the default capacity gives the host its 8 characters.
  void name(int32_t index, char* text, std::size_t capacity = kVstParamStrCapacity) const {
    if (text == nullptr || capacity == 0) return;
    const Parameter<Target>* row = find(index);
    if (row != nullptr && row->name != nullptr)
      copyText(text, row->name, capacity);
    else {
      char numbered[64];
      std::snprintf(numbered, sizeof numbered, unnamedFormat, static_cast<int>(index));
      copyText(text, numbered, capacity);
    }
  }
  void label(int32_t index, char* text, std::size_t capacity = kVstParamStrCapacity) const {
    if (text == nullptr) return;
    const Parameter<Target>* row = find(index);
    copyText(text, row != nullptr && row->label != nullptr ? row->label : label_, capacity);
  }
  // Clears `capacity` bytes of text, then writes the display of value for
  // the index. Returns false, with the text empty, for indices outside the
  // table and for rows the plug-in displays itself.
  bool display(int32_t index, float value, char* text,
               std::size_t capacity = kVstParamStrCapacity) const {
    if (text == nullptr || capacity == 0) return false;
    std::memset(text, 0, capacity);
    const Parameter<Target>* row = find(index);
    if (row == nullptr) return false;
    switch (row->display) {
      case Display::kNumber:
        AudioEffect::float2string(value, text, static_cast<int32_t>(capacity));
        return true;
      case Display::kChoice:
        copyText(text, row->choices.text(value), capacity);
        return true;
      case Display::kOwn:
        break;
    }
    return false;
  }
  // Runs the row's action with value; nothing for indices outside the table
  // and rows that are stored only.
  void apply(int32_t index, Target& target, float value) const {
    const Parameter<Target>* row = find(index);
    if (row != nullptr && row->apply != nullptr) row->apply(target, value);
  }

 private:
  const Parameter<Target>* rows;
  int32_t count;
  const char* unnamedFormat;
  const char* label_;
};

// How a controller value c (0 .. 127) becomes a parameter value.
enum class Conversion : uint8_t {
  kContinuous,  // c x (1/127 as a float): 127 gives 1
  kSwitch,      // 1 when c > 63, else 0
  kEighths,     // int((c + 1) x (8/127 as a float)) / 8: 0 for 0..14, 0.125 for
                // 15..30 and so on, 0.875 for 111..126, 1 for 127
  kQuarters,    // int(c x (4/127 as a float)) / 4: 0, 0.25, 0.5, 0.75 from 0, 32, 64, 96
  kOwn,         // the row's handler receives c
};

constexpr float convertController(Conversion conversion, int c) {
  switch (conversion) {
    case Conversion::kContinuous:
      return static_cast<float>(c) * (1.0f / 127.0f);
    case Conversion::kSwitch:
      return c > 63 ? 1.0f : 0.0f;
    // The steps truncate the exact product (a double holds it): in single
    // precision 127 x (8/127) would round up to 8.
    case Conversion::kEighths:
      return static_cast<float>(static_cast<int>((c + 1) * static_cast<double>(8.0f / 127.0f))) *
             0.125f;
    case Conversion::kQuarters:
      return static_cast<float>(static_cast<int>(c * static_cast<double>(4.0f / 127.0f))) * 0.25f;
    case Conversion::kOwn:
      break;
  }
  return 0.0f;
}

// One mapped controller. `Plugin` is the plug-in class: mapped parameters
// reach it through setParameterAutomated, so they are stored, routed and
// reported to the host like any other change.
template <class Plugin>
struct Controller {
  uint8_t number = 0;      // controller number 0 .. 127
  int32_t parameter = -1;  // the parameter it sets (not for Conversion::kOwn)
  Conversion conversion = Conversion::kContinuous;
  void (*handle)(Plugin&, int value) = nullptr;  // Conversion::kOwn only
};

template <class Plugin>
class ControllerMap {
 public:
  template <std::size_t N>
  constexpr ControllerMap(const Controller<Plugin> (&rows)[N])
      : rows(rows), count(static_cast<int32_t>(N)) {}

  // The row of a controller number, null when it is not mapped.
  constexpr const Controller<Plugin>* find(int number) const {
    for (int32_t i = 0; i < count; ++i)
      if (rows[i].number == number) return &rows[i];
    return nullptr;
  }
  // Applies controller `number` with value c (0 .. 127). Returns false when
  // the controller is not mapped.
  bool apply(Plugin& plugin, int number, int c) const {
    const Controller<Plugin>* row = find(number);
    if (row == nullptr) return false;
    if (row->conversion == Conversion::kOwn) {
      if (row->handle != nullptr) row->handle(plugin, c);
    } else {
      plugin.setParameterAutomated(row->parameter, convertController(row->conversion, c));
    }
    return true;
  }

 private:
  const Controller<Plugin>* rows;
  int32_t count;
};

}  // namespace vst2
