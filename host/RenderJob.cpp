/*
 * Turns one MIDI file into one WAV file in a fixed order: load the MIDI, refuse an unsuitable
 * output or length, open the instrument, then render block by block into a WavWriter. The refusals
 * come before the instrument is opened, and the writer, which creates a file, is opened after it.
 * The per-block callback ties the parts together: it polls for an interrupt, writes the samples
 * and moves the progress line. One error string carries the reason from the loader, the writer or
 * the renderer to the line printed on `err`.
 */
#include "RenderJob.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>

#include "Interrupt.h"
#include "MidiFile.h"
#include "RenderProgress.h"
#include "WavWriter.h"

namespace qnl::host {

namespace {

constexpr const char* kPrefix = "qnl-host: ";
constexpr double kMaxRenderSeconds = 3600.0;
// Renders at least this long are announced with their length.
constexpr double kLongRenderSeconds = 600.0;

// Compares device and inode, so links and different spellings of one path match. A path that
// cannot be examined counts as a different file.
bool sameFile(const struct stat& a, const std::string& path) {
  struct stat b {};
  return ::stat(path.c_str(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

std::string plural(long long n, const char* word) {
  return std::to_string(n) + " " + word + (n == 1 ? "" : "s");
}

// What may surprise in a valid file, one line each on `err`.
void warnAbout(const MidiFile& midi, const MidiTimeline& timeline, const RenderJob& job,
               int64_t total, std::ostream& err) {
  const long long declared = midi.declaredTracks();
  // Malformed tracks count as held: 4 declared with 2 read and 1 ignored gives 3 and a warning,
  // while 3 declared with the same tracks stays silent.
  const auto held = static_cast<long long>(midi.tracks().size()) + midi.ignoredTracks();
  if (held != declared) {
    err << kPrefix << "warning: '" << job.midi << "' declares " << plural(declared, "track")
        << " but holds " << held << "; "
        << (midi.ignoredTracks() == 0
                ? "all " + std::to_string(held) + " are read"
                : std::to_string(midi.tracks().size()) + " are read, " +
                      plural(midi.ignoredTracks(), "malformed one") + " ignored")
        << '\n';
  }
  bool notes = false;
  // A note-on with velocity 0 acts as a note-off, so it does not count as a note. The mask drops
  // the channel: 0x93 & 0xF0 is 0x90.
  for (const auto& e : timeline.events) notes = notes || ((e.status & 0xF0) == 0x90 && e.data2 > 0);
  if (!notes) err << kPrefix << "warning: '" << job.midi << "' holds no notes\n";
  const double totalSeconds = static_cast<double>(total) / job.sampleRate;
  if (totalSeconds >= kLongRenderSeconds) {
    err << kPrefix << "note: rendering " << formatDuration(totalSeconds) << " of audio ('"
        << job.midi << "' lasts " << formatDuration(timeline.endSeconds) << ", then a "
        << job.tailSeconds << " s tail)\n";
  }
}

// What a PCM format did not hold, one line on `err` (nothing when all fit).
void warnAboutClipping(const WavClipping& c, std::ostream& err) {
  if (c.clippedSamples == 0 && c.nanSamples == 0) return;
  std::string what;
  if (c.clippedSamples > 0)
    what = plural(static_cast<long long>(c.clippedSamples), "sample") + " clipped";
  if (c.nanSamples > 0)
    what += (what.empty() ? "" : " and ") +
            plural(static_cast<long long>(c.nanSamples), "NaN sample") + " written as silence";
  // Full scale is 1.0, or 0 dBFS; a peak of 2.0 gives 20 * log10(2), printed as "+6.0".
  char peak[32];
  std::snprintf(peak, sizeof peak, "%+.1f", 20.0 * std::log10(static_cast<double>(c.peak)));
  err << kPrefix << "warning: " << what << " (peak " << peak
      << " dBFS); lower the level or use --format float\n";
}

}  // namespace

int runRenderJob(const RenderJob& job, const InstrumentOpener& open, std::ostream& out,
                 std::ostream& err, bool errIsTerminal) {
  std::string error;
  const auto midi = MidiFile::load(job.midi, error);
  if (!midi) {
    err << kPrefix << error << '\n';
    return 1;
  }
  // An output that is one of the inputs, however spelled, is left alone.
  struct stat outSt {};
  // When stat fails, as it does for a name that does not exist yet, the comparison is skipped.
  if (::stat(job.output.c_str(), &outSt) == 0) {
    std::string what = sameFile(outSt, job.midi) ? "the MIDI file" : "";
    for (const auto& [path, name] : job.inputs)
      if (what.empty() && sameFile(outSt, path)) what = name;
    if (!what.empty()) {
      err << kPrefix << "output '" << job.output << "' is " << what << "; not overwriting it\n";
      return 1;
    }
  }
  const MidiTimeline timeline = midi->timeline();
  // The limit applies to the MIDI alone; the tail comes on top of it. Exactly 3600 seconds still
  // passes.
  if (timeline.endSeconds > kMaxRenderSeconds) {
    err << kPrefix << "'" << job.midi << "' lasts " << static_cast<long long>(timeline.endSeconds)
        << " seconds; at most " << static_cast<int>(kMaxRenderSeconds) << " can be rendered\n";
    return 1;
  }

  const std::unique_ptr<BlockInstrument> instrument = open(err);
  // The opener has already printed its own line, so nothing is added here.
  if (!instrument) return 1;
  const int32_t channels = instrument->channels();

  const double rate = job.sampleRate;
  const int64_t total = renderLength(timeline, rate, job.tailSeconds);
  warnAbout(*midi, timeline, job, total, err);
  const std::vector<ScheduledEvent> events = scheduleEvents(timeline, rate, total);

  // From here on a first interrupt stops the render, which then removes its
  // temporary file.
  DeferInterrupts defer;
  WavWriter wav;
  if (!wav.open(job.output, static_cast<int>(rate), channels, job.format,
                static_cast<std::uint64_t>(total), error)) {
    // Opening a FIFO can wait for a reader and be cut short by a signal, so an interrupt is told
    // apart from an ordinary error here too. SIGINT, number 2, gives exit status 130.
    if (interruptSignal() != 0) error = "interrupted; '" + job.output + "' not written";
    err << kPrefix << error << '\n';
    return interruptSignal() != 0 ? 128 + interruptSignal() : 1;
  }
  RenderProgress progress(err, errIsTerminal && !job.quiet, total,
                          secondsToSample(timeline.endSeconds, rate), rate);
  const bool ok = renderBlocks(
      *instrument, events, total, job.blockSize,
      [&wav, &progress](const float* frames, std::size_t count, std::string& e) {
        // Asked before each write, so an interrupt takes effect at the next block. This text is
        // not printed: the branch after the render words its own message when a signal is set.
        if (interruptSignal() != 0) {
          e = "interrupted";
          return false;
        }
        if (!wav.write(frames, count, e)) return false;
        progress.advance(static_cast<int64_t>(count));
        return true;
      },
      error);
  progress.finish();
  // The signal is asked for again because one may arrive after the last block's check, when the
  // render itself still reports success.
  if (!ok || interruptSignal() != 0) {
    wav.abandon();
    if (interruptSignal() != 0) {
      err << kPrefix << "interrupted; '" << job.output << "' not written\n";
      return 128 + interruptSignal();
    }
    err << kPrefix << error << '\n';
    return 1;
  }
  const std::size_t frames = wav.framesWritten();
  if (!wav.commit(error)) {
    err << kPrefix << error << '\n';
    return 1;
  }
  // The file is in place: a signal that came during the commit is too late
  // to stop the render, which is reported as done.
  defer.done();
  warnAboutClipping(wav.clipping(), err);
  // The summary does not go into the output itself (render to /dev/stdout).
  struct stat stdoutSt {};
  if (::fstat(STDOUT_FILENO, &stdoutSt) == 0 && sameFile(stdoutSt, job.output)) return 0;
  out << "wrote " << job.output << " (" << frames << " frames, " << channels << " channels, "
      << static_cast<int>(rate) << " Hz)\n";
  return 0;
}

}  // namespace qnl::host
