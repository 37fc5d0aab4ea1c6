#include "WavWriter.h"

#include <sndfile.h>

#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace qnl::host {

namespace {
std::string directoryOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}
std::string baseNameOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}
}  // namespace

WavWriter::~WavWriter() {
  abandon();
}

bool WavWriter::open(const std::string& targetPath, int sampleRate, int channels,
                     WavSampleFormat format, std::string& error) {
  abandon();
  if (targetPath.empty() || targetPath.back() == '/') {
    error = "output path '" + targetPath + "' names no file";
    return false;
  }
  target_ = targetPath;
  channels_ = channels;
  framesWritten_ = 0;

  // A unique name beside the target, created exclusively.
  std::string pattern = directoryOf(targetPath) + "/." + baseNameOf(targetPath) + ".tmp-XXXXXX";
  const int fd = mkstemp(pattern.data());
  if (fd < 0) {
    error = "cannot write '" + targetPath + "': " + std::strerror(errno);
    return false;
  }
  tempPath_ = pattern;
  fd_ = fd;
  // mkstemp creates the file private to its owner; give it the permissions a
  // newly created file would get.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd, 0666 & ~mask);

  SF_INFO info{};
  info.samplerate = sampleRate;
  info.channels = channels;
  info.format = SF_FORMAT_WAV | (format == WavSampleFormat::Pcm16   ? SF_FORMAT_PCM_16
                                 : format == WavSampleFormat::Pcm24 ? SF_FORMAT_PCM_24
                                                                    : SF_FORMAT_FLOAT);
  // The descriptor stays ours; it is closed after the file.
  SNDFILE* f = sf_open_fd(fd, SFM_WRITE, &info, SF_FALSE);
  if (!f) {
    error = "cannot write '" + targetPath + "': " + sf_strerror(nullptr);
    abandon();
    return false;
  }
  if (format != WavSampleFormat::Float32) sf_command(f, SFC_SET_CLIPPING, nullptr, SF_TRUE);
  file_ = f;
  return true;
}

bool WavWriter::write(const float* interleaved, std::size_t frames, std::string& error) {
  if (!file_) {
    error = "no output file open";
    return false;
  }
  auto* f = static_cast<SNDFILE*>(file_);
  const sf_count_t n = sf_writef_float(f, interleaved, static_cast<sf_count_t>(frames));
  if (n != static_cast<sf_count_t>(frames)) {
    error = "cannot write '" + target_ + "': " + sf_strerror(f);
    return false;
  }
  framesWritten_ += frames;
  return true;
}

bool WavWriter::commit(std::string& error) {
  if (!file_) {
    error = "no output file open";
    return false;
  }
  auto* f = static_cast<SNDFILE*>(file_);
  sf_write_sync(f);
  const int rc = sf_close(f);
  file_ = nullptr;
  if (rc != 0) {
    error = "cannot write '" + target_ + "': " + sf_error_number(rc);
    abandon();
    return false;
  }
  const int fdrc = ::fsync(fd_) | ::close(fd_);
  fd_ = -1;
  if (fdrc != 0) {
    error = "cannot write '" + target_ + "': " + std::strerror(errno);
    abandon();
    return false;
  }
  if (std::rename(tempPath_.c_str(), target_.c_str()) != 0) {
    error = "cannot write '" + target_ + "': " + std::strerror(errno);
    abandon();
    return false;
  }
  tempPath_.clear();
  return true;
}

void WavWriter::abandon() {
  if (file_) {
    sf_close(static_cast<SNDFILE*>(file_));
    file_ = nullptr;
  }
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  if (!tempPath_.empty()) {
    std::remove(tempPath_.c_str());
    tempPath_.clear();
  }
}

}  // namespace qnl::host
