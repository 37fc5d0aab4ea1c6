#pragma once

// The qnl-host tool's commands, callable in-process (the executable's main
// only forwards to runHostTool). Every failure prints one line starting with
// "qnl-host: " on `err` and returns a non-zero exit status.

#include <ostream>
#include <span>
#include <string>

#include "CommandLine.h"

namespace qnl::host {

// `args` excludes the program name. Returns the process exit status.
// `errIsTerminal` tells whether `err` reaches a terminal (then a long render
// shows its progress there).
int runHostTool(std::span<const std::string> args, std::ostream& out, std::ostream& err,
                bool errIsTerminal = false);

// info: names, vendor, versions, unique ID, programs and parameters with
// their current displays.
int runInfo(const std::string& pluginPath, std::ostream& out, std::ostream& err);

// render: MIDI file through the plug-in into a WAV file (16-bit PCM unless
// another format is asked for, one channel per plug-in output; RF64 past the
// 4 GiB of plain WAV). A PCM render that clipped says so on `err`. A regular
// file appears under its name only when the whole render succeeded (see
// WavWriter for links, devices and FIFOs); an output that is the MIDI file or
// the plug-in is refused. Surprises in the MIDI file (track count, no notes, a
// long render) are told as "warning:"/"note:" lines on `err`. An interrupted
// render removes what it wrote and returns 128 + the signal number.
int runRender(const RenderOptions& options, std::ostream& out, std::ostream& err,
              bool errIsTerminal = false);

}  // namespace qnl::host
