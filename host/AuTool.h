#pragma once

// qnl-host's commands for Audio Unit bundles:
//
//   qnl-host au-info BUNDLE
//   qnl-host au-render BUNDLE INPUT.mid OUTPUT.wav [options]
//       --rate HZ         sample rate (default 44100)
//       --block FRAMES    slice size (default 512)
//       --param ID=VALUE  parameter value in the parameter's own range (repeatable)
//       --tail SECONDS    time rendered after the end of the file (default 2)
//   qnl-host au-view BUNDLE OUTPUT.png [--param ID=VALUE ...]

#include <ostream>
#include <span>
#include <string>

namespace qnl::host {

// Whether `command` is one of the commands above.
bool isAuCommand(const std::string& command);
std::string auUsageText();
// `args` excludes the program name; args[0] is the command.
int runAuTool(std::span<const std::string> args, std::ostream& out, std::ostream& err);

}  // namespace qnl::host
