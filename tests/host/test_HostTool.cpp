/*
 * Tests the host tool's command line, its info output and its render, editor, au-render and
 * au-view commands by exit status, printed text and the files left behind. Parsing checks call
 * runHostTool or parseCommandLine in this process; the others go through runTool, which starts the
 * executable in a shell and returns its status and both output streams. The tests that render
 * first write a small MIDI file into a fresh TempDir, and the successful ones read the WAV back
 * and compare it with values worked out from ticks, tempo and velocity. Status 2 stands for a
 * refused command line, 1 for a plug-in or setting refused later.
 */
#include "HostTool.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "MidiRenderer.h"
#include "MidiWriter.h"
#include "TestSupport.h"

namespace qnl::host {
namespace {

namespace fs = std::filesystem;

// The status stays -1 when the shell did not exit normally, so such a run cannot be taken for a
// success.
struct ToolRun {
  int status = -1;
  std::string out;
  std::string err;
};

std::string quote(const std::string& s) {
  std::string q = "'";
  // Inside single quotes the shell gives no character a meaning except the quote itself, so that
  // one closes the string, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// Runs the installed-style executable, as a user would.
ToolRun runTool(const test::TempDir& scratch, const std::vector<std::string>& args) {
  std::string cmd = quote(QNL_TEST_HOST_TOOL);
  for (const auto& a : args) cmd += " " + quote(a);
  const fs::path out = scratch / "stdout.txt";
  const fs::path err = scratch / "stderr.txt";
  cmd += " >" + quote(out.string()) + " 2>" + quote(err.string());
  ToolRun r;
  const int raw = std::system(cmd.c_str());
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  r.out = test::slurp(out);
  r.err = test::slurp(err);
  // The captures are removed once read, so that a later dir.entries() lists what the tool itself
  // left and not these two files.
  fs::remove(out);
  fs::remove(err);
  return r;
}

// The prefix must stand at the very start, and the first newline must be the last character, which
// rules out a second line as well as an unfinished one. Empty text already fails on the prefix.
bool isOneErrorLine(const std::string& err) {
  return err.rfind("qnl-host: ", 0) == 0 && err.find('\n') == err.size() - 1;
}

// Half a second at 120 bpm: two notes and a controller.
void writeTinyMidi(const fs::path& path) {
  // With 480 ticks to the quarter and 0.5 s per quarter, tick 240 falls at 0.25 s and tick 480,
  // the last event, at 0.5 s. Tests that expect a frame count rely on that end.
  MidiWriter w(0, 480);
  const int t = w.addTrack();
  w.noteOn(t, 0, 0, 60, 100);
  w.controller(t, 120, 0, 7, 90);
  w.noteOff(t, 240, 0, 60);
  w.noteOn(t, 240, 0, 64, 100);
  w.noteOff(t, 480, 0, 64);
  std::string error;
  // ASSERT leaves this helper but not the calling test, which would go on without its MIDI file.
  ASSERT_TRUE(w.save(path.string(), error)) << error;
}

// The files named here need not exist. A missing plug-in gives status 1, as the info test shows,
// so a 2 means that the arguments themselves were refused before any file mattered.
TEST(HostTool, CommandLineMistakesGiveOneLineAndStatus2) {
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"play"},
      {"info"},
      {"info", "a.so", "b.so"},
      {"render", "a.so", "b.mid"},
      {"render", "a.so", "b.mid", "c.wav", "--speed", "2"},
      {"render", "a.so", "b.mid", "c.wav", "--rate", "44.1k"},
      {"render", "a.so", "b.mid", "c.wav", "--rate", "10"},
      {"render", "a.so", "b.mid", "c.wav", "--block", "0"},
      {"render", "a.so", "b.mid", "c.wav", "--block"},
      {"render", "a.so", "b.mid", "c.wav", "--param", "3"},
      {"render", "a.so", "b.mid", "c.wav", "--param", "3=1.5"},
      {"render", "a.so", "b.mid", "c.wav", "--param=x=0.5"},
      {"render", "a.so", "b.mid", "c.wav", "--tail", "-1"},
      {"render", "a.so", "b.mid", "c.wav", "--format", "pcm32"},
      {"au-render", "a.component", "b.mid", "c.wav", "--format", "wav"},
      {"render", "a.so", "b.mid", "c.wav", "--program", "-2"}};
  for (const auto& args : cases) {
    std::ostringstream out, err;
    EXPECT_EQ(runHostTool(args, out, err), 2) << ::testing::PrintToString(args);
    EXPECT_TRUE(isOneErrorLine(err.str())) << err.str();
  }
  std::ostringstream out, err;
  EXPECT_EQ(runHostTool(std::vector<std::string>{"--help"}, out, err), 0);
  EXPECT_NE(out.str().find("render PLUGIN.so"), std::string::npos);
}

// Mixes "--name value" with "--name=value" and puts options between the three positional
// arguments, which must still be taken in order. In --param=0=1 the first equals sign ends the
// option name and the second belongs to the setting. Repeated settings add up in the order given
// rather than replacing one another.
TEST(HostTool, OptionsAreParsedInBothForms) {
  std::string error;
  const std::vector<std::string> args = {"render",       "p.so",
                                         "--rate=48000", "in.mid",
                                         "--block",      "64",
                                         "--program",    "3",
                                         "--param",      "2=0.25",
                                         "--param=0=1",  "out.wav",
                                         "--tail=0.5",   "--format=float"};
  const auto cl = parseCommandLine(args, error);
  ASSERT_TRUE(cl) << error;
  const RenderOptions& r = cl->render;
  EXPECT_EQ(r.plugin, "p.so");
  EXPECT_EQ(r.midi, "in.mid");
  EXPECT_EQ(r.output, "out.wav");
  EXPECT_EQ(r.settings.sampleRate, 48000);
  EXPECT_EQ(r.settings.blockSize, 64);
  EXPECT_EQ(r.settings.program, 3);
  ASSERT_EQ(r.settings.parameters.size(), 2u);
  EXPECT_EQ(r.settings.parameters[0], (std::pair<int32_t, float>{2, 0.25f}));
  EXPECT_EQ(r.settings.parameters[1], (std::pair<int32_t, float>{0, 1.0f}));
  EXPECT_EQ(r.settings.tailSeconds, 0.5);
  EXPECT_EQ(r.format, WavSampleFormat::Float32);
}

TEST(HostTool, FailedRendersExitNonZeroAndLeaveNoFile) {
  test::TempDir dir;
  writeTinyMidi(dir / "tiny.mid");
  // The track header announces 9 bytes but only two follow, so the reader runs out of data inside
  // the track.
  test::writeFile(dir / "bad.mid", {'M', 'T', 'h', 'd', 0,   0,   0, 6, 0, 0, 0, 1,
                                    0,   96,  'M', 'T', 'r', 'k', 0, 0, 0, 9, 0, 0x90});
  {
    // At half a second per tick, the delta of 268435455 ticks puts the note some 134 million
    // seconds in, far past the limit of 3600 that the message names. The file itself stays tiny.
    MidiWriter endless(0, 1);  // one tick per half second
    endless.noteOn(endless.addTrack(), 0x0FFFFFFF, 0, 60, 100);
    std::string error;
    ASSERT_TRUE(endless.save((dir / "endless.mid").string(), error)) << error;
  }
  const std::string impulse = QNL_TEST_IMPULSE_PLUGIN;
  const std::string tiny = (dir / "tiny.mid").string();
  const std::string out = (dir / "out.wav").string();
  // Each row pairs a command line with a fragment of the expected error. The rows fail at
  // different stages: loading the plug-in, reading the MIDI file, creating the output, and
  // applying a program or parameter. The same clean-up is demanded after each of them.
  const struct {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"render", (dir / "missing.so").string(), tiny, out}, "not found"},
      {{"render", QNL_TEST_NO_ENTRY_MODULE, tiny, out}, "entry point"},
      {{"render", impulse, (dir / "missing.mid").string(), out}, "not found"},
      {{"render", impulse, (dir / "bad.mid").string(), out}, "truncated"},
      {{"render", impulse, (dir / "endless.mid").string(), out}, "at most 3600"},
      {{"render", impulse, tiny, (dir / "no-such-dir" / "out.wav").string()}, "cannot write"},
      {{"render", impulse, tiny, (dir / "tiny.mid" / "out.wav").string()}, "cannot write"},
      {{"render", impulse, tiny, out, "--program", "4"}, "program 4"},
      {{"render", impulse, tiny, out, "--param", "7=0.5"}, "parameter 7"},
  };
  for (const auto& c : cases) {
    const ToolRun r = runTool(dir, c.args);
    EXPECT_NE(r.status, 0) << ::testing::PrintToString(c.args);
    EXPECT_TRUE(isOneErrorLine(r.err)) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_TRUE(r.out.empty()) << r.out;
    // Only the MIDI files: no output, no temporary file.
    auto entries = dir.entries();
    // Directory order is unspecified, so the names are sorted before they are compared as a list.
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(entries, (std::vector<std::string>{"bad.mid", "endless.mid", "tiny.mid"}))
        << ::testing::PrintToString(c.args);
  }
}

// The block size of 100 does not divide the 8000 frames between the notes' attacks evenly by
// chance of a power of two, so the length and both attack positions are checked with an uncommon
// block size.
TEST(HostTool, RenderWritesAWavOfTheExpectedLength) {
  test::TempDir dir;
  writeTinyMidi(dir / "tiny.mid");
  const fs::path out = dir / "tiny.wav";
  const ToolRun r =
      runTool(dir, {"render", QNL_TEST_IMPULSE_PLUGIN, (dir / "tiny.mid").string(), out.string(),
                    "--rate", "32000", "--block", "100", "--tail", "0.25"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(r.err.empty()) << r.err;
  EXPECT_NE(r.out.find(out.string()), std::string::npos) << r.out;
  const test::WavContents wav = test::readWav(out);
  ASSERT_TRUE(wav.ok);
  EXPECT_EQ(wav.sampleRate, 32000);
  EXPECT_EQ(wav.channels, 2);
  EXPECT_EQ(wav.frames, 24000);  // (0.5 s + 0.25 s) at 32 kHz
  EXPECT_EQ(wav.format & SF_FORMAT_SUBMASK, SF_FORMAT_PCM_16);
  // The impulses of the two notes, at 0 s and 0.25 s.
  EXPECT_NEAR(wav.samples[0], 100 / 127.0f, 1e-4);
  // Samples are interleaved, so frame 8000, which is 0.25 s at 32 kHz, has its left sample at
  // index 2 * 8000. The tolerance leaves room for 16-bit rounding, whose step is 1/32768 or about
  // 3e-5.
  EXPECT_NEAR(wav.samples[2 * 8000], 100 / 127.0f, 1e-4);
  auto entries = dir.entries();
  std::sort(entries.begin(), entries.end());
  EXPECT_EQ(entries, (std::vector<std::string>{"tiny.mid", "tiny.wav"}));
}

// Chords at velocity 127 sum past full scale on the test instrument: 2 and
// 3 on the left, 124/127 and 191/127 on the right.
TEST(HostTool, EachFormatWritesItsSamplesAndAPcmRenderThatClippedSaysSo) {
  test::TempDir dir;
  {
    // Three of the four chord samples pass full scale: 2, 3 and 191/127. The fourth, 124/127,
    // stays below. The peak of 3 is 20 * log10(3), about +9.5 dB, as the warning says.
    MidiWriter w(0, 480);
    const int t = w.addTrack();
    for (int note : {60, 64}) w.noteOn(t, 0, 0, note, 127);
    for (int note : {60, 64, 67}) w.noteOn(t, 240, 0, note, 127);
    // No note is released, so the explicit track end fixes the length: 480 ticks are 0.5 s, or
    // 4000 frames at 8 kHz.
    w.setTrackEnd(t, 480);
    std::string error;
    ASSERT_TRUE(w.save((dir / "chords.mid").string(), error)) << error;
  }
  const std::string warning =
      "qnl-host: warning: 3 samples clipped (peak +9.5 dBFS); lower the level or use --format "
      "float\n";
  const struct {
    std::vector<std::string> options;
    int subtype;
    // Signed PCM reaches one step less on the positive side than on the negative, so a clipped
    // 16-bit sample reads back as 32767/32768 and not as 1.0.
    float full;  // the largest positive sample (0: written as rendered)
    std::string err;
  } cases[] = {
      {{}, SF_FORMAT_PCM_16, 32767.0f / 32768, warning},
      {{"--format", "pcm16", "--quiet"}, SF_FORMAT_PCM_16, 32767.0f / 32768, warning},
      {{"--format=pcm24"}, SF_FORMAT_PCM_24, 8388607.0f / 8388608, warning},
      {{"--format", "float"}, SF_FORMAT_FLOAT, 0.0f, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.options));
    const fs::path out = dir / "chords.wav";
    std::vector<std::string> args = {"render",
                                     QNL_TEST_IMPULSE_PLUGIN,
                                     (dir / "chords.mid").string(),
                                     out.string(),
                                     "--rate",
                                     "8000",
                                     "--tail",
                                     "0"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const ToolRun r = runTool(dir, args);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, c.err);
    EXPECT_NE(r.out.find("wrote "), std::string::npos) << r.out;
    const test::WavContents wav = test::readWav(out);
    ASSERT_TRUE(wav.ok);
    EXPECT_EQ(wav.format & SF_FORMAT_SUBMASK, c.subtype);
    ASSERT_EQ(wav.frames, 4000);
    // For the float format full is 0, and the expected values are the sums as rendered. For PCM
    // the same three samples must all sit exactly at the ceiling.
    const float left0 = c.full > 0 ? c.full : 2.0f, left1 = c.full > 0 ? c.full : 3.0f,
                right1 = c.full > 0 ? c.full : 191 / 127.0f;
    EXPECT_EQ(wav.samples[0], left0);
    EXPECT_EQ(wav.samples[2 * 2000], left1);
    EXPECT_EQ(wav.samples[2 * 2000 + 1], right1);
    EXPECT_NEAR(wav.samples[1], 124 / 127.0f, 1e-4);
  }
  // au-render takes the same option.
  for (const auto& [format, subtype] :
       {std::pair{"pcm24", SF_FORMAT_PCM_24}, std::pair{"float", SF_FORMAT_FLOAT}}) {
    const fs::path out = dir / "au.wav";
    const ToolRun r =
        runTool(dir, {"au-render", QNL_TEST_KESTRIN_AU_BUNDLE, (dir / "chords.mid").string(),
                      out.string(), "--format", format});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(test::readWav(out).format & SF_FORMAT_SUBMASK, subtype) << format;
  }
}

// render and editor check --param alike (syntax, then the plug-in's count,
// here KestrinVst's 18), as au-render and au-view do against the unit's
// parameters; a refused setting writes nothing.
TEST(HostTool, EveryCommandChecksItsParameterSettings) {
  test::TempDir dir;
  writeTinyMidi(dir / "tiny.mid");
  const std::string tiny = (dir / "tiny.mid").string();
  const std::string wav = (dir / "out.wav").string(), png = (dir / "out.png").string();
  // Two command lines per family, because the loop below reads exactly commands[0] and
  // commands[1]. They differ in their output file, WAV or PNG.
  const std::vector<std::string> vst[] = {{"render", QNL_TEST_KESTRIN_VST, tiny, wav},
                                          {"editor", QNL_TEST_KESTRIN_VST, png}};
  const std::vector<std::string> au[] = {{"au-render", QNL_TEST_KESTRIN_AU_BUNDLE, tiny, wav},
                                         {"au-view", QNL_TEST_KESTRIN_AU_BUNDLE, png}};
  const struct {
    const std::vector<std::string>* commands;  // two, each without the setting
    std::string setting;
    // 2 when the text of the setting is refused, 1 when the text is well formed but the loaded
    // plug-in or unit has no such parameter or value.
    int status;
    const char* message;
  } cases[] = {
      {vst, "0=1e40", 2, "invalid parameter setting '0=1e40'"},
      {vst, "0=-0.5", 2, "invalid parameter setting"},
      {vst, "one=1", 2, "invalid parameter setting"},
      {vst, "18=1", 1, "parameter 18 out of range (the plug-in has 18 parameters)"},
      {au, "5=1e40", 2, "invalid parameter setting"},
      {au, "5=20", 1, "takes 1 to 10, not 20"},
      {au, "17=0", 1, "no parameter 17"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.commands[0][0] + " and " + c.commands[1][0] + " --param " + c.setting);
    std::vector<std::string> errors;
    for (int i = 0; i < 2; ++i) {
      std::vector<std::string> args = c.commands[i];
      args.insert(args.end(), {"--param", c.setting});
      const ToolRun r = runTool(dir, args);
      EXPECT_EQ(r.status, c.status) << r.err;
      EXPECT_TRUE(isOneErrorLine(r.err)) << r.err;
      EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
      EXPECT_EQ(r.out, "");
      errors.push_back(r.err);
    }
    // Comparing the whole lines also shows that neither command adds its own name or file to the
    // message.
    EXPECT_EQ(errors[0], errors[1]);  // the same check
    EXPECT_FALSE(fs::exists(wav));
    EXPECT_FALSE(fs::exists(png));
  }
}

TEST(HostTool, InfoListsIdentityProgramsAndParameters) {
  test::TempDir dir;
  const ToolRun r = runTool(dir, {"info", QNL_TEST_IMPULSE_PLUGIN});
  ASSERT_EQ(r.status, 0) << r.err;
  for (const char* expected :
       {"Impulse", "Test Vendor", "'QhTp'", "\"Fourth\"", "\"Gain\"", "display \"On\"",
        "flags:          replacing, synth", "vendor version: 7"})
    EXPECT_NE(r.out.find(expected), std::string::npos) << expected << "\n" << r.out;

  // A well-formed command with a plug-in that is not there gives status 1, unlike the 2 of a
  // command-line mistake.
  const ToolRun missing = runTool(dir, {"info", (dir / "none.so").string()});
  EXPECT_EQ(missing.status, 1);
  EXPECT_TRUE(isOneErrorLine(missing.err)) << missing.err;
}

TEST(HostToolKestrinVst, InfoShowsTheInstrument) {
  test::TempDir dir;
  const ToolRun r = runTool(dir, {"info", QNL_TEST_KESTRIN_VST});
  ASSERT_EQ(r.status, 0) << r.err;
  for (const char* expected :
       {"Quenlace KestrinVst 2.04", "'Kstx'", "programs:       128", "parameters:     18",
        "\"Level\"", "\"Voice\"", "display \"Bassoon\""})
    EXPECT_NE(r.out.find(expected), std::string::npos) << expected << "\n" << r.out;
}

// The instrument's exact samples are not predicted here. The test settles for the length, finite
// values and some energy, so a silent render fails even though its length is right.
TEST(HostToolKestrinVst, ATinyMidiFileRendersToAWavOfTheExpectedLength) {
  test::TempDir dir;
  writeTinyMidi(dir / "tiny.mid");
  const fs::path out = dir / "tiny.wav";
  const ToolRun r =
      runTool(dir, {"render", QNL_TEST_KESTRIN_VST, (dir / "tiny.mid").string(), out.string(),
                    "--rate", "48000", "--block", "256", "--tail", "0.5", "--program", "1"});
  ASSERT_EQ(r.status, 0) << r.err;
  const test::WavContents wav = test::readWav(out);
  ASSERT_TRUE(wav.ok);
  EXPECT_EQ(wav.sampleRate, 48000);
  EXPECT_EQ(wav.channels, 2);
  EXPECT_EQ(wav.frames, 48000);  // 0.5 s of music and 0.5 s of tail
  double energy = 0.0;
  // ASSERT stops at the first bad sample; EXPECT could report up to 96000 of them.
  for (float s : wav.samples) {
    ASSERT_TRUE(std::isfinite(s));
    energy += static_cast<double>(s) * s;
  }
  EXPECT_GT(energy, 0.0);  // the notes sound
}

}  // namespace
}  // namespace qnl::host
