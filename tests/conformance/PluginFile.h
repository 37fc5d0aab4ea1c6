#pragma once

// The plug-in libraries the suite runs over.
//
// The build generates a list of every VST 2.x plug-in it makes (one path a
// line); the suite reads it unless the command line names plug-ins itself
// with --plugin=PATH (repeatable). Each becomes one instantiation of every
// conformance test, named after the library file ("KestrinVst" for
// .../KestrinVst.so).

#include <ostream>
#include <string>
#include <vector>

namespace qnl::conformance {

struct PluginFile {
  std::string name;  // test-name friendly: letters, digits and '_'
  std::string path;
};

// Takes the --plugin= and --plugin-list= arguments out of argv (before
// GoogleTest sees it). Returns false with `error` on a bad argument.
bool parsePluginArguments(int& argc, char** argv, std::string& error);

const std::vector<PluginFile>& pluginFiles();

PluginFile pluginFileFromPath(const std::string& path);

void PrintTo(const PluginFile& plugin, std::ostream* out);

}  // namespace qnl::conformance
