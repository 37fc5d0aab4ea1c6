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
//       --quiet             no progress line
//   qnl-host --help
//   qnl-host COMMAND --help
//
// Options also take the form --name=value. parseCommandLine() checks every
// value's syntax and range; it does not look at the files.

#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "MidiRenderer.h"

namespace qnl::host {

struct RenderOptions {
  std::string plugin;
  std::string midi;
  std::string output;
  RenderSettings settings;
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

// `args` excludes the program name. Returns nullopt with a one-line `error`
// on any mistake.
std::optional<CommandLine> parseCommandLine(std::span<const std::string> args, std::string& error);

// The usage of one command ("info", "render"), or of all for an empty or
// unknown name.
std::string usageText(const std::string& command = {});

}  // namespace qnl::host
