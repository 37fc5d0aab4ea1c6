// qnl-host's Audio Unit commands, run as a user would.

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "HostTool.h"
#include "KestrinAUTestSupport.h"
#include "MidiWriter.h"

namespace kestrin_au_test {
namespace {

namespace fs = std::filesystem;

// What one command left behind: its exit status and the text of its two output streams.
struct ToolRun {
  int status;
  std::string out, err;
};

// Calls the tool's entry function inside the test process, with string streams in place of the
// terminal. The arguments start at the command, without a program name.
ToolRun run(std::vector<std::string> args) {
  std::ostringstream out, err;
  const int status = qnl::host::runHostTool(args, out, err);
  return {status, out.str(), err.str()};
}

TEST(AuTool, InfoListsTheComponentsAndParameters) {
  const ToolRun r = run({"au-info", kBundle});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("identifier:     com.quenlace.audiounit.KestrinAU"), std::string::npos);
  EXPECT_NE(r.out.find("'aumu' 'Kstx' 'Qnlc'"), std::string::npos);
  EXPECT_NE(r.out.find("view:           'auvw' 'Vivo' 'Qnlc'"), std::string::npos);
  EXPECT_NE(r.out.find("parameters:     70"), std::string::npos);
  EXPECT_NE(r.out.find("\"Vibrato Repeat Speed\""), std::string::npos);
  EXPECT_NE(r.out.find("value \"Last\"  strings \"Low\" \"High\" \"Last\""), std::string::npos);
  // Parameter 17 must have no row in the list; the render test below likewise expects an attempt
  // to set it to fail.
  EXPECT_EQ(r.out.find("\n   17  "), std::string::npos);
}

TEST(AuTool, RenderWritesTheMidiFileAsAudio) {
  std::string dir = (fs::temp_directory_path() / "qnl-au-tool-XXXXXX").string();
  // mkdtemp replaces the X characters in place, so the paths below can be built from dir only
  // after this call.
  ASSERT_NE(::mkdtemp(dir.data()), nullptr);
  const std::string mid = dir + "/phrase.mid", wav = dir + "/phrase.wav";
  {
    qnl::host::MidiWriter w(0, 480);
    const int t = w.addTrack();
    w.noteOn(t, 0, 0, 57, 100);
    w.noteOff(t, 960, 0, 57);
    std::string error;
    ASSERT_TRUE(w.save(mid, error)) << error;
  }
  // Correct options first: the refusals further down then stem from the one thing changed in each
  // call.
  ToolRun r = run({"au-render", kBundle, mid, wav, "--rate", "48000", "--block", "128", "--param",
                   "24=1", "--tail", "0.5"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("2 channels, 48000 Hz"), std::string::npos);
  EXPECT_TRUE(fs::exists(wav));
  // 192000 bytes are one second of stereo at 48000 Hz with two bytes a sample.
  EXPECT_GT(fs::file_size(wav), 48000u * 4);

  for (const auto& bad :
       std::vector<std::vector<std::string>>{{"au-render", kBundle, mid, wav, "--param", "5=20"},
                                             {"au-render", kBundle, mid, wav, "--param", "17=0"},
                                             {"au-render", kBundle, mid, wav, "--block", "0"},
                                             {"au-render", dir, mid, wav},
                                             {"au-render", kBundle, dir + "/none.mid", wav},
                                             {"au-info"},
                                             {"au-view", kBundle}}) {
    r = run(bad);
    EXPECT_NE(r.status, 0) << bad.back();
    // rfind with position 0 tests only the start of the text, so the message must begin with the
    // tool's name.
    EXPECT_EQ(r.err.rfind("qnl-host: ", 0), 0u) << r.err;
  }
  fs::remove_all(dir);
}

TEST(AuTool, ViewSavesAPicture) {
  std::string dir = (fs::temp_directory_path() / "qnl-au-view-XXXXXX").string();
  ASSERT_NE(::mkdtemp(dir.data()), nullptr);
  const ToolRun r = run({"au-view", kBundle, dir + "/view.png", "--param", "22=1"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("640 x 330"), std::string::npos);
  // A lower bound only: it shows that a picture was stored, not what is in it.
  EXPECT_GT(fs::file_size(dir + "/view.png"), 1000u);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace kestrin_au_test
