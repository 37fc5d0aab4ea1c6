#pragma once

// qnl-host's commands for Audio Unit bundles:
//
//   qnl-host au-info BUNDLE
//   qnl-host au-render BUNDLE INPUT.mid OUTPUT.wav [options]
//       --rate HZ         sample rate (default 44100)
//       --block FRAMES    slice size (default 512)
//       --param ID=VALUE  parameter value in the parameter's own range (repeatable)
//       --tail SECONDS    time rendered after the end of the file (default 2)
//       --format FORMAT   pcm16 (default), pcm24 or float
//       --quiet           no progress line on a terminal
//   qnl-host au-COMMAND --help
//
// au-render writes its output as render does (see RenderJob.h); an output
// that is the MIDI file, the bundle or the bundle's executable is refused.
//   qnl-host au-view BUNDLE OUTPUT.png [--param ID=VALUE ...]

#include <ostream>
#include <span>
#include <string>

namespace qnl::host {

// Whether `command` is one of the commands above.
bool isAuCommand(const std::string& command);
// The usage of one of the commands above, or of all three for another name.
std::string auUsageText(const std::string& command = {});
// `args` excludes the program name; args[0] is the command. `errIsTerminal`
// as for runHostTool.
int runAuTool(std::span<const std::string> args, std::ostream& out, std::ostream& err,
              bool errIsTerminal = false);

}  // namespace qnl::host
