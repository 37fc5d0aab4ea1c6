// The frame: drawing order, hit-testing, ownership, removal while a view
// holds the mouse, and modal views.

#include "CFrame.h"

#include <gtest/gtest.h>

#include "Controls.h"
#include "GuiTestSupport.h"

using namespace qnl::gui::test;

namespace {

// A view that fills its rectangle with one colour, counts presses and tells
// when it is deleted.
class ColourView : public CView {
 public:
  // `deleted` may be null. Otherwise the bool it points to must outlive the view, because the
  // destructor writes to it.
  ColourView(const CRect& r, uint32_t colour, bool* deleted = nullptr)
      : CView(r), colour(colour), deleted(deleted) {}
  void draw(CDrawContext* c) override {
    // `colour` is 0xRRGGBB and the casts keep the low byte of each shift: 0x112233 gives 0x11,
    // 0x22 and 0x33.
    c->setFillColor({static_cast<uint8_t>(colour >> 16), static_cast<uint8_t>(colour >> 8),
                     static_cast<uint8_t>(colour), 0});
    c->fillRect(size);
    // This override does not call the base class, so it clears the flag itself.
    dirty = false;
  }
  void mouse(CDrawContext*, CPoint&, int32_t) override {
    ++presses;
    // The press is counted before the callback runs, because the callback may take the view off
    // the frame.
    if (onPress) onPress(this);
  }
  void onMouseMoved(CDrawContext*, CPoint&, int32_t) override { ++moves; }
  void onMouseUp(CDrawContext*, CPoint&, int32_t) override { ++releases; }

  uint32_t colour;
  bool* deleted;
  int presses = 0, moves = 0, releases = 0;
  // A plain function pointer, so only lambdas without captures fit; what they need must come from
  // the argument or from static storage.
  void (*onPress)(ColourView*) = nullptr;

 protected:
  // Being protected, it keeps tests from deleting a view directly or placing one on the stack;
  // they go through `forget()` or the frame.
  ~ColourView() override {
    if (deleted) *deleted = true;
  }
};

}  // namespace

// The two views overlap from (10, 10) to (20, 20). Pixel (6, 6) lies in the first alone, (15, 15)
// in both, and (1, 1) in neither, so it shows the background.
TEST(CFrame, DrawsBackgroundThenViewsInTheOrderAdded) {
  CFrame frame(CRect(0, 0, 40, 30), nullptr, nullptr);
  CBitmap* bg = testStrip(40, 30, 1);
  frame.setBackground(bg);
  // The background is drawn only later, in `idle()`, so the frame has to hold a reference of its
  // own by now.
  bg->forget();
  frame.addView(new ColourView(CRect(5, 5, 20, 20), 0x112233));
  frame.addView(new ColourView(CRect(10, 10, 30, 25), 0x445566));
  EXPECT_TRUE(frame.idle());
  EXPECT_EQ(pixelAt(frame, 1, 1), frameColour(0));
  EXPECT_EQ(pixelAt(frame, 6, 6), 0x112233u);
  EXPECT_EQ(pixelAt(frame, 15, 15), 0x445566u) << "the later view lies on top";
  EXPECT_FALSE(frame.idle()) << "nothing changed since";
}

TEST(CFrame, RedrawOfALowerViewKeepsTheViewsAboveIt) {
  CFrame frame(CRect(0, 0, 40, 30), nullptr, nullptr);
  auto* below = new ColourView(CRect(0, 0, 30, 30), 0x0000FF);
  frame.addView(below);
  frame.addView(new ColourView(CRect(10, 0, 20, 10), 0x00FF00));
  frame.idle();
  below->colour = 0xFF0000;
  // Assigning `colour` marks nothing, so the redraw is requested here. It covers the whole lower
  // view, including the part under the green one, which must therefore appear on top again
  // although it did not change.
  below->redraw();
  frame.idle();
  EXPECT_EQ(pixelAt(frame, 5, 5), 0xFF0000u);
  EXPECT_EQ(pixelAt(frame, 15, 5), 0x00FF00u);
}

TEST(CFrame, ClickGoesToTheTopmostMouseEnabledView) {
  CFrame frame(CRect(0, 0, 40, 30), nullptr, nullptr);
  auto* a = new ColourView(CRect(0, 0, 30, 30), 1);
  auto* b = new ColourView(CRect(10, 0, 20, 30), 2);
  auto* blind = new ColourView(CRect(0, 0, 40, 30), 3);
  blind->setMouseEnabled(false);
  frame.addView(a);
  frame.addView(b);
  frame.addView(blind);
  // All three views cover (15, 5). The blind one is on top but skipped, and `b` was added after
  // `a`, so `b` takes the press. The move to x = 35 is outside `b`, which spans 10 to 20.
  frame.onMouseDown(CPoint(15, 5), kLButton);
  frame.onMouseMove(CPoint(35, 5), kLButton);
  frame.onMouseUp(CPoint(35, 5), 0);
  EXPECT_EQ(b->presses, 1);
  EXPECT_EQ(b->moves, 1) << "the view that took the press follows the pointer anywhere";
  EXPECT_EQ(b->releases, 1);
  EXPECT_EQ(a->presses, 0);
  frame.onMouseDown(CPoint(5, 5), kLButton);
  EXPECT_EQ(a->presses, 1);
  frame.onMouseDown(CPoint(35, 5), kLButton);  // only the blind view there
  EXPECT_EQ(blind->presses, 0);
}

// Covers three fates of a view: left in the frame, it dies with it; removed with `false`, its
// reference passes to the caller; removed with `true`, it is forgotten at once.
TEST(CFrame, DeletingTheFrameDeletesItsViewsButNotRemovedOnes) {
  bool inFrame = false, removedKept = false, removedForgotten = false;
  auto* kept = new ColourView(CRect(0, 0, 5, 5), 1, &removedKept);
  {
    // The inner block ends the frame's life before the checks below, while the flags its views
    // write to still exist.
    CFrame frame(CRect(0, 0, 40, 30), nullptr, nullptr);
    frame.addView(new ColourView(CRect(0, 0, 5, 5), 1, &inFrame));
    frame.addView(kept);
    auto* gone = new ColourView(CRect(0, 0, 5, 5), 1, &removedForgotten);
    frame.addView(gone);
    EXPECT_TRUE(frame.removeView(kept, false));
    EXPECT_FALSE(frame.removeView(kept, false)) << "not in the frame any more";
    EXPECT_TRUE(frame.removeView(gone, true));
    EXPECT_TRUE(removedForgotten);
    EXPECT_FALSE(frame.isChild(kept));
    EXPECT_EQ(frame.getNbViews(), 1);
  }
  EXPECT_TRUE(inFrame);
  EXPECT_FALSE(removedKept);
  // A removed view no longer points to its former frame, so it can outlive it.
  EXPECT_EQ(kept->getFrame(), nullptr);
  kept->forget();
  EXPECT_TRUE(removedKept);
}

TEST(CFrame, AViewThatRemovesItselfWhileClickedGetsNoFurtherMouseCalls) {
  CFrame frame(CRect(0, 0, 40, 30), nullptr, nullptr);
  // Static, so that the lambdas below can use it without a capture and still convert to the
  // function pointer type of `onPress`.
  static CFrame* theFrame = nullptr;
  theFrame = &frame;
  bool deleted = false;
  auto* page = new ColourView(CRect(0, 0, 20, 20), 1, &deleted);
  // With `false` the page survives its removal and the test holds its reference.
  page->onPress = [](ColourView* v) { theFrame->removeView(v, false); };
  frame.addView(page);
  auto* other = new ColourView(CRect(20, 0, 40, 20), 2);
  other->onPress = [](ColourView* v) { theFrame->removeView(v, true); };
  frame.addView(other);

  frame.onMouseDown(CPoint(5, 5), kLButton);
  // (6, 6) is still inside the page's rectangle, yet the page gets neither this move nor the
  // release, because removing it also ended its hold on the mouse.
  frame.onMouseMove(CPoint(6, 6), kLButton);
  frame.onMouseUp(CPoint(6, 6), 0);
  EXPECT_EQ(page->presses, 1);
  EXPECT_EQ(page->moves, 0);
  EXPECT_EQ(page->releases, 0);
  EXPECT_FALSE(deleted);
  EXPECT_EQ(frame.getMouseView(), nullptr);

  // A view that removes and forgets itself mid-click goes once the call returns.
  frame.onMouseDown(CPoint(25, 5), kLButton);
  frame.onMouseUp(CPoint(25, 5), 0);
  EXPECT_EQ(frame.getNbViews(), 0);
  // Adding the page hands its reference back to the frame. The next press removes it with `false`
  // once more, so the test owns it again and the `forget()` at the end is the one that deletes it.
  frame.addView(page);  // back on the frame, it takes clicks again
  frame.onMouseDown(CPoint(5, 5), kLButton);
  EXPECT_EQ(page->presses, 2);
  EXPECT_FALSE(frame.isChild(page)) << "and takes itself off again";
  page->forget();
  EXPECT_TRUE(deleted);
}

TEST(CFrame, ReleasingTheMouseLetsGoOfTheHeldKeyOnly) {
  CFrame frame(CRect(0, 0, 40, 30), nullptr, nullptr);
  RecordingListener listener;
  CBitmap* strip = testStrip(10, 30, 2);
  auto* held = new CKickButton(CRect(0, 0, 10, 30), &listener, 1, 30, strip);
  auto* other = new CKickButton(CRect(10, 0, 20, 30), &listener, 2, 30, strip);
  strip->forget();
  frame.addView(held);
  frame.addView(other);
  // `setValue` alone does not call the listener, which is why the list is still empty after the
  // first `releaseMouse()`.
  other->setValue(1.0f);  // down, but not by this mouse

  frame.releaseMouse();
  EXPECT_TRUE(listener.changes.empty()) << "no press, nothing to let go";

  frame.onMouseDown(CPoint(5, 5), kLButton);
  // The pointer is now over `other`, but `held` took the press and stays the one to be let go.
  frame.onMouseMove(CPoint(15, 5), kLButton);
  ASSERT_EQ(listener.changes.size(), 1u);
  // Letting go acts like a release: `held` returns to 0 and the listener hears of it, while
  // `other` keeps its 1.
  frame.releaseMouse();
  ASSERT_EQ(listener.changes.size(), 2u);
  EXPECT_EQ(listener.changes[1].tag, 1);
  EXPECT_EQ(listener.changes[1].value, 0.0f);
  EXPECT_EQ(held->getValue(), 0.0f);
  EXPECT_EQ(other->getValue(), 1.0f);
  EXPECT_EQ(frame.getMouseView(), nullptr);
  // The release that comes later anyway reaches nobody.
  frame.onMouseUp(CPoint(15, 5), 0);
  // With the mouse view already null, a second call sends nothing.
  frame.releaseMouse();
  EXPECT_EQ(listener.changes.size(), 2u);
}

TEST(CFrame, ModalViewTakesEveryMouseEventAndIsDrawnOnTop) {
  CFrame frame(CRect(0, 0, 40, 30), nullptr, nullptr);
  auto* under = new ColourView(CRect(0, 0, 40, 30), 0x0000FF);
  frame.addView(under);
  bool modalDeleted = false;
  auto* modal = new ColourView(CRect(0, 0, 10, 10), 0xFFFFFF, &modalDeleted);
  // The modal view is not added with `addView`, but the frame owns it from here: closing it
  // deletes it.
  frame.setModalView(modal);
  frame.idle();
  EXPECT_EQ(pixelAt(frame, 5, 5), 0xFFFFFFu);
  // (30, 20) is outside the modal view's 10 x 10 rectangle and inside `under`, yet the modal view
  // gets the press.
  frame.onMouseDown(CPoint(30, 20), kLButton);
  EXPECT_EQ(modal->presses, 1);
  EXPECT_EQ(under->presses, 0);
  // The press above has not been released, so the frame must also stop sending mouse events to the
  // view deleted here; the last press checks that `under` gets them.
  frame.closeModalView();
  EXPECT_TRUE(modalDeleted);
  // Nobody asked `under` to redraw; closing the modal view must itself cause the uncovered area to
  // be painted again.
  frame.idle();
  EXPECT_EQ(pixelAt(frame, 5, 5), 0x0000FFu);
  frame.onMouseDown(CPoint(30, 20), kLButton);
  EXPECT_EQ(under->presses, 1);
}

// The image has one pixel per unit of the frame's rectangle. `pixelAt` relies on such an image
// surface in the other tests.
TEST(CFrame, WithoutAWindowTheFrameDrawsInMemory) {
  CFrame frame(CRect(0, 0, 898, 288), nullptr, nullptr);
  EXPECT_FALSE(frame.hasWindow());
  EXPECT_EQ(cairo_image_surface_get_width(frame.getSurface()), 898);
  EXPECT_EQ(cairo_image_surface_get_height(frame.getSurface()), 288);
}

// A const at namespace scope has internal linkage, so test files that use this same name can be
// linked into one program.
const auto* const fontCacheRelease =
    ::testing::AddGlobalTestEnvironment(new qnl::gui::test::FontCacheRelease);
