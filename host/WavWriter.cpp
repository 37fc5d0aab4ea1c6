/*
 * Writes interleaved float samples as a WAV or RF64 file, with the header computed up front from
 * an announced frame count. open() picks one of three ways to deliver the result: straight into a
 * device or FIFO, through a temporary file renamed over the target, or through a temporary file
 * copied into it. write() converts samples into a shared byte buffer that already starts with the
 * header, and flush() empties it. commit() pads, corrects the header if the render fell short,
 * syncs and puts the file in place. abandon() drops whatever is unfinished, and open(), the
 * destructor and commit()'s error paths rely on it.
 */
#include "WavWriter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Interrupt.h"

namespace qnl::host {

namespace {

// Both the largest size a plain WAV field can hold and the marker RF64 puts in those fields when
// the real size is in the ds64 chunk.
constexpr std::uint64_t kMax32 = 0xFFFFFFFFu;
constexpr std::size_t kBufferBytes = 1u << 20;
// Bounds the walk along symbolic links in open(), so that links in a circle end in ELOOP.
constexpr int kMaxLinkHops = 40;

int bytesPerSample(WavSampleFormat f) {
  return f == WavSampleFormat::Pcm16 ? 2 : f == WavSampleFormat::Pcm24 ? 3 : 4;
}
bool isFloat(WavSampleFormat f) {
  return f == WavSampleFormat::Float32;
}
// More than two channels (or more than 16 bits) want the extensible format
// header; readers take 24-bit mono and stereo as plain PCM too, so only the
// channel count decides here.
bool extensible(int channels) {
  return channels > 2;
}
// The basic fields take 16 bytes, the extension size 2 more, and the extensible form a further 22,
// which makes 40.
std::uint64_t fmtBytes(int channels, WavSampleFormat f) {
  return extensible(channels) ? 40 : isFloat(f) ? 18 : 16;
}

// WAV numbers are little-endian; shifting byte by byte gives that order on any machine. 0x1234 is
// stored as 34 12.
void put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v & 0xFF));
  out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}
void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>((v >> (8 * i)) & 0xFF));
}
void put64(std::vector<std::uint8_t>& out, std::uint64_t v) {
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<std::uint8_t>((v >> (8 * i)) & 0xFF));
}
void putId(std::vector<std::uint8_t>& out, const char* id) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(id[i]));
}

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

namespace {

// The layout in the given form (plain WAV when `rf64` is false).
WavLayout layoutAs(std::uint64_t frames, int channels, WavSampleFormat format, bool rf64) {
  WavLayout l;
  const std::uint64_t frameBytes =
      static_cast<std::uint64_t>(std::max(channels, 1)) * bytesPerSample(format);
  // The product is capped before it can wrap. Half the 64-bit range leaves room for adding the
  // header and the pad byte below.
  l.dataBytes = frames > UINT64_MAX / 2 / frameBytes ? UINT64_MAX / 2 : frames * frameBytes;
  // Chunk header and body of fmt, then the 12-byte fact chunk for float, then the data chunk's own
  // 8-byte header. For 16-bit stereo this is 8 + 16 + 8 = 32, and 44 with the leading 12.
  const std::uint64_t chunks = 8 + fmtBytes(channels, format) + (isFloat(format) ? 12 : 0) + 8;
  // RIFF chunks start on even offsets, so odd data gets one pad byte. It counts in the file size
  // but not in dataBytes: 3 frames of 24-bit mono are 9 data bytes and a 54-byte file.
  const std::uint64_t pad = l.dataBytes & 1u;
  l.rf64 = rf64;
  l.headerBytes = 12 + (l.rf64 ? 8 + 28 : 0) + chunks;
  l.fileBytes = l.headerBytes + l.dataBytes + pad;
  return l;
}

// Must emit exactly the headerBytes that layoutAs() computed, since the file size in the header
// and the truncation in commit() are based on it. A chunk added here has to be added there as
// well.
std::vector<std::uint8_t> headerAs(std::uint64_t frames, int sampleRate, int channels,
                                   WavSampleFormat format, bool rf64) {
  const WavLayout l = layoutAs(frames, channels, format, rf64);
  const int bytes = bytesPerSample(format);
  std::vector<std::uint8_t> h;
  h.reserve(l.headerBytes);
  putId(h, l.rf64 ? "RF64" : "RIFF");
  // The RIFF size leaves out its own id and size field, hence the 8 subtracted.
  put32(h,
        l.rf64 ? static_cast<std::uint32_t>(kMax32) : static_cast<std::uint32_t>(l.fileBytes - 8));
  putId(h, "WAVE");
  if (l.rf64) {
    putId(h, "ds64");
    put32(h, 28);
    put64(h, l.fileBytes - 8);  // RIFF size
    put64(h, l.dataBytes);
    put64(h, frames);  // sample count (frames)
    put32(h, 0);       // no table of other chunk sizes
  }
  putId(h, "fmt ");
  put32(h, static_cast<std::uint32_t>(fmtBytes(channels, format)));
  const std::uint32_t tag = extensible(channels) ? 0xFFFE : isFloat(format) ? 3 : 1;
  put16(h, tag);
  put16(h, static_cast<std::uint32_t>(channels));
  put32(h, static_cast<std::uint32_t>(sampleRate));
  // Bytes per second: 44100 Hz in 16-bit stereo gives 44100 * 4 = 176400.
  put32(h, static_cast<std::uint32_t>(sampleRate) * static_cast<std::uint32_t>(channels * bytes));
  put16(h, static_cast<std::uint32_t>(channels * bytes));  // block align
  put16(h, static_cast<std::uint32_t>(8 * bytes));         // bits per sample
  if (extensible(channels)) {
    // Covers the valid bits (2), the speaker mask (4) and the sub-format GUID (16), whose first 4
    // bytes carry the ordinary format tag.
    put16(h, 22);                                     // extension size
    put16(h, static_cast<std::uint32_t>(8 * bytes));  // valid bits
    put32(h, 0);                                      // no speaker positions
    put32(h, isFloat(format) ? 3 : 1);                // sub-format GUID
    static const std::uint8_t kGuidTail[12] = {0x00, 0x00, 0x10, 0x00, 0x80, 0x00,
                                               0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
    for (std::uint8_t b : kGuidTail) h.push_back(b);
  } else if (isFloat(format)) {
    put16(h, 0);  // extension size
  }
  if (isFloat(format)) {
    putId(h, "fact");
    put32(h, 4);
    // The field has only 32 bits, so larger counts are capped; an RF64 file has the full count in
    // ds64.
    put32(h, static_cast<std::uint32_t>(std::min(frames, kMax32)));
  }
  putId(h, "data");
  put32(h, l.rf64 ? static_cast<std::uint32_t>(kMax32) : static_cast<std::uint32_t>(l.dataBytes));
  return h;
}

}  // namespace

WavLayout wavLayout(std::uint64_t frames, int channels, WavSampleFormat format) {
  const WavLayout plain = layoutAs(frames, channels, format, false);
  // The plain form is kept as long as its RIFF size fits 32 bits. The data size is smaller than
  // that, so it then fits too.
  return plain.fileBytes - 8 > kMax32 ? layoutAs(frames, channels, format, true) : plain;
}

std::vector<std::uint8_t> wavHeader(std::uint64_t frames, int sampleRate, int channels,
                                    WavSampleFormat format) {
  return headerAs(frames, sampleRate, channels, format, wavLayout(frames, channels, format).rf64);
}

std::string WavWriter::temporaryPattern(const std::string& target, long nameMax) {
  const std::string dir = directoryOf(target);
  std::string base = baseNameOf(target);
  static constexpr const char* kSuffix = ".tmp-XXXXXX";
  // The leading dot and the 11-character suffix: with a limit of 255, a base name keeps at most
  // 243 bytes.
  const std::size_t extra = 1 + std::strlen(kSuffix);
  const std::size_t limit = nameMax > 0 ? static_cast<std::size_t>(nameMax) : 255;
  if (base.size() + extra > limit) {
    std::size_t keep = limit > extra ? limit - extra : 0;
    // Do not split a UTF-8 sequence.
    while (keep > 0 && (static_cast<unsigned char>(base[keep]) & 0xC0) == 0x80) --keep;
    base.resize(keep);
  }
  // Lies in the target's directory, hence on the same file system, which the rename in commit()
  // needs. "/a/out.wav" gives "/a/.out.wav.tmp-XXXXXX"; mkstemp replaces the six X.
  return (dir == "/" ? std::string("/") : dir + "/") + "." + base + kSuffix;
}

WavWriter::~WavWriter() {
  abandon();
}

std::string WavWriter::failure(const std::string& what) const {
  return "cannot write '" + target_ + "': " + what;
}

// May be called again on the same object: an unfinished earlier output is dropped first. On
// success the header waits in the buffer and nothing has been written yet.
bool WavWriter::open(const std::string& targetPath, int sampleRate, int channels,
                     WavSampleFormat format, std::uint64_t frames, std::string& error) {
  abandon();
  target_ = targetPath;
  if (targetPath.empty() || targetPath.back() == '/') {
    error = "output path '" + targetPath + "' names no file";
    return false;
  }
  // The header stores the channel count in 16 bits.
  if (channels < 1 || channels > 65535 || sampleRate < 1) {
    error = failure("unsupported channel count or sample rate");
    return false;
  }
  sampleRate_ = sampleRate;
  channels_ = channels;
  format_ = format;
  announced_ = frames;
  framesWritten_ = 0;
  clipping_ = {};
  buffer_.clear();
  buffer_.reserve(kBufferBytes);

  struct stat st {};
  bool exists = false;
  if (::stat(targetPath.c_str(), &st) == 0) {
    exists = true;
    if (S_ISDIR(st.st_mode)) {
      error = failure("is a directory");
      return false;
    }
    // These cannot be replaced by a rename or rewritten from the start, so samples go straight to
    // them and the announced frame count has to be exact.
    if (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode)) {
      mode_ = Mode::Direct;
      int fd;
      // A FIFO opened for writing blocks until a reader appears. Signals that are not recorded as
      // an interrupt only restart the wait.
      do {
        fd = ::open(targetPath.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
      } while (fd < 0 && errno == EINTR && interruptSignal() == 0);
      if (fd < 0) {
        error = failure(errno == EINTR ? "interrupted" : std::strerror(errno));
        return false;
      }
      fd_ = fd;
      const std::vector<std::uint8_t> h = wavHeader(frames, sampleRate, channels, format);
      buffer_.insert(buffer_.end(), h.begin(), h.end());
      return true;
    }
    if (!S_ISREG(st.st_mode)) {
      error = failure(S_ISBLK(st.st_mode) ? "is a block device (not written, to keep it intact)"
                                          : "is not a regular file, character device or FIFO");
      return false;
    }
    // The file itself, wherever links lead.
    char* real = ::realpath(targetPath.c_str(), nullptr);
    if (real == nullptr) {
      error = failure(std::strerror(errno));
      return false;
    }
    realPath_ = real;
    std::free(real);
    // Writable? Opening without truncation leaves it as it is.
    const int probe = ::open(realPath_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (probe < 0) {
      error = failure(std::strerror(errno));
      return false;
    }
    ::close(probe);
  } else if (errno == ENOENT) {
    // A new name, or a symbolic link to a name that does not exist yet: the
    // file is created where the links lead.
    std::string p = targetPath;
    for (int hop = 0;; ++hop) {
      struct stat lst {};
      // Ends the walk at the first name that is missing or is not a link; that name becomes the
      // real path.
      if (::lstat(p.c_str(), &lst) != 0 || !S_ISLNK(lst.st_mode)) break;
      if (hop == kMaxLinkHops) {
        error = failure(std::strerror(ELOOP));
        return false;
      }
      std::string link(PATH_MAX, '\0');
      const ssize_t n = ::readlink(p.c_str(), link.data(), link.size());
      if (n <= 0) {
        error = failure(std::strerror(n < 0 ? errno : ENOENT));
        return false;
      }
      link.resize(static_cast<std::size_t>(n));
      // A relative link is resolved against the directory holding the link, not the working
      // directory: "/a/out.wav" linking to "../b/x.wav" gives "/a/../b/x.wav".
      p = link.front() == '/' ? link : directoryOf(p) + "/" + link;
    }
    realPath_ = p;
  } else {
    error = failure(std::strerror(errno));
    return false;
  }

  // A unique name beside the file, created exclusively.
  const std::string dir = directoryOf(realPath_);
  // Gives -1 when no limit is known; the length check is then skipped and temporaryPattern()
  // assumes 255.
  const long nameMax = ::pathconf(dir.c_str(), _PC_NAME_MAX);
  if (nameMax > 0 && baseNameOf(realPath_).size() > static_cast<std::size_t>(nameMax)) {
    error = failure(std::strerror(ENAMETOOLONG));  // found now, not at the rename after the render
    return false;
  }
  std::string pattern = temporaryPattern(realPath_, nameMax);
  // mkstemp writes the chosen name back into `pattern`, which is why it gets the mutable buffer.
  const int fd = ::mkstemp(pattern.data());
  if (fd < 0) {
    // Said in full: an existing file may well be writable where its
    // directory is not.
    error = failure("cannot create a temporary file in '" + dir + "': " + std::strerror(errno));
    return false;
  }
  tempPath_ = pattern;
  registerTemporaryFile(tempPath_.c_str());  // removed even if a second signal ends the tool
  fd_ = fd;
  mode_ = Mode::Replace;
  // A rename would detach a file with several hard links from its other names, so that case is
  // copied into instead. The owner is set before the mode because changing the owner can clear the
  // set-user-ID and set-group-ID bits.
  if (exists) {
    // The replacement takes the old file's owner and mode; where that cannot
    // be (or other names share the file), the render is copied into it.
    if (st.st_nlink > 1 || (::fchown(fd, st.st_uid, st.st_gid) != 0 &&
                            (st.st_uid != ::geteuid() || st.st_gid != ::getegid())))
      mode_ = Mode::CopyInto;
    ::fchmod(fd, st.st_mode & 07777);
  } else {
    // mkstemp creates the file private to its owner; give it the
    // permissions a newly created file would get.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
  }
  const std::vector<std::uint8_t> h = wavHeader(frames, sampleRate, channels, format);
  buffer_.insert(buffer_.end(), h.begin(), h.end());
  return true;
}

// write() may take only part of the data, so the loop goes on from where it stopped. A signal that
// is not a recorded interrupt just repeats the call.
bool WavWriter::writeAll(const std::uint8_t* data, std::size_t size, std::string& error) {
  while (size > 0) {
    const ssize_t n = ::write(fd_, data, std::min<std::size_t>(size, SSIZE_MAX));
    if (n < 0) {
      if (errno == EINTR && interruptSignal() == 0) continue;
      error = failure(errno == EINTR ? "interrupted" : std::strerror(errno));
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// The buffer is emptied even on failure, so the bytes are not tried again; the output is then
// incomplete and has to be abandoned.
bool WavWriter::flush(std::string& error) {
  const bool ok = writeAll(buffer_.data(), buffer_.size(), error);
  buffer_.clear();
  return ok;
}

bool WavWriter::write(const float* interleaved, std::size_t frames, std::string& error) {
  if (fd_ < 0) {
    error = "no output file open";
    return false;
  }
  // Written as a subtraction so that a huge `frames` cannot wrap a sum; framesWritten_ never
  // exceeds announced_, so the difference does not wrap either.
  if (frames > announced_ - framesWritten_) {
    error = failure("more frames than announced");
    return false;
  }
  const std::size_t samples = frames * static_cast<std::size_t>(channels_);
  const int bytes = bytesPerSample(format_);
  for (std::size_t i = 0; i < samples;) {
    // Four bytes is the largest sample, so after this check at least one sample fits and every
    // pass makes progress. With 24-bit data up to three bytes at the end of the buffer stay
    // unused.
    if (buffer_.size() + 4 > kBufferBytes && !flush(error)) return false;
    // As many samples as fit the buffer, converted in place.
    const std::size_t n =
        std::min(samples - i, (kBufferBytes - buffer_.size()) / static_cast<std::size_t>(bytes));
    const std::size_t at = buffer_.size();
    buffer_.resize(at + n * static_cast<std::size_t>(bytes));
    std::uint8_t* out = buffer_.data() + at;
    const float* in = interleaved + i;
    if (format_ == WavSampleFormat::Float32) {
      for (std::size_t k = 0; k < n; ++k, out += 4) {
        const auto u = std::bit_cast<std::uint32_t>(in[k]);
        out[0] = static_cast<std::uint8_t>(u);
        out[1] = static_cast<std::uint8_t>(u >> 8);
        out[2] = static_cast<std::uint8_t>(u >> 16);
        out[3] = static_cast<std::uint8_t>(u >> 24);
      }
    } else {
      // Drops the low 16 bits for 16-bit output and the low 8 for 24-bit. A sample of 0.5 scales
      // to 1073741824, and shifted by 16 becomes 16384.
      const int shift = 32 - 8 * bytes;
      WavClipping& c = clipping_;
      for (std::size_t k = 0; k < n; ++k, out += bytes) {
        const float magnitude = std::fabs(in[k]);
        // The negated comparison also lets NaN in, for which every ordered comparison is false.
        // Exactly 1.0 is not counted as clipped, though it is stored as 32767 in 16 bits; infinity
        // is counted.
        if (!(magnitude <= 1.0f)) {
          if (std::isnan(magnitude))
            ++c.nanSamples;
          else
            ++c.clippedSamples;
        }
        // False for NaN, so a NaN never becomes the peak.
        if (magnitude > c.peak) c.peak = magnitude;
        // NaN becomes silence. The rest is converted as libsndfile's clipping
        // writer converts it (scaled to 32 bits in single precision, clipped,
        // rounded, then the low bits dropped), so renders stay bit-identical
        // to the files this tool wrote through libsndfile.
        const float x = std::isnan(in[k]) ? 0.0f : in[k] * 2147483648.0f;
        // As a float, 2147483647 rounds up to 2147483648, so the test catches 1.0 scaled. The next
        // smaller float, 2147483520, fits an int32_t, which keeps the conversion in range.
        const std::int32_t wide = x >= 2147483647.0f    ? INT32_MAX
                                  : x <= -2147483648.0f ? INT32_MIN
                                                        : static_cast<std::int32_t>(std::lrintf(x));
        const auto u = static_cast<std::uint32_t>(wide >> shift);
        out[0] = static_cast<std::uint8_t>(u);
        out[1] = static_cast<std::uint8_t>(u >> 8);
        if (bytes == 3) out[2] = static_cast<std::uint8_t>(u >> 16);
      }
    }
    i += n;
  }
  // Counted only once all frames are buffered or written; a failure in between leaves the count
  // unchanged.
  framesWritten_ += frames;
  return true;
}

// Overwrites the existing file in place, which keeps its inode, owner and hard links. Unlike the
// rename, a failure partway can leave it with mixed contents.
bool WavWriter::copyIntoTarget(std::string& error) {
  const int out = ::open(realPath_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (out < 0) {
    error = failure(std::strerror(errno));
    return false;
  }
  struct stat st {};
  ::fstat(fd_, &st);
  const off_t size = st.st_size;
  // Reserve the space first, so a full disk is found before the old
  // contents are touched (where the file system can tell).
  const int rc = ::fallocate(out, FALLOC_FL_KEEP_SIZE, 0, size);
  // File systems without support for reserving space are accepted; a full disk then shows up only
  // while copying.
  if (rc != 0 && errno != EOPNOTSUPP && errno != ENOSYS) {
    error = failure(std::strerror(errno));
    ::close(out);
    return false;
  }
  off_t in = 0;
  std::vector<std::uint8_t> chunk(kBufferBytes);
  bool ok = true;
  while (ok && in < size) {
    // Reads at an explicit offset because the descriptor's own position is at the end after the
    // render.
    const ssize_t n = ::pread(fd_, chunk.data(), chunk.size(), in);
    if (n <= 0) {
      error = failure(n < 0 ? std::strerror(errno) : "temporary file shorter than written");
      ok = false;
      break;
    }
    for (ssize_t done = 0; done < n;) {
      const ssize_t w =
          ::pwrite(out, chunk.data() + done, static_cast<std::size_t>(n - done), in + done);
      if (w < 0) {
        // Repeated even when an interrupt is pending: stopping here would leave the old file
        // partly overwritten.
        if (errno == EINTR) continue;
        error = failure(std::string(std::strerror(errno)) + " (the file may be incomplete)");
        ok = false;
        break;
      }
      done += w;
    }
    in += n;
  }
  // Cut to length only after the copy, to remove what remains of a longer old file: 1000 old bytes
  // and 444 new ones end as 444.
  if (ok && (::ftruncate(out, size) != 0 || ::fsync(out) != 0)) {
    error = failure(std::strerror(errno));
    ok = false;
  }
  // Closes in any case, but reports a close error only if no earlier one is already in `error`.
  if (::close(out) != 0 && ok) {
    error = failure(std::strerror(errno));
    ok = false;
  }
  return ok;
}

// The order matters: samples and header must be complete and synced before the target is touched.
// When it returns false, the temporary file is gone.
bool WavWriter::commit(std::string& error) {
  if (fd_ < 0) {
    error = "no output file open";
    return false;
  }
  // A device or FIFO may already have received the header with the announced sizes, which cannot
  // be taken back, so a short render fails there.
  if (framesWritten_ != announced_) {
    if (mode_ == Mode::Direct) {
      error = failure("the render ended after " + std::to_string(framesWritten_) + " of " +
                      std::to_string(announced_) + " frames");
      abandon();
      return false;
    }
    // Fewer frames than announced: the header is rewritten for them below.
  }
  // The data size is odd only if both the frame count and the bytes per frame are odd, as with 3
  // frames of 24-bit mono.
  if (framesWritten_ & 1u && channels_ * bytesPerSample(format_) % 2 != 0) buffer_.push_back(0);
  if (!flush(error)) {
    abandon();
    return false;
  }
  if (mode_ == Mode::Direct) {
    ::close(fd_);
    fd_ = -1;
    return true;
  }
  // The form chosen for the announced length is kept even if fewer frames would fit plain WAV. The
  // plain header is 36 bytes shorter, and the samples already written would no longer start where
  // it ends.
  if (framesWritten_ != announced_) {
    // The header's form stays; its sizes become those of what was written.
    const bool rf64 = wavLayout(announced_, channels_, format_).rf64;
    const std::vector<std::uint8_t> h =
        headerAs(framesWritten_, sampleRate_, channels_, format_, rf64);
    const WavLayout l = layoutAs(framesWritten_, channels_, format_, rf64);
    if (::pwrite(fd_, h.data(), h.size(), 0) != static_cast<ssize_t>(h.size()) ||
        ::ftruncate(fd_, static_cast<off_t>(l.fileBytes)) != 0) {
      error = failure(std::strerror(errno));
      abandon();
      return false;
    }
  }
  // Synced before the rename, so that after a crash the target's name does not lead to a file
  // whose data never reached the disk.
  if (::fsync(fd_) != 0) {
    error = failure(std::strerror(errno));
    abandon();
    return false;
  }
  if (mode_ == Mode::CopyInto) {
    const bool ok = copyIntoTarget(error);
    // The temporary file goes whether or not the copy succeeded.
    abandon();
    return ok;
  }
  if (::close(fd_) != 0) {
    // Cleared before abandon(), which would otherwise close the same descriptor number a second
    // time.
    fd_ = -1;
    error = failure(std::strerror(errno));
    abandon();
    return false;
  }
  fd_ = -1;
  if (std::rename(tempPath_.c_str(), realPath_.c_str()) != 0) {
    error = failure(std::strerror(errno));
    abandon();
    return false;
  }
  // After the rename the temporary name no longer exists, so it is unregistered, and cleared to
  // leave abandon() nothing to unlink.
  forgetTemporaryFile(tempPath_.c_str());
  tempPath_.clear();
  // Syncing the directory makes the rename itself durable. Failure here is not reported, since the
  // file is already in place.
  const int dirFd = ::open(directoryOf(realPath_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0) {
    ::fsync(dirFd);
    ::close(dirFd);
  }
  return true;
}

// Can be called in any state, also twice. Direct output has no temporary name, so it is only
// closed and what was sent stays sent.
void WavWriter::abandon() {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  if (!tempPath_.empty()) {
    ::unlink(tempPath_.c_str());
    // Unregistered only after the unlink, so an interruption between the two still finds the name
    // registered for removal.
    forgetTemporaryFile(tempPath_.c_str());
    tempPath_.clear();
  }
  buffer_.clear();
}

}  // namespace qnl::host
