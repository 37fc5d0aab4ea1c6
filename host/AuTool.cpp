/*
 * Runs the au-info, au-render and au-view commands on a plug-in bundle. runAuTool answers help
 * requests, has parseOptions turn the arguments into one AuOptions, and passes that to the
 * function for the command. All three open the bundle's first music device through openInstrument,
 * but only au-render starts it, wrapped as an AuInstrument for the shared render job. Bad
 * arguments return 2, and a failure to open or draw in au-info or au-view returns 1.
 */
#include "AuTool.h"

#include <climits>
#include <iomanip>
#include <memory>
#include <sstream>
#include <utility>
#include <vector>

#include "AuHost.h"
#include "CommandLine.h"
#include "MidiRenderer.h"
#include "RenderJob.h"

namespace qnl::host {

namespace {

constexpr const char* kPrefix = "qnl-host: ";

struct AuOptions {
  std::vector<std::string> positional;
  RenderSettings settings;  // rate, slice size and tail
  WavSampleFormat format = WavSampleFormat::Pcm16;
  bool quiet = false;
  // A list and not a map: an id given twice is applied twice, and the later entry stands.
  std::vector<std::pair<AudioUnitParameterID, float>> params;
};

// au-render takes the render options; every command takes --param.
bool parseOptions(std::span<const std::string> args, AuOptions& o, std::string& error) {
  // The first argument is the command's own name, so the span must not be empty.
  const bool render = args[0] == "au-render";
  const auto split =
      render ? splitArguments(args.subspan(1), {"rate", "block", "tail", "format", "param"},
                              {"quiet"}, error)
             : splitArguments(args.subspan(1), {"param"}, {}, error);
  if (!split) return false;
  o.positional = split->positional;
  for (const auto& [name, value] : split->options) {
    // There are three outcomes: true means the option was taken, false with an error text means
    // its value was bad, and false with no text means it is not a render option. The last can only
    // be --param here.
    if (parseRenderOption(name, value, o.settings, o.format, o.quiet, error)) continue;
    if (!error.empty()) return false;
    int id = 0;
    double pv = 0.0;
    // These limits are deliberately wide, as the parameter's real range is not known until the
    // unit is open; applyParams checks it then.
    if (!parseParameterSetting(value, INT_MAX, -1e9, 1e9, id, pv)) {
      error = "invalid parameter setting '" + value + "' (ID=VALUE)";
      return false;
    }
    o.params.emplace_back(static_cast<AudioUnitParameterID>(id), static_cast<float>(pv));
  }
  return true;
}

// A started Audio Unit as the render's instrument: two output buffers, each
// message sent with its offset before the slice is rendered.
class AuInstrument final : public BlockInstrument {
 public:
  // Keeps a reference, so the AuInstance must outlive this object. maxFrames is the slice size the
  // unit was started with.
  AuInstrument(AuInstance& au, UInt32 maxFrames) : au_(au), maxFrames_(maxFrames) {}
  int32_t channels() const override { return 2; }
  // Starts nothing; it only checks that the job's slices fit the running unit. After a start with
  // 512, a block of 512 passes while 0 or 1024 is refused.
  bool prepare(std::size_t, int32_t blockSize, std::string& error) override {
    if (blockSize < 1 || static_cast<UInt32>(blockSize) > maxFrames_) {
      error = "the unit is not started for slices of " + std::to_string(blockSize) + " frames";
      return false;
    }
    return true;
  }
  void midi(int32_t offset, uint8_t status, uint8_t data1, uint8_t data2) override {
    // The offset counts frames from the start of the slice that the next render call produces.
    au_.midi(status, data1, data2, static_cast<UInt32>(offset));
  }
  bool render(int32_t frames, float* interleaved, std::string& error) override {
    if (const OSStatus r = au_.render(static_cast<UInt32>(frames), 2); r != noErr) {
      error = "render failed (status " + std::to_string(r) + ")";
      return false;
    }
    // Fetched anew for each slice, because rendering may move the buffers.
    const float* left = au_.output(0);
    const float* right = au_.output(1);
    for (int32_t f = 0; f < frames; ++f) {
      // Interleaves the two channels: frame 3 lands at indexes 6 and 7, so the target needs room
      // for twice the frame count.
      interleaved[2 * f] = left[f];
      interleaved[2 * f + 1] = right[f];
    }
    return true;
  }

 private:
  AuInstance& au_;
  UInt32 maxFrames_;
};

// Opens the bundle and its instrument; nullptr after printing the error.
std::unique_ptr<AuInstance> openInstrument(const std::string& path,
                                           std::unique_ptr<AuBundle>& bundle, std::ostream& err) {
  std::string error;
  // The bundle goes back through the reference, since callers still need its identifier, its
  // component list or its view lookup.
  bundle = AuBundle::open(path, error);
  if (!bundle) {
    err << kPrefix << error << '\n';
    return nullptr;
  }
  Component c = bundle->instrument();
  if (c == nullptr) {
    err << kPrefix << "bundle '" << path << "' holds no music device\n";
    return nullptr;
  }
  auto instance = AuInstance::open(c, error);
  if (!instance) err << kPrefix << error << '\n';
  return instance;
}

// Applies --param settings, each checked against the parameter's range.
bool applyParams(AuInstance& au, const AuOptions& o, std::ostream& err) {
  // Stops at the first bad setting; the ones before it have already reached the unit.
  for (const auto& [id, value] : o.params) {
    AudioUnitParameterInfo info{};
    if (au.parameterInfo(id, info) != noErr) {
      err << kPrefix << "the unit has no parameter " << id << '\n';
      return false;
    }
    // Written as a negated "inside the range" test so that NaN, which fails both comparisons, is
    // refused too.
    if (!(value >= info.minValue && value <= info.maxValue)) {
      err << kPrefix << "parameter " << id << " (\"" << info.name << "\") takes " << info.minValue
          << " to " << info.maxValue << ", not " << value << '\n';
      return false;
    }
    au.setParameter(id, value);
  }
  return true;
}

int runInfo(const AuOptions& o, std::ostream& out, std::ostream& err) {
  // The parser accepts --param for every command, so this one has to turn it down itself.
  if (o.positional.size() != 1 || !o.params.empty()) {
    err << kPrefix << "au-info takes exactly one argument: the bundle\n";
    return 2;
  }
  std::unique_ptr<AuBundle> bundle;
  auto au = openInstrument(o.positional[0], bundle, err);
  if (!au) return 1;
  // The report is built in memory and written in one go, which also keeps the width and alignment
  // settings off the caller's stream.
  std::ostringstream s;
  s << "bundle:         " << o.positional[0] << '\n'
    << "identifier:     " << bundle->identifier() << '\n';
  for (Component c : bundle->components()) {
    ComponentDescription d{};
    std::string name;
    UInt32 version = 0;
    GetComponentInfo(c, &d, &name, &version);
    char v[16];
    // Eight hex digits with leading zeros: 65536 prints as 0x00010000.
    std::snprintf(v, sizeof v, "0x%08X", version);
    s << "component:      '" << osTypeToString(d.componentType) << "' '"
      << osTypeToString(d.componentSubType) << "' '" << osTypeToString(d.componentManufacturer)
      << "' \"" << name << "\" version " << v << '\n';
  }
  char version[16];
  // This version comes from the open instance, while those above are the ones registered from the
  // property list.
  std::snprintf(version, sizeof version, "0x%08X", au->version());
  s << "version:        " << version << '\n';
  for (const auto& d : au->viewDescriptions())
    s << "view:           '" << osTypeToString(d.componentType) << "' '"
      << osTypeToString(d.componentSubType) << "' '" << osTypeToString(d.componentManufacturer)
      << "'\n";
  const auto ids = au->parameterList();
  s << "parameters:     " << ids.size() << '\n';
  for (AudioUnitParameterID id : ids) {
    AudioUnitParameterInfo info{};
    au->parameterInfo(id, info);
    std::ostringstream range;
    range << info.minValue << " to " << info.maxValue << ", default " << info.defaultValue;
    // The quoted name is joined into one string first because setw pads just the next item.
    // Alignment then returns to right so that the id on the following row lines up.
    s << "  " << std::setw(3) << id << "  " << std::left << std::setw(28)
      << ("\"" + std::string(info.name) + "\"") << std::right << " "
      << (info.unit == kAudioUnitParameterUnit_Indexed ? "indexed" : "generic") << "  "
      << range.str() << "  value \"" << au->valueText(id) << "\"";
    std::vector<std::string> strings;
    // Parameters without value strings return an error status and simply get no such column.
    if (au->valueStrings(id, strings) == noErr) {
      s << "  strings";
      for (const auto& t : strings) s << " \"" << t << "\"";
    }
    s << '\n';
  }
  out << s.str();
  return 0;
}

int runRender(const AuOptions& o, std::ostream& out, std::ostream& err, bool errIsTerminal) {
  if (o.positional.size() != 3) {
    err << kPrefix << "au-render takes three files: BUNDLE INPUT.mid OUTPUT.wav\n";
    return 2;
  }
  RenderJob job;
  job.midi = o.positional[1];
  job.output = o.positional[2];
  job.sampleRate = o.settings.sampleRate;
  job.blockSize = o.settings.blockSize;
  job.tailSeconds = o.settings.tailSeconds;
  job.format = o.format;
  job.quiet = o.quiet;
  job.inputs = {{o.positional[0], "the bundle"}};
  // The executable is known before the bundle is opened, so that an output
  // naming it is refused before it is loaded.
  if (const auto exe = AuBundle::executablePath(o.positional[0]))
    job.inputs.emplace_back(*exe, "the bundle's executable");

  // Both live outside the lambda because the AuInstrument it returns merely refers to the unit.
  // They stay alive until runRenderJob has returned.
  std::unique_ptr<AuBundle> bundle;
  std::unique_ptr<AuInstance> au;
  // Opening is handed to the job as a callback, and messages go to the stream the job passes in,
  // not straight to err.
  const auto open = [&](std::ostream& e) -> std::unique_ptr<BlockInstrument> {
    au = openInstrument(o.positional[0], bundle, e);
    if (!au) return nullptr;
    const auto block = static_cast<UInt32>(o.settings.blockSize);
    if (const OSStatus r = au->start(o.settings.sampleRate, block); r != noErr) {
      e << kPrefix << "the unit does not start at " << o.settings.sampleRate
        << " Hz with slices of " << block << " frames (status " << r << ")\n";
      return nullptr;
    }
    // Settings are applied once the unit is initialised and before the instrument is handed over,
    // so the first slice already has them.
    if (!applyParams(*au, o, e)) return nullptr;
    // The same block value went to start, which is what makes the check in prepare meaningful.
    return std::make_unique<AuInstrument>(*au, block);
  };
  return runRenderJob(job, open, out, err, errIsTerminal);
}

int runView(const AuOptions& o, std::ostream& out, std::ostream& err) {
  if (o.positional.size() != 2) {
    err << kPrefix << "au-view takes two files: BUNDLE OUTPUT.png\n";
    return 2;
  }
  std::unique_ptr<AuBundle> bundle;
  auto au = openInstrument(o.positional[0], bundle, err);
  if (!au) return 1;
  // Comes before the view is opened, so the picture shows the requested values. The unit is not
  // started, as nothing is rendered.
  if (!applyParams(*au, o, err)) return 1;
  const auto views = au->viewDescriptions();
  // Takes the first view the unit lists and looks for it among this bundle's own components.
  Component vc = views.empty() ? nullptr : bundle->find(views[0]);
  if (vc == nullptr) {
    err << kPrefix << "the unit names no view in its bundle\n";
    return 1;
  }
  std::string error;
  // Declared after the unit, so it is destroyed first and the view closes while its unit is still
  // open.
  auto view = AuView::open(vc, au->unit(), error);
  if (!view) {
    err << kPrefix << error << '\n';
    return 1;
  }
  if (!view->savePng(o.positional[1], error)) {
    err << kPrefix << error << '\n';
    return 1;
  }
  out << "wrote " << o.positional[1] << " (" << view->width() << " x " << view->height()
      << " pixels)\n";
  return 0;
}

}  // namespace

// A new command has to be added here, in auUsageText and in the dispatch of runAuTool, whose last
// branch takes any name it did not match.
bool isAuCommand(const std::string& command) {
  return command == "au-info" || command == "au-render" || command == "au-view";
}

std::string auUsageText(const std::string& command) {
  static const char* const kInfo = "  qnl-host au-info BUNDLE\n";
  static const char* const kRender =
      "  qnl-host au-render BUNDLE INPUT.mid OUTPUT.wav [options]\n"
      "      --rate HZ            sample rate (default 44100)\n"
      "      --block FRAMES       slice size (default 512)\n"
      "      --param ID=VALUE     parameter value in its own range (repeatable)\n"
      "      --tail SECONDS       time rendered after the end of the file (default 2)\n"
      "      --format FORMAT      pcm16 (default), pcm24 or float (32-bit, never clips)\n"
      "      --quiet              no progress line on a terminal\n";
  static const char* const kView = "  qnl-host au-view BUNDLE OUTPUT.png [--param ID=VALUE ...]\n";
  if (command == "au-info") return std::string("usage:\n") + kInfo;
  if (command == "au-render") return std::string("usage:\n") + kRender;
  if (command == "au-view") return std::string("usage:\n") + kView;
  // Any other name gets all three texts, without the heading. The first is made a std::string
  // because two plain character pointers cannot be added.
  return std::string(kInfo) + kRender + kView;
}

int runAuTool(std::span<const std::string> args, std::ostream& out, std::ostream& err,
              bool errIsTerminal) {
  // Checked ahead of parsing, so a help request succeeds even when the other arguments are wrong.
  if (isHelpRequest(args.subspan(1))) {
    out << auUsageText(args[0]);
    return 0;
  }
  AuOptions o;
  std::string error;
  if (!parseOptions(args, o, error)) {
    err << kPrefix << error << '\n';
    return 2;
  }
  if (args[0] == "au-info") return runInfo(o, out, err);
  if (args[0] == "au-render") return runRender(o, out, err, errIsTerminal);
  return runView(o, out, err);
}

}  // namespace qnl::host
