#include "AuTool.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <iomanip>
#include <sstream>
#include <utility>
#include <vector>

#include "AuHost.h"
#include "CommandLine.h"
#include "MidiFile.h"
#include "MidiRenderer.h"
#include "WavWriter.h"

namespace qnl::host {

namespace {

constexpr const char* kPrefix = "qnl-host: ";
constexpr double kMaxRenderSeconds = 3600.0;

struct AuOptions {
  std::vector<std::string> positional;
  double rate = 44100.0;
  UInt32 block = 512;
  double tail = 2.0;
  std::vector<std::pair<AudioUnitParameterID, float>> params;
};

bool parseNumber(const std::string& text, double lo, double hi, double& out) {
  if (text.empty()) return false;
  errno = 0;
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  if (errno != 0 || *end != '\0' || !std::isfinite(v) || v < lo || v > hi) return false;
  out = v;
  return true;
}

bool parseOptions(std::span<const std::string> args, AuOptions& o, std::string& error) {
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a.size() < 2 || a.compare(0, 2, "--") != 0) {
      o.positional.push_back(a);
      continue;
    }
    std::string name = a.substr(2), value;
    if (const auto eq = name.find('='); eq != std::string::npos) {
      value = name.substr(eq + 1);
      name.resize(eq);
    } else if (i + 1 < args.size()) {
      value = args[++i];
    } else {
      error = "option '--" + name + "' needs a value";
      return false;
    }
    double v = 0.0;
    if (name == "rate") {
      if (!parseNumber(value, RenderOptions::kMinSampleRate, RenderOptions::kMaxSampleRate, v) ||
          v != std::floor(v)) {
        error = "invalid sample rate '" + value + "'";
        return false;
      }
      o.rate = v;
    } else if (name == "block") {
      if (!parseNumber(value, 1, RenderOptions::kMaxBlockSize, v) || v != std::floor(v)) {
        error = "invalid block size '" + value + "' (an integer from 1 to " +
                std::to_string(RenderOptions::kMaxBlockSize) + ")";
        return false;
      }
      o.block = static_cast<UInt32>(v);
    } else if (name == "tail") {
      if (!parseNumber(value, 0.0, RenderOptions::kMaxTailSeconds, o.tail)) {
        error = "invalid tail '" + value + "'";
        return false;
      }
    } else if (name == "param") {
      const auto eq = value.find('=');
      double id = 0.0, pv = 0.0;
      if (eq == std::string::npos || !parseNumber(value.substr(0, eq), 0, 1e9, id) ||
          id != std::floor(id) || !parseNumber(value.substr(eq + 1), -1e9, 1e9, pv)) {
        error = "invalid parameter setting '" + value + "' (ID=VALUE)";
        return false;
      }
      o.params.emplace_back(static_cast<AudioUnitParameterID>(id), static_cast<float>(pv));
    } else {
      error = "unknown option '--" + name + "'";
      return false;
    }
  }
  return true;
}

// Opens the bundle and its instrument; nullptr after printing the error.
std::unique_ptr<AuInstance> openInstrument(const std::string& path,
                                           std::unique_ptr<AuBundle>& bundle, std::ostream& err) {
  std::string error;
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
  for (const auto& [id, value] : o.params) {
    AudioUnitParameterInfo info{};
    if (au.parameterInfo(id, info) != noErr) {
      err << kPrefix << "the unit has no parameter " << id << '\n';
      return false;
    }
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
  if (o.positional.size() != 1 || !o.params.empty()) {
    err << kPrefix << "au-info takes exactly one argument: the bundle\n";
    return 2;
  }
  std::unique_ptr<AuBundle> bundle;
  auto au = openInstrument(o.positional[0], bundle, err);
  if (!au) return 1;
  std::ostringstream s;
  s << "bundle:         " << o.positional[0] << '\n'
    << "identifier:     " << bundle->identifier() << '\n';
  for (Component c : bundle->components()) {
    ComponentDescription d{};
    std::string name;
    UInt32 version = 0;
    GetComponentInfo(c, &d, &name, &version);
    char v[16];
    std::snprintf(v, sizeof v, "0x%08X", version);
    s << "component:      '" << osTypeToString(d.componentType) << "' '"
      << osTypeToString(d.componentSubType) << "' '" << osTypeToString(d.componentManufacturer)
      << "' \"" << name << "\" version " << v << '\n';
  }
  char version[16];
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
    s << "  " << std::setw(3) << id << "  " << std::left << std::setw(28)
      << ("\"" + std::string(info.name) + "\"") << std::right << " "
      << (info.unit == kAudioUnitParameterUnit_Indexed ? "indexed" : "generic") << "  "
      << range.str() << "  value \"" << au->valueText(id) << "\"";
    std::vector<std::string> strings;
    if (au->valueStrings(id, strings) == noErr) {
      s << "  strings";
      for (const auto& t : strings) s << " \"" << t << "\"";
    }
    s << '\n';
  }
  out << s.str();
  return 0;
}

int runRender(const AuOptions& o, std::ostream& out, std::ostream& err) {
  if (o.positional.size() != 3) {
    err << kPrefix << "au-render takes three files: BUNDLE INPUT.mid OUTPUT.wav\n";
    return 2;
  }
  std::string error;
  const auto midi = MidiFile::load(o.positional[1], error);
  if (!midi) {
    err << kPrefix << error << '\n';
    return 1;
  }
  const MidiTimeline timeline = midi->timeline();
  if (timeline.endSeconds > kMaxRenderSeconds) {
    err << kPrefix << "'" << o.positional[1] << "' is too long to render\n";
    return 1;
  }
  std::unique_ptr<AuBundle> bundle;
  auto au = openInstrument(o.positional[0], bundle, err);
  if (!au) return 1;
  if (const OSStatus r = au->start(o.rate, o.block); r != noErr) {
    err << kPrefix << "the unit does not start at " << o.rate << " Hz with slices of " << o.block
        << " frames (status " << r << ")\n";
    return 1;
  }
  if (!applyParams(*au, o, err)) return 1;

  const int64_t total = renderLength(timeline, o.rate, o.tail);
  const auto events = scheduleEvents(timeline, o.rate, total);
  WavWriter wav;
  if (!wav.open(o.positional[2], static_cast<int>(o.rate), 2, WavSampleFormat::Pcm16,
                static_cast<std::uint64_t>(total), error)) {
    err << kPrefix << error << '\n';
    return 1;
  }
  std::vector<float> interleaved(static_cast<std::size_t>(o.block) * 2);
  std::size_t next = 0;
  for (int64_t pos = 0; pos < total; pos += o.block) {
    const auto frames = static_cast<UInt32>(std::min<int64_t>(o.block, total - pos));
    while (next < events.size() && events[next].sample < pos + frames) {
      const ScheduledEvent& e = events[next++];
      if (e.sample < pos) continue;
      au->midi(e.status, e.data1, e.data2, static_cast<UInt32>(e.sample - pos));
    }
    if (const OSStatus r = au->render(frames, 2); r != noErr) {
      wav.abandon();
      err << kPrefix << "render failed (status " << r << ")\n";
      return 1;
    }
    for (UInt32 f = 0; f < frames; ++f) {
      interleaved[2 * f] = au->output(0)[f];
      interleaved[2 * f + 1] = au->output(1)[f];
    }
    if (!wav.write(interleaved.data(), frames, error)) {
      wav.abandon();
      err << kPrefix << error << '\n';
      return 1;
    }
  }
  const std::size_t frames = wav.framesWritten();
  if (!wav.commit(error)) {
    err << kPrefix << error << '\n';
    return 1;
  }
  out << "wrote " << o.positional[2] << " (" << frames << " frames, 2 channels, "
      << static_cast<int>(o.rate) << " Hz)\n";
  return 0;
}

int runView(const AuOptions& o, std::ostream& out, std::ostream& err) {
  if (o.positional.size() != 2) {
    err << kPrefix << "au-view takes two files: BUNDLE OUTPUT.png\n";
    return 2;
  }
  std::unique_ptr<AuBundle> bundle;
  auto au = openInstrument(o.positional[0], bundle, err);
  if (!au) return 1;
  if (!applyParams(*au, o, err)) return 1;
  const auto views = au->viewDescriptions();
  Component vc = views.empty() ? nullptr : bundle->find(views[0]);
  if (vc == nullptr) {
    err << kPrefix << "the unit names no view in its bundle\n";
    return 1;
  }
  std::string error;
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

bool isAuCommand(const std::string& command) {
  return command == "au-info" || command == "au-render" || command == "au-view";
}

std::string auUsageText() {
  return "  qnl-host au-info BUNDLE\n"
         "  qnl-host au-render BUNDLE INPUT.mid OUTPUT.wav [options]\n"
         "      --rate HZ            sample rate (default 44100)\n"
         "      --block FRAMES       slice size (default 512)\n"
         "      --param ID=VALUE     parameter value in its own range (repeatable)\n"
         "      --tail SECONDS       time rendered after the end of the file (default 2)\n"
         "  qnl-host au-view BUNDLE OUTPUT.png [--param ID=VALUE ...]\n";
}

int runAuTool(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
  AuOptions o;
  std::string error;
  if (!parseOptions(args, o, error)) {
    err << kPrefix << error << '\n';
    return 2;
  }
  if (args[0] == "au-info") return runInfo(o, out, err);
  if (args[0] == "au-render") return runRender(o, out, err);
  return runView(o, out, err);
}

}  // namespace qnl::host
