// The Dravik editor in a real X11 window: the host's top-level window holds
// the editor's child window; synthetic clicks (XTest) on a drawbar and a stop
// tab reach the plug-in and come to the host as automation notices, and the
// window shows the editor's picture.
//
// Run through run_with_xvfb.sh, which starts a virtual X server of its own.

#include <gtest/gtest.h>

#include "EditorWindowTest.h"
#include "FontCacheRelease.h"
#include "OrganEditorLayout.h"

using namespace organ_layout;

namespace {

class DravikEditorWindow : public qnl::test::EditorWindowTest {
 protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(showModule(DRAVIK_MODULE)); }
};

}  // namespace

TEST_F(DravikEditorWindow, ADrawbarAndAStopTabClickedInTheWindowReachTheHost) {
  plugin->setParameter(30, 0.0f);
  ASSERT_TRUE(editor->open(reinterpret_cast<void*>(top)));
  EXPECT_EQ(width, 700);
  EXPECT_EQ(height, 413);
  host.clearAutomation();

  // The upper 8' drawbar (Udrawb3, parameter 15) pulled out to position 6.
  const DrawbarPlace& bar = kDrawbars[10];
  ASSERT_EQ(bar.tag, 15);
  const int barHeight = kDrawbarBottom - kDrawbarTop;
  clickAt(bar.left + kDrawbarWidth / 2, kDrawbarTop + (barHeight * 6 + barHeight / 2) / 9);
  EXPECT_TRUE(noticeArrives({15, 6.0f / 8.0f})) << "the click on the drawbar";
  EXPECT_EQ(editor->controlValue(15), 6.0f / 8.0f);

  // The vibrato chorus tab (parameter 30), out, pressed in.
  EXPECT_EQ(editor->controlValue(30), 1.0f);
  const TabPlace& tab = kTabs[14];
  ASSERT_EQ(tab.tag, 30);
  clickAt(tab.left + kTabWidth / 2, (kTabTop + kTabBottom) / 2);
  EXPECT_TRUE(noticeArrives({30, 1.0f})) << "the click on the tab";
  EXPECT_EQ(editor->controlValue(30), 0.0f);
  EXPECT_EQ(plugin->getParameter(30), 1.0f);

  // The window shows what the editor drew.
  ASSERT_NO_FATAL_FAILURE(expectWindowShowsEditor());
  editor->close();

  // Opened again, the editor shows the changed values.
  ASSERT_TRUE(editor->open(reinterpret_cast<void*>(top)));
  EXPECT_EQ(editor->controlValue(15), 6.0f / 8.0f);
  EXPECT_EQ(editor->controlValue(30), 0.0f);
}

namespace {

// The editor draws text: cairo's and fontconfig's caches are freed at the end.
const auto* const fontCacheRelease =
    ::testing::AddGlobalTestEnvironment(new qnl::test::FontCacheRelease);

}  // namespace
