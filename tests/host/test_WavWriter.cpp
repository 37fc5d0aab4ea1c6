/*
 * Checks WAV output at two levels: the sizes and header bytes that wavLayout and wavHeader work
 * out, and the files a WavWriter leaves on disk. A writer is opened with an announced frame count,
 * takes interleaved samples in one or more write calls, and puts the target in place at commit;
 * abandon or destruction drops the temporary file instead. Results are read back through
 * libsndfile or as raw bytes, independently of the writer. Tests that touch the disk work in a
 * TempDir of their own, whose listing also shows leftovers.
 */
#include "WavWriter.h"

#include <gtest/gtest.h>

#include <sndfile.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>

#include "TestSupport.h"

namespace qnl::host {
namespace {

namespace fs = std::filesystem;

// Interleaved samples that climb by 1/128 from -100/128 to 99/128 and then start over. These
// values are exact in 16 bits, 24 bits and float and stay inside full scale, so nothing clips. The
// index counts samples, not frames, so neighbouring channels differ and a swapped channel would
// show.
std::vector<float> ramp(std::size_t frames, int channels) {
  std::vector<float> v(frames * static_cast<std::size_t>(channels));
  for (std::size_t i = 0; i < v.size(); ++i)
    v[i] = static_cast<float>(static_cast<int>(i % 200) - 100) / 128.0f;
  return v;
}

TEST(WavWriter, WritesTheFramesInTheRequestedFormat) {
  const struct {
    WavSampleFormat format;
    int subtype;
    // Largest difference allowed per sample: one step of the PCM word, and none at all for float.
    float tolerance;
    int channels;
    std::size_t frames;
  } cases[] = {{WavSampleFormat::Pcm16, SF_FORMAT_PCM_16, 1.0f / 32768, 2, 1000},
               {WavSampleFormat::Pcm24, SF_FORMAT_PCM_24, 1.0f / 8388608, 2, 1000},
               {WavSampleFormat::Float32, SF_FORMAT_FLOAT, 0.0f, 2, 1000},
               // An odd data size (padded) and the extensible header.
               {WavSampleFormat::Pcm24, SF_FORMAT_PCM_24, 1.0f / 8388608, 1, 999},
               {WavSampleFormat::Pcm16, SF_FORMAT_PCM_16, 1.0f / 32768, 3, 1000},
               {WavSampleFormat::Float32, SF_FORMAT_FLOAT, 0.0f, 5, 999}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.channels << " channels, subtype " << c.subtype);
    test::TempDir dir;
    const fs::path target = dir / "out.wav";
    const std::vector<float> data = ramp(c.frames, c.channels);
    // Splits the data unevenly, 333 and then 667 frames of 1000, so the second write has to carry
    // on where the first one stopped.
    const std::size_t first = c.frames / 3;
    WavWriter w;
    std::string error;
    ASSERT_TRUE(w.open(target.string(), 48000, c.channels, c.format, c.frames, error)) << error;
    ASSERT_TRUE(w.write(data.data(), first, error)) << error;
    // write counts in frames but the pointer moves over samples, hence the factor: 333 stereo
    // frames are 666 floats.
    ASSERT_TRUE(w.write(data.data() + first * static_cast<std::size_t>(c.channels),
                        c.frames - first, error))
        << error;
    EXPECT_EQ(w.framesWritten(), c.frames);
    ASSERT_TRUE(w.commit(error)) << error;

    const test::WavContents wav = test::readWav(target);
    ASSERT_TRUE(wav.ok);
    EXPECT_EQ(wav.sampleRate, 48000);
    EXPECT_EQ(wav.channels, c.channels);
    EXPECT_EQ(wav.frames, static_cast<std::int64_t>(c.frames));
    // The size on disk includes the pad byte: 999 mono frames of 24 bits make 2997 bytes, so the
    // file has 44 + 2997 + 1 = 3042.
    EXPECT_EQ(fs::file_size(target), wavLayout(c.frames, c.channels, c.format).fileBytes);
    // More than two channels take the extensible header.
    EXPECT_EQ(wav.format & SF_FORMAT_TYPEMASK, c.channels > 2 ? SF_FORMAT_WAVEX : SF_FORMAT_WAV);
    EXPECT_EQ(wav.format & SF_FORMAT_SUBMASK, c.subtype);
    for (std::size_t i = 0; i < data.size(); ++i)
      ASSERT_NEAR(wav.samples[i], data[i], c.tolerance) << i;
    // After commit the target is alone in the directory; a temporary file left behind would be
    // listed here.
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"out.wav"});
  }
}

// Renders made before the writer was our own went through libsndfile's
// clipping writer; the same samples must give the same PCM words.
TEST(WavWriter, PcmSamplesMatchLibsndfilesConversion) {
  std::vector<float> data(200000);
  // A fixed seed and unsigned arithmetic, which wraps by definition, give the same samples on
  // every run.
  std::uint32_t seed = 12345;
  for (std::size_t i = 0; i < data.size(); ++i) {
    seed = seed * 1664525u + 1013904223u;
    // The upper 24 bits fit a float exactly, so r covers -1 up to just below 1 with no rounding of
    // its own.
    const float r = static_cast<float>(seed >> 8) / 8388608.0f - 1.0f;
    // Every third sample is scaled to about three 16-bit steps at most (1e-4 * 32768 = 3.3), where
    // rounding decides the word. Multiples of 7 among the others reach 1.3 and so test clipping;
    // the rest span the normal range.
    data[i] = i % 3 == 0 ? r * 1e-4f : i % 7 == 0 ? r * 1.3f : r;
  }
  for (const auto& [format, subtype] : {std::pair{WavSampleFormat::Pcm16, SF_FORMAT_PCM_16},
                                        std::pair{WavSampleFormat::Pcm24, SF_FORMAT_PCM_24}}) {
    SCOPED_TRACE(subtype);
    test::TempDir dir;
    WavWriter w;
    std::string error;
    ASSERT_TRUE(w.open((dir / "ours.wav").string(), 44100, 1, format, data.size(), error)) << error;
    ASSERT_TRUE(w.write(data.data(), data.size(), error)) << error;
    ASSERT_TRUE(w.commit(error)) << error;

    SF_INFO info{};
    info.samplerate = 44100;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | subtype;
    SNDFILE* theirs = sf_open((dir / "theirs.wav").c_str(), SFM_WRITE, &info);
    ASSERT_NE(theirs, nullptr);
    // Without this command libsndfile does not limit float samples past full scale when it
    // converts them, and the ones scaled by 1.3 could come out with the wrong sign.
    sf_command(theirs, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    ASSERT_EQ(sf_writef_float(theirs, data.data(), static_cast<sf_count_t>(data.size())),
              static_cast<sf_count_t>(data.size()));
    // Closing completes the file, so it has to happen before the words are read back.
    sf_close(theirs);

    // Both files go through the same reader. sf_read_int puts narrower PCM words in the upper bits
    // of an int, so equal ints mean equal stored words, with no float conversion in between to
    // hide a difference of one step.
    auto words = [&](const fs::path& path) {
      SF_INFO in{};
      SNDFILE* f = sf_open(path.c_str(), SFM_READ, &in);
      std::vector<int> out(data.size());
      if (f != nullptr) {
        sf_read_int(f, out.data(), static_cast<sf_count_t>(out.size()));
        sf_close(f);
      }
      return out;
    };
    const std::vector<int> a = words(dir / "ours.wav"), b = words(dir / "theirs.wav");
    for (std::size_t i = 0; i < data.size(); ++i) ASSERT_EQ(a[i], b[i]) << "sample " << i;
  }
}

// PCM clips beyond full scale and silences NaN, counting both as it converts;
// float keeps every sample's bits, NaN and infinity included.
TEST(WavWriter, PcmCountsWhatItClipsFloatKeepsEverySample) {
  // Built from its bits so that the float case can check that the payload survives, not merely
  // that some NaN comes back.
  const float nan = std::bit_cast<float>(0x7FC01234u);  // a NaN with a payload
  const float inf = std::numeric_limits<float>::infinity();
  // Full scale itself (1 and -1) is not clipped; just past -1 is.
  const float data[] = {2.0f, 1.0f, -1.0f, 0.5f, nan, -3.0f, -1.0000001f, 0.25f, inf};
  const std::size_t n = std::size(data);
  const struct {
    WavSampleFormat format;
    float full;  // largest positive word over full scale
    // For PCM the four clipped samples are 2, -3, -1.0000001 and infinity; the NaN is counted
    // apart. Float rows expect zeros because that format neither clips nor counts.
    std::uint64_t clipped, nans;
    float peak;
  } cases[] = {{WavSampleFormat::Pcm16, 32767.0f / 32768, 4, 1, inf},
               {WavSampleFormat::Pcm24, 8388607.0f / 8388608, 4, 1, inf},
               {WavSampleFormat::Float32, 0.0f, 0, 0, 0.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.format));
    test::TempDir dir;
    const fs::path target = dir / "clip.wav";
    WavWriter w;
    std::string error;
    ASSERT_TRUE(w.open(target.string(), 44100, 1, c.format, n, error)) << error;
    ASSERT_TRUE(w.write(data, 3, error)) << error;  // in two calls: the counts add up
    ASSERT_TRUE(w.write(data + 3, n - 3, error)) << error;
    // The counts are read before commit: they are kept up to date by write itself.
    EXPECT_EQ(w.clipping().clippedSamples, c.clipped);
    EXPECT_EQ(w.clipping().nanSamples, c.nans);
    EXPECT_EQ(w.clipping().peak, c.peak);
    ASSERT_TRUE(w.commit(error)) << error;
    // The next file counts afresh: here without the infinity.
    ASSERT_TRUE(w.open((dir / "next.wav").string(), 44100, 1, c.format, n - 1, error)) << error;
    ASSERT_TRUE(w.write(data, n - 1, error)) << error;
    // Leaving out the final infinity takes one off the clipped count, 4 to 3, and lets the peak
    // fall to 3. That peak comes from the sample -3, so it is a magnitude without sign.
    EXPECT_EQ(w.clipping().clippedSamples, c.clipped == 0 ? 0 : c.clipped - 1);
    EXPECT_EQ(w.clipping().peak, c.clipped == 0 ? 0.0f : 3.0f);
    // Drops next.wav uncommitted; the checks below concern only clip.wav.
    w.abandon();

    // Float files are compared as bytes, since a NaN is unequal even to itself and a comparison of
    // values would fail on a perfect copy.
    if (c.format == WavSampleFormat::Float32) {
      const std::string file = test::slurp(target);
      const std::size_t header = wavLayout(n, 1, c.format).headerBytes;
      ASSERT_EQ(file.size(), header + sizeof data);
      EXPECT_EQ(std::memcmp(file.data() + header, data, sizeof data), 0);  // little-endian host
      continue;
    }
    const test::WavContents wav = test::readWav(target);
    ASSERT_TRUE(wav.ok);
    // The PCM range is lopsided: 16 bits reach -32768/32768 = -1 but only 32767/32768 upwards. So
    // 1.0 reads back slightly lower although it is not counted as clipped, and the NaN reads back
    // as 0.
    const float expected[] = {c.full, c.full, -1.0f, 0.5f, 0.0f, -1.0f, -1.0f, 0.25f, c.full};
    for (std::size_t i = 0; i < n; ++i) EXPECT_EQ(wav.samples[i], expected[i]) << i;
  }
}

// The size fields of plain and RF64 headers, read from the bytes: RF64 puts
// 0xFFFFFFFF in the RIFF and data sizes and the true sizes in ds64; a float
// file's fact chunk holds the frame count, as far as 32 bits reach.
TEST(WavWriter, HeaderSizeFieldsOfPlainAndRf64Files) {
  const std::uint64_t k4G = 0x100000000ull;
  const struct {
    WavSampleFormat format;
    int channels;
    std::uint64_t frames;
    bool rf64;
  } cases[] = {
      {WavSampleFormat::Pcm16, 2, 1001, false},
      {WavSampleFormat::Float32, 2, 1001, false},
      {WavSampleFormat::Pcm24, 1, 1431655753, true},  // odd data size: a pad byte
      {WavSampleFormat::Float32, 2, 536870906, true},
      {WavSampleFormat::Float32, 1, k4G + 5, true},  // past what fact's 32 bits hold
  };
  // Reads a little-endian 32-bit field at a byte offset. The top byte is widened to unsigned
  // before its shift, because as an int a value of 0x80 or more would run into the sign bit.
  const auto u32 = [](const std::vector<std::uint8_t>& h, std::size_t at) {
    return static_cast<std::uint32_t>(h[at] | h[at + 1] << 8 | h[at + 2] << 16) |
           static_cast<std::uint32_t>(h[at + 3]) << 24;
  };
  // The low word comes first. The high word is widened before the shift, which would otherwise
  // exceed its 32 bits.
  const auto u64 = [&](const std::vector<std::uint8_t>& h, std::size_t at) {
    return u32(h, at) | static_cast<std::uint64_t>(u32(h, at + 4)) << 32;
  };
  const auto id = [](const std::vector<std::uint8_t>& h, std::size_t at) {
    return std::string(h.begin() + static_cast<std::ptrdiff_t>(at),
                       h.begin() + static_cast<std::ptrdiff_t>(at + 4));
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.channels << " channels, " << c.frames << " frames");
    const bool isFloat = c.format == WavSampleFormat::Float32;
    const std::uint64_t sampleBytes = c.format == WavSampleFormat::Pcm24 ? 3 : isFloat ? 4 : 2;
    const std::vector<std::uint8_t> h = wavHeader(c.frames, 44100, c.channels, c.format);
    const std::uint64_t data = c.frames * static_cast<std::uint64_t>(c.channels) * sampleBytes;
    // The RIFF size leaves out its own id and size field, hence the 8, but counts the pad byte.
    // For 1001 stereo frames of 16 bits that is 44 + 4004 + 0 - 8 = 4040.
    const std::uint64_t riffSize = h.size() + data + (data & 1) - 8;
    EXPECT_EQ(wavLayout(c.frames, c.channels, c.format).fileBytes, riffSize + 8);

    ASSERT_EQ(id(h, 0), c.rf64 ? "RF64" : "RIFF");
    EXPECT_EQ(u32(h, 4), c.rf64 ? 0xFFFFFFFFu : riffSize);
    EXPECT_EQ(id(h, 8), "WAVE");
    std::vector<std::string> chunks;
    // Chunks start after the 12 bytes of RIFF id, size and WAVE. The loop steps from one to the
    // next by the stored size, so a wrong size also shows up as a wrong list of names.
    std::size_t at = 12;
    while (at + 8 <= h.size()) {
      const std::string name = id(h, at);
      const std::uint32_t size = u32(h, at + 4);
      chunks.push_back(name);
      if (name == "ds64") {
        // Three 64-bit fields and a 32-bit table length make 3 * 8 + 4 = 28 bytes. The last check
        // expects that table to be empty.
        EXPECT_EQ(size, 28u);
        EXPECT_EQ(u64(h, at + 8), riffSize);
        EXPECT_EQ(u64(h, at + 16), data);
        EXPECT_EQ(u64(h, at + 24), c.frames);
        EXPECT_EQ(u32(h, at + 32), 0u);
      } else if (name == "fact") {
        EXPECT_EQ(size, 4u);
        // With 4294967301 frames the field holds 4294967295, the largest 32-bit value, and not the
        // 5 that plain truncation would leave.
        EXPECT_EQ(u32(h, at + 8), std::min<std::uint64_t>(c.frames, 0xFFFFFFFFu));
      } else if (name == "data") {
        EXPECT_EQ(size, c.rf64 ? 0xFFFFFFFFu : data);
        EXPECT_EQ(at + 8, h.size());  // the samples follow at once
        // The walk must end here: the data size describes samples that are not part of the header,
        // and in RF64 it is only the 0xFFFFFFFF marker.
        break;
      }
      at += 8 + size;
    }
    // The order counts too: ds64 has to come before the other chunks, since it holds the sizes
    // that a reader needs for them.
    std::vector<std::string> expected;
    if (c.rf64) expected.push_back("ds64");
    expected.push_back("fmt ");
    if (isFloat) expected.push_back("fact");
    expected.push_back("data");
    EXPECT_EQ(chunks, expected);
  }
}

// Two ways to give up a finished but uncommitted file, destruction and abandon, must both leave
// the directory empty.
TEST(WavWriter, TheTargetAppearsOnlyOnCommit) {
  test::TempDir dir;
  const fs::path target = dir / "song.wav";
  const std::vector<float> data = ramp(100, 2);
  std::string error;
  {
    WavWriter w;
    ASSERT_TRUE(w.open(target.string(), 44100, 2, WavSampleFormat::Pcm16, 100, error)) << error;
    ASSERT_TRUE(w.write(data.data(), 100, error));
    EXPECT_FALSE(fs::exists(target));
    // The single entry is the temporary file, as the target was just seen to be absent.
    ASSERT_EQ(dir.entries().size(), 1u);
    EXPECT_EQ(fs::path(w.temporaryPath()).parent_path(), dir.path());  // beside the target
    EXPECT_TRUE(fs::exists(w.temporaryPath()));
  }  // destroyed without commit
  EXPECT_TRUE(dir.entries().empty());

  WavWriter w;
  ASSERT_TRUE(w.open(target.string(), 44100, 2, WavSampleFormat::Pcm16, 100, error)) << error;
  ASSERT_TRUE(w.write(data.data(), 100, error));
  w.abandon();
  EXPECT_TRUE(dir.entries().empty());
  // A fresh string, so that text found in it can only come from the refused commit.
  std::string e2;
  EXPECT_FALSE(w.commit(e2));
  EXPECT_FALSE(e2.empty());
}

// The writer accepts all ten frames and is then destroyed uncommitted. The file already at the
// target must keep its three bytes, and the temporary file must go.
TEST(WavWriter, AFailedWriteLeavesAnExistingTargetUntouched) {
  test::TempDir dir;
  const fs::path target = dir / "keep.wav";
  test::writeFile(target, {'o', 'l', 'd'});
  {
    WavWriter w;
    std::string error;
    ASSERT_TRUE(w.open(target.string(), 44100, 2, WavSampleFormat::Pcm16, 10, error)) << error;
    const std::vector<float> data = ramp(10, 2);
    ASSERT_TRUE(w.write(data.data(), 10, error));
  }
  EXPECT_EQ(fs::file_size(target), 3u);
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"keep.wav"});
}

TEST(WavWriter, UnwritableTargetsFailAtOpenWithTheirName) {
  test::TempDir dir;
  test::writeFile(dir / "plain-file", {'x'});
  fs::create_directory(dir / "a-directory");
  // A missing parent, a parent that is a plain file, a target that is a directory, and a name one
  // byte past the usual limit of 255. None of them depends on permission bits, so they fail for a
  // superuser as well. In the last two a temporary file with a shortened name could still be
  // created, so open has to judge the target itself.
  const fs::path cases[] = {dir / "missing-dir" / "out.wav", dir / "plain-file" / "out.wav",
                            dir / "a-directory", dir / std::string(256, 'x')};
  for (const fs::path& p : cases) {
    WavWriter w;
    std::string error;
    EXPECT_FALSE(w.open(p.string(), 44100, 2, WavSampleFormat::Pcm16, 1, error)) << p;
    EXPECT_NE(error.find(p.string()), std::string::npos) << error;
  }
  EXPECT_TRUE(fs::is_directory(dir / "a-directory"));
  // Just the two entries made above: a failed open leaves no temporary file.
  EXPECT_EQ(dir.entries().size(), 2u);
}

TEST(WavWriter, FrameCountsOtherThanAnnounced) {
  test::TempDir dir;
  const std::vector<float> data = ramp(100, 2);
  std::string error;
  {
    // More than announced: refused, the file keeps what fits.
    WavWriter w;
    ASSERT_TRUE(w.open((dir / "more.wav").string(), 44100, 2, WavSampleFormat::Pcm16, 50, error));
    EXPECT_TRUE(w.write(data.data(), 40, error)) << error;
    // 40 + 11 = 51 passes the announced 50 by one frame, so the call fails even though ten of its
    // frames would have fitted.
    EXPECT_FALSE(w.write(data.data(), 11, error));
    EXPECT_NE(error.find("more frames than announced"), std::string::npos) << error;
  }
  {
    // Fewer, into a file: the header is corrected.
    WavWriter w;
    ASSERT_TRUE(w.open((dir / "fewer.wav").string(), 44100, 2, WavSampleFormat::Pcm16, 100, error));
    ASSERT_TRUE(w.write(data.data(), 60, error)) << error;
    ASSERT_TRUE(w.commit(error)) << error;
    const test::WavContents wav = test::readWav(dir / "fewer.wav");
    ASSERT_TRUE(wav.ok);
    EXPECT_EQ(wav.frames, 60);
    // The file is sized for the 60 frames written, 44 + 240 = 284 bytes, not for the 100
    // announced.
    EXPECT_EQ(fs::file_size(dir / "fewer.wav"), wavLayout(60, 2, WavSampleFormat::Pcm16).fileBytes);
  }
  // more.wav is missing because its writer went out of scope without a commit.
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"fewer.wav"});
}

// The largest frame counts that still fit plain WAV's 32-bit sizes, worked
// out by hand: RIFF size = header after the first 8 bytes + data (+ pad)
// must stay within 0xFFFFFFFF.
TEST(WavWriter, TheFormatTurnsRf64JustPastThe32BitSizes) {
  const struct {
    WavSampleFormat format;
    int channels;
    std::uint64_t lastPlainFrames;
    std::uint64_t plainHeader;
  } cases[] = {
      // 36 + 4 n <= 0xFFFFFFFF
      {WavSampleFormat::Pcm16, 2, 1073741814, 44},
      // 36 + 3 n + pad <= 0xFFFFFFFF: n = 1431655753 is odd, its pad byte is one too many
      {WavSampleFormat::Pcm24, 1, 1431655752, 44},
      // fmt of 18 bytes and a fact chunk: 50 + 8 n <= 0xFFFFFFFF
      {WavSampleFormat::Float32, 2, 536870905, 58},
      // extensible fmt of 40 bytes: 60 + 6 n <= 0xFFFFFFFF
      {WavSampleFormat::Pcm16, 3, 715827872, 68},
  };
  // Each limit is tested from both sides. For 16-bit stereo, 36 + 4 * 1073741814 = 4294967292
  // still fits, while one more frame gives 4294967296, one past 0xFFFFFFFF.
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.channels << " channels, " << c.lastPlainFrames);
    const WavLayout plain = wavLayout(c.lastPlainFrames, c.channels, c.format);
    EXPECT_FALSE(plain.rf64);
    EXPECT_EQ(plain.headerBytes, c.plainHeader);
    EXPECT_LE(plain.fileBytes - 8, 0xFFFFFFFFu);
    const WavLayout big = wavLayout(c.lastPlainFrames + 1, c.channels, c.format);
    EXPECT_TRUE(big.rf64);
    EXPECT_EQ(big.headerBytes, c.plainHeader + 36);  // the ds64 chunk
    EXPECT_FALSE(wavLayout(1000, c.channels, c.format).rf64);
    // wavHeader must produce exactly the number of bytes that wavLayout promises, or samples
    // placed by the layout would not start where the header ends.
    EXPECT_EQ(wavHeader(c.lastPlainFrames, 44100, c.channels, c.format).size(), plain.headerBytes);
    EXPECT_EQ(wavHeader(c.lastPlainFrames + 1, 44100, c.channels, c.format).size(),
              big.headerBytes);
  }
}

// Headers on either side of the change, and one of a 25-minute stereo render
// at 768 kHz (about 4.3 GiB), in sparse files of their full length: a reader
// takes each for the frame count written.
TEST(WavWriter, HeadersOfFilesOnBothSidesOf4GiBReadBackWhole) {
  test::TempDir dir;
  const struct {
    std::uint64_t frames;
    int channels;
    int rate;
    bool rf64;
  } cases[] = {{1073741814, 2, 768000, false},
               {1073741815, 2, 768000, true},
               {static_cast<std::uint64_t>(1502) * 768000, 2, 768000, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.frames);
    const fs::path p = dir / "sparse.wav";
    const std::vector<std::uint8_t> h =
        wavHeader(c.frames, c.rate, c.channels, WavSampleFormat::Pcm16);
    test::writeFile(p, h);
    const WavLayout l = wavLayout(c.frames, c.channels, WavSampleFormat::Pcm16);
    ASSERT_EQ(l.rf64, c.rf64);
    // Extends the file to its full length with zeros, which a file system with sparse files stores
    // without using gigabytes of disk.
    fs::resize_file(p, l.fileBytes);
    SF_INFO info{};
    SNDFILE* f = sf_open(p.c_str(), SFM_READ, &info);
    ASSERT_NE(f, nullptr) << sf_strerror(nullptr);
    EXPECT_EQ(info.frames, static_cast<sf_count_t>(c.frames));
    EXPECT_EQ(info.samplerate, c.rate);
    EXPECT_EQ(info.channels, c.channels);
    EXPECT_EQ(info.format & SF_FORMAT_TYPEMASK, c.rf64 ? SF_FORMAT_RF64 : SF_FORMAT_WAV);
    // The last frame is there to read.
    EXPECT_EQ(sf_seek(f, static_cast<sf_count_t>(c.frames) - 1, SEEK_SET),
              static_cast<sf_count_t>(c.frames) - 1);
    // Starts as ones, so the zero expected below must have come from the file.
    short last[2] = {1, 1};
    EXPECT_EQ(sf_readf_short(f, last, 1), 1);
    EXPECT_EQ(last[0], 0);
    sf_close(f);
    // The next case reuses the name, and one huge file at a time is enough.
    fs::remove(p);
  }
}

TEST(WavWriter, TemporaryNamesStayWithinTheNameLimit) {
  // 250 characters here, which become 254 once the cases add the extension.
  const std::string base254(250, 'a');
  const struct {
    std::string target;
    long nameMax;
    std::string expected;
  } cases[] = {
      {"dir/song.wav", 255, "dir/.song.wav.tmp-XXXXXX"},
      {"song.wav", 255, "./.song.wav.tmp-XXXXXX"},
      {"/song.wav", 255, "/.song.wav.tmp-XXXXXX"},
      {"d/" + base254 + ".wav", 255, "d/." + std::string(243, 'a') + ".tmp-XXXXXX"},
      {"d/" + std::string(255, 'b'), 255, "d/." + std::string(243, 'b') + ".tmp-XXXXXX"},
      // A two-byte character that would be cut in half is dropped whole.
      {"d/" + std::string(242, 'c') + "\xC3\xA9z", 255,
       "d/." + std::string(242, 'c') + ".tmp-XXXXXX"},
      {"d/x.wav", 14, "d/.x..tmp-XXXXXX"},
      {"d/song.wav", 14, "d/.so.tmp-XXXXXX"},
  };
  for (const auto& c : cases) {
    // The leading dot and the 11 characters of .tmp-XXXXXX take 12 bytes, which leaves 255 - 12 =
    // 243 for the target's name, or 14 - 12 = 2 under the short limit: song.wav becomes so.
    const std::string p = WavWriter::temporaryPattern(c.target, c.nameMax);
    EXPECT_EQ(p, c.expected) << c.target;
    // The limit applies to the last path component alone, so the directory is cut off before
    // measuring.
    const std::string name = p.substr(p.find_last_of('/') + 1);
    EXPECT_LE(name.size(), static_cast<std::size_t>(c.nameMax)) << c.target;
  }
}

}  // namespace
}  // namespace qnl::host
