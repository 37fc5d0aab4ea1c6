/*
 * Turns the words of a command line into checked values or a one-line error. parseCommandLine
 * picks the command; for render, splitArguments sorts the remaining words into files and
 * name/value pairs without judging the values. The pairs then go, in the order given, to
 * parseRenderOption, with --program and --param handled by the caller. The number parsers write
 * their result after the checks have passed, so a failed call leaves the caller's value as it was.
 * No file is opened here, so limits that depend on the plug-in have to be checked after loading.
 */
#include "CommandLine.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <iterator>

namespace qnl::host {

// The result is cast from long to int, so `lo` and `hi` must themselves fit in an int; the callers
// here pass at most INT_MAX.
bool parseInt(const std::string& text, long lo, long hi, int& out) {
  if (text.empty()) return false;
  // strtol sets errno on overflow but does not reset it on success, so an old error would
  // otherwise reject a good number.
  errno = 0;
  char* end = nullptr;
  const long v = std::strtol(text.c_str(), &end, 10);
  // `end` stops at the first character that is not part of the number: "12x" leaves it on 'x' and
  // fails, and so does "abc", where nothing was read.
  if (errno != 0 || *end != '\0' || v < lo || v > hi) return false;
  out = static_cast<int>(v);
  return true;
}

bool parseDouble(const std::string& text, double lo, double hi, double& out) {
  if (text.empty()) return false;
  errno = 0;
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  // The isfinite test is needed for "nan", which strtod accepts: a NaN compares false with both
  // bounds and would pass the range check.
  if (errno != 0 || *end != '\0' || !std::isfinite(v) || v < lo || v > hi) return false;
  out = v;
  return true;
}

std::string usageText(const std::string& command) {
  static const char* const kInfo = "  qnl-host info PLUGIN.so\n";
  static const char* const kRender =
      "  qnl-host render PLUGIN.so INPUT.mid OUTPUT.wav [options]\n"
      "      --rate HZ            sample rate (default 44100)\n"
      "      --block FRAMES       block size (default 512)\n"
      "      --program N          program to select before the parameters\n"
      "      --param INDEX=VALUE  parameter value from 0 to 1 (repeatable)\n"
      "      --tail SECONDS       time rendered after the end of the file (default 2)\n"
      "      --format FORMAT      pcm16 (default), pcm24 or float (32-bit, never clips)\n"
      "      --quiet              no progress line on a terminal\n";
  // parseCommandLine does not know this command; runEditorTool prints the text and parses the
  // options itself, so an option added there needs its line here.
  static const char* const kEditor =
      "  qnl-host editor PLUGIN.so OUTPUT.png [options]\n"
      "      picture of the editor, opened without a window, after the changes and\n"
      "      mouse actions (in the order given, after the parameters)\n"
      "      --program N              program to select before opening the editor\n"
      "      --param INDEX=VALUE      parameter value from 0 to 1 (repeatable)\n"
      "      --click X,Y              press and release at an editor pixel\n"
      "      --press X,Y              press and hold (the picture shows it held)\n"
      "      --drag X0,Y0,X1,Y1       press, move, release\n"
      "      --fine-drag X0,Y0,X1,Y1  the same with Shift held\n";
  if (command == "info") return std::string("usage:\n") + kInfo;
  if (command == "render") return std::string("usage:\n") + kRender;
  if (command == "editor") return std::string("usage:\n") + kEditor;
  // An unknown name also ends here and gets the complete list.
  return std::string("usage:\n") + kInfo + kRender + kEditor +
         "  qnl-host --help\n"
         "  qnl-host COMMAND --help\n";
}

bool isHelpRequest(std::span<const std::string> args) {
  return std::any_of(args.begin(), args.end(),
                     [](const std::string& a) { return a == "--help" || a == "-h"; });
}

std::optional<CommandArguments> splitArguments(std::span<const std::string> args,
                                               std::initializer_list<const char*> valueOptions,
                                               std::initializer_list<const char*> flags,
                                               std::string& error) {
  // Compares as std::string against each C string, so the match is by content, whole and
  // case-sensitive.
  const auto among = [](const std::string& name, std::initializer_list<const char*> names) {
    return std::any_of(names.begin(), names.end(), [&](const char* n) { return name == n; });
  };
  CommandArguments out;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Just a leading "--" makes an option. "-x" or "-" counts as a file, while a bare "--" becomes
    // an option with an empty name and is refused below as unknown.
    if (a.size() < 2 || a.compare(0, 2, "--") != 0) {
      out.positional.push_back(a);
      continue;
    }
    std::string name = a.substr(2);
    std::string value;
    // Tells "--rate=" (a value is given, though empty) from "--rate" (the value is the next word).
    bool haveValue = false;
    // Splits at the first '=', so a value may contain more of them: "--param=3=0.5" gives the name
    // "param" and the value "3=0.5".
    if (const auto eq = name.find('='); eq != std::string::npos) {
      value = name.substr(eq + 1);
      name.resize(eq);
      haveValue = true;
    }
    if (among(name, flags)) {
      if (haveValue) {
        error = "option '--" + name + "' takes no value";
        return std::nullopt;
      }
      out.options.emplace_back(name, std::string());
      continue;
    }
    if (!among(name, valueOptions)) {
      error = "unknown option '--" + name + "'";
      return std::nullopt;
    }
    if (!haveValue) {
      if (i + 1 >= args.size()) {
        error = "option '--" + name + "' needs a value";
        return std::nullopt;
      }
      // The next word is taken whatever it looks like, so "--tail -1" reaches the range check as
      // "-1", and "--param --quiet" uses up "--quiet" as the value. Advancing `i` keeps it from
      // being read again as an argument.
      value = args[++i];
    }
    // Repeated options are all kept. For a single setting such as --rate the last one wins because
    // the caller applies them in order; --param adds an entry each time.
    out.options.emplace_back(name, value);
  }
  return out;
}

bool parseParameterSetting(const std::string& text, long maxIndex, double lo, double hi, int& index,
                           double& value) {
  const auto eq = text.find('=');
  int i = 0;
  double v = 0.0;
  // The test for a missing '=' has to come first: npos + 1 wraps to 0, and the second substr would
  // then take the whole text. "3=0.5" gives 3 and 0.5; "=0.5" and "3=" fail because the parsers
  // refuse empty text.
  if (eq == std::string::npos || !parseInt(text.substr(0, eq), 0, maxIndex, i) ||
      !parseDouble(text.substr(eq + 1), lo, hi, v))
    return false;
  // Assigned after both halves have parsed, so a bad value cannot leave a new index paired with an
  // old value.
  index = i;
  value = v;
  return true;
}

bool parsePluginParameter(const std::string& text, std::pair<int32_t, float>& setting,
                          std::string& error) {
  int index = 0;
  double value = 0.0;
  // The plug-in is not loaded yet, so the index is limited only by the int type. The editor
  // command compares it with the real plug-in later, through parametersFit.
  if (!parseParameterSetting(text, INT_MAX, 0.0, 1.0, index, value)) {
    error = "invalid parameter setting '" + text + "' (INDEX=VALUE with VALUE from 0 to 1)";
    return false;
  }
  setting = {index, static_cast<float>(value)};
  return true;
}

bool parseRenderOption(const std::string& name, const std::string& value, RenderSettings& s,
                       WavSampleFormat& format, bool& quiet, std::string& error) {
  // Cleared so that on a false return an empty `error` can mean "not one of these options"; text
  // left from an earlier call would turn that into a failure.
  error.clear();
  if (name == "quiet") {
    quiet = true;
  } else if (name == "format") {
    static const std::pair<const char*, WavSampleFormat> kFormats[] = {
        {"pcm16", WavSampleFormat::Pcm16},
        {"pcm24", WavSampleFormat::Pcm24},
        {"float", WavSampleFormat::Float32}};
    const auto* f = std::find_if(std::begin(kFormats), std::end(kFormats),
                                 [&](const auto& k) { return value == k.first; });
    if (f == std::end(kFormats)) {
      error = "invalid format '" + value + "' (pcm16, pcm24 or float)";
      return false;
    }
    format = f->second;
  } else if (name == "rate") {
    int rate = 0;
    if (!parseInt(value, RenderOptions::kMinSampleRate, RenderOptions::kMaxSampleRate, rate)) {
      error = "invalid sample rate '" + value + "' (an integer from " +
              std::to_string(RenderOptions::kMinSampleRate) + " to " +
              std::to_string(RenderOptions::kMaxSampleRate) + ")";
      return false;
    }
    s.sampleRate = rate;
  } else if (name == "block") {
    // Written straight into the settings, since parseInt leaves the block size alone when it
    // fails.
    if (!parseInt(value, 1, RenderOptions::kMaxBlockSize, s.blockSize)) {
      error = "invalid block size '" + value + "' (an integer from 1 to " +
              std::to_string(RenderOptions::kMaxBlockSize) + ")";
      return false;
    }
  } else if (name == "tail") {
    if (!parseDouble(value, 0.0, RenderOptions::kMaxTailSeconds, s.tailSeconds)) {
      // The 600 is typed out and repeats kMaxTailSeconds, so the two have to change together.
      error = "invalid tail '" + value + "' (seconds from 0 to 600)";
      return false;
    }
  } else {
    return false;
  }
  return true;
}

std::optional<CommandLine> parseCommandLine(std::span<const std::string> args, std::string& error) {
  CommandLine cl;
  if (args.empty()) {
    error = "no command given (try --help)";
    return std::nullopt;
  }
  const std::string& cmd = args[0];
  if (cmd == "--help" || cmd == "-h" || cmd == "help") {
    cl.command = CommandLine::Command::Help;
    return cl;
  }

  // Help is looked for among all the words before anything is checked, so "render --help" works
  // without files, and even "render a.so --bad -h" prints help instead of an error.
  if ((cmd == "info" || cmd == "render") && args.size() >= 2 && isHelpRequest(args.subspan(1))) {
    cl.command = CommandLine::Command::Help;
    cl.helpTopic = cmd;
    return cl;
  }

  if (cmd == "info") {
    // Two words: the command itself and the file. Options are not split for info, so an extra
    // option fails this count.
    if (args.size() != 2) {
      error = "info takes exactly one argument: the plug-in file";
      return std::nullopt;
    }
    cl.command = CommandLine::Command::Info;
    cl.plugin = args[1];
    return cl;
  }

  if (cmd != "render") {
    error = "unknown command '" + cmd + "' (try --help)";
    return std::nullopt;
  }

  cl.command = CommandLine::Command::Render;
  RenderOptions& r = cl.render;
  RenderSettings& s = r.settings;
  // These lists must cover the names parseRenderOption handles plus the two handled in the loop. A
  // name added here needs a branch in one of those places, or its value goes unused.
  const auto split = splitArguments(
      args.subspan(1), {"rate", "block", "program", "param", "tail", "format"}, {"quiet"}, error);
  if (!split) return std::nullopt;
  for (const auto& [name, value] : split->options) {
    if (parseRenderOption(name, value, s, r.format, r.quiet, error)) continue;
    // A message means a shared option with a bad value; an empty one means the name belongs to
    // render alone and is handled below.
    if (!error.empty()) return std::nullopt;
    if (name == "program") {
      int p = 0;
      if (!parseInt(value, 0, INT_MAX, p)) {
        error = "invalid program number '" + value + "'";
        return std::nullopt;
      }
      s.program = p;
    } else if (name == "param") {
      // The new entry is added before its text is parsed. On failure the whole CommandLine is
      // dropped, so the blank entry is never seen by a caller.
      if (!parsePluginParameter(value, s.parameters.emplace_back(), error)) return std::nullopt;
    }
  }
  const std::vector<std::string>& positional = split->positional;
  // Checked after the options, so a bad option is reported ahead of a wrong number of files.
  if (positional.size() != 3) {
    error = "render takes three files: PLUGIN.so INPUT.mid OUTPUT.wav";
    return std::nullopt;
  }
  r.plugin = positional[0];
  r.midi = positional[1];
  r.output = positional[2];
  return cl;
}

}  // namespace qnl::host
