// The view kit's menu text: the value string of the value's index, or the
// value itself for any value without a string (out of range, not a number,
// infinite, beyond the integers).

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "CAUCarbonViewNib.h"

namespace {

TEST(CAUCarbonViewNib, MenuTextForAnyValue) {
  const std::vector<std::string> strings = {"Low", "High", "Last"};
  const float inf = std::numeric_limits<float>::infinity();
  const struct {
    float value;
    float minValue;
    const char* text;
  } cases[] = {
      {0.0f, 0.0f, "Low"},
      {1.99f, 0.0f, "High"},
      {2.0f, 0.0f, "Last"},
      {1.0f, 1.0f, "Low"},  // counted from the minimum
      {3.0f, 0.0f, "3"},
      {-0.5f, 0.0f, "-0.5"},
      {3e9f, 0.0f, "3e+09"},
      {-1e30f, 0.0f, "-1e+30"},
      {std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(), "3.40282e+38"},
      {inf, 0.0f, "inf"},
      {-inf, 0.0f, "-inf"},
      {std::numeric_limits<float>::quiet_NaN(), 0.0f, "nan"},
      {1.0f, std::numeric_limits<float>::quiet_NaN(), "1"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CAUCarbonViewNib::MenuText(c.value, c.minValue, strings), c.text)
        << c.value << " from " << c.minValue;
  EXPECT_EQ(CAUCarbonViewNib::MenuText(0.0f, 0.0f, {}), "0");
}

}  // namespace
