// qnl-host editor on KestrinVst: the picture file, the notices that the
// mouse actions sent, and the errors.

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "HostTool.h"
#include "KestrinVstTestSupport.h"

namespace {

struct ToolRun {
  int status;
  std::string out;
  std::string err;
};

// Runs the tool inside the test process with its output caught in strings. The arguments are taken
// by value, so inserting the command name leaves the caller's list alone.
ToolRun tool(std::vector<std::string> args) {
  args.insert(args.begin(), "editor");
  std::ostringstream out, err;
  const int status = qnl::host::runHostTool(args, out, err);
  return {status, out.str(), err.str()};
}

// Width and height from a PNG file's header, or (0, 0).
std::pair<int, int> pngSize(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  unsigned char h[24] = {};
  in.read(reinterpret_cast<char*>(h), 24);
  // A missing file or one shorter than 24 bytes fails the read and ends here too.
  if (!in || h[1] != 'P' || h[2] != 'N' || h[3] != 'G') return {0, 0};
  // PNG stores its sizes with the high byte first, width at byte 16 and height at byte 20: 0, 0,
  // 3, 130 is 3 * 256 + 130 = 898.
  auto be = [&](int at) {
    return (h[at] << 24) | (h[at + 1] << 16) | (h[at + 2] << 8) | h[at + 3];
  };
  return {be(16), be(20)};
}

class EditorTool : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and test name keep tests that run at the same time out of each other's files.
    dir = std::filesystem::temp_directory_path() /
          ("qnl-editor-tool-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::filesystem::path dir;
};

}  // namespace

// A voice is sent as (voice + 0.5) / 29, so voice 6 is 6.5 / 29 = 0.224138. The bank click adds 15
// to the voice already chosen, giving 21.5 / 29 = 0.741379, so the order of the clicks matters.
TEST_F(EditorTool, SavesThePictureAndTellsWhatTheClicksSent) {
  const std::string png = (dir / "editor.png").string();
  // Voice button 23 (voice 6), then the bank button: voice 21.
  const ToolRun r = tool(
      {kestrin_test::kModule, png, "--param", "8=1", "--click", "499,99", "--click", "846,99"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(pngSize(png), std::make_pair(898, 288));
  EXPECT_NE(r.out.find("automation 17 = 0.224138"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("automation 17 = 0.741379"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("parameter 17 Voice: Pulsar"), std::string::npos) << r.out;
}

TEST_F(EditorTool, BadArgumentsAndFailedWritesAreErrors) {
  const std::string png = (dir / "x.png").string();
  struct Case {
    std::vector<std::string> args;
    int status;
  };
  // Status 2 is for arguments the tool rejects, such as a missing picture path, a click without y
  // or a value above 1. Status 1 is for well-formed arguments whose module cannot be loaded or
  // whose picture cannot be written.
  const Case cases[] = {
      {{kestrin_test::kModule}, 2},
      {{kestrin_test::kModule, png, "--click", "10"}, 2},
      {{kestrin_test::kModule, png, "--drag", "1,2,3"}, 2},
      {{kestrin_test::kModule, png, "--param", "3=1.5"}, 2},
      {{kestrin_test::kModule, png, "--program", "128"}, 2},
      {{kestrin_test::kModule, png, "--colour", "red"}, 2},
      {{(dir / "missing.so").string(), png}, 1},
      {{kestrin_test::kModule, (dir / "no-such-dir" / "x.png").string()}, 1},
  };
  for (const Case& c : cases) {
    const ToolRun r = tool(c.args);
    EXPECT_EQ(r.status, c.status) << c.args.back() << ": " << r.err;
    // Searching backwards from position 0 can match only at the start, so this tests the prefix.
    EXPECT_EQ(r.err.rfind("qnl-host: ", 0), 0u) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  }
  EXPECT_FALSE(std::filesystem::exists(png));
  // The failed write must not create the missing directory either.
  EXPECT_FALSE(std::filesystem::exists(dir / "no-such-dir"));
}
