// A bundle whose view resources are missing or whose identifier differs
// from the one the view asks for: the view does not open, the instrument
// plays on. Each case works on its own copy of the bundle.

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "KestrinAUTestSupport.h"

namespace kestrin_au_test {
namespace {

namespace fs = std::filesystem;

// Each test damages the copy first and then calls expectNoViewButSound(), which opens the bundle
// itself; damage done later might go unseen.
class BrokenBundle : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string d = (fs::temp_directory_path() / "qnl-kestrin-au-bundle-XXXXXX").string();
    ASSERT_NE(::mkdtemp(d.data()), nullptr);
    dir = fs::path(d) / "KestrinAU.component";
    fs::copy(kBundle, dir, fs::copy_options::recursive);
  }
  // dir is the bundle inside the temporary folder, so its parent is what has to go.
  void TearDown() override { fs::remove_all(dir.parent_path()); }

  // The view is still announced; only opening it fails. The note is played after that failure,
  // which shows that it left the instrument working.
  void expectNoViewButSound() {
    std::string error;
    auto bundle = AuBundle::open(dir.string(), error);
    ASSERT_TRUE(bundle) << error;
    auto au = AuInstance::open(bundle->instrument(), error);
    ASSERT_TRUE(au) << error;
    ASSERT_EQ(au->start(44100.0, kSlice), noErr);
    const auto views = au->viewDescriptions();
    ASSERT_EQ(views.size(), 1u);
    // Starts as noErr so that the check below proves that open() reported an error.
    OSStatus status = noErr;
    auto view = AuView::open(bundle->find(views[0]), au->unit(), error, &status);
    EXPECT_FALSE(view);
    EXPECT_NE(status, noErr);
    au->midi(0x90, 60, 100);
    EXPECT_GT(rms(renderLeft(*au, 8192)), 0.001);
  }

  fs::path dir;
};

TEST_F(BrokenBundle, WithoutTheAboutImage) {
  fs::remove(dir / "Contents/Resources/about.png");
  expectNoViewButSound();
}

TEST_F(BrokenBundle, WithoutTheLayout) {
  fs::remove(dir / "Contents/Resources/gui.xml");
  expectNoViewButSound();
}

TEST_F(BrokenBundle, WithAMalformedLayout) {
  // The temporary stream closes at the end of the statement, so the text is written out before the
  // bundle is opened.
  std::ofstream(dir / "Contents/Resources/gui.xml") << "<gui width=\"640\" height=\"330\"><knob";
  expectNoViewButSound();
}

// The layout is well formed; what it gets wrong is parameter 17, the gap in the table.
TEST_F(BrokenBundle, WithALayoutNamingAMissingParameter) {
  std::ofstream(dir / "Contents/Resources/gui.xml")
      << "<gui width=\"640\" height=\"330\"><toggle param=\"17\" x=\"0\" y=\"0\" w=\"9\" "
         "h=\"9\"/></gui>";
  expectNoViewButSound();
}

TEST_F(BrokenBundle, WithABackgroundThatIsNoImage) {
  std::ofstream(dir / "Contents/Resources/AUBackground.png") << "not a picture";
  expectNoViewButSound();
}

TEST_F(BrokenBundle, UnderAnotherIdentifier) {
  const fs::path plist = dir / "Contents/Info.plist";
  std::stringstream text;
  text << std::ifstream(plist).rdbuf();
  std::string s = text.str();
  const std::string id = "com.quenlace.audiounit.KestrinAU";
  // If the identifier were not in the file, find() would return npos and replace() would throw, so
  // the test cannot pass on an unchanged plist.
  s.replace(s.find(id), id.size(), "org.example.elsewhere");
  std::ofstream(plist) << s;
  expectNoViewButSound();
}

}  // namespace
}  // namespace kestrin_au_test
