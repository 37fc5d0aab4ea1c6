#pragma once

// qnl-host editor: a picture of a plug-in's editor, opened without a window,
// after optional parameter changes and mouse actions.
//
//   qnl-host editor PLUGIN.so OUTPUT.png [options]
//       --program N              program to select before opening the editor
//       --param INDEX=VALUE      parameter value from 0 to 1, set after opening (repeatable)
//       --click X,Y              press and release at an editor pixel
//       --press X,Y              press and hold (the picture shows it held)
//       --drag X0,Y0,X1,Y1       press, move, release
//       --fine-drag X0,Y0,X1,Y1  the same with Shift held
//
// Mouse actions run in the order given, after the parameters. The tool
// prints every automation notice the actions caused, with the parameter's
// display.

#include <ostream>
#include <span>
#include <string>

namespace qnl::host {

int runEditorTool(std::span<const std::string> args, std::ostream& out, std::ostream& err);

}  // namespace qnl::host
