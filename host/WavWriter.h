#pragma once

// Writes interleaved float frames to a WAV file.
//
// The frame count is announced when the file is opened, so the header is
// final from the first byte: plain RIFF/WAVE while the file stays within the
// 32-bit sizes of that format, RF64 (the 64-bit form of WAV) past them.
//
// Where the data goes depends on what the target path names:
// - a new name or an existing regular file (a symbolic link is followed to the
//   file it names): the data goes to a temporary file beside it, and commit()
//   renames that onto the target, so a failed or interrupted render never
//   leaves a half-written file where the old one stood. The replacement keeps
//   the old file's mode and owner. When renaming would change the file's
//   identity (it has other hard links, or its owner cannot be kept), commit()
//   copies the finished file into the existing one instead.
// - a character device or a FIFO: written through directly, no temporary
//   file.
// - a directory, block device or socket: refused at open().
// A writer destroyed without a successful commit() removes its temporary file.

#include <sys/types.h>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qnl::host {

enum class WavSampleFormat { Pcm16, Pcm24, Float32 };

// What a PCM format did not hold of the samples written so far.
struct WavClipping {
  std::uint64_t clippedSamples = 0;  // beyond full scale (|x| > 1), clipped
  std::uint64_t nanSamples = 0;      // NaN, written as silence
  float peak = 0.0f;                 // largest magnitude of all samples but NaN
};

// Byte layout of a WAV file holding `frames` frames.
struct WavLayout {
  bool rf64 = false;              // the sizes outgrow plain WAV
  std::uint64_t headerBytes = 0;  // everything before the sample data
  std::uint64_t dataBytes = 0;    // the sample data
  std::uint64_t fileBytes = 0;    // header, data and the pad byte of an odd data size
};

WavLayout wavLayout(std::uint64_t frames, int channels, WavSampleFormat format);

// The header bytes of a file with that layout (wavLayout(frames, ...)).
std::vector<std::uint8_t> wavHeader(std::uint64_t frames, int sampleRate, int channels,
                                    WavSampleFormat format);

class WavWriter {
 public:
  WavWriter() = default;
  ~WavWriter();
  WavWriter(const WavWriter&) = delete;
  WavWriter& operator=(const WavWriter&) = delete;

  // Checks the target and opens what the data goes to (see above) for a file
  // of exactly `frames` frames. On failure returns false and sets `error`.
  bool open(const std::string& targetPath, int sampleRate, int channels, WavSampleFormat format,
            std::uint64_t frames, std::string& error);

  // Appends `frames` interleaved frames; more than announced is an error.
  // PCM formats clip at full scale and write NaN as silence, counting both
  // (see clipping()); Float32 writes every sample's bits as they are.
  bool write(const float* interleaved, std::size_t frames, std::string& error);

  // Finishes the file: for a temporary file, renames (or copies) it onto the
  // target. Fewer frames than announced are an error when the data went
  // straight to a device or FIFO; in a file the header is corrected.
  bool commit(std::string& error);

  // Closes and removes the temporary file (also done by the destructor).
  void abandon();

  std::size_t framesWritten() const { return static_cast<std::size_t>(framesWritten_); }
  // Counted by a PCM format since open(); all zero for Float32.
  const WavClipping& clipping() const { return clipping_; }
  // Empty when the data goes straight to the target.
  const std::string& temporaryPath() const { return tempPath_; }

  // Name of the temporary file for `target`: hidden, beside it, within the
  // file system's name length limit `nameMax`. The last six X are replaced
  // by mkstemp.
  static std::string temporaryPattern(const std::string& target, long nameMax);

 private:
  enum class Mode { Replace, CopyInto, Direct };
  bool flush(std::string& error);
  bool writeAll(const std::uint8_t* data, std::size_t size, std::string& error);
  bool copyIntoTarget(std::string& error);
  std::string failure(const std::string& what) const;

  Mode mode_ = Mode::Replace;
  int fd_ = -1;
  std::string target_;    // as the caller spelled it (for messages)
  std::string realPath_;  // the file that is replaced or copied into
  std::string tempPath_;
  int sampleRate_ = 0;
  int channels_ = 0;
  WavSampleFormat format_ = WavSampleFormat::Pcm16;
  std::uint64_t announced_ = 0;
  std::uint64_t framesWritten_ = 0;
  WavClipping clipping_;
  std::vector<std::uint8_t> buffer_;
};

}  // namespace qnl::host
