/*
 * Chooses the command and runs info and render. runHostTool passes Audio Unit and editor commands
 * on to their own tools before parseCommandLine sees them, and prints usage itself. runInfo loads
 * the plug-in, prepares it and prints what it reports; runRender copies the options into a
 * RenderJob and supplies a callback that opens the plug-in when runRenderJob asks for it. Results
 * go to `out` and messages to `err`, with 2 returned for a bad command line and 1 when info cannot
 * load its plug-in.
 */
#include "HostTool.h"

#include <cstdio>
#include <iomanip>
#include <memory>
#include <sstream>

#include "AuTool.h"
#include "EditorTool.h"
#include "MidiRenderer.h"
#include "PluginHost.h"
#include "RenderJob.h"

namespace qnl::host {

namespace {

constexpr const char* kPrefix = "qnl-host: ";

// Names follow the order of the table: a plug-in with the editor and synth flags gives "editor,
// synth". Flags not in the table are left out, and with no match the result is "none".
std::string flagNames(const LoadedPlugin& p) {
  static const struct {
    int32_t flag;
    const char* name;
  } kFlags[] = {{effFlagsHasEditor, "editor"},
                {effFlagsHasVu, "vu"},
                {effFlagsCanReplacing, "replacing"},
                {effFlagsProgramChunks, "chunks"},
                {effFlagsIsSynth, "synth"},
                {effFlagsNoSoundInStop, "no-sound-in-stop"},
                {effFlagsCanDoubleReplacing, "double"}};
  std::string s;
  for (const auto& f : kFlags) {
    if (!p.hasFlag(f.flag)) continue;
    if (!s.empty()) s += ", ";
    s += f.name;
  }
  return s.empty() ? "none" : s;
}

}  // namespace

int runHostTool(std::span<const std::string> args, std::ostream& out, std::ostream& err,
                bool errIsTerminal) {
  // Must precede parseCommandLine, which rejects these commands as unknown. runAuTool expects the
  // command still in args[0], while runEditorTool gets the words after it.
  if (!args.empty() && isAuCommand(args[0])) return runAuTool(args, out, err, errIsTerminal);
  if (!args.empty() && args[0] == "editor") return runEditorTool(args.subspan(1), out, err);
  std::string error;
  const auto cl = parseCommandLine(args, error);
  if (!cl) {
    err << kPrefix << error << '\n';
    return 2;
  }
  switch (cl->command) {
    case CommandLine::Command::Help:
      // The Audio Unit usage is added for general help alone; a topic here is info or render,
      // which have their own text.
      out << usageText(cl->helpTopic) << (cl->helpTopic.empty() ? auUsageText() : "");
      return 0;
    case CommandLine::Command::Info:
      return runInfo(cl->plugin, out, err);
    case CommandLine::Command::Render:
      return runRender(cl->render, out, err, errIsTerminal);
  }
  // Reached only if `command` holds a value outside the enum, as each case returns.
  return 2;
}

int runInfo(const std::string& pluginPath, std::ostream& out, std::ostream& err) {
  PluginHost host;
  std::string error;
  auto plugin = host.load(pluginPath, error);
  if (!plugin) {
    err << kPrefix << error << '\n';
    return 1;
  }
  // The plug-in is opened and given a rate and block size before it is questioned, as a host would
  // do, so names and displays come from a prepared plug-in.
  plugin->open();
  plugin->setSampleRate(44100.0);
  plugin->setBlockSize(512);

  // The report is built in its own stream, so the widths and alignment set below do not change the
  // formatting of the caller's `out`.
  std::ostringstream o;
  const int32_t id = plugin->uniqueId();
  char idHex[16];
  // The cast matches %X, which takes an unsigned value, and prints an ID with the top bit set as
  // its bit pattern: -1 becomes 0xFFFFFFFF. The text needs 11 bytes with its terminator, within
  // the 16 of the buffer.
  std::snprintf(idHex, sizeof idHex, "0x%08X", static_cast<unsigned>(id));
  o << "plug-in:        " << pluginPath << '\n'
    << "effect name:    " << plugin->effectName() << '\n'
    << "product:        " << plugin->productString() << '\n'
    << "vendor:         " << plugin->vendorString() << '\n'
    << "vendor version: " << plugin->vendorVersion() << '\n'
    << "VST version:    " << plugin->vstVersion() << '\n'
    << "version:        " << plugin->version() << '\n'
    << "unique ID:      '" << fourCCToString(id) << "' (" << idHex << ")\n"
    << "inputs:         " << plugin->numInputs() << '\n'
    << "outputs:        " << plugin->numOutputs() << '\n'
    << "flags:          " << flagNames(*plugin) << '\n';

  const int32_t current = plugin->program();
  o << "programs:       " << plugin->numPrograms() << " (current " << current << ": \""
    << plugin->programName() << "\")\n";
  for (int32_t i = 0; i < plugin->numPrograms(); ++i) {
    // A plug-in may give no name for an index; the line is still printed so the numbering stays
    // complete.
    const auto name = plugin->programNameIndexed(i);
    o << "  " << std::setw(3) << i << "  "
      << (name ? "\"" + *name + "\"" : std::string("(no name given)")) << '\n';
  }
  o << "parameters:     " << plugin->numParams() << '\n';
  for (int32_t i = 0; i < plugin->numParams(); ++i) {
    // A separate stream, because fixed and setprecision stay in force and would affect later
    // numbers written to `o`.
    std::ostringstream value;
    value << std::fixed << std::setprecision(4) << plugin->getParameter(i);
    // The width of 10 includes the quotes: a six-letter name takes 8 and gets 2 spaces. std::left
    // also stays in force, so std::right at the end of the line restores the alignment for the
    // next index.
    o << "  " << std::setw(3) << i << "  " << std::left << std::setw(10)
      << ("\"" + plugin->parameterName(i) + "\"") << " value " << value.str() << "  display \""
      << plugin->parameterDisplay(i) << "\"  label \"" << plugin->parameterLabel(i) << "\""
      << std::right << '\n';
  }
  out << o.str();
  return 0;
}

int runRender(const RenderOptions& options, std::ostream& out, std::ostream& err,
              bool errIsTerminal) {
  // The program and parameters are not set on the job; they reach the plug-in through
  // MidiRenderer::start, which gets the whole settings.
  RenderJob job;
  job.midi = options.midi;
  job.output = options.output;
  job.inputs = {{options.plugin, "the plug-in"}};
  job.sampleRate = options.settings.sampleRate;
  job.blockSize = options.settings.blockSize;
  job.tailSeconds = options.settings.tailSeconds;
  job.format = options.format;
  job.quiet = options.quiet;

  PluginHost host;
  // Held here and not in the callback, because the instrument the callback returns is built on
  // this plug-in and is used after the callback has ended. Being declared after `host`, it is also
  // destroyed before it.
  std::unique_ptr<LoadedPlugin> plugin;
  // A null result means failure, with the reason already written to `e`.
  const auto open = [&](std::ostream& e) -> std::unique_ptr<BlockInstrument> {
    std::string error;
    plugin = host.load(options.plugin, error);
    if (!plugin) {
      e << kPrefix << error << '\n';
      return nullptr;
    }
    // Tested before the plug-in is started: with no outputs there is nothing to record, and above
    // kMaxOutputs the renderer cannot take them.
    if (plugin->numOutputs() < 1 || plugin->numOutputs() > MidiRenderer::kMaxOutputs) {
      e << kPrefix << "plug-in '" << options.plugin << "' declares " << plugin->numOutputs()
        << " outputs (1 to " << MidiRenderer::kMaxOutputs << " can be written)\n";
      return nullptr;
    }
    if (!MidiRenderer::start(*plugin, options.settings, error)) {
      e << kPrefix << error << '\n';
      return nullptr;
    }
    return std::make_unique<VstInstrument>(*plugin);
  };
  return runRenderJob(job, open, out, err, errIsTerminal);
}

}  // namespace qnl::host
