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
int runHostTool(std::span<const std::string> args, std::ostream& out, std::ostream& err);

// info: names, vendor, versions, unique ID, programs and parameters with
// their current displays.
int runInfo(const std::string& pluginPath, std::ostream& out, std::ostream& err);

// render: MIDI file through the plug-in into a WAV file (16-bit PCM, one
// channel per plug-in output). The WAV file appears under its name only when
// the whole render succeeded.
int runRender(const RenderOptions& options, std::ostream& out, std::ostream& err);

}  // namespace qnl::host
