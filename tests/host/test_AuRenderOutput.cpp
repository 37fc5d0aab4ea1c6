// qnl-host au-render around its output, as render is: outputs that are
// inputs refused, links followed, warnings about surprising MIDI files, and
// each Audio Unit command's --help.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "HostTool.h"
#include "TestSupport.h"

namespace qnl::host {
namespace {

namespace fs = std::filesystem;
using test::slurp;

// Passed directly only where the output lies elsewhere; cases that aim the output at the bundle or
// its executable use copyBundle.
constexpr const char* kBundle = QNL_TEST_KESTRIN_AU_BUNDLE;

struct ToolRun {
  int status;
  std::string out, err;
};

// Runs the tool inside the test process with string streams for its two outputs, so that a test
// can compare the exact text of each.
ToolRun run(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  const int status = runHostTool(args, out, err);
  return {status, out.str(), err.str()};
}

// One note of half a second (a quarter at 120 bpm), then an end of track.
test::Bytes tinyMidi() {
  // The delta time 0x83 0x60 is 3 * 128 + 96 = 480 ticks, one quarter at this division. No tempo
  // event is written, so the MIDI default of 120 bpm holds.
  return test::smf(0, 480,
                   {{0x00, 0x90, 60, 100, 0x83, 0x60, 0x80, 60, 0, 0x00, 0xFF, 0x2F, 0x00}});
}

// A copy of the bundle in `dir`, so that a refusal that failed would not
// destroy the built one.
fs::path copyBundle(const test::TempDir& dir) {
  const fs::path copy = dir / "KestrinAU.component";
  fs::copy(kBundle, copy, fs::copy_options::recursive);
  return copy;
}

// One way of naming the output. prepare runs before the tool and check after it, both on the same
// scratch directory, whether the tool succeeded or refused.
struct OutputCase {
  const char* name;
  // Prepares the scratch directory; returns the bundle and the output path.
  std::function<std::pair<std::string, std::string>(const test::TempDir&)> prepare;
  int status;
  const char* message;  // in the error line, or in standard error on success
  std::function<void(const test::TempDir&)> check;
};

TEST(AuRenderOutput, InputsAreRefusedAndLinksFollowed) {
  const std::vector<OutputCase> cases = {
      {"new file",
       [](const test::TempDir& d) {
         return std::pair{std::string(kBundle), (d / "new.wav").string()};
       },
       0, "",
       [](const test::TempDir& d) {
         const auto w = test::readWav(d / "new.wav");
         // ASSERT_TRUE leaves only this lambda, which it can do because the lambda returns void;
         // the lines below would otherwise compare the zeros of an unread file.
         ASSERT_TRUE(w.ok);
         EXPECT_EQ(w.channels, 2);
         EXPECT_EQ(w.sampleRate, 44100);
         // Half a second of note plus the --tail of 0.1 s: 22050 + 4410 = 26460 frames.
         EXPECT_EQ(w.frames, 44100 / 2 + 4410);
       }},
      {"symbolic link to an existing file",
       [](const test::TempDir& d) {
         // Three bytes that are no WAV file, so a readable target.wav afterwards proves that the
         // render was written through the link.
         test::writeFile(d / "target.wav", {'o', 'l', 'd'});
         fs::create_symlink("target.wav", d / "link.wav");
         return std::pair{std::string(kBundle), (d / "link.wav").string()};
       },
       0, "",
       [](const test::TempDir& d) {
         EXPECT_TRUE(fs::is_symlink(d / "link.wav"));
         // The link still holds its relative text, so it was neither replaced by a regular file
         // nor pointed elsewhere.
         EXPECT_EQ(fs::read_symlink(d / "link.wav"), "target.wav");
         EXPECT_TRUE(test::readWav(d / "target.wav").ok);
       }},
      {"the MIDI file through sub/..",
       [](const test::TempDir& d) {
         fs::create_directory(d / "sub");
         // Joining with / does not normalise, so the output differs as text from the input path
         // although both name one file. The folder sub must exist for the system to resolve the
         // "..".
         return std::pair{std::string(kBundle), (d.path() / "sub" / ".." / "tiny.mid").string()};
       },
       1, "is the MIDI file", [](const test::TempDir&) {}},
      {"a symbolic link to the MIDI file",
       [](const test::TempDir& d) {
         fs::create_symlink("tiny.mid", d / "alias.wav");
         return std::pair{std::string(kBundle), (d / "alias.wav").string()};
       },
       1, "is the MIDI file",
       [](const test::TempDir& d) { EXPECT_TRUE(fs::is_symlink(d / "alias.wav")); }},
      {"the bundle's executable through Linux/../Linux",
       [](const test::TempDir& d) {
         const fs::path b = copyBundle(d);
         // Again another spelling of an existing file, this time one inside the bundle that is
         // being loaded.
         return std::pair{b.string(),
                          (b / "Contents" / "Linux" / ".." / "Linux" / "KestrinAU.so").string()};
       },
       1, "is the bundle's executable",
       [](const test::TempDir& d) {
         // The built bundle serves as the reference: equal bytes show that the copy was not
         // overwritten.
         EXPECT_EQ(slurp(d / "KestrinAU.component/Contents/Linux/KestrinAU.so"),
                   slurp(fs::path(kBundle) / "Contents/Linux/KestrinAU.so"));
       }},
      {"a hard link to the bundle's executable",
       [](const test::TempDir& d) {
         const fs::path b = copyBundle(d);
         // A hard link has a name of its own and no target to follow, so comparing resolved paths
         // would miss it; only the identity of the file gives it away. Linking to the copy also
         // keeps both names on one file system, which hard links need.
         fs::create_hard_link(b / "Contents/Linux/KestrinAU.so", d / "same.wav");
         return std::pair{b.string(), (d / "same.wav").string()};
       },
       1, "is the bundle's executable",
       [](const test::TempDir& d) {
         EXPECT_EQ(slurp(d / "same.wav"), slurp(fs::path(kBundle) / "Contents/Linux/KestrinAU.so"));
       }},
      {"the bundle folder",
       [](const test::TempDir& d) {
         const fs::path b = copyBundle(d);
         return std::pair{b.string(), (d.path() / "." / "KestrinAU.component").string()};
       },
       1, "is the bundle",
       [](const test::TempDir& d) {
         // The plist is still there, so the folder was neither emptied nor replaced by a file.
         EXPECT_TRUE(fs::is_regular_file(d / "KestrinAU.component/Contents/Info.plist"));
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh directory for each case, removed at the end of the round, so files and links of one
    // case cannot affect the next.
    test::TempDir dir;
    test::writeFile(dir / "tiny.mid", tinyMidi());
    const auto [bundle, output] = c.prepare(dir);
    const ToolRun r =
        run({"au-render", bundle, (dir / "tiny.mid").string(), output, "--tail", "0.1", "--quiet"});
    EXPECT_EQ(r.status, c.status) << r.err;
    // Success wants standard error empty and does not look at message; a refusal wants exactly one
    // line there, containing message, and nothing on standard output.
    if (c.status == 0) {
      EXPECT_EQ(r.err, "");
      // rfind from position 0 can match only at the start, so this tests a prefix. The path is
      // reported as it was given: link.wav, not target.wav.
      EXPECT_EQ(r.out.rfind("wrote " + output + " (", 0), 0u) << r.out;
    } else {
      EXPECT_EQ(r.err.rfind("qnl-host: ", 0), 0u) << r.err;
      EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
      EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
      EXPECT_EQ(r.out, "");
      const test::Bytes midi = tinyMidi();
      // Whatever the reason for the refusal, the MIDI input must keep its bytes.
      EXPECT_EQ(slurp(dir / "tiny.mid"), std::string(midi.begin(), midi.end()));
    }
    c.check(dir);
  }
}

// The second file has two track chunks under a header that declares one. Its only note is in the
// undeclared track.
TEST(AuRenderOutput, SurprisingMidiFilesAreToldOnStandardError) {
  const struct {
    const char* name;
    test::Bytes midi;
    // The % stands for the path of the MIDI file, which is known only once the scratch directory
    // exists.
    const char* warning;
  } cases[] = {
      {"no notes", test::smf(0, 480, {{0x00, 0xB0, 7, 100, 0x00, 0xFF, 0x2F, 0x00}}),
       "warning: '%' holds no notes"},
      {"a track beyond the declared count",
       test::smf(1, 480,
                 {{0x00, 0xFF, 0x2F, 0x00},
                  {0x00, 0x90, 60, 100, 0x60, 0x80, 60, 0, 0x00, 0xFF, 0x2F, 0x00}},
                 1),
       "warning: '%' declares 1 track but holds 2; all 2 are read"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    const std::string mid = (dir / "in.mid").string();
    test::writeFile(mid, c.midi);
    const ToolRun r = run({"au-render", kBundle, mid, (dir / "out.wav").string(), "--tail", "0.1"});
    // These are warnings, not errors: the status stays 0 and a readable WAV file is written.
    EXPECT_EQ(r.status, 0) << r.err;
    std::string expected = c.warning;
    // Each warning needs its %: without one, find gives npos and replace throws std::out_of_range.
    expected.replace(expected.find('%'), 1, mid);
    // Comparing the whole text also rules out a second warning or other output.
    EXPECT_EQ(r.err, "qnl-host: " + expected + "\n");
    EXPECT_TRUE(test::readWav(dir / "out.wav").ok);
  }
}

TEST(AuRenderOutput, EachCommandHasItsHelp) {
  const struct {
    const char* command;
    // Searched for as a substring; the entry for au-view has no line end, so more may follow
    // OUTPUT.png on its line.
    const char* usage;
  } cases[] = {{"au-info", "qnl-host au-info BUNDLE\n"},
               {"au-render", "qnl-host au-render BUNDLE INPUT.mid OUTPUT.wav [options]\n"},
               {"au-view", "qnl-host au-view BUNDLE OUTPUT.png"}};
  for (const auto& c : cases) {
    // Help must win both with the required arguments absent and after a bundle, in its long and
    // its short form.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{c.command, "--help"},
          std::vector<std::string>{c.command, kBundle, "-h"}}) {
      SCOPED_TRACE(args.back() + " " + c.command);
      const ToolRun r = run(args);
      EXPECT_EQ(r.status, 0);
      EXPECT_EQ(r.err, "");
      EXPECT_EQ(r.out.rfind("usage:\n", 0), 0u) << r.out;
      EXPECT_NE(r.out.find(c.usage), std::string::npos) << r.out;
    }
  }
  // The render option only au-render takes.
  const ToolRun r = run({"au-view", kBundle, "view.png", "--quiet"});
  // A command line with an unknown option gives 2, while the refused outputs above give 1.
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "qnl-host: unknown option '--quiet'\n");
}

}  // namespace
}  // namespace qnl::host
