// Dravik's editor through the host, opened without a window: the on-screen
// keys play their manuals' notes through the pseudo-parameters, which the
// host never hears of; a key limit learned by menu and next key shows in the
// picture; the pictures of the three pages.

#include <set>

#include "DravikTestSupport.h"
#include "EditorDriver.h"
#include "FontCacheRelease.h"
#include "OrganEditorLayout.h"

using namespace dravik_test;
using namespace organ_layout;
using qnl::host::EditorDriver;
using qnl::host::EditorImage;

namespace {

class DravikEditor : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(d.ok());
    d.plainRegistration();
    ASSERT_TRUE(editor.open());
    d.render(kBlock);
    d.host.clearAutomation();
  }

  // The front of a key, below the sharps of its manual.
  static std::pair<int32_t, int32_t> keyPoint(const Box& b) {
    return {(b.left + b.right) / 2, b.bottom - 8};
  }

  // Pixels of a picture inside a box that are clearly red.
  static int redPixels(const EditorImage& image, const Box& b) {
    int n = 0;
    for (int32_t y = b.top; y < b.bottom; ++y)
      for (int32_t x = b.left; x < b.right; ++x) {
        const uint32_t p = image.at(x, y);
        const int r = (p >> 16) & 255, g = (p >> 8) & 255, bl = p & 255;
        n += r > 180 && g < 90 && bl < 90 ? 1 : 0;
      }
    return n;
  }

  Instance d;
  EditorDriver editor{*d.plugin};
};

TEST_F(DravikEditor, OnScreenKeysPlayTheirManualsNotesAndAreNotReported) {
  struct Key {
    int32_t index;  // within the row
    Box box;
    int note;
  };
  const Key keys[] = {
      {0, manualKeyBox(kUpperOrigin, 0), 53},
      {43, manualKeyBox(kUpperOrigin, 43), 96},
      {7, manualKeyBox(kLowerOrigin, 7), 48},
      {0, pedalKeyBox(0), 36},
      {12, pedalKeyBox(12), 48},
  };
  for (const Key& k : keys) {
    const auto [x, y] = keyPoint(k.box);
    ASSERT_TRUE(editor.press(x, y));
    const Stereo held = d.render(8192);
    EXPECT_GT(peak(held.left, 4096), 0.01f) << "note " << k.note;
    EXPECT_NEAR(cents(frequency(held.left, 44100.0, 4096), noteHz(k.note)), 0.0, 15.0)
        << "note " << k.note;
    ASSERT_TRUE(editor.release(x, y));
    d.render(44100);
    EXPECT_LT(peak(d.render(4096).left), 1e-3f) << "note " << k.note << " released";
  }
  EXPECT_TRUE(d.host.automation().empty()) << "on-screen keys are not parameters of the host";
}

TEST_F(DravikEditor, ClosingWithAKeyHeldReleasesItsNote) {
  // The release never comes from the mouse: closing lets go of the key.
  for (const Box& key : {manualKeyBox(kUpperOrigin, 7), pedalKeyBox(0)}) {
    if (!editor.isOpen()) {
      ASSERT_TRUE(editor.open());
    }
    d.host.clearAutomation();
    const auto [x, y] = keyPoint(key);
    ASSERT_TRUE(editor.press(x, y));
    EXPECT_GT(peak(d.render(8192).left, 4096), 0.01f);
    editor.close();
    d.render(44100);
    EXPECT_LT(peak(d.render(4096).left), 1e-3f) << "the note ends";
    EXPECT_TRUE(d.host.automation().empty()) << "nor is the release reported";
  }
}

TEST_F(DravikEditor, AKeyLimitLearnedByMenuAndKeyShowsInThePicture) {
  ASSERT_TRUE(editor.click(665, 222));  // the MIDI page
  const MenuColumn& high = kMenuColumns[4];
  const Box menu{high.left, kMenuRowTop[0], high.left + high.width, kMenuRowTop[0] + kMenuHeight};
  auto before = editor.capture();
  ASSERT_TRUE(before.has_value());
  EXPECT_EQ(redPixels(*before, menu), 0);
  // Open the upper high-limit menu, leave its list without a choice.
  ASSERT_TRUE(editor.click((menu.left + menu.right) / 2, (menu.top + menu.bottom) / 2));
  ASSERT_TRUE(editor.click(100, 390));
  auto armed = editor.capture();
  ASSERT_TRUE(armed.has_value());
  EXPECT_GT(redPixels(*armed, menu), 3) << "the armed menu is painted red";
  EXPECT_TRUE(d.host.automation().empty());
  // The next key sets the limit and plays nothing.
  const auto [x, y] = keyPoint(manualKeyBox(kUpperOrigin, 31));  // C, note 84
  ASSERT_TRUE(editor.press(x, y));
  EXPECT_LT(peak(d.render(4096).left), 1e-4f);
  ASSERT_TRUE(editor.release(x, y));
  const auto n = d.host.automation();
  ASSERT_EQ(n.size(), 1u);
  EXPECT_EQ(n[0], (AutomationNotice{49, noteValue(84)}));
  auto learned = editor.capture();
  ASSERT_TRUE(learned.has_value());
  EXPECT_EQ(redPixels(*learned, menu), 0);
  // Notes above the limit no longer sound on the upper manual.
  d.noteOn(0, 90);
  EXPECT_LT(peak(d.render(4096).left), 1e-4f);
  d.noteOff(0, 90);
  d.noteOn(0, 84);
  EXPECT_GT(peak(d.render(8192).left, 4096), 0.01f);
}

TEST_F(DravikEditor, EveryPageDrawsItsOwnPanel) {
  const std::pair<int32_t, int32_t> buttons[3] = {{611, 222}, {665, 222}, {638, 222}};
  std::set<std::vector<uint32_t>> panels;
  for (const auto& [x, y] : buttons) {
    ASSERT_TRUE(editor.click(x, y));
    const auto picture = editor.capture();
    ASSERT_TRUE(picture.has_value());
    std::vector<uint32_t> panel;
    for (int32_t py = kPanelBox.top; py < kPanelBox.bottom; ++py)
      for (int32_t px = kPanelBox.left; px < kPanelBox.right; ++px)
        panel.push_back(picture->at(px, py));
    std::set<uint32_t> colours(panel.begin(), panel.end());
    EXPECT_GT(colours.size(), 16u);
    panels.insert(panel);
  }
  EXPECT_EQ(panels.size(), 3u);
}

// The editor's menus draw text: cairo's and fontconfig's caches are freed at
// the end, so that the leak checker sees only what the plug-in left behind.
const auto* const fontCacheRelease =
    ::testing::AddGlobalTestEnvironment(new qnl::test::FontCacheRelease);

}  // namespace
