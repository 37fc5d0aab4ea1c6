// Parameter and controller tables: the texts, defaults and dispatch derived
// from their rows.

#include "ParameterTable.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

struct Target {
  std::vector<std::pair<int, float>> calls;
};

using Row = vst2::Parameter<Target>;
using vst2::Display;

constexpr vst2::Choices kTabs{4, {0.25, 0.5, 0.75}, {"Drawbars", "Trumpet", "Clarinet", "Full"}};
constexpr vst2::Choices kModes{3, {0.33, 0.66}, {"Low", "High", "Last"}};

constexpr Row kRows[] = {
    {.name = "Level",
     .defaultValue = 0.8f,
     .apply = [](Target& t, float v) { t.calls.emplace_back(0, v); }},
    {.name = "Expression", .label = "dB", .defaultValue = 1.0f},  // stored only
    {.name = "Gain "},
    {.label = "Octave", .defaultValue = 0.5f},  // no name of its own
    {.name = "Tabs",
     .display = Display::kChoice,
     .choices = kTabs,
     .apply = [](Target& t,
                 float v) { t.calls.emplace_back(4, static_cast<float>(kTabs.position(v))); }},
    {.name = "Switch", .display = Display::kChoice, .choices = vst2::kOffOn},
    {.name = "Mode", .display = Display::kChoice, .choices = kModes},
    {.name = "Voice", .display = Display::kOwn},
};
constinit const vst2::ParameterTable<Target> kTable{kRows, "Dummy%d", "."};

std::string name(int32_t index) {
  char text[kVstParamStrCapacity + 8];
  std::memset(text, 'x', sizeof text);
  kTable.name(index, text);
  return text;
}

std::string label(int32_t index) {
  char text[kVstParamStrCapacity + 8];
  std::memset(text, 'x', sizeof text);
  kTable.label(index, text);
  return text;
}

// The display, with whether the table wrote it; the buffer starts dirty so
// a missing clear shows.
std::pair<bool, std::string> display(int32_t index, float value) {
  char text[kVstParamStrCapacity];
  std::memset(text, 'x', sizeof text);
  const bool written = kTable.display(index, value, text);
  return {written, std::string(text, strnlen(text, sizeof text))};
}

}  // namespace

TEST(ParameterTable, NamesAreTheRowsCutToEightCharacters) {
  EXPECT_EQ(kTable.size(), 8);
  EXPECT_EQ(name(0), "Level");
  EXPECT_EQ(name(1), "Expressi");
  EXPECT_EQ(name(2), "Gain ");   // a trailing blank is part of the name
  EXPECT_EQ(name(3), "Dummy3");  // a row without a name
  EXPECT_EQ(name(8), "Dummy8");
  EXPECT_EQ(name(-1), "Dummy-1");
  EXPECT_EQ(name(123456789), "Dummy123");
  char small[4];
  kTable.name(1, small, sizeof small);
  EXPECT_STREQ(small, "Exp");
  kTable.name(0, nullptr);  // no buffer: nothing written, no crash
}

TEST(ParameterTable, LabelsFallBackToTheTablesLabel) {
  EXPECT_EQ(label(0), ".");
  EXPECT_EQ(label(1), "dB");
  EXPECT_EQ(label(3), "Octave");
  EXPECT_EQ(label(8), ".");
  EXPECT_EQ(label(-5), ".");
}

TEST(ParameterTable, DisplaysFollowTheRowsKind) {
  struct Case {
    int32_t index;
    float value;
    bool written;
    const char* text;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Case cases[] = {
      {0, 0.25f, true, "0.25000"},
      {0, 1.5f, true, "1.50000"},
      {0, nan, true, "NaN"},
      {4, 0.0f, true, "Drawbars"},
      {4, 0.24f, true, "Drawbars"},
      {4, 0.25f, true, "Trumpet"},
      {4, 0.5f, true, "Clarinet"},
      {4, 0.7499f, true, "Clarinet"},
      {4, 0.75f, true, "Full"},
      {4, 1.0f, true, "Full"},
      {4, -1.0f, true, "Drawbars"},
      {4, nan, true, "Full"},
      {5, 0.4999f, true, "Off"},
      {5, 0.5f, true, "On"},
      {5, nan, true, "Off"},
      // Limits compare in double: 0.33f lies above the double 0.33.
      {6, 0.3299f, true, "Low"},
      {6, 0.33f, true, "High"},
      {6, 0.66f, true, "Last"},
      {7, 0.5f, false, ""},
      {8, 0.5f, false, ""},
      {-1, 0.5f, false, ""},
  };
  for (const Case& c : cases) {
    const auto [written, text] = display(c.index, c.value);
    EXPECT_EQ(written, c.written) << c.index << " " << c.value;
    EXPECT_EQ(text, c.text) << c.index << " " << c.value;
  }
}

TEST(ParameterTable, DefaultsAndActionsComeFromTheRows) {
  EXPECT_EQ(kTable.defaultValue(0), 0.8f);
  EXPECT_EQ(kTable.defaultValue(1), 1.0f);
  EXPECT_EQ(kTable.defaultValue(2), 0.0f);
  EXPECT_EQ(kTable.defaultValue(8), 0.0f);
  EXPECT_EQ(kTable.defaultValue(-1), 0.0f);

  Target t;
  kTable.apply(0, t, 0.3f);
  kTable.apply(1, t, 0.3f);  // stored only
  kTable.apply(4, t, 0.8f);
  kTable.apply(8, t, 0.3f);
  kTable.apply(-1, t, 0.3f);
  ASSERT_EQ(t.calls.size(), 2u);
  EXPECT_EQ(t.calls[0], std::make_pair(0, 0.3f));
  EXPECT_EQ(t.calls[1], std::make_pair(4, 3.0f));
}

TEST(ControllerConversion, EveryValueGivesItsStep) {
  using vst2::Conversion;
  for (int c = 0; c <= 127; ++c) {
    EXPECT_EQ(vst2::convertController(Conversion::kContinuous, c),
              static_cast<float>(c) * (1.0f / 127.0f))
        << c;
    EXPECT_EQ(vst2::convertController(Conversion::kSwitch, c), c > 63 ? 1.0f : 0.0f) << c;
    // Eighths: 0..14 give 0, then a step every 16 values, 127 gives 1.
    const float eighth = c == 127 ? 1.0f : static_cast<float>((c + 1) / 16) * 0.125f;
    EXPECT_EQ(vst2::convertController(Conversion::kEighths, c), eighth) << c;
    EXPECT_EQ(vst2::convertController(Conversion::kQuarters, c), static_cast<float>(c / 32) * 0.25f)
        << c;
  }
  EXPECT_EQ(vst2::convertController(Conversion::kContinuous, 127), 1.0f);
  EXPECT_EQ(vst2::convertController(Conversion::kEighths, 14), 0.0f);
  EXPECT_EQ(vst2::convertController(Conversion::kEighths, 15), 0.125f);
  EXPECT_EQ(vst2::convertController(Conversion::kEighths, 126), 0.875f);
  EXPECT_EQ(vst2::convertController(Conversion::kQuarters, 127), 0.75f);
}

namespace {

struct FakePlugin {
  std::vector<std::pair<int32_t, float>> automated;
  std::vector<int> own;
  void setParameterAutomated(int32_t index, float value) { automated.emplace_back(index, value); }
};

constexpr vst2::Controller<FakePlugin> kMap[] = {
    {.number = 7, .parameter = 0},
    {.number = 12, .parameter = 13, .conversion = vst2::Conversion::kEighths},
    {.number = 22, .parameter = 23, .conversion = vst2::Conversion::kQuarters},
    {.number = 1, .parameter = 53, .conversion = vst2::Conversion::kSwitch},
    {.number = 64,
     .conversion = vst2::Conversion::kOwn,
     .handle = [](FakePlugin& p, int c) { p.own.push_back(c); }},
};
constinit const vst2::ControllerMap<FakePlugin> kControllers{kMap};

}  // namespace

TEST(ControllerMap, MappedControllersSetTheirParameterOthersNothing) {
  FakePlugin p;
  EXPECT_TRUE(kControllers.apply(p, 7, 127));
  EXPECT_TRUE(kControllers.apply(p, 12, 126));
  EXPECT_TRUE(kControllers.apply(p, 22, 127));
  EXPECT_TRUE(kControllers.apply(p, 1, 64));
  EXPECT_TRUE(kControllers.apply(p, 64, 100));
  EXPECT_FALSE(kControllers.apply(p, 11, 100));
  EXPECT_FALSE(kControllers.apply(p, 0, 0));
  const std::vector<std::pair<int32_t, float>> expected = {
      {0, 1.0f}, {13, 0.875f}, {23, 0.75f}, {53, 1.0f}};
  EXPECT_EQ(p.automated, expected);
  EXPECT_EQ(p.own, std::vector<int>{100});
  EXPECT_EQ(kControllers.find(12)->parameter, 13);
  EXPECT_EQ(kControllers.find(13), nullptr);
}
