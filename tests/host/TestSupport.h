#pragma once

// Helpers shared by the host tests: raw Standard MIDI File assembly (so
// malformed files can be built byte by byte), a scoped temporary directory,
// a WAV reader and loading the test instrument.

#include <gtest/gtest.h>
#include <sndfile.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "PluginHost.h"

namespace qnl::host::test {

using Bytes = std::vector<std::uint8_t>;

inline void appendBE(Bytes& out, std::uint32_t v, int bytes) {
  for (int i = bytes - 1; i >= 0; --i)
    out.push_back(static_cast<std::uint8_t>((v >> (8 * i)) & 0xFFu));
}

// "MTrk" chunk around raw track data.
inline Bytes trackChunk(const Bytes& body) {
  Bytes out{'M', 'T', 'r', 'k'};
  appendBE(out, static_cast<std::uint32_t>(body.size()), 4);
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

// Header chunk plus the given track bodies (each wrapped in an MTrk chunk).
inline Bytes smf(int format, int division, std::initializer_list<Bytes> tracks,
                 int declaredTracks = -1) {
  Bytes out{'M', 'T', 'h', 'd', 0, 0, 0, 6};
  appendBE(out, static_cast<std::uint32_t>(format), 2);
  appendBE(out,
           static_cast<std::uint32_t>(declaredTracks >= 0 ? declaredTracks
                                                          : static_cast<int>(tracks.size())),
           2);
  appendBE(out, static_cast<std::uint32_t>(division), 2);
  for (const Bytes& t : tracks) {
    const Bytes chunk = trackChunk(t);
    out.insert(out.end(), chunk.begin(), chunk.end());
  }
  return out;
}

inline void writeFile(const std::filesystem::path& path, const Bytes& data) {
  std::ofstream f(path, std::ios::binary);
  f.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
}

// The whole contents of a file (empty when it cannot be read).
inline std::string slurp(const std::filesystem::path& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

class TempDir {
 public:
  TempDir() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "qnl-host-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }
  // Names of the entries in the directory.
  std::vector<std::string> entries() const {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(path_))
      out.push_back(e.path().filename().string());
    return out;
  }

 private:
  std::filesystem::path path_;
};

struct WavContents {
  bool ok = false;
  int sampleRate = 0;
  int channels = 0;
  int format = 0;  // SF_FORMAT_* of libsndfile
  std::int64_t frames = 0;
  std::vector<float> samples;  // interleaved
};

inline WavContents readWav(const std::filesystem::path& path) {
  WavContents w;
  SF_INFO info{};
  SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
  if (f == nullptr) return w;
  w.sampleRate = info.samplerate;
  w.channels = info.channels;
  w.format = info.format;
  w.frames = info.frames;
  w.samples.resize(static_cast<std::size_t>(info.frames * info.channels));
  w.ok = sf_readf_float(f, w.samples.data(), info.frames) == info.frames;
  sf_close(f);
  return w;
}

// The test instrument (ImpulsePlugin) loaded by host; null, with a failure,
// when it does not load.
inline std::unique_ptr<LoadedPlugin> loadImpulse(PluginHost& host) {
  std::string error;
  auto plugin = host.load(QNL_TEST_IMPULSE_PLUGIN, error);
  EXPECT_TRUE(plugin) << error;
  return plugin;
}

}  // namespace qnl::host::test
