#pragma once

// Pellory's editor opened without a window on a started instance, with the
// helpers the editor tests share: a control's value, whether it is on the
// page shown, clicks and the page button.

#include <utility>
#include <vector>

#include "EditorDriver.h"
#include "PelloryTestSupport.h"
#include "PianoEditorLayout.h"

namespace pellory_test {

using namespace piano_layout;
using qnl::host::EditorDriver;

class Editor : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(p.ok());
    p.host.clearAutomation();
    ASSERT_TRUE(editor.open());
  }
  float value(int32_t tag) {
    const auto v = editor.controlValue(tag);
    EXPECT_TRUE(v.has_value()) << "no control with tag " << tag << " on the page shown";
    return v.value_or(-1.0f);
  }
  bool shown(int32_t tag) { return editor.controlValue(tag).has_value(); }
  std::vector<AutomationNotice> clickNotices(int32_t x, int32_t y) {
    p.host.clearAutomation();
    editor.click(x, y);
    return p.host.automation();
  }
  static int32_t midX(const Box& b) { return b.left + b.width() / 2; }
  static int32_t midY(const Box& b) { return b.top + b.height() / 2; }
  void clickPageButton() { editor.click(midX(kPageButtonBox), midY(kPageButtonBox)); }
  // A point of key k that no other key covers.
  static std::pair<int32_t, int32_t> keyPoint(int32_t k) {
    const Box b = keyBox(k);
    return {midX(b), isSharp(k) ? midY(b) : kNaturalBottom - 8};
  }

  Instance p;
  EditorDriver editor{*p};
};

}  // namespace pellory_test
