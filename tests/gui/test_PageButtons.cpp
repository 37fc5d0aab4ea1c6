// Page buttons: a kick button whose listener, on the release, takes the
// button itself off the frame, puts another page's views in its place and
// redraws the frame, all inside the frame's mouse tracking.

#include <gtest/gtest.h>

#include "CFrame.h"
#include "Controls.h"
#include "GuiTestSupport.h"

using namespace qnl::gui::test;

namespace {

// Two pages of one kick button each at the same place; a release of either
// shows the other page.
class Pages : public CControlListener {
 public:
  explicit Pages(CFrame& frame) : frame(frame) {
    CBitmap* strip = testStrip(10, 10, 2);
    for (int i = 0; i < 2; ++i)
      buttons[i] = new CKickButton(CRect(0, 0, 10, 10), this, i, 10, strip);
    strip->forget();
    frame.addView(buttons[0]);
  }
  ~Pages() override {
    for (CKickButton* b : buttons)
      if (!frame.removeView(b, true)) b->forget();
  }
  void valueChanged(CDrawContext* context, CControl* control) override {
    ++calls;
    if (control->getValue() != 0.0f) return;
    const int next = 1 - control->getTag();
    frame.removeView(buttons[0], false);
    frame.removeView(buttons[1], false);
    frame.addView(buttons[next]);
    frame.drawRect(context, frame.getViewSize());
    page = next;
  }

  CFrame& frame;
  CKickButton* buttons[2] = {};
  int page = 0;
  int calls = 0;
};

}  // namespace

TEST(PageButtons, AButtonThatLeavesTheFrameOnItsReleaseIsSurvivedBothWays) {
  CFrame frame(CRect(0, 0, 20, 20), nullptr, nullptr);
  {
    Pages pages(frame);
    for (int round = 0; round < 4; ++round) {
      const int before = pages.page;
      frame.onMouseDown(CPoint(5, 5), kLButton);
      EXPECT_EQ(pages.page, before) << "a press changes nothing";
      frame.onMouseMove(CPoint(6, 6), kLButton);
      frame.onMouseUp(CPoint(6, 6), 0);
      EXPECT_EQ(pages.page, 1 - before);
      EXPECT_EQ(frame.getMouseView(), nullptr);
      EXPECT_EQ(frame.getNbViews(), 1);
      EXPECT_TRUE(frame.isChild(pages.buttons[pages.page]));
      EXPECT_EQ(pages.buttons[before]->getValue(), 0.0f) << "released off the frame";
      // A move and a release after the page changed reach no one.
      frame.onMouseMove(CPoint(7, 7), kLButton);
      frame.onMouseUp(CPoint(7, 7), 0);
      EXPECT_EQ(pages.calls, 2 * (round + 1));
      // The page shown is drawn: its button's released frame.
      EXPECT_EQ(pixelAt(frame, 5, 5), frameColour(0));
    }
  }
  EXPECT_EQ(frame.getNbViews(), 0);
}

const auto* const fontCacheRelease =
    ::testing::AddGlobalTestEnvironment(new qnl::gui::test::FontCacheRelease);
