// The standard controls through the frame's mouse: values, listener calls and
// the film-strip frame each one shows.

#include "Controls.h"

#include <gtest/gtest.h>

#include "GuiTestSupport.h"

using namespace qnl::gui::test;

namespace {

class Controls : public ::testing::Test {
 protected:
  // Adds `c` to the frame and forgets the test's reference to `bitmap`.
  template <class C>
  C* add(C* c, CBitmap* bitmap = nullptr) {
    frame.addView(c);
    if (bitmap) bitmap->forget();
    return c;
  }
  void click(int x, int y, int32_t buttons = kLButton) {
    frame.onMouseDown(CPoint(x, y), buttons);
    frame.onMouseUp(CPoint(x, y), buttons & ~kLButton);
  }
  // Press at (x, y0), move in steps of one pixel to y1, release.
  void drag(int x, int y0, int y1, int32_t modifiers = 0) {
    frame.onMouseDown(CPoint(x, y0), kLButton | modifiers);
    const int step = y1 > y0 ? 1 : -1;
    for (int y = y0; y != y1;) {
      y += step;
      frame.onMouseMove(CPoint(x, y), kLButton | modifiers);
    }
    frame.onMouseUp(CPoint(x, y1), modifiers);
  }
  std::vector<float> valuesSent() const {
    std::vector<float> v;
    for (const Change& c : listener.changes) v.push_back(c.value);
    return v;
  }

  CFrame frame{CRect(0, 0, 200, 300), nullptr, nullptr};
  RecordingListener listener;
};

}  // namespace

TEST_F(Controls, FilmStripsShowFrameZeroAtTheTopAndTheNearestFrame) {
  CBitmap* strip = testStrip(10, 10, 5);
  auto* knob = add(new CAnimKnob(CRect(0, 0, 10, 10), &listener, 1, 5, 10, strip));
  auto* sw = add(new CVerticalSwitch(CRect(20, 0, 30, 10), &listener, 2, 5, 10, 5, strip));
  auto* movie = add(new CMovieBitmap(CRect(40, 0, 50, 10), &listener, 3, 5, 10, strip), strip);
  struct Case {
    float value;
    int32_t frame;
  };
  for (const Case c :
       {Case{0.0f, 0}, Case{0.12f, 0}, Case{0.13f, 1}, Case{0.5f, 2}, Case{1.0f, 4}}) {
    knob->setValue(c.value);
    sw->setValue(c.value);
    movie->setValue(c.value);
    frame.idle();
    EXPECT_EQ(pixelAt(frame, 5, 5), frameColour(c.frame)) << "knob at " << c.value;
    EXPECT_EQ(pixelAt(frame, 25, 5), frameColour(c.frame)) << "switch at " << c.value;
    EXPECT_EQ(pixelAt(frame, 45, 5), frameColour(c.frame)) << "movie bitmap at " << c.value;
  }
  click(45, 5);
  EXPECT_TRUE(listener.changes.empty()) << "a movie bitmap only shows";
}

TEST_F(Controls, KickButtonIsDownOnlyWhileHeld) {
  CBitmap* strip = testStrip(10, 20, 2);
  auto* key = add(new CKickButton(CRect(0, 0, 10, 20), &listener, 1012, 20, strip), strip);
  frame.onMouseDown(CPoint(5, 5), kLButton);
  EXPECT_EQ(key->getValue(), 1.0f);
  EXPECT_EQ(pixelAt(frame, 5, 5), frameColour(1));
  frame.onMouseMove(CPoint(50, 50), kLButton);  // off the key, still held
  EXPECT_EQ(key->getValue(), 1.0f);
  frame.onMouseUp(CPoint(50, 50), 0);
  EXPECT_EQ(key->getValue(), 0.0f);
  EXPECT_EQ(pixelAt(frame, 5, 5), frameColour(0));
  ASSERT_EQ(listener.changes.size(), 2u);
  EXPECT_EQ(listener.changes[0].tag, 1012);
  EXPECT_EQ(valuesSent(), (std::vector<float>{1.0f, 0.0f}));
}

TEST_F(Controls, MovieButtonTogglesOnEachPress) {
  CBitmap* strip = testStrip(18, 20, 2);
  auto* b = add(new CMovieButton(CRect(0, 0, 18, 20), &listener, 6, 20, strip), strip);
  b->setValue(1.0f);
  frame.idle();
  EXPECT_EQ(pixelAt(frame, 9, 9), frameColour(1));
  click(9, 9);
  EXPECT_EQ(b->getValue(), 0.0f);
  EXPECT_EQ(pixelAt(frame, 9, 9), frameColour(0));
  click(9, 9);
  EXPECT_EQ(valuesSent(), (std::vector<float>{0.0f, 1.0f}));
}

// A switch parameter of exactly 0.5 reaches a two-state control as 0.5,
// shown as it is or turned over (1 - 0.5). Every two-state control shows it
// as its second frame, the one it shows at 1, and a toggle's press flips what
// it shows: from the midpoint to 0. So an inverted tab or effect switch of a
// product whose switches sound above 0.5 goes from off to on with one press.
TEST_F(Controls, TwoStateControlsReadTheMidpointAsTheirSecondState) {
  CBitmap* strip = testStrip(10, 20, 2);
  auto* toggle = add(new CMovieButton(CRect(0, 0, 10, 20), &listener, 24, 20, strip));
  auto* key = add(new CKickButton(CRect(20, 0, 30, 20), &listener, 500, 20, strip));
  auto* lamp = add(new CMovieBitmap(CRect(40, 0, 50, 20), &listener, 36, 2, 20, strip));
  auto* lever =
      add(new CVerticalSwitch(CRect(60, 0, 70, 20), &listener, 14, 2, 20, 2, strip), strip);
  struct Case {
    const char* kind;
    CControl* control;
    int x;
  };
  const Case cases[] = {{"movie button", toggle, 5},
                        {"kick button", key, 25},
                        {"movie bitmap", lamp, 45},
                        {"two-position switch", lever, 65}};
  for (const Case& c : cases) c.control->setValue(0.5f);
  frame.idle();
  for (const Case& c : cases)
    EXPECT_EQ(pixelAt(frame, c.x, 10), frameColour(1)) << c.kind << " at 0.5";

  click(5, 10);
  EXPECT_EQ(toggle->getValue(), 0.0f) << "the press leaves the frame shown at 0.5";
  EXPECT_EQ(pixelAt(frame, 5, 10), frameColour(0));
  click(5, 10);
  EXPECT_EQ(valuesSent(), (std::vector<float>{0.0f, 1.0f}));
}

TEST_F(Controls, VerticalSwitchPicksThePositionUnderThePointer) {
  CBitmap* strip = testStrip(9, 38, 3);
  auto* sw = add(new CVerticalSwitch(CRect(0, 100, 9, 138), &listener, 16, 3, 38, 3, strip), strip);
  click(4, 105);
  EXPECT_EQ(sw->getValue(), 0.0f);
  click(4, 119);
  EXPECT_EQ(sw->getValue(), 0.5f);
  drag(4, 119, 137);
  EXPECT_EQ(sw->getValue(), 1.0f);
  EXPECT_EQ(sw->currentFrame(), 2);
}

TEST_F(Controls, SliderFollowsDragsMonotonicallyAndStopsAtTheEnds) {
  CBitmap* groove = testStrip(9, 60, 1);
  CBitmap* handle = testStrip(7, 10, 1);
  auto* s =
      add(new CVerticalSlider(CRect(50, 185, 59, 245), &listener, 0, 185, 235, handle, groove));
  groove->forget();
  handle->forget();
  s->setOffsetHandle(CPoint(1, 0));
  s->setValue(0.0f);
  EXPECT_EQ(s->handleRect(), CRect(51, 235, 58, 245)) << "value 0 puts the handle at the bottom";
  s->setValue(1.0f);
  EXPECT_EQ(s->handleRect(), CRect(51, 185, 58, 195));
  s->setValue(0.5f);

  // Up from the handle's middle to far above the slider: rises to 1, never falls.
  drag(54, 215, 100);
  std::vector<float> up = valuesSent();
  ASSERT_FALSE(up.empty());
  for (std::size_t i = 1; i < up.size(); ++i) EXPECT_GT(up[i], up[i - 1]);
  EXPECT_EQ(s->getValue(), 1.0f);
  // Each one-pixel step moves 1/50 of the range.
  EXPECT_NEAR(up[0], 0.52f, 1e-5f);

  listener.changes.clear();
  drag(54, 190, 400);
  std::vector<float> down = valuesSent();
  for (std::size_t i = 1; i < down.size(); ++i) EXPECT_LT(down[i], down[i - 1]);
  EXPECT_EQ(s->getValue(), 0.0f);

  // Shift: ten times finer.
  s->setValue(0.5f);
  listener.changes.clear();
  drag(54, 215, 205, kShift);
  EXPECT_NEAR(s->getValue(), 0.52f, 1e-5f);

  // A press beside the handle brings the handle there.
  click(54, 240);
  EXPECT_EQ(s->getValue(), 0.0f);
}

TEST_F(Controls, KnobsFollowVerticalDragsWithFineStepsOnShift) {
  CBitmap* strip = testStrip(31, 31, 65);
  auto* k = add(new CAnimKnob(CRect(0, 0, 31, 31), &listener, 5, strip), strip);
  k->setValue(0.5f);
  drag(15, 15, -300);
  const std::vector<float> up = valuesSent();
  for (std::size_t i = 1; i < up.size(); ++i) EXPECT_GT(up[i], up[i - 1]);
  EXPECT_EQ(k->getValue(), 1.0f);
  EXPECT_EQ(k->currentFrame(), 64);
  drag(15, 15, 400);
  EXPECT_EQ(k->getValue(), 0.0f);
  k->setValue(0.5f);
  drag(15, 15, 35);
  EXPECT_NEAR(k->getValue(), 0.4f, 1e-5f);
  k->setValue(0.5f);
  drag(15, 15, 35, kShift);
  EXPECT_NEAR(k->getValue(), 0.49f, 1e-5f);

  // The handle knob draws its handle over its background part.
  CBitmap* bg = testStrip(16, 16, 1);
  CBitmap* dot = testStrip(3, 3, 2);
  auto* hk = add(new CKnob(CRect(100, 100, 116, 116), &listener, 0, bg, dot, CPoint(0, 0)));
  bg->forget();
  dot->forget();
  hk->setValue(0.5f);
  frame.idle();
  EXPECT_EQ(pixelAt(frame, 108, 102), frameColour(0)) << "value 0.5 puts the handle at the top";
  EXPECT_EQ(pixelAt(frame, 108, 113), frameColour(0));
}

TEST_F(Controls, OptionMenuShowsEntriesAndChoosesFromItsPopup) {
  auto* m = add(new COptionMenu(CRect(10, 10, 40, 20), &listener, 46));
  m->setFont(kNormalFontSmaller);
  m->setFontColor({192, 177, 114, 0});
  m->setBackColor({107, 107, 107, 0});
  m->setFrameColor({147, 147, 147, 0});
  m->setHoriAlign(1);
  m->setNbItemsPerColumn(8);
  for (int i = 0; i < 20; ++i) m->addEntry(std::to_string(i + 1).c_str());
  EXPECT_EQ(m->getNbEntries(), 20);
  EXPECT_EQ(m->getHoriAlign(), kCenterText);
  m->setValue(5.7f);
  EXPECT_EQ(m->getCurrent(), 5);
  m->setValue(20.0f);
  EXPECT_EQ(m->getCurrent(), 5) << "a value outside the entries leaves the menu as it was";
  m->setValue(-1.0f);
  EXPECT_EQ(m->getCurrent(), 5);
  frame.idle();
  EXPECT_EQ(pixelAt(frame, 11, 11), 0x6B6B6Bu);
  EXPECT_EQ(pixelAt(frame, 10, 10), 0x939393u);

  click(20, 15);
  auto* popup = dynamic_cast<COptionMenuPopup*>(frame.getModalView());
  ASSERT_NE(popup, nullptr);
  EXPECT_TRUE(m->isPopupOpen());
  // 20 entries in columns of 8: entry 9 is the second of the second column.
  const CRect e0 = popup->entryRect(0);
  const CRect e9 = popup->entryRect(9);
  EXPECT_EQ(e9.left, e0.right);
  EXPECT_EQ(e9.top, popup->entryRect(1).top);
  EXPECT_TRUE(listener.changes.empty()) << "opening the list changes nothing";
  click(e9.left + 2, e9.top + 2);
  EXPECT_EQ(frame.getModalView(), nullptr);
  EXPECT_EQ(m->getCurrent(), 9);
  ASSERT_EQ(listener.changes.size(), 1u);
  EXPECT_EQ(listener.changes[0].value, 9.0f);

  // A press outside the list closes it and sends nothing.
  click(20, 15);
  ASSERT_NE(frame.getModalView(), nullptr);
  click(199, 299);
  EXPECT_EQ(frame.getModalView(), nullptr);
  EXPECT_EQ(listener.changes.size(), 1u);
  EXPECT_EQ(m->getCurrent(), 9);
}

TEST_F(Controls, LongPopupListsStayInsideTheFrame) {
  auto* m = add(new COptionMenu(CRect(150, 280, 172, 290), &listener, 49));
  m->setFont(kNormalFontSmaller);
  m->setNbItemsPerColumn(32);
  for (int i = 0; i < 128; ++i) m->addEntry(("N" + std::to_string(i)).c_str());
  click(160, 285);
  CView* popup = frame.getModalView();
  ASSERT_NE(popup, nullptr);
  const CRect r = popup->getViewSize();
  EXPECT_GE(r.left, 0);
  EXPECT_GE(r.top, 0);
  EXPECT_LE(r.bottom, 300);
}

TEST_F(Controls, AMenuThatFitsItsTextNarrowsAnEntryWiderThanItself) {
  // Two menus of 22 pixels showing an entry of about 28: the one that cuts
  // leaves a clipped text, the fitting one draws it whole inside.
  auto inkColumns = [&](const CRect& r) {
    std::vector<bool> ink(static_cast<std::size_t>(r.width()), false);
    for (int32_t x = r.left; x < r.right; ++x)
      for (int32_t y = r.top + 1; y < r.bottom - 1; ++y)
        if (pixelAt(frame, x, y) != 0x6B6B6Bu && pixelAt(frame, x, y) != 0x939393u)
          ink[static_cast<std::size_t>(x - r.left)] = true;
    return ink;
  };
  CRect rects[2] = {CRect(10, 100, 32, 110), CRect(10, 120, 32, 130)};
  for (int i = 0; i < 2; ++i) {
    auto* m = add(new COptionMenu(rects[i], &listener, 50 + i));
    m->setFont(kNormalFontSmaller);
    m->setFontColor({255, 255, 255, 0});
    m->setBackColor({107, 107, 107, 0});
    m->setFrameColor({147, 147, 147, 0});
    m->setFitText(i == 1);
    EXPECT_EQ(m->getFitText(), i == 1);
    m->addEntry("A#-2");
  }
  frame.idle();
  const auto cut = inkColumns(rects[0]);
  const auto fitted = inkColumns(rects[1]);
  // The cut text runs into the frame at both ends; the fitted one keeps the
  // frame's columns and the one inside them clear.
  EXPECT_TRUE(cut[1] && cut[cut.size() - 2]);
  EXPECT_FALSE(fitted[0]);
  EXPECT_FALSE(fitted[fitted.size() - 1]);
  int fittedInk = 0;
  for (bool b : fitted) fittedInk += b ? 1 : 0;
  EXPECT_GT(fittedInk, 14);
}

const auto* const fontCacheRelease =
    ::testing::AddGlobalTestEnvironment(new qnl::gui::test::FontCacheRelease);

namespace {

// A page switch as the piano's: the button that leads to the other page
// takes itself and its page off the frame when it is released.
class PageSwitch : public CControlListener {
 public:
  void valueChanged(CDrawContext*, CControl* control) override {
    if (control->getValue() != 0.0f) return;  // pressed: wait for the release
    CFrame* frame = control->getFrame();
    frame->removeView(page[shown], false);
    frame->removeView(button[shown], false);
    shown = 1 - shown;
    frame->addView(page[shown]);
    frame->addView(button[shown]);
  }
  CView* page[2] = {};
  CKickButton* button[2] = {};
  int shown = 0;
};

}  // namespace

TEST_F(Controls, AButtonThatTakesItsPageOffWhenReleasedKeepsWorking) {
  PageSwitch pages;
  CBitmap* strip = testStrip(40, 13, 2);
  CBitmap* back = testStrip(200, 300, 1);
  for (int p = 0; p < 2; ++p) {
    pages.page[p] = new CKickButton(CRect(0, 0, 200, 300), nullptr, 3003 + p, 300, back);
    pages.page[p]->setMouseEnabled(false);
    pages.button[p] = new CKickButton(CRect(100, 250, 140, 263), &pages, 3002 + 2 * p, 13, strip);
  }
  strip->forget();
  back->forget();
  frame.addView(pages.page[0]);
  frame.addView(pages.button[0]);
  for (int round = 0; round < 4; ++round) {
    const int before = pages.shown;
    frame.onMouseDown(CPoint(120, 256), kLButton);
    EXPECT_EQ(pages.shown, before) << "a press changes no page";
    frame.onMouseMove(CPoint(121, 256), kLButton);
    frame.onMouseUp(CPoint(121, 256), 0);
    EXPECT_EQ(pages.shown, 1 - before);
    EXPECT_TRUE(frame.isChild(pages.button[pages.shown]));
    EXPECT_FALSE(frame.isChild(pages.button[before]));
    EXPECT_EQ(pages.button[before]->getValue(), 0.0f);
  }
  // The views of the page not shown belong to the test now.
  const int hidden = 1 - pages.shown;
  pages.page[hidden]->forget();
  pages.button[hidden]->forget();
}

TEST_F(Controls, TextLabelDrawsItsTextOnItsColour) {
  auto* label = add(new CTextLabel(CRect(0, 0, 60, 14), "Level"));
  label->setBackColor({10, 20, 30, 0});
  label->setFontColor(kWhiteCColor);
  label->setFont(kNormalFontSmaller);
  frame.idle();
  EXPECT_EQ(pixelAt(frame, 1, 1), 0x0A141Eu);
  int lit = 0;
  for (int y = 0; y < 14; ++y)
    for (int x = 0; x < 60; ++x) lit += pixelAt(frame, x, y) != 0x0A141Eu;
  EXPECT_GT(lit, 20) << "the text is drawn";
  label->setText("");
  frame.idle();
  for (int x = 0; x < 60; ++x) EXPECT_EQ(pixelAt(frame, x, 7), 0x0A141Eu);
  EXPECT_FALSE(label->getMouseEnabled());
}
