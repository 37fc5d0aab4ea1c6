// The qnl-host render command as a user meets it around its output: what
// it does with existing files, links, FIFOs and devices, outputs that are
// inputs, long names, unwritable places, interruption, files past 4 GiB,
// progress on a terminal and warnings about surprising MIDI files.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <pty.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <poll.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <thread>

#include "HostTool.h"
#include "MidiFile.h"
#include "MidiRenderer.h"
#include "MidiWriter.h"
#include "RenderProgress.h"
#include "TestSupport.h"
#include "WavWriter.h"

namespace qnl::host {
namespace {

namespace fs = std::filesystem;
using test::slurp;
using Clock = std::chrono::steady_clock;

// The tool as a child process. stdout goes to a file; stderr to a file or,
// with `pty`, to a pseudo-terminal whose other end is kept here.
class ToolProcess {
 public:
  // By default standard error goes to a file and the child keeps its rights.
  struct Options {
    bool stderrTerminal = false;
    bool withoutFileOverride = false;  // drop root's right to ignore file permissions
  };

  // The capture files lie beside the scratch directory, not in it: for /x/abc they are
  // /x/abc.stdout and /x/abc.stderr. Tests can then list the directory while the tool runs and see
  // only their own files and the tool's.
  ToolProcess(const fs::path& scratch, const std::vector<std::string>& args, Options o)
      : outPath_(scratch.parent_path() / (scratch.filename().string() + ".stdout")),
        errPath_(scratch.parent_path() / (scratch.filename().string() + ".stderr")) {
    std::vector<std::string> argv{QNL_TEST_HOST_TOOL};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> cargv;
    // The pointers refer to the strings in argv, which must not change from here on. Both vectors
    // are built before the fork, so that the child has nothing to allocate; a test may already
    // have another thread running, whose locks the child would inherit in whatever state they
    // were.
    for (auto& a : argv) cargv.push_back(a.data());
    cargv.push_back(nullptr);
    int slave = -1;
    if (o.stderrTerminal && ::openpty(&master_, &slave, nullptr, nullptr, nullptr) != 0) {
      ADD_FAILURE() << "openpty failed";
      return;
    }
    // The close-on-exec flag applies to these descriptors and not to the copies that dup2 makes,
    // so the tool gets its standard streams without the extra originals.
    const int out = ::open(outPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const int err = o.stderrTerminal
                        ? slave
                        : ::open(errPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(out, STDOUT_FILENO);
      ::dup2(err, STDERR_FILENO);
      // The drop has to come before execv, because the bounding set limits what a root process is
      // given at exec. Status 121 tells a failed drop apart from 127, a failed exec.
      if (o.withoutFileOverride && (::prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0) != 0 ||
                                    ::prctl(PR_CAPBSET_DROP, CAP_DAC_READ_SEARCH, 0, 0, 0) != 0))
        ::_exit(121);
      ::execv(cargv[0], cargv.data());
      ::_exit(127);
    }
    ::close(out);
    ::close(err);
  }
  // A failed ASSERT can leave a test while the tool still runs, so the child is killed and reaped
  // here before its files go.
  ~ToolProcess() {
    // After wait() the child has been reaped and its number may belong to another process, so it
    // must not be signalled again.
    if (pid_ > 0 && !done_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) ::close(master_);
    // The error code form keeps a missing file from throwing in a destructor. With a terminal, the
    // stderr file was never created.
    std::error_code ec;
    fs::remove(outPath_, ec);
    fs::remove(errPath_, ec);
  }
  // The object owns a child process and a descriptor; a copy would kill and close them twice.
  ToolProcess(const ToolProcess&) = delete;
  ToolProcess& operator=(const ToolProcess&) = delete;

  pid_t pid() const { return pid_; }

  // Waits for the end (killing the child after `limit`); reads what a
  // terminal got meanwhile. Returns the raw wait status, or nullopt on a
  // time-out.
  std::optional<int> wait(std::chrono::seconds limit = std::chrono::seconds(120)) {
    const auto deadline = Clock::now() + limit;
    int status = 0;
    for (;;) {
      // Reading while waiting is needed: a terminal buffers only a limited amount, and a tool
      // blocked on a full one would never exit.
      drainTerminal();
      const pid_t r = ::waitpid(pid_, &status, WNOHANG);
      if (r == pid_) break;
      if (Clock::now() > deadline) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        // The child is already reaped here, so the destructor must leave it alone.
        done_ = true;
        return std::nullopt;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    done_ = true;
    // Picks up what the tool wrote between the last read and its exit.
    drainTerminal();
    return status;
  }

  std::string out() const { return slurp(outPath_); }
  // With a terminal this is the text collected so far, complete once wait() has returned.
  std::string err() const { return master_ >= 0 ? terminal_ : slurp(errPath_); }

 private:
  void drainTerminal() {
    if (master_ < 0) return;
    char buf[4096];
    for (;;) {
      const int flags = ::fcntl(master_, F_GETFL);
      ::fcntl(master_, F_SETFL, flags | O_NONBLOCK);
      const ssize_t n = ::read(master_, buf, sizeof buf);
      // Ends the loop both when nothing is waiting (EAGAIN) and when the child has closed its
      // side, which Linux reports on the master as an error rather than as end of file.
      if (n <= 0) return;
      terminal_.append(buf, static_cast<std::size_t>(n));
    }
  }

  fs::path outPath_;
  fs::path errPath_;
  pid_t pid_ = -1;
  int master_ = -1;
  bool done_ = false;
  std::string terminal_;
};

// Half a second at 120 bpm: two notes.
void writeTinyMidi(const fs::path& path) {
  MidiWriter w(0, 480);
  const int t = w.addTrack();
  w.noteOn(t, 0, 0, 60, 100);
  w.noteOff(t, 240, 0, 60);
  w.noteOn(t, 240, 0, 64, 100);
  w.noteOff(t, 480, 0, 64);
  std::string error;
  ASSERT_TRUE(w.save(path.string(), error)) << error;
}

// One note at `noteMs` and the end of the track at `endMs`.
void writeLongMidi(const fs::path& path, std::uint64_t noteMs, std::uint64_t endMs) {
  MidiWriter w(0, 500);  // 500 ticks per quarter at 120 bpm: 1 ms per tick
  const int t = w.addTrack();
  w.noteOn(t, noteMs, 0, 60, 100);
  w.noteOff(t, noteMs + 1, 0, 60);
  // The silence up to endMs belongs to the track, so the render lasts that long although the note
  // ends after 1 ms.
  w.setTrackEnd(t, endMs);
  std::string error;
  ASSERT_TRUE(w.save(path.string(), error)) << error;
}

// tiny.mid at 8 kHz with a quarter-second tail: 6000 frames.
constexpr std::int64_t kTinyFrames = 6000;
// The rate and the tail belong with kTinyFrames: (0.5 s + 0.25 s) * 8000 = 6000. A change to
// either changes the frame count that isTinyWav expects.
std::vector<std::string> tinyRender(const std::string& plugin, const fs::path& midi,
                                    const std::string& output) {
  return {"render", plugin, midi.string(), output, "--rate", "8000", "--tail", "0.25"};
}

// The order of the tests matters: samples[0] is read only after the file has opened and its frame
// count has matched, so an empty result is not indexed.
bool isTinyWav(const fs::path& p) {
  const test::WavContents w = test::readWav(p);
  return w.ok && w.frames == kTinyFrames && w.channels == 2 && w.sampleRate == 8000 &&
         std::abs(w.samples[0] - 100 / 127.0f) < 1e-4f;
}

// Uses lstat, so a symbolic link reports its own type and not that of its target. If the call
// fails, the zeroed structure gives mode 0.
mode_t modeOf(const fs::path& p) {
  struct stat st {};
  ::lstat(p.c_str(), &st);
  return st.st_mode;
}

std::vector<std::string> sortedEntries(const test::TempDir& dir) {
  auto e = dir.entries();
  std::sort(e.begin(), e.end());
  return e;
}

// Looks for the marker in the names that entries() gives, which do not include the contents of
// subdirectories; cases with a subdirectory check that one themselves.
bool anyTemporary(const test::TempDir& dir) {
  for (const auto& e : dir.entries())
    if (e.find(".tmp-") != std::string::npos) return true;
  return false;
}

// The mask can only be read by setting it, so it is 0 for a moment and then put back. It belongs
// to the whole process: a file created by another thread in between would get too wide a mode.
mode_t currentUmask() {
  const mode_t m = ::umask(0);
  ::umask(m);
  return m;
}

// One output target: prepare sets the scene and names the output, the tool runs, and check looks
// at what is left. A status of 0 demands an empty standard error and a summary on standard output;
// any other demands one error line that contains message.
struct TargetCase {
  const char* name;
  // Prepares the scratch directory; returns the output argument.
  std::function<std::string(const test::TempDir&)> prepare;
  int status;
  const char* message;  // in the error line when status != 0; {dir} is the scratch directory
  std::function<void(const test::TempDir&)> check;
  bool copyPlugin = false;  // render with a copy of the plug-in in the scratch directory
};

void runTargetCases(const std::vector<TargetCase>& cases, ToolProcess::Options options = {}) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new directory per case keeps the files of one case out of the listings of the next.
    test::TempDir dir;
    writeTinyMidi(dir / "tiny.mid");
    std::string plugin = QNL_TEST_IMPULSE_PLUGIN;
    if (c.copyPlugin) {
      // A case may name the plug-in as the output. With a copy, a tool that did overwrite it would
      // not destroy the module that the other tests load.
      fs::copy_file(plugin, dir / "impulse.so");
      plugin = (dir / "impulse.so").string();
    }
    const std::string output = c.prepare(dir);
    ToolProcess tool(dir.path(), tinyRender(plugin, dir / "tiny.mid", output), options);
    const auto status = tool.wait();
    // ASSERT returns from this function, so a tool that hangs also ends the remaining cases.
    ASSERT_TRUE(status) << "the tool did not finish";
    ASSERT_TRUE(WIFEXITED(*status)) << *status;
    EXPECT_EQ(WEXITSTATUS(*status), c.status) << tool.err();
    if (c.status == 0) {
      EXPECT_EQ(tool.err(), "");
      EXPECT_NE(tool.out().find("wrote "), std::string::npos) << tool.out();
    } else {
      const std::string err = tool.err();
      EXPECT_EQ(err.rfind("qnl-host: ", 0), 0u) << err;
      EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
      std::string message = c.message;
      // Puts the real path in place of the five characters of {dir}, again and again, since a
      // message may name the directory twice.
      for (auto at = message.find("{dir}"); at != std::string::npos; at = message.find("{dir}"))
        message.replace(at, 5, dir.path().string());
      EXPECT_NE(err.find(message), std::string::npos) << err;
      EXPECT_EQ(tool.out(), "");
    }
    EXPECT_FALSE(anyTemporary(dir)) << ::testing::PrintToString(dir.entries());
    c.check(dir);
  }
}

TEST(HostToolOutput, TargetsAreWrittenWhereTheyLeadAndInputsAreLeftAlone) {
  // 250 letters and ".wav" make 254 characters, one below the usual Linux limit of 255. A
  // temporary name formed by adding a suffix to the output name would not fit.
  const std::string name254(250, 'n');
  const std::vector<TargetCase> cases = {
      {"new file", [](const test::TempDir& d) { return (d / "new.wav").string(); }, 0, "",
       [](const test::TempDir& d) {
         EXPECT_TRUE(isTinyWav(d / "new.wav"));
         // A new file gets the ordinary creation mode: with a umask of 022 that is 0644. A private
         // mode taken over from a temporary file would fail here.
         EXPECT_EQ(modeOf(d / "new.wav") & 0777, 0666 & ~currentUmask());
       }},
      {"existing file with mode 600",
       [](const test::TempDir& d) {
         test::writeFile(d / "keep.wav", {'o', 'l', 'd'});
         fs::permissions(d / "keep.wav", fs::perms::owner_read | fs::perms::owner_write);
         return (d / "keep.wav").string();
       },
       0, "",
       [](const test::TempDir& d) {
         EXPECT_TRUE(isTinyWav(d / "keep.wav"));
         // The mask 07777 also covers the set-id and sticky bits, so none of them may appear
         // either.
         EXPECT_EQ(modeOf(d / "keep.wav") & 07777, 0600u);
       }},
      {"existing file with a second hard link",
       [](const test::TempDir& d) {
         test::writeFile(d / "a.wav", {'o', 'l', 'd'});
         // Renaming a new file over a.wav would leave b.wav with the old contents. Both names must
         // show the new WAV and still be one file.
         fs::create_hard_link(d / "a.wav", d / "b.wav");
         return (d / "a.wav").string();
       },
       0, "",
       [](const test::TempDir& d) {
         EXPECT_TRUE(isTinyWav(d / "a.wav"));
         EXPECT_TRUE(isTinyWav(d / "b.wav"));
         EXPECT_TRUE(fs::equivalent(d / "a.wav", d / "b.wav"));
         EXPECT_EQ(fs::hard_link_count(d / "a.wav"), 2u);
       }},
      {"symbolic link to a file with mode 640",
       [](const test::TempDir& d) {
         test::writeFile(d / "target.wav", {'o', 'l', 'd'});
         fs::permissions(d / "target.wav",
                         fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
         // The target is relative to the link's own directory, not to the directory the tool was
         // started in.
         fs::create_symlink("target.wav", d / "link.wav");
         return (d / "link.wav").string();
       },
       0, "",
       [](const test::TempDir& d) {
         EXPECT_TRUE(fs::is_symlink(d / "link.wav"));
         EXPECT_EQ(fs::read_symlink(d / "link.wav"), "target.wav");
         EXPECT_TRUE(isTinyWav(d / "target.wav"));
         EXPECT_EQ(modeOf(d / "target.wav") & 07777, 0640u);
       }},
      {"symbolic link to a name not there yet",
       [](const test::TempDir& d) {
         fs::create_directory(d / "sub");
         // The output argument is a link whose target does not exist. The tool has to create
         // sub/made.wav and keep the link, not put a regular file in its place.
         fs::create_symlink("sub/made.wav", d / "dangling.wav");
         return (d / "dangling.wav").string();
       },
       0, "",
       [](const test::TempDir& d) {
         EXPECT_TRUE(fs::is_symlink(d / "dangling.wav"));
         EXPECT_TRUE(isTinyWav(d / "sub" / "made.wav"));
         EXPECT_EQ(sortedEntries(d), (std::vector<std::string>{"dangling.wav", "sub", "tiny.mid"}));
       }},
      {"254-character name",
       [name254](const test::TempDir& d) { return (d / (name254 + ".wav")).string(); }, 0, "",
       [name254](const test::TempDir& d) {
         EXPECT_TRUE(isTinyWav(d / (name254 + ".wav")));
         // The two entries are tiny.mid and the output.
         EXPECT_EQ(d.entries().size(), 2u);
       }},
      {"255-character name",
       [](const test::TempDir& d) { return (d / std::string(255, 'm')).string(); }, 0, "",
       [](const test::TempDir& d) { EXPECT_TRUE(isTinyWav(d / std::string(255, 'm'))); }},
      {"256-character name",
       [](const test::TempDir& d) { return (d / std::string(256, 'm')).string(); }, 1,
       "File name too long", [](const test::TempDir& d) { EXPECT_EQ(d.entries().size(), 1u); }},
      {"a directory",
       [](const test::TempDir& d) {
         fs::create_directory(d / "dir.wav");
         return (d / "dir.wav").string();
       },
       1, "is a directory",
       [](const test::TempDir& d) {
         EXPECT_TRUE(fs::is_directory(d / "dir.wav"));
         EXPECT_TRUE(fs::is_empty(d / "dir.wav"));
       }},
      {"the MIDI file through ./",
       [](const test::TempDir& d) { return (d.path() / "." / "tiny.mid").string(); }, 1,
       "is the MIDI file", [](const test::TempDir&) {}},
      {"the MIDI file through sub/..",
       [](const test::TempDir& d) {
         // The directory must exist, or the path through sub/.. would not resolve to the MIDI file
         // at all.
         fs::create_directory(d / "sub");
         return (d.path() / "sub" / ".." / "tiny.mid").string();
       },
       1, "is the MIDI file", [](const test::TempDir&) {}},
      {"a symbolic link to the MIDI file",
       [](const test::TempDir& d) {
         fs::create_symlink("tiny.mid", d / "alias.wav");
         return (d / "alias.wav").string();
       },
       1, "is the MIDI file",
       [](const test::TempDir& d) { EXPECT_TRUE(fs::is_symlink(d / "alias.wav")); }},
      {"a hard link to the MIDI file",
       [](const test::TempDir& d) {
         // A hard link has a different name and resolves to itself, so comparing paths cannot find
         // it out; both names share one device and inode number.
         fs::create_hard_link(d / "tiny.mid", d / "same.wav");
         return (d / "same.wav").string();
       },
       1, "is the MIDI file", [](const test::TempDir&) {}},
      {"the plug-in through ./",
       [](const test::TempDir& d) { return (d.path() / "." / "impulse.so").string(); }, 1,
       "is the plug-in",
       [](const test::TempDir& d) {
         EXPECT_EQ(slurp(d / "impulse.so"), slurp(QNL_TEST_IMPULSE_PLUGIN));
       },
       true},
  };
  // Every refused case leaves the MIDI file as it was.
  std::vector<TargetCase> all = cases;
  for (auto& c : all) {
    if (c.status == 0) continue;
    // The old check is copied into the new one. Capturing c.check by reference would make the
    // function call itself without end.
    auto check = c.check;
    c.check = [check](const test::TempDir& d) {
      check(d);
      // The expected bytes come from writing the same notes again in another directory, where the
      // tool has not been.
      test::TempDir fresh;
      writeTinyMidi(fresh / "tiny.mid");
      EXPECT_EQ(slurp(d / "tiny.mid"), slurp(fresh / "tiny.mid"));
    };
  }
  runTargetCases(all);
}

TEST(HostToolOutput, AFifoGetsTheWholeFileWithoutATemporaryFile) {
  test::TempDir dir;
  writeTinyMidi(dir / "tiny.mid");
  const fs::path fifo = dir / "pipe.wav";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  // Opened without waiting for a writer, so that nothing hangs should the
  // tool never open the FIFO: a read gives 0 while no writer has it open,
  // EAGAIN while one has it open with nothing to read yet.
  const int fd = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(fd, 0);
  // Lets the reader stop if the tool ends without ever opening the FIFO; writerSeen would then
  // stay false and the loop would go on for ever.
  std::atomic<bool> toolDone{false};
  std::string received;
  std::vector<std::string> seen;
  std::thread reader([&] {
    bool writerSeen = false;
    char buf[65536];
    for (;;) {
      pollfd p{fd, POLLIN, 0};
      ::poll(&p, 1, 20);
      const ssize_t n = ::read(fd, buf, sizeof buf);
      if (n > 0 || (n < 0 && errno == EAGAIN)) {
        // The listing is taken at the first sign of a writer, whether data or EAGAIN. A temporary
        // file that existed only during the render would show up here and not in the listing made
        // afterwards.
        if (!writerSeen) seen = dir.entries();  // while the tool has the FIFO open
        writerSeen = true;
      }
      if (n > 0) received.append(buf, static_cast<std::size_t>(n));
      // Zero bytes mean that no writer has the FIFO open. Before the tool has been seen that is
      // just an early look; afterwards it is the end of the file.
      if (n == 0 && (writerSeen || toolDone)) break;
    }
  });
  ToolProcess tool(dir.path(), tinyRender(QNL_TEST_IMPULSE_PLUGIN, dir / "tiny.mid", fifo.string()),
                   {});
  const auto status = tool.wait();
  toolDone = true;
  // The thread fills received and seen without a lock, so they may be read only after the join.
  // The descriptor stays open until then as well.
  reader.join();
  ::close(fd);
  ASSERT_TRUE(status);
  ASSERT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << tool.err();
  EXPECT_EQ(sortedEntries(dir), (std::vector<std::string>{"pipe.wav", "tiny.mid"}));
  EXPECT_EQ(seen, dir.entries());
  EXPECT_TRUE(S_ISFIFO(modeOf(fifo)));
  // The bytes go into an ordinary file because readWav takes a path.
  test::writeFile(dir / "received.wav", test::Bytes(received.begin(), received.end()));
  EXPECT_TRUE(isTinyWav(dir / "received.wav"));
}

TEST(HostToolOutput, RenderingToStandardOutputInAPipeGivesAWholeWav) {
  test::TempDir dir;
  writeTinyMidi(dir / "tiny.mid");
  std::string cmd = std::string("'") + QNL_TEST_HOST_TOOL + "'";
  // A link of our own to standard output, as /dev/stdout is: should the tool
  // ever replace its output again, it replaces this link, not the system's.
  fs::create_symlink("/proc/self/fd/1", dir / "stdout");
  for (const auto& a :
       tinyRender(QNL_TEST_IMPULSE_PLUGIN, dir / "tiny.mid", (dir / "stdout").string()))
    cmd += " '" + a + "'";
  // The shell returns the status of cat, not of the tool, so the success of the command says
  // little; the contents of piped.wav are the real check.
  cmd += " | cat > '" + (dir / "piped.wav").string() + "'";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  // The file and nothing else: no summary line after the data.
  EXPECT_TRUE(isTinyWav(dir / "piped.wav"));
  EXPECT_EQ(fs::file_size(dir / "piped.wav"),
            wavLayout(kTinyFrames, 2, WavSampleFormat::Pcm16).fileBytes);
}

// Whether a child can run without root's permission override (always, when
// not root).
bool canDropFileOverride() {
  if (::geteuid() != 0) return true;
  // The trial runs in a child because a capability dropped from the bounding set cannot be
  // regained, and this process still needs its rights for the later tests.
  const pid_t pid = ::fork();
  if (pid == 0)
    ::_exit(::prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0) == 0 &&
                    ::prctl(PR_CAPBSET_DROP, CAP_DAC_READ_SEARCH, 0, 0, 0) == 0
                ? 0
                : 1);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(HostToolOutput, UnwritablePlacesAreRefusedAndLeftAsTheyWere) {
  if (!canDropFileOverride())
    GTEST_SKIP() << "running as root without the right to drop the file-permission override, "
                    "so read-only files and directories cannot stop the tool here";
  const std::vector<TargetCase> cases = {
      {"read-only directory",
       [](const test::TempDir& d) {
         fs::create_directory(d / "ro");
         // Read and execute permission let the tool enter the directory and look names up but not
         // create one. The error must name both the output and the directory that refused the
         // temporary file.
         fs::permissions(d / "ro", fs::perms::owner_read | fs::perms::owner_exec);
         return (d / "ro" / "out.wav").string();
       },
       1,
       "cannot write '{dir}/ro/out.wav': cannot create a temporary file in '{dir}/ro': "
       "Permission denied",
       [](const test::TempDir& d) {
         EXPECT_TRUE(fs::is_empty(d / "ro"));
         fs::permissions(d / "ro", fs::perms::owner_all);
       }},
      {"writable file in a read-only directory",
       [](const test::TempDir& d) {
         fs::create_directory(d / "ro");
         // The file has to be written before the directory loses its write permission.
         test::writeFile(d / "ro" / "old.wav", {'o', 'l', 'd'});
         fs::permissions(d / "ro", fs::perms::owner_read | fs::perms::owner_exec);
         return (d / "ro" / "old.wav").string();
       },
       1,
       "cannot write '{dir}/ro/old.wav': cannot create a temporary file in '{dir}/ro': "
       "Permission denied",
       [](const test::TempDir& d) {
         EXPECT_EQ(d.entries().size(), 2u);
         // The file itself could have been opened for writing, but the tool is expected to refuse
         // rather than overwrite it in place, and to leave contents and mode alone.
         EXPECT_EQ(slurp(d / "ro" / "old.wav"), "old");
         EXPECT_EQ(modeOf(d / "ro" / "old.wav") & 07777, 0644u & ~currentUmask());
         // Deleting old.wav needs write permission on its directory, so the permission is given
         // back before the scratch directory is cleared.
         fs::permissions(d / "ro", fs::perms::owner_all);
       }},
      {"read-only file in a writable directory",
       [](const test::TempDir& d) {
         test::writeFile(d / "ro.wav", {'o', 'l', 'd'});
         // A rename needs permission on the directory and not on the file, so it could replace
         // this one despite its mode. The test demands that the tool honours the file's own
         // permission.
         fs::permissions(d / "ro.wav", fs::perms::owner_read);
         return (d / "ro.wav").string();
       },
       1, "Permission denied",
       [](const test::TempDir& d) {
         EXPECT_EQ(slurp(d / "ro.wav"), "old");
         EXPECT_EQ(modeOf(d / "ro.wav") & 07777, 0400u);
       }},
  };
  runTargetCases(cases, {.stderrTerminal = false, .withoutFileOverride = true});
}

TEST(HostToolOutput, CharacterDevicesAreWrittenThroughAndStayDevices) {
  if (::geteuid() != 0) GTEST_SKIP() << "creating a character device node needs root";
  test::TempDir probeDir;
  // Root alone is not enough: a container may forbid mknod, and a file system mounted without
  // device support creates the node but refuses to open it. Both are tried first, and the test is
  // skipped if either fails.
  if (::mknod((probeDir / "probe").c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0)
    GTEST_SKIP() << "mknod failed: " << std::strerror(errno);
  const int probe = ::open((probeDir / "probe").c_str(), O_WRONLY);
  if (probe < 0)
    GTEST_SKIP() << "the scratch file system does not open device nodes: " << std::strerror(errno);
  ::close(probe);

  // Returns the prepare step for one node. The name is captured as a pointer, which holds because
  // the callers pass string literals.
  const auto device = [](const char* name, unsigned minor) {
    return [name, minor](const test::TempDir& d) {
      EXPECT_EQ(::mknod((d / name).c_str(), S_IFCHR | 0666, makedev(1, minor)), 0);
      return (d / name).string();
    };
  };
  // Checks type and device number without following links, then the listing, so a regular file put
  // in place of the node is noticed.
  const auto stillDevice = [](const char* name, unsigned minor) {
    return [name, minor](const test::TempDir& d) {
      struct stat st {};
      ASSERT_EQ(::lstat((d / name).c_str(), &st), 0);
      EXPECT_TRUE(S_ISCHR(st.st_mode));
      EXPECT_EQ(st.st_rdev, makedev(1, minor));
      EXPECT_EQ(sortedEntries(d), (std::vector<std::string>{name, "tiny.mid"}));
    };
  };
  // On Linux, major number 1 with minor 3 is the null device, which accepts everything, and minor
  // 7 is the full device, where every write fails for lack of space. The second shows that a write
  // error reaches the exit status.
  runTargetCases({
      {"null device", device("null.wav", 3), 0, "", stillDevice("null.wav", 3)},
      {"full device", device("full.wav", 7), 1, "No space left on device",
       stillDevice("full.wav", 7)},
  });
}

// Waits until `pred` holds, up to `limit`.
bool waitFor(const std::function<bool()>& pred, std::chrono::seconds limit) {
  const auto deadline = Clock::now() + limit;
  while (!pred()) {
    if (Clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// Whether `pid` has no signal waiting to be delivered (each one sent to it has
// reached its handler, or ended it).
bool noSignalPending(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  // Counts the two masks, the thread's own and the one shared by the process, where kill() puts
  // its signals. Unless both were read the answer is false, so an unreadable status file does not
  // pass for "none pending".
  int seen = 0;
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("SigPnd:", 0) != 0 && line.rfind("ShdPnd:", 0) != 0) continue;
    ++seen;
    // The mask is hexadecimal and starts after the seven characters of the label; stoull skips the
    // white space before it.
    if (std::stoull(line.substr(7), nullptr, 16) != 0) return false;
  }
  return seen == 2;
}

TEST(HostToolOutput, AnInterruptedRenderRemovesItsFileAndEndsByTheSignal) {
  const struct {
    const char* name;
    std::vector<int> signals;
    bool spaced;  // each signal sent once the one before has reached the tool
  } cases[] = {
      {"SIGINT", {SIGINT}, false},
      {"SIGTERM", {SIGTERM}, false},
      {"SIGHUP", {SIGHUP}, false},
      // A second signal ends the tool at once, in the middle of its cleanup
      // or before it: the temporary file goes all the same.
      {"SIGINT twice", {SIGINT, SIGINT}, true},
      {"SIGINT and SIGTERM together", {SIGINT, SIGTERM}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    // 3000 s at 1 kHz in blocks of 64, each taking at least a millisecond:
    // at least 47 s of work, far more than the wait below needs.
    writeLongMidi(dir / "long.mid", 0, 3000000);
    // An earlier output must survive the interrupted render unchanged.
    test::writeFile(dir / "out.wav", {'o', 'l', 'd'});
    ToolProcess tool(
        dir.path(),
        {"render", QNL_TEST_IMPULSE_PLUGIN, (dir / "long.mid").string(), (dir / "out.wav").string(),
         "--rate", "1000", "--block", "64", "--param", "1=1", "--tail", "0"},
        {});
    // The temporary file shows that the render has begun. A signal sent earlier might find nothing
    // to clean up, and the test would pass without showing anything.
    ASSERT_TRUE(waitFor([&] { return anyTemporary(dir); }, std::chrono::seconds(60)))
        << "no temporary file appeared";
    for (std::size_t i = 0; i < c.signals.size(); ++i) {
      // Linux does not queue ordinary signals: a second SIGINT sent while the first is pending
      // merges with it, and the tool would see one instead of two.
      if (i > 0 && c.spaced) {
        ASSERT_TRUE(waitFor([&] { return noSignalPending(tool.pid()); }, std::chrono::seconds(60)));
      }
      ASSERT_EQ(::kill(tool.pid(), c.signals[i]), 0);
    }
    const auto status = tool.wait(std::chrono::seconds(60));
    ASSERT_TRUE(status) << "the tool did not end after the signal";
    // The tool must die by the signal and not exit with a code of its own, so that a calling shell
    // can tell that it was interrupted.
    ASSERT_TRUE(WIFSIGNALED(*status)) << *status;
    // When two different signals are sent together either may end the tool, so both are accepted.
    EXPECT_NE(std::find(c.signals.begin(), c.signals.end(), WTERMSIG(*status)), c.signals.end())
        << strsignal(WTERMSIG(*status));
    EXPECT_EQ(sortedEntries(dir), (std::vector<std::string>{"long.mid", "out.wav"}));
    EXPECT_EQ(slurp(dir / "out.wav"), "old");
    // A second signal may end the tool before it says so.
    if (c.signals.size() == 1) {
      EXPECT_NE(tool.err().find("interrupted"), std::string::npos) << tool.err();
    }
  }
}

// While the finished file is put in place, a signal no longer stops the
// render: the file is reported written. A second one still ends the tool at
// once, by that signal, without a word.
TEST(HostToolOutput, SignalsWhileTheFinishedFileIsPutInPlace) {
  const struct {
    const char* name;
    int signals;
  } cases[] = {{"one signal: written", 1}, {"a second signal: ended at once", 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    // 20 s at 8 kHz in stereo, 16 bits: 640 kB, which the writer holds in its
    // 1 MiB buffer until the commit writes it out.
    writeLongMidi(dir / "mid.mid", 0, 20000);
    const fs::path fifo = dir / "pipe.wav";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    const int fd = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    // With room for only 4096 bytes, the 640 kB of the file cannot drain into the pipe, and the
    // tool stays inside the commit until this test reads.
    ASSERT_GT(::fcntl(fd, F_SETPIPE_SZ, 4096), 0);  // the commit blocks on a full pipe
    ToolProcess tool(dir.path(),
                     {"render", QNL_TEST_IMPULSE_PLUGIN, (dir / "mid.mid").string(), fifo.string(),
                      "--rate", "8000", "--tail", "0"},
                     {});
    // Data in the FIFO: the render is done and the commit is writing it out,
    // held up until it is read.
    ASSERT_TRUE(waitFor(
        [&] {
          // A poll with no waiting time looks for data without taking any, so the pipe stays full
          // and the tool stays blocked.
          pollfd p{fd, POLLIN, 0};
          return ::poll(&p, 1, 0) == 1 && (p.revents & POLLIN) != 0;
        },
        std::chrono::seconds(60)))
        << "nothing reached the FIFO";
    for (int i = 0; i < c.signals; ++i) {
      ASSERT_EQ(::kill(tool.pid(), SIGINT), 0);
      // Waiting after each signal keeps two SIGINTs from merging into one, and makes sure that the
      // last has arrived before the reading below lets the commit go on.
      ASSERT_TRUE(waitFor([&] { return noSignalPending(tool.pid()); }, std::chrono::seconds(60)));
    }
    std::string received;
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    for (char buf[65536]; Clock::now() < deadline;) {
      pollfd p{fd, POLLIN, 0};
      ::poll(&p, 1, 20);
      const ssize_t n = ::read(fd, buf, sizeof buf);
      if (n > 0) received.append(buf, static_cast<std::size_t>(n));
      // While the tool has the FIFO open but nothing to read, the result is -1 and the loop goes
      // round again; the deadline bounds that.
      if (n == 0) break;  // the tool has closed the FIFO
    }
    ::close(fd);
    const auto status = tool.wait();
    ASSERT_TRUE(status);
    if (c.signals == 2) {
      ASSERT_TRUE(WIFSIGNALED(*status)) << "exited with " << WEXITSTATUS(*status);
      EXPECT_EQ(WTERMSIG(*status), SIGINT);
      EXPECT_EQ(tool.err(), "");  // ended in the handler, not after a failed write
      EXPECT_EQ(tool.out(), "");
      // The samples alone take 160000 * 4 = 640000 bytes, so fewer means that the tool ended in
      // the middle of its write.
      EXPECT_LT(received.size(), 640000u);
      continue;
    }
    ASSERT_TRUE(WIFEXITED(*status)) << "ended by " << strsignal(WTERMSIG(*status));
    EXPECT_EQ(WEXITSTATUS(*status), 0) << tool.err();
    EXPECT_NE(tool.out().find("wrote "), std::string::npos) << tool.out();
    test::writeFile(dir / "received.wav", test::Bytes(received.begin(), received.end()));
    const test::WavContents w = test::readWav(dir / "received.wav");
    EXPECT_TRUE(w.ok);
    // 20 s at 8000 Hz: the signal has cost no frames.
    EXPECT_EQ(w.frames, 160000);
  }
}

TEST(HostToolOutput, ProgressShowsOnATerminalUnlessQuiet) {
  const struct {
    const char* name;
    bool terminal;
    bool quiet;
    bool expectProgress;
  } cases[] = {{"terminal", true, false, true},
               {"terminal, --quiet", true, true, false},
               {"file", false, false, false}};
  // The three run side by side.
  std::vector<std::unique_ptr<test::TempDir>> dirs;
  // Declared after dirs and so destroyed before it: a tool still running is killed before its
  // directory goes. The pointers are needed because a ToolProcess cannot be copied or moved when
  // the vector grows.
  std::vector<std::unique_ptr<ToolProcess>> tools;
  for (const auto& c : cases) {
    auto& dir = *dirs.emplace_back(std::make_unique<test::TempDir>());
    // 192 s at 1 kHz in blocks of 64: 3000 blocks of at least a millisecond,
    // past the progress line's delay.
    writeLongMidi(dir / "mid.mid", 0, 192000);
    std::vector<std::string> args = {"render",
                                     QNL_TEST_IMPULSE_PLUGIN,
                                     (dir / "mid.mid").string(),
                                     (dir / "out.wav").string(),
                                     "--rate",
                                     "1000",
                                     "--block",
                                     "64",
                                     "--param",
                                     "1=1",
                                     "--tail",
                                     "0"};
    if (c.quiet) args.push_back("--quiet");
    tools.push_back(
        std::make_unique<ToolProcess>(dir.path(), args, ToolProcess::Options{c.terminal, false}));
  }
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    SCOPED_TRACE(c.name);
    ToolProcess& tool = *tools[i];
    // While one tool is waited for, the terminals of the others are not read. The case that draws
    // progress comes first, so its output is collected as it appears.
    const auto status = tool.wait();
    ASSERT_TRUE(status);
    ASSERT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << tool.err();
    const std::string err = tool.err();
    if (!c.expectProgress) {
      EXPECT_EQ(err, "");
      continue;
    }
    EXPECT_NE(err.find("% of the MIDI file"), std::string::npos) << err;
    // 192 s is 3:12, and with no tail the audio is as long as the MIDI file.
    EXPECT_NE(err.find("100% of the MIDI file, 3:12 of 3:12 audio, "), std::string::npos) << err;
    EXPECT_NE(err.find("x real time"), std::string::npos) << err;
    // The carriage return has to come first, so that even the first drawing starts at the left
    // edge.
    EXPECT_EQ(err.rfind("\r", 0), 0u) << err;  // redrawn in place
    ASSERT_FALSE(err.empty());
    EXPECT_EQ(err.back(), '\n');  // and the line ended at the end
  }
}

TEST(HostToolOutput, ProgressLineText) {
  std::ostringstream sink;
  // 130 s of audio in all, of which the MIDI file takes 120 s. The percentage counts against the
  // file: 30 of 120 s is 25%, and 125 s, already in the tail, stays at 100%. The speed is audio
  // over elapsed time: 30 / 2 = 15 and 125 / 5 = 25.
  RenderProgress p(sink, true, 48000 * 130, 48000 * 120, 48000.0);
  EXPECT_EQ(p.line(48000 * 30, 2.0),
            "qnl-host: 25% of the MIDI file, 0:30 of 2:10 audio, 15.0x "
            "real time");
  EXPECT_EQ(p.line(48000 * 125, 5.0),
            "qnl-host: 100% of the MIDI file, 2:05 of 2:10 audio, 25.0x real time");
  // 3725 s is one hour, two minutes and five seconds; the fraction is dropped, not rounded up.
  EXPECT_EQ(formatDuration(3725.9), "1:02:05");
  p.advance(48000);  // within the delay: nothing
  // As no line was drawn, finishing must not print the closing newline either.
  p.finish();
  EXPECT_EQ(sink.str(), "");
}

// The tracks are written out as raw bytes to get files that a regular writer would not make. In
// longGap the delta E6 C5 00 carries seven bits per byte: (0x66 << 14) + (0x45 << 7) = 1680000
// ticks. Division 250 at 120 bpm gives 500 ticks per second, hence the 3360 s.
TEST(HostToolOutput, SurprisingMidiFilesAreToldOnStandardError) {
  using test::Bytes;
  const Bytes end{0x00, 0xFF, 0x2F, 0x00};
  const Bytes note{0x00, 0x90, 0x3C, 0x64, 0x60, 0x80, 0x3C, 0x00, 0x00, 0xFF, 0x2F, 0x00};
  const Bytes controllerOnly{0x00, 0xB0, 0x07, 0x64, 0x00, 0xFF, 0x2F, 0x00};
  // A note, then the end 56 minutes on: 3360 s at 500 ticks per second.
  const Bytes longGap{0x00, 0x90, 0x3C, 0x64, 0x01, 0x80, 0x3C,
                      0x00, 0xE6, 0xC5, 0x00, 0xFF, 0x2F, 0x00};
  // The data stops after the key number, where a note-on still needs its velocity.
  const Bytes malformed{0x00, 0x90, 0x3C};
  const struct {
    const char* name;
    Bytes file;
    std::vector<std::string> lines;  // expected on standard error, in order
  } cases[] = {
      {"plain file", test::smf(1, 96, {end, note}), {}},
      {"one track declared of three",
       test::smf(1, 96, {end, end, note}, 1),
       {"qnl-host: warning: 'F' declares 1 track but holds 3; all 3 are read"}},
      {"a malformed extra track",
       test::smf(1, 96, {note, malformed, note}, 1),
       {"qnl-host: warning: 'F' declares 1 track but holds 3; 2 are read, 1 malformed one "
        "ignored",
        // The two notes that are read sound together: 200/127 on the left.
        "qnl-host: warning: 1 sample clipped (peak +3.9 dBFS); lower the level or use --format "
        "float"}},
      {"no notes", test::smf(0, 96, {controllerOnly}), {"qnl-host: warning: 'F' holds no notes"}},
      {"a long render",
       test::smf(0, 250, {longGap}),
       {"qnl-host: note: rendering 56:02 of audio ('F' lasts 56:00, then a 2 s tail)"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    const fs::path midi = dir / "in.mid";
    test::writeFile(midi, c.file);
    std::ostringstream out, err;
    const std::vector<std::string> args = {"render",      QNL_TEST_IMPULSE_PLUGIN,
                                           midi.string(), (dir / "out.wav").string(),
                                           "--rate",      "1000"};
    ASSERT_EQ(runHostTool(args, out, err), 0) << err.str();
    std::string expected;
    for (std::string line : c.lines) {
      // Replaces the letter alone and keeps the quotes around it. Lines without the mark, such as
      // the clipping warning, stay as they are.
      if (const auto at = line.find("'F'"); at != std::string::npos)
        line.replace(at + 1, 1, midi.string());
      expected += line + "\n";
    }
    // The whole text is compared, so the plain file also proves that nothing is said without
    // cause.
    EXPECT_EQ(err.str(), expected);
    EXPECT_TRUE(test::readWav(dir / "out.wav").ok);
  }
  // The tracks past the declared count sound: the third track's note.
  test::TempDir dir;
  test::writeFile(dir / "in.mid", test::smf(1, 96, {end, end, note}, 1));
  std::ostringstream out, err;
  ASSERT_EQ(
      runHostTool(std::vector<std::string>{"render", QNL_TEST_IMPULSE_PLUGIN,
                                           (dir / "in.mid").string(), (dir / "out.wav").string()},
                  out, err),
      0);
  // Uses at(), which throws on an empty sample list and so fails the test instead of reading past
  // the end.
  EXPECT_NEAR(test::readWav(dir / "out.wav").samples.at(0), 100 / 127.0f, 1e-4);
}

TEST(HostToolOutput, HelpOfOneCommandAndTheSizeLimit) {
  for (const char* command : {"render", "info"}) {
    std::ostringstream out, err;
    EXPECT_EQ(runHostTool(std::vector<std::string>{command, "--help"}, out, err), 0);
    EXPECT_EQ(err.str(), "");
    EXPECT_NE(out.str().find(std::string("qnl-host ") + command + " PLUGIN.so"), std::string::npos)
        << out.str();
  }
  std::ostringstream out, err;
  EXPECT_EQ(runHostTool(std::vector<std::string>{"render", "-h"}, out, err), 0);
  // Help for one command must not list the others.
  EXPECT_EQ(out.str().find("qnl-host info"), std::string::npos) << out.str();

  test::TempDir dir;
  std::ofstream(dir / "huge.mid").put('M');
  // Extending the file sets its size without writing the data, so being one byte over the limit of
  // 8 MiB costs next to nothing.
  fs::resize_file(dir / "huge.mid", MidiFile::kMaxFileSize + 1);
  std::string error;
  EXPECT_FALSE(MidiFile::load((dir / "huge.mid").string(), error));
  EXPECT_NE(error.find("at most 8388608 bytes"), std::string::npos) << error;
}

// A real render just past the size where plain WAV ends: stereo 16-bit at
// 768 kHz for 1398.104 s, 4 GiB and 8 KiB of data, with a note whose impulse
// lies past the 4 GiB mark.
TEST(HostToolOutput, ARenderPast4GiBIsReadBackWhole) {
  test::TempDir dir;
  // At 768 kHz this is frame 1073742336, and with 4 bytes per frame byte 4294969344 of the data,
  // 2048 past 4 GiB. Such an offset no longer fits in 32 bits.
  const std::uint64_t noteMs = 1398102;
  writeLongMidi(dir / "long.mid", noteMs, noteMs + 1);
  std::string error;
  const auto midi = MidiFile::load((dir / "long.mid").string(), error);
  ASSERT_TRUE(midi) << error;
  const std::int64_t frames = renderLength(midi->timeline(), 768000.0, 0.001);
  const WavLayout layout = wavLayout(static_cast<std::uint64_t>(frames), 2, WavSampleFormat::Pcm16);
  ASSERT_TRUE(layout.rf64);
  ASSERT_GT(layout.dataBytes, 1ull << 32);
  // The upper bound keeps the file from growing far past the limit if the numbers above are
  // changed; the data now exceeds 4 GiB by 8192 bytes.
  ASSERT_LT(layout.dataBytes, (1ull << 32) + (1u << 16));

  struct statvfs vfs {};
  ASSERT_EQ(::statvfs(dir.path().c_str(), &vfs), 0);
  // Counts the blocks open to ordinary users, without those kept back for root, in units of the
  // fragment size.
  const std::uint64_t free = static_cast<std::uint64_t>(vfs.f_bavail) * vfs.f_frsize;
  const std::uint64_t needed = layout.fileBytes + (4ull << 30);  // the file and a margin
  if (free < needed)
    GTEST_SKIP() << "needs " << needed / (1u << 20) << " MiB free in " << dir.path() << ", has "
                 << free / (1u << 20) << " MiB";

  ToolProcess tool(
      dir.path(),
      {"render", QNL_TEST_IMPULSE_PLUGIN, (dir / "long.mid").string(), (dir / "big.wav").string(),
       "--rate", "768000", "--block", "65536", "--tail", "0.001"},
      {});
  // Writing 4 GiB can take far longer than the default limit of 120 s.
  const auto status = tool.wait(std::chrono::seconds(1800));
  ASSERT_TRUE(status);
  ASSERT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << tool.err();
  EXPECT_EQ(fs::file_size(dir / "big.wav"), layout.fileBytes);

  SF_INFO info{};
  SNDFILE* f = sf_open((dir / "big.wav").c_str(), SFM_READ, &info);
  ASSERT_NE(f, nullptr) << sf_strerror(nullptr);
  EXPECT_EQ(info.format & SF_FORMAT_TYPEMASK, SF_FORMAT_RF64);
  EXPECT_EQ(info.frames, frames);
  const std::int64_t hit = secondsToSample(static_cast<double>(noteMs) / 1000.0, 768000.0);
  ASSERT_GT(static_cast<std::uint64_t>(hit) * 4, 1ull << 32);
  // Three stereo frames, read from one before the note: indices 0 and 1 come before it, 2 and 3
  // are the note, 4 and 5 follow. Silence on both sides shows that the impulse lies at exactly
  // this frame.
  float around[3 * 2] = {};
  ASSERT_EQ(sf_seek(f, hit - 1, SEEK_SET), hit - 1);
  ASSERT_EQ(sf_readf_float(f, around, 3), 3);
  EXPECT_EQ(around[0], 0.0f);
  EXPECT_NEAR(around[2], 100 / 127.0f, 1e-4);  // the note's impulse, left
  EXPECT_NEAR(around[3], 60 / 127.0f, 1e-4);   // and right
  EXPECT_EQ(around[4], 0.0f);
  sf_close(f);
}

}  // namespace
}  // namespace qnl::host
