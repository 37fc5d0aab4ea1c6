#pragma once

// Command line of the qnl-host tool:
//
//   qnl-host info PLUGIN.so
//   qnl-host render PLUGIN.so INPUT.mid OUTPUT.wav [options]
//       --rate HZ           sample rate (default 44100)
//       --block FRAMES      block size (default 512)
//       --program N         program to select before the parameters
//       --param INDEX=VALUE parameter value from 0 to 1 (repeatable)
//       --tail SECONDS      time rendered after the end of the file (default 2)
//       --format FORMAT     pcm16 (default), pcm24 or float
//       --quiet             no progress line
//   qnl-host --help
//   qnl-host COMMAND --help
//
// Options also take the form --name=value. parseCommandLine() checks every
// value's syntax and range; it does not look at the files.

#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "MidiRenderer.h"
#include "WavWriter.h"

namespace qnl::host {

struct RenderOptions {
  std::string plugin;
  std::string midi;
  std::string output;
  RenderSettings settings;
  WavSampleFormat format = WavSampleFormat::Pcm16;
  bool quiet = false;

  static constexpr int kMinSampleRate = 1000;
  static constexpr int kMaxSampleRate = 768000;
  static constexpr int kMaxBlockSize = 65536;
  static constexpr double kMaxTailSeconds = 600.0;
};

struct CommandLine {
  enum class Command { Help, Info, Render };
  Command command = Command::Help;
  std::string helpTopic;  // Help: the command asked about, or empty for all
  std::string plugin;     // Info
  RenderOptions render;   // Render
};

// A whole decimal number from lo to hi, or a finite decimal number from lo
// to hi: the whole text, nothing before or after it. False leaves `out`.
bool parseInt(const std::string& text, long lo, long hi, int& out);
bool parseDouble(const std::string& text, double lo, double hi, double& out);

// `args` excludes the program name. Returns nullopt with a one-line `error`
// on any mistake.
std::optional<CommandLine> parseCommandLine(std::span<const std::string> args, std::string& error);

// The arguments after a command: files, and options as "--name VALUE",
// "--name=VALUE" or, for a flag, "--name" (its value then empty).
struct CommandArguments {
  std::vector<std::string> positional;
  std::vector<std::pair<std::string, std::string>> options;  // in the order given
};

// Splits `args` (after the command); an option that is neither among
// `valueOptions` nor `flags`, a value missing or a flag given one is an
// error.
std::optional<CommandArguments> splitArguments(std::span<const std::string> args,
                                               std::initializer_list<const char*> valueOptions,
                                               std::initializer_list<const char*> flags,
                                               std::string& error);

// Whether one of `args` asks for help ("--help" or "-h").
bool isHelpRequest(std::span<const std::string> args);

// The options the render commands share: --rate, --block, --tail, --format
// and --quiet. True when `name` is one of them and `value` is valid; false
// with `error` set when it is invalid, false with `error` empty when `name` is
// another option.
bool parseRenderOption(const std::string& name, const std::string& value, RenderSettings& settings,
                       WavSampleFormat& format, bool& quiet, std::string& error);

// The value of --param, "INDEX=VALUE": a whole number from 0 to `maxIndex`
// and a finite number from `lo` to `hi`. False leaves `index` and `value`.
bool parseParameterSetting(const std::string& text, long maxIndex, double lo, double hi, int& index,
                           double& value);

// --param of the plug-in commands (render, editor): a parameter index and a
// value from 0 to 1. False with a one-line `error` otherwise.
bool parsePluginParameter(const std::string& text, std::pair<int32_t, float>& setting,
                          std::string& error);

// The usage of one command ("info", "render"), or of all for an empty or
// unknown name.
std::string usageText(const std::string& command = {});

}  // namespace qnl::host
