// The KestrinVst editor in a real X11 window: the host's top-level window
// holds the editor's child window; a synthetic click (XTest) on a voice
// button reaches the plug-in as an automation notice; the editor closes and
// opens again; the window shows the editor's picture.
//
// Run through run_with_xvfb.sh, which starts a virtual X server of its own.

#include <gtest/gtest.h>

#include "EditorWindowTest.h"
#include "FontCacheRelease.h"
#include "MonoSynthEditorLayout.h"

using namespace kestrin_layout;
using qnl::host::EditorImage;

namespace {

constexpr float kOneOver29 = 0.03448276f;

class EditorWindow : public qnl::test::EditorWindowTest {
 protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(showModule(KESTRIN_VST_MODULE)); }
};

}  // namespace

TEST_F(EditorWindow, ClicksInTheWindowReachTheHostAndTheEditorReopens) {
  const int buttonY = (kButtonTop + kButtonBottom) / 2;
  // Voices 6, 2 and 9 from the first bank, one per opening.
  const int buttons[3] = {6, 2, 9};
  for (int round = 0; round < 3; ++round) {
    ASSERT_TRUE(editor->open(reinterpret_cast<void*>(top))) << "open " << round + 1;
    host.clearAutomation();
    const int b = buttons[round];
    clickAt(kVoiceLeft[b] + kButtonWidth / 2, buttonY);
    EXPECT_TRUE(noticeArrives({17, (static_cast<float>(b) + 0.5f) * kOneOver29}))
        << "the click on voice button " << 17 + b << " in round " << round + 1;
    EXPECT_EQ(editor->controlValue(17 + b), 0.0f);

    // The window shows what the editor drew.
    EditorImage shot;
    ASSERT_NO_FATAL_FAILURE(expectWindowShowsEditor(&shot)) << "round " << round + 1;
    EXPECT_EQ(shot.width, width);
    EXPECT_EQ(shot.height, height);
    editor->close();
  }
}

TEST_F(EditorWindow, DragsInTheWindowMoveTheLevelSlider) {
  ASSERT_TRUE(editor->open(reinterpret_cast<void*>(top)));
  host.clearAutomation();
  // Level's handle (0.8) lies at y 195 to 205; drag it far up, step by step.
  const int x = kSliderLeft[0] + 4;
  pointerTo(x, 200);
  button(true);
  for (int dy = 1; dy <= 40; ++dy) {
    pointerTo(x, 200 - dy);
    XFlush(display);
    editor->idle();
  }
  button(false);
  EXPECT_TRUE(noticeArrives({0, 1.0f})) << "the slider reaches its top";
  const auto notices = host.automation();
  for (std::size_t i = 1; i < notices.size(); ++i) {
    EXPECT_EQ(notices[i].index, 0);
    EXPECT_GT(notices[i].value, notices[i - 1].value);
  }
  EXPECT_EQ(editor->controlValue(0), 1.0f);
}

TEST_F(EditorWindow, ADestroyedHostWindowDoesNotTakeTheHostDown) {
  ASSERT_TRUE(editor->open(reinterpret_cast<void*>(top)));
  editor->idle();
  XDestroyWindow(display, top);
  top = 0;
  XSync(display, False);
  for (int i = 0; i < 20; ++i) {
    editor->idle();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  editor->close();
  SUCCEED();
}

namespace {

// The editor draws text: cairo's and fontconfig's caches are freed at the end.
const auto* const fontCacheRelease =
    ::testing::AddGlobalTestEnvironment(new qnl::test::FontCacheRelease);

}  // namespace
