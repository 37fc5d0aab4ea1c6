// Bitmaps from resources and PNG bytes, and their reference count.

#include "CBitmap.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "BitmapResources.h"
#include "GuiTestSupport.h"

using namespace qnl::gui;
using namespace qnl::gui::test;

namespace {

// Cairo hands the encoded PNG to the callback in successive pieces. Each piece is appended to the
// vector that `closure` points to, so `out` holds the whole file once the write call returns.
std::vector<unsigned char> pngOf(CBitmap* b) {
  std::vector<unsigned char> out;
  cairo_surface_write_to_png_stream(
      b->getSurface(),
      [](void* closure, const unsigned char* data, unsigned int length) {
        auto* v = static_cast<std::vector<unsigned char>*>(closure);
        v->insert(v->end(), data, data + length);
        return CAIRO_STATUS_SUCCESS;
      },
      &out);
  return out;
}

}  // namespace

// The strip is 9 wide and 3 frames of 20 high, so the loaded bitmap must measure 9 x 60.
TEST(CBitmap, LoadsAResourceByNumber) {
  CBitmap* strip = testStrip(9, 20, 3);
  const std::vector<unsigned char> png = pngOf(strip);
  strip->forget();
  const BitmapResource table[] = {{131, png.data(), png.size()}};
  ASSERT_TRUE(registerBitmapResources(table, 1));
  auto* b = new CBitmap(131);
  EXPECT_TRUE(b->isLoaded());
  EXPECT_EQ(b->getWidth(), 9);
  EXPECT_EQ(b->getHeight(), 60);
  b->forget();

  // 132 is not in the table. The constructor still yields an object with a reference to forget,
  // only without an image.
  auto* missing = new CBitmap(132);
  EXPECT_FALSE(missing->isLoaded());
  EXPECT_EQ(missing->getWidth(), 0);
  missing->forget();
  unregisterBitmapResources(table);
  // The number that loaded a moment ago now fails, so bitmaps made after unregistering no longer
  // find the table.
  auto* gone = new CBitmap(131);
  EXPECT_FALSE(gone->isLoaded());
  gone->forget();
}

TEST(CBitmap, BrokenPngBytesGiveABitmapThatIsNotLoaded) {
  // The first four bytes match the PNG signature, the fifth does not.
  const unsigned char junk[] = {0x89, 'P', 'N', 'G', 1, 2, 3};
  auto* b = new CBitmap(junk, sizeof junk);
  EXPECT_FALSE(b->isLoaded());
  b->forget();
  auto* none = new CBitmap(nullptr, 0);
  EXPECT_FALSE(none->isLoaded());
  none->forget();
}

TEST(CBitmap, ReadsPngFiles) {
  CBitmap* strip = testStrip(5, 7, 2);
  const std::string path = ::testing::TempDir() + "qnl-cbitmap-test.png";
  ASSERT_EQ(cairo_surface_write_to_png(strip->getSurface(), path.c_str()), CAIRO_STATUS_SUCCESS);
  strip->forget();
  CBitmap* b = CBitmap::fromPngFile(path.c_str());
  EXPECT_TRUE(b->isLoaded());
  EXPECT_EQ(b->getWidth(), 5);
  EXPECT_EQ(b->getHeight(), 14);
  b->forget();
  std::remove(path.c_str());
  // The file has just been removed; the call still returns an object that has to be forgotten, not
  // null.
  CBitmap* missing = CBitmap::fromPngFile(path.c_str());
  EXPECT_FALSE(missing->isLoaded());
  missing->forget();
}

// A new bitmap starts with one reference, owned by whoever created it.
TEST(CBitmap, LastForgetDeletesAndControlsKeepTheirReference) {
  CBitmap* b = testStrip(4, 4, 1);
  EXPECT_EQ(b->getNbReference(), 1);
  b->remember();
  EXPECT_EQ(b->getNbReference(), 2);
  b->forget();
  EXPECT_EQ(b->getNbReference(), 1);
  b->forget();  // deleted here; AddressSanitizer sees any later use
}

// The pointer exists only for its initialiser, which registers the environment before the tests
// run. GoogleTest takes ownership of it.
const auto* const fontCacheRelease =
    ::testing::AddGlobalTestEnvironment(new qnl::gui::test::FontCacheRelease);
