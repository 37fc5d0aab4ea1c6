#pragma once

// A MIDI file rendered through an instrument into a WAV file, as the render
// commands do it (for VST plug-ins and for Audio Unit bundles alike).
//
// The output is checked first: one that is the MIDI file or one of the
// instrument's files (same device and inode, whatever the spelling) is
// refused. Surprises in the MIDI file (track count, no notes, a long render)
// are told as "warning:"/"note:" lines. The WAV is in the job's format (16-bit
// PCM by default), one channel per instrument output, RF64 past the 4 GiB of
// plain WAV. A PCM render that clipped (or met NaN) says so in one "warning:"
// line once the file is written, quiet or not; it still succeeds. A regular file
// appears under its name only when the whole render succeeded (see WavWriter
// for links, devices and FIFOs). A long render shows a progress line when
// standard error is a terminal, unless quiet. An interrupted render removes
// what it wrote and returns 128 + the signal number; a signal that comes while
// the finished file is put in place, when that succeeds, is forgotten and the
// render reported done. The "wrote" summary is left out when standard output
// is the output file.

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "MidiRenderer.h"
#include "WavWriter.h"

namespace qnl::host {

struct RenderJob {
  std::string midi;
  std::string output;
  // Files the output must not be, each with how it is named in the refusal
  // ("the plug-in").
  std::vector<std::pair<std::string, std::string>> inputs;
  double sampleRate = 44100.0;
  int32_t blockSize = 512;
  double tailSeconds = 2.0;
  WavSampleFormat format = WavSampleFormat::Pcm16;
  bool quiet = false;
};

// Opens and starts the instrument for the job's rate and block size; on
// failure prints one "qnl-host: " line on `err` and returns nullptr.
using InstrumentOpener = std::function<std::unique_ptr<BlockInstrument>(std::ostream& err)>;

// Runs the job; returns the process exit status. Every failure prints one
// line starting with "qnl-host: " on `err`.
int runRenderJob(const RenderJob& job, const InstrumentOpener& open, std::ostream& out,
                 std::ostream& err, bool errIsTerminal);

}  // namespace qnl::host
