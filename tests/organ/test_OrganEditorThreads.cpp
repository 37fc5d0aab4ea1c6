// The organ's editor object with the plug-in it belongs to, opened in memory
// and used with mouse events: the controls after open, what each control
// sends, how parameter changes move the controls (to what sounds), the three
// pages, the option menus and learning a key limit by menu and next key; and
// changes from the audio thread and an automation thread, for which the file
// is named as a concurrency test and runs under ThreadSanitizer too.

#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "BitmapResources.h"
#include "CBitmap.h"
#include "CFrame.h"
#include "Controls.h"
#include "FontCacheRelease.h"
#include "OrganEditor.h"
#include "OrganEditorLayout.h"
#include "OrganPluginGui.h"
#include "VstEventSupport.h"

using namespace organ_layout;

namespace {

struct Notice {
  int32_t index;
  float value;
  friend bool operator==(const Notice&, const Notice&) = default;
};

std::vector<Notice> notices;

intptr_t hostCallback(AEffect*, int32_t opcode, int32_t index, intptr_t, void*, float opt) {
  if (opcode == audioMasterVersion) return 2400;
  if (opcode == audioMasterAutomate) notices.push_back({index, opt});
  return 0;
}

CPoint centreOf(const CRect& r) {
  return CPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

// Where a key is pressed: the front of a natural, below the sharps.
CPoint keyPoint(const CRect& r) {
  return CPoint((r.left + r.right) / 2, r.bottom - 8);
}

// A valid PNG image of w x h pixels.
std::vector<unsigned char> pngOfSize(int w, int h) {
  std::vector<unsigned char> bytes;
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
  cairo_surface_write_to_png_stream(
      s,
      [](void* closure, const unsigned char* data, unsigned int length) {
        auto* out = static_cast<std::vector<unsigned char>*>(closure);
        out->insert(out->end(), data, data + length);
        return CAIRO_STATUS_SUCCESS;
      },
      &bytes);
  cairo_surface_destroy(s);
  return bytes;
}

bool sameColour(const CColor& a, const CColor& b) {
  return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

class OrganEditorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plugin = std::make_unique<OrganPluginGui>(hostCallback);
    editor = static_cast<OrganEditor*>(plugin->getEditor());
    ASSERT_NE(editor, nullptr);
    notices.clear();
  }
  void TearDown() override {
    plugin.reset();
    notices.clear();
  }

  void open() {
    ASSERT_TRUE(editor->open(nullptr));
    notices.clear();
  }
  CFrame* frame() const { return editor->getFrame(); }
  CControl* c(int32_t tag) const { return editor->control(tag); }
  float value(int32_t tag) const {
    CControl* ctl = c(tag);
    EXPECT_NE(ctl, nullptr) << "no control with tag " << tag;
    return ctl ? ctl->getValue() : -1.0f;
  }
  bool shown(int32_t tag) const {
    CControl* ctl = c(tag);
    return ctl && frame() && frame()->isChild(ctl);
  }
  void press(CPoint p) { frame()->onMouseDown(p, kLButton); }
  void release(CPoint p) { frame()->onMouseUp(p, kLButton); }
  void click(CPoint p) {
    press(p);
    release(p);
  }
  void clickControl(int32_t tag) {
    ASSERT_TRUE(shown(tag)) << "control " << tag << " is not shown";
    click(centreOf(c(tag)->getViewSize()));
  }
  std::vector<Notice> clickNotices(int32_t tag) {
    notices.clear();
    clickControl(tag);
    return notices;
  }
  void showPage(int32_t buttonTag) { clickControl(buttonTag); }
  COptionMenuPopup* popup() const {
    return frame() ? dynamic_cast<COptionMenuPopup*>(frame()->getModalView()) : nullptr;
  }
  // Opens the menu with this tag and chooses entry i.
  void choose(int32_t tag, int32_t i) {
    clickControl(tag);
    COptionMenuPopup* p = popup();
    ASSERT_NE(p, nullptr) << "menu " << tag << " opened no list";
    click(centreOf(p->entryRect(i)));
    EXPECT_EQ(popup(), nullptr);
  }
  // Closes an open pop-up without a choice (a click outside it).
  void dismiss() {
    ASSERT_NE(popup(), nullptr);
    click(CPoint(100, 390));
    EXPECT_EQ(popup(), nullptr);
  }
  // The audio thread's next call applies what was set.
  void applyToSound() {
    VstEvents none{};
    plugin->processEvents(&none);
  }
  CColor menuColour(int32_t tag) { return static_cast<COptionMenu*>(c(tag))->getFontColor(); }

  std::unique_ptr<OrganPluginGui> plugin;
  OrganEditor* editor = nullptr;
};

// ---------------------------------------------------------------- open and close

TEST_F(OrganEditorTest, OpensOnTheMiscellaneousPageWithEveryControlInPlace) {
  ERect* r = nullptr;
  ASSERT_TRUE(editor->getRect(&r));
  EXPECT_EQ(r->right - r->left, 700);
  EXPECT_EQ(r->bottom - r->top, 413);
  EXPECT_TRUE(plugin->getAeffect()->flags & effFlagsHasEditor);
  open();
  EXPECT_EQ(editor->currentPage(), 0);
  for (int32_t tag : {2005, 68, 69, 2, 3, 4}) EXPECT_TRUE(shown(tag)) << tag;
  for (int32_t tag = 37; tag <= 51; ++tag) EXPECT_FALSE(shown(tag)) << tag;
  for (int32_t tag = 54; tag <= 61; ++tag) EXPECT_FALSE(shown(tag)) << tag;
  EXPECT_FALSE(shown(2003));
  EXPECT_FALSE(shown(2004));
  EXPECT_EQ(value(2002), 1.0f);
  EXPECT_EQ(value(2001), 0.0f);
  EXPECT_EQ(value(2000), 0.0f);
  EXPECT_FALSE(c(2005)->getMouseEnabled());
  // Every tag of the front panel.
  for (int32_t tag : {0, 1, 35, 36, 52, 53, 62, 63, 64, 65}) EXPECT_TRUE(shown(tag)) << tag;
  for (int32_t tag = 5; tag <= 34; ++tag) {
    if (tag == 22 || tag == 23) continue;  // the preset tabs carry tags of their own
    EXPECT_TRUE(shown(tag)) << tag;
  }
  for (int32_t tag = 800; tag <= 805; ++tag) EXPECT_TRUE(shown(tag)) << tag;
  for (int32_t tag : {66, 67}) EXPECT_TRUE(shown(tag)) << tag;
  for (int32_t i = 0; i < 44; ++i) {
    EXPECT_TRUE(shown(500 + i)) << 500 + i;
    EXPECT_TRUE(shown(600 + i)) << 600 + i;
  }
  for (int32_t i = 0; i < 13; ++i) EXPECT_TRUE(shown(700 + i)) << 700 + i;
  EXPECT_EQ(c(713), nullptr);
  EXPECT_EQ(c(544), nullptr);
  // The top C of each manual; the first sharps of the upper manual.
  for (int32_t tag : {543, 643}) {
    const CRect k = c(tag)->getViewSize();
    const int32_t x0 = tag == 543 ? 268 : 165;
    EXPECT_EQ(k.left, x0 + 375) << tag;
    EXPECT_EQ(k.width(), 15);
    EXPECT_EQ(c(tag)->getBackground()->getResourceId(), 137) << tag;
  }
  const int32_t sharpLefts[5] = {275, 292, 309, 336, 353};
  const int32_t sharpTags[5] = {501, 503, 505, 508, 510};
  for (int i = 0; i < 5; ++i) {
    const CRect k = c(sharpTags[i])->getViewSize();
    EXPECT_EQ(k.left, sharpLefts[i]);
    EXPECT_EQ(k.top, 123);
    EXPECT_EQ(k.height(), 57);
    EXPECT_EQ(c(sharpTags[i])->getBackground()->getResourceId(), 129);
  }
  // Sharps lie above the naturals: a click on a sharp plays the sharp.
  const CRect sharp = c(501)->getViewSize();
  EXPECT_EQ(frame()->getViewAt(CPoint(sharp.left + 1, sharp.top + 10)), c(501));
  const CRect pedalSharp = c(701)->getViewSize();
  EXPECT_EQ(pedalSharp, CRect(94, 370, 105, 396));
  EXPECT_EQ(c(712)->getViewSize(), CRect(80 + 7 * 28, 370, 80 + 7 * 28 + 12, 410));
}

TEST_F(OrganEditorTest, EachManualAddsItsKeysGroupByGroupNaturalsFirstTheTopCLast) {
  open();
  auto place = [&](int32_t tag) {
    for (int32_t i = 0; i < frame()->getNbViews(); ++i)
      if (frame()->getView(i) == c(tag)) return i;
    ADD_FAILURE() << "key " << tag << " is not on the frame";
    return -1;
  };
  for (int32_t first : {500, 600}) {
    std::vector<int32_t> order;  // the manual's keys in the order added
    for (int32_t i = 0; i < 44; ++i) order.push_back(place(first + i));
    const int32_t topC = order[43];
    for (int32_t i = 0; i < 43; ++i) {
      EXPECT_LT(order[i], topC) << "key " << first + i << " after the top C";
      const int32_t g = i / 12;
      for (int32_t j = g * 12; j < std::min(g * 12 + 12, 43); ++j)
        if (!manualKeyIsSharp(i) && manualKeyIsSharp(j)) {
          EXPECT_LT(order[i], order[j]) << "natural " << first + i << ", sharp " << first + j;
        }
      if (i >= 12) {
        EXPECT_LT(order[i - 12], order[i]) << "group by group: " << first + i;
      }
    }
    // No view of another row among them: 44 places in a row.
    EXPECT_EQ(*std::max_element(order.begin(), order.end()) -
                  *std::min_element(order.begin(), order.end()),
              43)
        << first;
  }
  // The last group's sharps lie over its naturals, the top C beside them.
  for (int32_t tag : {537, 539, 541, 637, 641}) {
    const CRect r = c(tag)->getViewSize();
    EXPECT_EQ(frame()->getViewAt(CPoint(r.left + 1, r.top + 10)), c(tag)) << tag;
  }
  const CRect top = c(543)->getViewSize();
  EXPECT_EQ(frame()->getViewAt(keyPoint(top)), c(543));
  EXPECT_EQ(frame()->getViewAt(keyPoint(c(542)->getViewSize())), c(542));
}

TEST_F(OrganEditorTest, OpeningReappliesTheProgramAndStartsEachControlFromItsOwnParameter) {
  plugin->setParameter(67, 1.0f);  // key click on
  plugin->setParameter(66, 0.0f);
  plugin->setParameter(35, 1.0f);  // motor on, its lamp parameter off
  plugin->setParameter(36, 0.0f);
  plugin->setParameter(1, 0.25f);
  plugin->setParameter(52, 1.0f);
  plugin->setParameter(2, 0.3f);
  ASSERT_TRUE(editor->open(nullptr));
  ASSERT_EQ(notices.size(), 70u);
  for (int32_t i = 0; i < 70; ++i) EXPECT_EQ(notices[i], (Notice{i, plugin->getParameter(i)}));
  EXPECT_EQ(value(67), 0.0f);  // pressed in
  EXPECT_EQ(value(66), 1.0f);  // out
  EXPECT_EQ(value(36), 1.0f);  // lit: the motor runs
  EXPECT_EQ(value(35), 1.0f);
  EXPECT_FLOAT_EQ(value(1), 0.75f);
  EXPECT_EQ(value(52), 1.0f);
  EXPECT_FLOAT_EQ(value(2), 0.3f);
  for (int32_t i = 0; i < 44; ++i) EXPECT_EQ(value(500 + i), 0.0f);

  editor->close();
  plugin->setParameter(35, 0.0f);
  plugin->setParameter(36, 1.0f);
  ASSERT_TRUE(editor->open(nullptr));
  EXPECT_EQ(value(36), 0.0f);
  EXPECT_EQ(value(35), 0.0f);
}

TEST_F(OrganEditorTest, ClosingAndReopeningBuildsEverythingAgain) {
  open();
  showPage(2001);
  CControl* before = c(0);
  editor->close();
  EXPECT_EQ(frame(), nullptr);
  EXPECT_EQ(c(0), nullptr);
  EXPECT_EQ(editor->currentPage(), -1);
  // A closed editor ignores every change; the next open shows it.
  plugin->setParameter(0, 0.3f);
  plugin->setParameter(54, 0.9f);
  plugin->setParameter(500, 1.0f);
  plugin->setParameter(500, 0.0f);
  ASSERT_TRUE(editor->open(nullptr));
  EXPECT_EQ(editor->currentPage(), 0);
  EXPECT_FLOAT_EQ(value(0), 0.3f);
  EXPECT_FLOAT_EQ(value(54), 0.9f);
  EXPECT_NE(c(0), nullptr);
  (void)before;
  ERect* r = nullptr;
  ASSERT_TRUE(editor->getRect(&r));
  EXPECT_EQ(r->right, 700);
  EXPECT_EQ(r->bottom, 413);
  // Closing on another page releases that page's views too (the leak
  // checker sees it); opening twice in a row closes the first editor.
  showPage(2000);
  ASSERT_TRUE(editor->open(nullptr));
  EXPECT_EQ(editor->currentPage(), 0);
}

TEST_F(OrganEditorTest, AMissingOrMisSizedBitmapKeepsTheEditorClosedAndTheOrganPlays) {
  // A table registered later wins: bitmap 150 (a stop tab's film strip)
  // becomes bytes that are no image, then a valid image one pixel short.
  static const unsigned char kNotAPng[] = {1, 2, 3};
  const std::vector<unsigned char> misSized =
      pngOfSize(bitmapSize(150).width, bitmapSize(150).height - 1);
  const qnl::gui::BitmapResource broken[2][1] = {
      {{150, kNotAPng, sizeof kNotAPng}},
      {{150, misSized.data(), misSized.size()}},
  };
  plugin->setSampleRate(44100.0f);
  plugin->setBlockSize(512);
  plugin->resume();
  for (const auto& table : broken) {
    SCOPED_TRACE(&table == &broken[0] ? "not an image" : "the wrong size");
    ASSERT_TRUE(qnl::gui::registerBitmapResources(table, 1));
    EXPECT_FALSE(editor->open(nullptr));
    EXPECT_EQ(frame(), nullptr);
    EXPECT_FALSE(editor->isOpened());
    plugin->setParameter(0, 0.2f);  // ignored by the editor
    // The organ plays on: a note on the upper manual sounds.
    qnl::test::OneMidiEvent on(0, 0x90, 60, 100);
    plugin->processEvents(on.list());
    float left[512], right[512];
    float* outputs[2] = {left, right};
    float loudest = 0.0f;
    for (int b = 0; b < 16; ++b) {
      plugin->processReplacing(nullptr, outputs, 512);
      for (float x : left) loudest = std::max(loudest, std::fabs(x));
    }
    EXPECT_GT(loudest, 0.001f);
    qnl::test::OneMidiEvent off(0, 0x80, 60, 0);
    plugin->processEvents(off.list());
    qnl::gui::unregisterBitmapResources(table);
    open();
    EXPECT_FLOAT_EQ(value(0), 0.2f);
    editor->close();
  }
}

// ---------------------------------------------------------------- front panel

TEST_F(OrganEditorTest, DrawbarsTakeNinePositions) {
  open();
  for (int32_t tag : {6, 5, 13, 21}) {
    const CRect bar = c(tag)->getViewSize();
    for (int32_t k = 0; k <= 8; ++k) {
      notices.clear();
      const int32_t y = bar.top + (bar.height() * k + bar.height() / 2) / 9;
      click(CPoint(bar.left + 5, y));
      ASSERT_EQ(notices.size(), 1u) << tag << " position " << k;
      EXPECT_FLOAT_EQ(notices[0].value, k / 8.0f) << tag << " position " << k;
      EXPECT_EQ(notices[0].index, tag);
      EXPECT_EQ(static_cast<CVerticalSwitch*>(c(tag))->currentFrame(), k);
    }
  }
  // A value between positions shows the nearest.
  plugin->setParameter(15, 0.3f);
  EXPECT_EQ(static_cast<CVerticalSwitch*>(c(15))->currentFrame(), 2);
  // Their bitmaps by colour.
  EXPECT_EQ(c(5)->getBackground()->getResourceId(), 141);
  EXPECT_EQ(c(8)->getBackground()->getResourceId(), 142);
  EXPECT_EQ(c(15)->getBackground()->getResourceId(), 140);
}

TEST_F(OrganEditorTest, StopTabsToggleAndShowWhetherTheSwitchSounds) {
  open();
  for (int32_t tag : {24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 66, 67}) {
    plugin->setParameter(tag, 0.0f);
    EXPECT_EQ(value(tag), 1.0f) << tag;  // out
    auto n = clickNotices(tag);
    ASSERT_EQ(n.size(), 1u) << tag;
    EXPECT_EQ(n[0], (Notice{tag, 1.0f})) << tag;
    EXPECT_EQ(value(tag), 0.0f) << tag;  // pressed in
    n = clickNotices(tag);
    ASSERT_EQ(n.size(), 1u) << tag;
    EXPECT_EQ(n[0], (Notice{tag, 0.0f})) << tag;
    EXPECT_EQ(value(tag), 1.0f) << tag;
    // A switch sounds above 0.5 only.
    plugin->setParameter(tag, 0.6f);
    EXPECT_EQ(value(tag), 0.0f) << tag;
    plugin->setParameter(tag, 0.5f);
    EXPECT_EQ(value(tag), 1.0f) << tag;
  }
}

TEST_F(OrganEditorTest, UpperPresetTabsAreRadioButtonsShowingTheRegistrationThatSounds) {
  open();
  const std::pair<int32_t, float> sends[] = {{805, 1.0f},
                                             {802, 0.033333335f},
                                             {803, 0.36666667f},
                                             {804, (2 + 0.1f) * 0.33333334f},
                                             {804, (2 + 0.1f) * 0.33333334f}};
  for (const auto& [tag, sent] : sends) {
    const auto n = clickNotices(tag);
    ASSERT_EQ(n.size(), 1u) << tag;
    EXPECT_EQ(n[0], (Notice{23, sent})) << tag;
    for (int32_t t = 802; t <= 805; ++t) EXPECT_EQ(value(t), t == tag ? 0.0f : 1.0f) << tag;
  }
  // From the host or the controller map: the tab pressed is the registration
  // the upper manual plays (3 and 4 both play the full organ).
  const std::pair<float, int32_t> shows[] = {{0.0f, 802},  {0.2f, 802}, {0.24f, 803},
                                             {0.25f, 803}, {0.5f, 804}, {0.7f, 804},
                                             {0.75f, 805}, {0.9f, 805}, {1.0f, 805}};
  for (const auto& [v, tag] : shows) {
    plugin->setParameter(23, v);
    applyToSound();
    int32_t sounding = plugin->tone(0).getUpperPresetTab();
    if (sounding > 3) sounding = 3;
    EXPECT_EQ(802 + sounding, tag) << v;
    for (int32_t t = 802; t <= 805; ++t) EXPECT_EQ(value(t), t == tag ? 0.0f : 1.0f) << v;
  }
}

TEST_F(OrganEditorTest, LowerPresetTabsAreRadioButtonsShowingTheRegistrationThatSounds) {
  open();
  auto n = clickNotices(801);
  ASSERT_EQ(n.size(), 1u);
  EXPECT_EQ(n[0], (Notice{22, 1.0f}));
  EXPECT_EQ(value(801), 0.0f);
  EXPECT_EQ(value(800), 1.0f);
  for (int round = 0; round < 2; ++round) {  // clicking the pressed tab keeps it pressed
    n = clickNotices(800);
    ASSERT_EQ(n.size(), 1u);
    EXPECT_EQ(n[0], (Notice{22, 0.1f}));
    EXPECT_EQ(value(800), 0.0f);
    EXPECT_EQ(value(801), 1.0f);
  }
  const std::pair<float, int32_t> shows[] = {
      {0.0f, 800}, {0.5f, 800}, {0.6f, 801}, {0.9f, 801}, {1.0f, 801}};
  for (const auto& [v, tag] : shows) {
    plugin->setParameter(22, v);
    applyToSound();
    EXPECT_EQ(800 + plugin->tone(1).getLowerPresetTab(), tag) << v;
    EXPECT_EQ(value(tag), 0.0f) << v;
    EXPECT_EQ(value(tag == 800 ? 801 : 800), 1.0f) << v;
  }
}

TEST_F(OrganEditorTest, RockersMotorSwitchAndLamp) {
  open();
  for (int32_t tag : {52, 53, 62}) {
    plugin->setParameter(tag, 0.0f);
    auto n = clickNotices(tag);
    ASSERT_EQ(n.size(), 1u) << tag;
    EXPECT_EQ(n[0], (Notice{tag, 1.0f})) << tag;
    EXPECT_EQ(value(tag), 1.0f);
    plugin->setParameter(tag, 0.4f);  // off in the sound
    EXPECT_EQ(value(tag), 0.0f) << tag;
  }
  plugin->setParameter(35, 1.0f);
  EXPECT_EQ(value(36), 1.0f);
  auto n = clickNotices(35);
  ASSERT_EQ(n.size(), 1u);
  EXPECT_EQ(n[0], (Notice{35, 0.0f}));
  EXPECT_EQ(value(35), 0.0f);
  EXPECT_EQ(value(36), 0.0f);
  // The lamp takes no click and follows the switch, not its own parameter.
  EXPECT_TRUE(clickNotices(36).empty());
  plugin->setParameter(36, 1.0f);
  EXPECT_EQ(value(36), 0.0f);
  plugin->setParameter(35, 1.0f);
  EXPECT_EQ(value(36), 1.0f);
  EXPECT_EQ(value(35), 1.0f);
}

TEST_F(OrganEditorTest, ExpressionPedalAndKnobs) {
  open();
  const CRect pedal = c(1)->getViewSize();
  for (int32_t k : {0, 3, 15}) {
    notices.clear();
    click(CPoint(pedal.left + 18, pedal.top + (pedal.height() * k + pedal.height() / 2) / 16));
    ASSERT_EQ(notices.size(), 1u) << k;
    EXPECT_FLOAT_EQ(notices[0].value, 1.0f - k / 15.0f) << k;
    EXPECT_FLOAT_EQ(value(1), k / 15.0f) << k;
  }
  // Knobs follow a vertical drag and send their value as it is.
  for (int32_t tag : {0, 63, 68, 4}) {
    plugin->setParameter(tag, 0.5f);
    notices.clear();
    const CPoint p = centreOf(c(tag)->getViewSize());
    press(p);
    frame()->onMouseMove(CPoint(p.h, p.v - 40), kLButton);
    release(CPoint(p.h, p.v - 40));
    ASSERT_FALSE(notices.empty()) << tag;
    EXPECT_EQ(notices.back().index, tag);
    EXPECT_FLOAT_EQ(notices.back().value, 0.7f) << tag;
    EXPECT_FLOAT_EQ(value(tag), 0.7f) << tag;
  }
  // A program change moves the decay knobs and the rotor rocker.
  plugin->setProgram(5);
  for (int32_t tag : {2, 3, 4, 52})
    EXPECT_FLOAT_EQ(value(tag), tag == 52 ? (plugin->getParameter(52) > 0.5f ? 1.0f : 0.0f)
                                          : plugin->getParameter(tag))
        << tag;
}

TEST_F(OrganEditorTest, KeysAreHeldWhilePressedAndAreNotReportedToTheHost) {
  open();
  for (int32_t tag : {500, 501, 543, 600, 643, 700, 701, 712}) {
    notices.clear();
    const CPoint p = keyPoint(c(tag)->getViewSize());
    press(p);
    EXPECT_EQ(value(tag), 1.0f) << tag;
    release(p);
    EXPECT_EQ(value(tag), 0.0f) << tag;
    EXPECT_TRUE(notices.empty()) << tag;
  }
  // Pseudo-parameters move nothing but still ask for an update.
  const float volume = value(0);
  while (editor->updatePending()) editor->idle();
  plugin->setParameter(71, 0.0f);
  EXPECT_TRUE(editor->updatePending());
  editor->idle();
  plugin->setParameter(520, 1.0f);
  plugin->setParameter(520, 0.0f);
  EXPECT_TRUE(editor->updatePending());
  EXPECT_EQ(value(520), 0.0f);
  EXPECT_EQ(value(0), volume);
}

// ---------------------------------------------------------------- pages

TEST_F(OrganEditorTest, PageButtonsSwitchThePanelArea) {
  open();
  struct Page {
    int32_t button, page, panel;
    std::vector<int32_t> tags;
  };
  const Page pages[] = {
      {2001, 2, 2004, {58, 56, 57, 60, 61, 59, 55, 54}},
      {2001, 2, 2004, {58, 56, 57, 60, 61, 59, 55, 54}},  // the same page again
      {2000, 1, 2003, {37, 40, 43, 46, 49, 38, 41, 44, 47, 50, 39, 42, 45, 48, 51}},
      {2002, 0, 2005, {68, 69, 2, 3, 4}},
  };
  for (const Page& p : pages) {
    notices.clear();
    clickControl(p.button);
    EXPECT_TRUE(notices.empty());
    EXPECT_EQ(editor->currentPage(), p.page);
    for (int32_t b : {2000, 2001, 2002}) EXPECT_EQ(value(b), b == p.button ? 1.0f : 0.0f);
    for (int32_t panel : {2003, 2004, 2005}) EXPECT_EQ(shown(panel), panel == p.panel);
    for (int32_t tag : p.tags) EXPECT_TRUE(shown(tag)) << tag;
    int32_t pageViews = 0;
    for (int32_t tag : {68, 69, 2,  3,  4,  37, 38, 39, 40, 41, 42, 43, 44, 45,
                        46, 47, 48, 49, 50, 51, 54, 55, 56, 57, 58, 59, 60, 61})
      pageViews += shown(tag) ? 1 : 0;
    EXPECT_EQ(pageViews, static_cast<int32_t>(p.tags.size()));
    // The page's controls lie above its panel.
    const CPoint on = centreOf(c(p.tags[0])->getViewSize());
    EXPECT_EQ(frame()->getViewAt(on), c(p.tags[0]));
  }
  // Controls of hidden pages still follow their parameters.
  plugin->setParameter(57, 0.25f);
  EXPECT_FLOAT_EQ(value(57), 0.25f);
  plugin->setParameter(44, 0.0f);
  EXPECT_EQ(static_cast<COptionMenu*>(c(44))->getCurrent(), 0);
}

// ---------------------------------------------------------------- menus

TEST_F(OrganEditorTest, MenusHoldTheirEntriesInTheirColours) {
  open();
  struct Column {
    int32_t firstTag, entries;
    const char* first;
    const char* last;
  };
  const Column columns[] = {{37, 16, "1", "16"},
                            {40, 12, "0", "11"},
                            {43, 7, "-3", "3"},
                            {46, 128, "C-2", "G8"},
                            {49, 128, "C-2", "G8"}};
  for (const Column& col : columns) {
    for (int32_t tag = col.firstTag; tag < col.firstTag + 3; ++tag) {
      auto* m = static_cast<COptionMenu*>(c(tag));
      ASSERT_NE(m, nullptr) << tag;
      EXPECT_EQ(m->getNbEntries(), col.entries) << tag;
      EXPECT_STREQ(m->getEntry(0), col.first) << tag;
      EXPECT_STREQ(m->getEntry(col.entries - 1), col.last) << tag;
      EXPECT_EQ(m->getFont(), kNormalFontSmaller);
      EXPECT_TRUE(sameColour(m->getFontColor(), CColor{192, 177, 114, 0})) << tag;
      EXPECT_TRUE(sameColour(m->getBackColor(), CColor{107, 107, 107, 0})) << tag;
      EXPECT_TRUE(sameColour(m->getFrameColor(), CColor{147, 147, 147, 0})) << tag;
      EXPECT_EQ(m->getHoriAlign(), kCenterText);
      EXPECT_TRUE(m->getFitText()) << tag;
      EXPECT_EQ(m->getNbItemsPerColumn(), tag >= 46 ? 32 : 0) << tag;
      EXPECT_EQ(tag >= 46, dynamic_cast<NoteOptionMenu*>(m) != nullptr) << tag;
    }
  }
  auto* limit = static_cast<COptionMenu*>(c(46));
  EXPECT_STREQ(limit->getEntry(60), "C3");
  EXPECT_STREQ(limit->getEntry(61), "C#3");
  EXPECT_STREQ(limit->getEntry(57), "A2");
  EXPECT_STREQ(limit->getEntry(11), "B-2");
  const CRect r = c(51)->getViewSize();
  EXPECT_EQ(r, CRect(655, 276, 677, 286));
  EXPECT_EQ(c(37)->getViewSize(), CRect(578, 246, 590, 256));
}

TEST_F(OrganEditorTest, ChoosingAnEntrySendsItsScaledValueAndTheMenuKeepsIt) {
  open();
  showPage(2000);
  struct Choice {
    int32_t tag, entry;
    float sent;
  };
  const Choice choices[] = {{38, 5, 5 * 0.06666667f},      {37, 15, 15 * 0.06666667f},
                            {41, 7, 7 * 0.09090909f},      {45, 0, 0.0f},
                            {43, 6, 6 * 0.16666667f},      {46, 60, 60 * 0.007874016f},
                            {50, 127, 127 * 0.007874016f}, {48, 24, 24 * 0.007874016f}};
  for (const Choice& ch : choices) {
    notices.clear();
    choose(ch.tag, ch.entry);
    ASSERT_EQ(notices.size(), 1u) << ch.tag;
    EXPECT_EQ(notices[0], (Notice{ch.tag, ch.sent})) << ch.tag;
    EXPECT_EQ(static_cast<COptionMenu*>(c(ch.tag))->getCurrent(), ch.entry) << ch.tag;
  }
  applyToSound();
  EXPECT_EQ(plugin->manual(1).getChannel(), 5);
  EXPECT_EQ(plugin->manual(0).getChannel(), 15);
  EXPECT_EQ(plugin->manual(1).getSemitone(), 7);
  EXPECT_EQ(plugin->manual(2).getOctave(), 0);
  EXPECT_EQ(plugin->manual(0).getOctave(), 6);
  EXPECT_EQ(plugin->manual(0).getLowKey(), 60);
  EXPECT_EQ(plugin->manual(1).getHighKey(), 127);
  EXPECT_EQ(plugin->manual(2).getLowKey(), 24);
}

TEST_F(OrganEditorTest, MenusShowTheSettingInForce) {
  open();
  // Every key limit n/127, and every channel, semitone and octave step: the
  // menu shows what the manual uses.
  for (int32_t n = 0; n <= 127; ++n) {
    plugin->setParameter(46, static_cast<float>(n) * (1.0f / 127.0f));
    plugin->setParameter(51, static_cast<float>(n) * 0.007874016f);
    applyToSound();
    EXPECT_EQ(static_cast<COptionMenu*>(c(46))->getCurrent(), plugin->manual(0).getLowKey()) << n;
    EXPECT_EQ(static_cast<COptionMenu*>(c(46))->getCurrent(), n);
    EXPECT_EQ(static_cast<COptionMenu*>(c(51))->getCurrent(), plugin->manual(2).getHighKey()) << n;
  }
  for (int32_t i = 0; i <= 15; ++i) {
    plugin->setParameter(39, static_cast<float>(i) / 15.0f);
    applyToSound();
    EXPECT_EQ(static_cast<COptionMenu*>(c(39))->getCurrent(), plugin->manual(2).getChannel()) << i;
  }
  for (int32_t i = 0; i <= 11; ++i) {
    plugin->setParameter(40, static_cast<float>(i) / 11.0f);
    applyToSound();
    EXPECT_EQ(static_cast<COptionMenu*>(c(40))->getCurrent(), plugin->manual(0).getSemitone()) << i;
  }
  for (int32_t i = 0; i <= 6; ++i) {
    plugin->setParameter(44, static_cast<float>(i) / 6.0f);
    applyToSound();
    EXPECT_EQ(static_cast<COptionMenu*>(c(44))->getCurrent(), plugin->manual(1).getOctave()) << i;
  }
  // A value the plug-in refuses leaves the menu as it was.
  plugin->setParameter(46, std::nanf(""));
  EXPECT_EQ(static_cast<COptionMenu*>(c(46))->getCurrent(), 127);
}

TEST_F(OrganEditorTest, AKeyLimitIsLearnedFromTheMenuAndTheNextKey) {
  open();
  showPage(2000);
  const CColor normal{192, 177, 114, 0};
  const CColor red{255, 0, 0, 0};
  // Opening the menu arms the learning and marks the menu red until its
  // parameter changes; choosing an entry is such a change.
  notices.clear();
  clickControl(49);
  EXPECT_NE(popup(), nullptr);
  EXPECT_TRUE(notices.empty()) << "arming the learning is not reported to the host";
  EXPECT_TRUE(sameColour(menuColour(49), red));
  for (int32_t tag : {46, 47, 48, 50, 51}) EXPECT_TRUE(sameColour(menuColour(tag), normal)) << tag;
  click(centreOf(popup()->entryRect(100)));
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0], (Notice{49, 100 * 0.007874016f}));
  EXPECT_TRUE(sameColour(menuColour(49), normal));

  // Dismissed without a choice, the menu stays red and the next key sets the
  // limit without playing.
  clickControl(49);
  dismiss();
  EXPECT_TRUE(sameColour(menuColour(49), red));
  notices.clear();
  const CPoint topC = keyPoint(c(543)->getViewSize());
  press(topC);
  release(topC);
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0], (Notice{49, 96 * (1.0f / 127.0f)}));
  EXPECT_EQ(static_cast<COptionMenu*>(c(49))->getCurrent(), 96);
  EXPECT_TRUE(sameColour(menuColour(49), normal));
  // The learning is over: the next press plays and reports nothing.
  notices.clear();
  press(topC);
  release(topC);
  EXPECT_TRUE(notices.empty());

  // Opening another key-limit menu moves the mark.
  clickControl(46);
  dismiss();
  clickControl(48);
  dismiss();
  EXPECT_TRUE(sameColour(menuColour(48), red));
  EXPECT_TRUE(sameColour(menuColour(46), normal));
  // A note over MIDI, on the audio thread, sets the limit; the menu shows it
  // once the editor idles on its own thread.
  std::thread audio([&] {
    qnl::test::OneMidiEvent on(0, 0x90, 40, 0);
    plugin->processEvents(on.list());
  });
  audio.join();
  EXPECT_TRUE(sameColour(menuColour(48), red)) << "changed on the audio thread";
  editor->idle();
  EXPECT_EQ(static_cast<COptionMenu*>(c(48))->getCurrent(), 40);
  EXPECT_TRUE(sameColour(menuColour(48), normal));
}

TEST_F(OrganEditorTest, ChangesFromAnotherThreadMoveTheControlsAtTheNextIdle) {
  open();
  plugin->setParameter(13, 0.0f);
  std::thread automation([&] {
    plugin->setParameter(13, 1.0f);
    plugin->setParameter(0, 0.9f);
  });
  automation.join();
  EXPECT_EQ(value(13), 0.0f);
  EXPECT_TRUE(editor->updatePending());
  editor->idle();
  EXPECT_EQ(value(13), 1.0f);
  EXPECT_FLOAT_EQ(value(0), 0.9f);
}

// cairo's and fontconfig's caches are freed at the end, so that the leak
// checker sees only what the editor left behind.
const auto* const fontCacheRelease =
    ::testing::AddGlobalTestEnvironment(new qnl::test::FontCacheRelease);

}  // namespace
