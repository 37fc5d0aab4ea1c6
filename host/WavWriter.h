#pragma once

// Writes interleaved float frames to a WAV file through libsndfile.
//
// The data goes to a temporary file beside the target (same directory, so the
// final rename stays on one file system); commit() closes it and renames it
// onto the target. A writer destroyed without a successful commit() removes
// its temporary file, so a failed render never leaves a half-written file
// under the target's name.

#include <cstddef>
#include <string>

namespace qnl::host {

enum class WavSampleFormat { Pcm16, Pcm24, Float32 };

class WavWriter {
 public:
  WavWriter() = default;
  ~WavWriter();
  WavWriter(const WavWriter&) = delete;
  WavWriter& operator=(const WavWriter&) = delete;

  // Creates the temporary file. On failure returns false and sets `error`.
  bool open(const std::string& targetPath, int sampleRate, int channels, WavSampleFormat format,
            std::string& error);

  // Appends `frames` interleaved frames. PCM formats clip at full scale.
  bool write(const float* interleaved, std::size_t frames, std::string& error);

  // Closes the file and renames it onto the target.
  bool commit(std::string& error);

  // Closes and removes the temporary file (also done by the destructor).
  void abandon();

  std::size_t framesWritten() const { return framesWritten_; }
  const std::string& temporaryPath() const { return tempPath_; }

 private:
  void* file_ = nullptr;  // SNDFILE*
  int fd_ = -1;
  std::string target_;
  std::string tempPath_;
  int channels_ = 0;
  std::size_t framesWritten_ = 0;
};

}  // namespace qnl::host
