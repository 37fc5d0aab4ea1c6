#include "WavWriter.h"

#include <gtest/gtest.h>

#include <sndfile.h>

#include <filesystem>

#include "TestSupport.h"

namespace qnl::host {
namespace {

namespace fs = std::filesystem;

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
    float tolerance;
  } cases[] = {{WavSampleFormat::Pcm16, SF_FORMAT_PCM_16, 1.0f / 32768},
               {WavSampleFormat::Pcm24, SF_FORMAT_PCM_24, 1.0f / 8388608},
               {WavSampleFormat::Float32, SF_FORMAT_FLOAT, 0.0f}};
  for (const auto& c : cases) {
    test::TempDir dir;
    const fs::path target = dir / "out.wav";
    const std::vector<float> data = ramp(1000, 2);
    WavWriter w;
    std::string error;
    ASSERT_TRUE(w.open(target.string(), 48000, 2, c.format, error)) << error;
    ASSERT_TRUE(w.write(data.data(), 600, error)) << error;
    ASSERT_TRUE(w.write(data.data() + 1200, 400, error)) << error;
    EXPECT_EQ(w.framesWritten(), 1000u);
    ASSERT_TRUE(w.commit(error)) << error;

    const test::WavContents wav = test::readWav(target);
    ASSERT_TRUE(wav.ok);
    EXPECT_EQ(wav.sampleRate, 48000);
    EXPECT_EQ(wav.channels, 2);
    EXPECT_EQ(wav.frames, 1000);
    EXPECT_EQ(wav.format & SF_FORMAT_TYPEMASK, SF_FORMAT_WAV);
    EXPECT_EQ(wav.format & SF_FORMAT_SUBMASK, c.subtype);
    for (std::size_t i = 0; i < data.size(); ++i)
      ASSERT_NEAR(wav.samples[i], data[i], c.tolerance) << i;
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"out.wav"});
  }
}

TEST(WavWriter, PcmOutputClipsAtFullScale) {
  test::TempDir dir;
  const float data[] = {2.0f, -3.0f, 0.5f};
  WavWriter w;
  std::string error;
  ASSERT_TRUE(w.open((dir / "clip.wav").string(), 44100, 1, WavSampleFormat::Pcm16, error))
      << error;
  ASSERT_TRUE(w.write(data, 3, error));
  ASSERT_TRUE(w.commit(error)) << error;
  const test::WavContents wav = test::readWav(dir / "clip.wav");
  ASSERT_TRUE(wav.ok);
  EXPECT_NEAR(wav.samples[0], 1.0f, 1e-4);
  EXPECT_NEAR(wav.samples[1], -1.0f, 1e-4);
  EXPECT_NEAR(wav.samples[2], 0.5f, 1e-4);
}

TEST(WavWriter, TheTargetAppearsOnlyOnCommit) {
  test::TempDir dir;
  const fs::path target = dir / "song.wav";
  const std::vector<float> data = ramp(100, 2);
  std::string error;
  {
    WavWriter w;
    ASSERT_TRUE(w.open(target.string(), 44100, 2, WavSampleFormat::Pcm16, error)) << error;
    ASSERT_TRUE(w.write(data.data(), 100, error));
    EXPECT_FALSE(fs::exists(target));
    ASSERT_EQ(dir.entries().size(), 1u);
    EXPECT_EQ(fs::path(w.temporaryPath()).parent_path(), dir.path());  // beside the target
    EXPECT_TRUE(fs::exists(w.temporaryPath()));
  }  // destroyed without commit
  EXPECT_TRUE(dir.entries().empty());

  WavWriter w;
  ASSERT_TRUE(w.open(target.string(), 44100, 2, WavSampleFormat::Pcm16, error)) << error;
  ASSERT_TRUE(w.write(data.data(), 100, error));
  w.abandon();
  EXPECT_TRUE(dir.entries().empty());
  std::string e2;
  EXPECT_FALSE(w.commit(e2));
  EXPECT_FALSE(e2.empty());
}

TEST(WavWriter, AFailedWriteLeavesAnExistingTargetUntouched) {
  test::TempDir dir;
  const fs::path target = dir / "keep.wav";
  test::writeFile(target, {'o', 'l', 'd'});
  {
    WavWriter w;
    std::string error;
    ASSERT_TRUE(w.open(target.string(), 44100, 2, WavSampleFormat::Pcm16, error)) << error;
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
  const fs::path cases[] = {dir / "missing-dir" / "out.wav", dir / "plain-file" / "out.wav"};
  for (const fs::path& p : cases) {
    WavWriter w;
    std::string error;
    EXPECT_FALSE(w.open(p.string(), 44100, 2, WavSampleFormat::Pcm16, error)) << p;
    EXPECT_NE(error.find(p.string()), std::string::npos) << error;
  }
  // A directory as target: open succeeds (the temporary file goes beside
  // it), the rename onto the directory fails and nothing is left behind.
  WavWriter w;
  std::string error;
  ASSERT_TRUE(w.open((dir / "a-directory").string(), 44100, 1, WavSampleFormat::Pcm16, error))
      << error;
  const float s = 0.0f;
  ASSERT_TRUE(w.write(&s, 1, error));
  EXPECT_FALSE(w.commit(error));
  EXPECT_TRUE(fs::is_directory(dir / "a-directory"));
  EXPECT_EQ(dir.entries().size(), 2u);
}

}  // namespace
}  // namespace qnl::host
