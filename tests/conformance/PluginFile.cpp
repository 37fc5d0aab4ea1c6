/*
 * Turns the command line, or a list file, into the plug-ins that the tests are instantiated from.
 * parsePluginArguments() fills the single list behind files() and pluginFiles() hands it out
 * read-only, so parsing has to come before GoogleTest expands the parameterised tests.
 */
#include "PluginFile.h"

#include <cctype>
#include <fstream>
#include <string_view>

namespace qnl::conformance {

namespace {

std::vector<PluginFile>& files() {
  static std::vector<PluginFile> list;
  return list;
}

bool readList(const std::string& listPath, std::string& error) {
  std::ifstream in(listPath);
  if (!in) {
    error = "cannot read the plug-in list '" + listPath + "'";
    return false;
  }
  std::string line;
  while (std::getline(in, line)) {
    while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back()))) line.pop_back();
    if (!line.empty()) files().push_back(pluginFileFromPath(line));
  }
  return true;
}

}  // namespace

PluginFile pluginFileFromPath(const std::string& path) {
  std::string base = path;
  if (const auto slash = base.rfind('/'); slash != std::string::npos) base.erase(0, slash + 1);
  // Cuts at the first dot, so "Synth.so.1" becomes "Synth". A leading dot is kept and becomes '_'
  // below.
  if (const auto dot = base.find('.'); dot != std::string::npos && dot > 0) base.erase(dot);
  std::string name;
  for (char c : base) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  // A path ending in '/' leaves nothing to name the test after.
  if (name.empty()) name = "plugin";
  return {name, path};
}

bool parsePluginArguments(int& argc, char** argv, std::string& error) {
  constexpr std::string_view kPlugin = "--plugin=";
  constexpr std::string_view kList = "--plugin-list=";
  bool named = false;
  std::string listPath;
#ifdef QNL_CONFORMANCE_PLUGIN_LIST
  listPath = QNL_CONFORMANCE_PLUGIN_LIST;
#endif
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg.starts_with(kPlugin)) {
      files().push_back(pluginFileFromPath(std::string(arg.substr(kPlugin.size()))));
      named = true;
    } else if (arg.starts_with(kList)) {
      listPath = std::string(arg.substr(kList.size()));
    } else {
      // Other arguments move down over the removed ones: "prog --plugin=a.so --gtest_filter=X"
      // leaves argc at 2.
      argv[kept++] = argv[i];
    }
  }
  argc = kept;
  argv[argc] = nullptr;
  // A single --plugin= is enough for the list to be ignored, even one given by --plugin-list=.
  if (!named && !listPath.empty()) return readList(listPath, error);
  return true;
}

const std::vector<PluginFile>& pluginFiles() {
  return files();
}

void PrintTo(const PluginFile& plugin, std::ostream* out) {
  *out << plugin.name << " (" << plugin.path << ")";
}

}  // namespace qnl::conformance
