// Pellory's editor in a real X11 window: the host's top-level window holds
// the editor's child window; synthetic clicks (XTest) switch the pages both
// ways, play a key and turn the reverb on, which reaches the host as an
// automation notice; the window shows the editor's picture of each page.
//
// Run through run_with_xvfb.sh, which starts a virtual X server of its own.

#include <gtest/gtest.h>

#include "EditorWindowTest.h"
#include "FontCacheRelease.h"
#include "PelloryTestSupport.h"
#include "PianoEditorLayout.h"

using namespace pellory_test;
using namespace piano_layout;
using qnl::host::EditorImage;

namespace {

class PelloryWindow : public qnl::test::EditorWindowTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(p.ok());
    ASSERT_NO_FATAL_FAILURE(showHostWindow(*p));
  }

  void clickBox(const Box& b) { clickAt(b.left + b.width() / 2, b.top + b.height() / 2); }
  bool shown(int32_t tag) {
    return waitFor([&] { return editor->controlValue(tag).has_value(); });
  }
  // The window shows what the editor drew.
  bool windowShowsEditor() {
    return waitFor([&] {
      const auto drawn = editor->capture();
      const EditorImage shot = screenshot();
      return drawn && shot.pixels == drawn->pixels;
    });
  }

  Instance p;
};

}  // namespace

TEST_F(PelloryWindow, ClicksSwitchPagesPlayAKeyAndTellTheHost) {
  ASSERT_TRUE(editor->open(reinterpret_cast<void*>(top)));
  EXPECT_TRUE(windowShowsEditor()) << "page 0";

  // A switch: the host hears of it.
  p.host.clearAutomation();
  clickBox(kReverbSwitchBox);
  EXPECT_TRUE(noticeArrives(p.host, {15, 1.0f})) << "no automation notice of the Reverb switch";

  // A key, held while the plug-in renders: it sounds.
  const Box c = keyBox(31);
  pointerTo(c.left + c.width() / 2, kNaturalBottom - 8);
  button(true);
  ASSERT_TRUE(waitFor([&] { return editor->controlValue(531) == 1.0f; })) << "key not pressed";
  EXPECT_GT(peak(p.render(4096).left), 0.001f) << "the key plays no note";
  button(false);
  EXPECT_TRUE(waitFor([&] { return editor->controlValue(531) == 0.0f; })) << "key not released";

  // To page 1 and back.
  clickBox(kPageButtonBox);
  EXPECT_TRUE(shown(17)) << "page 1 did not come";
  EXPECT_FALSE(editor->controlValue(531).has_value());
  EXPECT_TRUE(windowShowsEditor()) << "page 1";
  clickBox(kPageButtonBox);
  EXPECT_TRUE(shown(531)) << "page 0 did not come back";
  EXPECT_TRUE(windowShowsEditor()) << "page 0 again";
  editor->close();
  ASSERT_TRUE(editor->open(reinterpret_cast<void*>(top)));
  EXPECT_TRUE(shown(kFirstKeyTag)) << "a reopened editor starts on page 0";
}

namespace {

// The editor draws text: cairo's and fontconfig's caches are freed at the end.
const auto* const fontCacheRelease =
    ::testing::AddGlobalTestEnvironment(new qnl::test::FontCacheRelease);

}  // namespace
