#include "HostTool.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <iomanip>
#include <sstream>

#include "AuTool.h"
#include "EditorTool.h"
#include "Interrupt.h"
#include "MidiFile.h"
#include "MidiRenderer.h"
#include "PluginHost.h"
#include "RenderProgress.h"
#include "WavWriter.h"

namespace qnl::host {

namespace {

constexpr const char* kPrefix = "qnl-host: ";
constexpr double kMaxRenderSeconds = 3600.0;
// Renders at least this long are announced with their length.
constexpr double kLongRenderSeconds = 600.0;

bool sameFile(const struct stat& a, const std::string& path) {
  struct stat b {};
  return ::stat(path.c_str(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

std::string plural(long long n, const char* word) {
  return std::to_string(n) + " " + word + (n == 1 ? "" : "s");
}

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
  if (!args.empty() && isAuCommand(args[0])) return runAuTool(args, out, err);
  if (!args.empty() && args[0] == "editor") return runEditorTool(args.subspan(1), out, err);
  std::string error;
  const auto cl = parseCommandLine(args, error);
  if (!cl) {
    err << kPrefix << error << '\n';
    return 2;
  }
  switch (cl->command) {
    case CommandLine::Command::Help:
      out << usageText(cl->helpTopic) << (cl->helpTopic.empty() ? auUsageText() : "");
      return 0;
    case CommandLine::Command::Info:
      return runInfo(cl->plugin, out, err);
    case CommandLine::Command::Render:
      return runRender(cl->render, out, err, errIsTerminal);
  }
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
  plugin->open();
  plugin->setSampleRate(44100.0);
  plugin->setBlockSize(512);

  std::ostringstream o;
  const int32_t id = plugin->uniqueId();
  char idHex[16];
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
    const auto name = plugin->programNameIndexed(i);
    o << "  " << std::setw(3) << i << "  "
      << (name ? "\"" + *name + "\"" : std::string("(no name given)")) << '\n';
  }
  o << "parameters:     " << plugin->numParams() << '\n';
  for (int32_t i = 0; i < plugin->numParams(); ++i) {
    std::ostringstream value;
    value << std::fixed << std::setprecision(4) << plugin->getParameter(i);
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
  std::string error;
  const auto midi = MidiFile::load(options.midi, error);
  if (!midi) {
    err << kPrefix << error << '\n';
    return 1;
  }
  // An output that is one of the inputs, however spelled, is left alone.
  struct stat outSt {};
  if (::stat(options.output.c_str(), &outSt) == 0) {
    const char* what = sameFile(outSt, options.midi)     ? "the MIDI file"
                       : sameFile(outSt, options.plugin) ? "the plug-in"
                                                         : nullptr;
    if (what != nullptr) {
      err << kPrefix << "output '" << options.output << "' is " << what << "; not overwriting it\n";
      return 1;
    }
  }
  const MidiTimeline timeline = midi->timeline();
  if (timeline.endSeconds > kMaxRenderSeconds) {
    err << kPrefix << "'" << options.midi << "' lasts "
        << static_cast<long long>(timeline.endSeconds) << " seconds; at most "
        << static_cast<int>(kMaxRenderSeconds) << " can be rendered\n";
    return 1;
  }

  PluginHost host;
  auto plugin = host.load(options.plugin, error);
  if (!plugin) {
    err << kPrefix << error << '\n';
    return 1;
  }

  if (plugin->numOutputs() < 1 || plugin->numOutputs() > MidiRenderer::kMaxOutputs) {
    err << kPrefix << "plug-in '" << options.plugin << "' declares " << plugin->numOutputs()
        << " outputs (1 to " << MidiRenderer::kMaxOutputs << " can be written)\n";
    return 1;
  }

  // What may surprise in a valid file.
  const long long declared = midi->declaredTracks();
  const auto held = static_cast<long long>(midi->tracks().size()) + midi->ignoredTracks();
  if (held != declared) {
    err << kPrefix << "warning: '" << options.midi << "' declares " << plural(declared, "track")
        << " but holds " << held << "; "
        << (midi->ignoredTracks() == 0
                ? "all " + std::to_string(held) + " are read"
                : std::to_string(midi->tracks().size()) + " are read, " +
                      plural(midi->ignoredTracks(), "malformed one") + " ignored")
        << '\n';
  }
  bool notes = false;
  for (const auto& e : timeline.events) notes = notes || ((e.status & 0xF0) == 0x90 && e.data2 > 0);
  if (!notes) err << kPrefix << "warning: '" << options.midi << "' holds no notes\n";
  const double rate = options.settings.sampleRate;
  const int64_t total = renderLength(timeline, rate, options.settings.tailSeconds);
  const double totalSeconds = static_cast<double>(total) / rate;
  if (totalSeconds >= kLongRenderSeconds) {
    err << kPrefix << "note: rendering " << formatDuration(totalSeconds) << " of audio ('"
        << options.midi << "' lasts " << formatDuration(timeline.endSeconds) << ", then a "
        << options.settings.tailSeconds << " s tail)\n";
  }

  // From here on a first interrupt stops the render, which then removes its
  // temporary file.
  DeferInterrupts defer;
  WavWriter wav;
  if (!wav.open(options.output, static_cast<int>(rate), plugin->numOutputs(),
                WavSampleFormat::Pcm16, static_cast<std::uint64_t>(total), error)) {
    if (interruptSignal() != 0) error = "interrupted; '" + options.output + "' not written";
    err << kPrefix << error << '\n';
    return interruptSignal() != 0 ? 128 + interruptSignal() : 1;
  }
  RenderProgress progress(err, errIsTerminal && !options.quiet, total,
                          secondsToSample(timeline.endSeconds, rate), rate);
  const bool ok = MidiRenderer::render(
      *plugin, timeline, options.settings,
      [&wav, &progress](const float* frames, std::size_t count, std::string& e) {
        if (interruptSignal() != 0) {
          e = "interrupted";
          return false;
        }
        if (!wav.write(frames, count, e)) return false;
        progress.advance(static_cast<int64_t>(count));
        return true;
      },
      error);
  progress.finish();
  if (!ok || interruptSignal() != 0) {
    wav.abandon();
    if (interruptSignal() != 0) {
      err << kPrefix << "interrupted; '" << options.output << "' not written\n";
      return 128 + interruptSignal();
    }
    err << kPrefix << error << '\n';
    return 1;
  }
  const std::size_t frames = wav.framesWritten();
  if (!wav.commit(error)) {
    err << kPrefix << error << '\n';
    return 1;
  }
  // The summary does not go into the output itself (render to /dev/stdout).
  struct stat stdoutSt {};
  if (::fstat(STDOUT_FILENO, &stdoutSt) == 0 && sameFile(stdoutSt, options.output)) return 0;
  out << "wrote " << options.output << " (" << frames << " frames, " << plugin->numOutputs()
      << " channels, " << static_cast<int>(rate) << " Hz)\n";
  return 0;
}

}  // namespace qnl::host
