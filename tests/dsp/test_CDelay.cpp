/*
 * Feeds impulses, tones and noise through the mono, stereo and mono-to-stereo forms of CDelay and
 * also reads its rings, length and position directly. The constructor argument bounds the ring
 * size, and the rate picks the echo length within it, a higher rate giving a shorter echo. Rings
 * and position carry over from call to call, so cutting a signal into other blocks must not change
 * the output. Many comparisons are exact, so the forms have to do the same arithmetic to the last
 * bit.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "CDelay.h"
#include "SignalTestSupport.h"

using namespace signal_test;

namespace {

// Mono form over a whole buffer.
std::vector<float> runMono(CDelay& d, const std::vector<float>& x, int block) {
  std::vector<float> in = x, out(x.size());
  const int n = static_cast<int>(x.size());
  for (int pos = 0; pos < n; pos += block)
    d.Delay(in.data() + pos, out.data() + pos, std::min(block, n - pos));
  return out;
}

std::vector<float> impulse(int n) {
  std::vector<float> x(n, 0.0f);
  x[0] = 1.0f;
  return x;
}

}  // namespace

TEST(CDelay, LengthFromRate) {
  CDelay d(1000.0f);
  EXPECT_EQ(d.maxLength, 1000);
  EXPECT_EQ(d.length, 0);
  struct Case {
    float rate;
    int length;
  };
  // The longest delay is one sample less than the ring, 999 of 1000, and the length falls as the
  // rate rises.
  const Case cases[] = {
      {0.5f, 499},
      {0.0f, 999},
      {1.0f, 0},
      // Outside 0 to 1 the rate is held at the nearer end.
      {-1.0f, 999},
      {2.0f, 0},
  };
  for (const Case& k : cases) {
    d.SetRate(k.rate);
    EXPECT_EQ(d.length, k.length) << k.rate;
    EXPECT_EQ(d.position, 0);
  }
}

// Depth 1, no feedback: the impulse at once (dry) and again `length` samples
// later; a length of 0 or 1 is a delay of one sample.
TEST(CDelay, ImpulseComesBackAfterTheLength) {
  struct Case {
    float rate;
    int delay;
  };
  for (const Case k : {Case{0.5f, 499}, Case{0.0f, 999}, Case{1.0f, 1}, Case{0.999f, 1}}) {
    CDelay d(1000.0f);
    d.SetDepth(1.0f);
    d.SetFeedback(0.0f);
    d.SetRate(k.rate);
    // Blocks of 64 put the echo at 499 inside the eighth block, and 3000 samples leave room for a
    // second echo at 998, which must not come without feedback.
    const std::vector<float> y = runMono(d, impulse(3000), 64);
    EXPECT_EQ(y[0], 1.0f);
    for (int i = 1; i < 3000; ++i)
      ASSERT_EQ(y[i], i == k.delay ? 1.0f : 0.0f) << k.rate << " at " << i;
  }
}

TEST(CDelay, FeedbackHalvesEachRepeat) {
  CDelay d(1000.0f);
  d.SetDepth(1.0f);
  d.SetFeedback(0.5f);
  d.SetRate(0.9f);  // 99 samples
  const std::vector<float> y = runMono(d, impulse(1000), 1000);
  for (int k = 1; k < 10; ++k) {
    // The first echo is not yet scaled by the feedback: 1 at sample 99, 0.5 at 198, 0.25 at 297.
    EXPECT_FLOAT_EQ(y[k * 99], std::pow(0.5f, k - 1)) << k;
    EXPECT_EQ(y[k * 99 + 1], 0.0f);
  }
}

TEST(CDelay, ThreeFormsAgree) {
  const int n = 4000;
  std::vector<float> l(n), r(n);
  for (int i = 0; i < n; ++i)
    l[i] = static_cast<float>(std::sin(i * 0.01)), r[i] = static_cast<float>(std::cos(i * 0.03));
  auto make = [] {
    // At rate 0.25 the length is about 449 samples, so the 4000 samples go round the rings several
    // times.
    auto d = std::make_unique<CDelay>(600.0f);
    d->SetDepth(0.6f);
    d->SetFeedback(0.7f);
    d->SetRate(0.25f);
    return d;
  };
  auto stereo = make(), monoStereo = make(), mono = make(), right = make();
  std::vector<float> sl = l, sr = r;
  float* io[2] = {sl.data(), sr.data()};
  // Input and output share buffers here, so each input sample must be read before the output
  // overwrites it.
  stereo->Delay(io, io, n);  // in place
  std::vector<float> ml(n), mr(n);
  float* out[2] = {ml.data(), mr.data()};
  monoStereo->Delay(l.data(), out, n);
  const std::vector<float> m = runMono(*mono, l, 100);
  const std::vector<float> mright = runMono(*right, r, 100);
  for (int i = 0; i < n; ++i) {
    ASSERT_EQ(sl[i], m[i]);
    ASSERT_EQ(sr[i], mright[i]);  // the right ring is independent of the left
    ASSERT_EQ(ml[i], m[i]);
    ASSERT_EQ(mr[i], m[i]);
  }
}

TEST(CDelay, SetFrequenciesGrowsOrClears) {
  CDelay d(1000.0f);
  d.SetDepth(1.0f);
  d.SetFeedback(0.9f);
  d.SetRate(0.5f);
  // Fills the line with non-zero values; without them the zero checks below would pass on rings
  // that were never cleared.
  runMono(d, std::vector<float>(800, 1.0f), 800);
  float* const before = d.leftRing;
  d.SetFrequencies(500.0f);  // smaller: same rings, cleared
  EXPECT_EQ(d.leftRing, before);
  EXPECT_EQ(d.maxLength, 1000);
  // size takes the new request while maxLength keeps describing the rings that are really
  // allocated.
  EXPECT_EQ(d.size, 500.0f);
  for (int i = 0; i < d.maxLength; ++i)
    ASSERT_TRUE(d.leftRing[i] == 0.0f && d.rightRing[i] == 0.0f);
  d.SetFrequencies(4000.5f);  // larger: new rings of the new length
  EXPECT_EQ(d.maxLength, 4000);
  for (int i = 0; i < d.maxLength; ++i)
    ASSERT_TRUE(d.leftRing[i] == 0.0f && d.rightRing[i] == 0.0f);
  // The length is chosen again from the new maximum, 4000 - 1 = 3999. Depth was not set again, so
  // the full echo at 3999 also shows that it survives the growth.
  d.SetRate(0.0f);
  EXPECT_EQ(d.length, 3999);
  const std::vector<float> y = runMono(d, impulse(5000), 512);
  EXPECT_EQ(y[3999], 1.0f);
}

TEST(CDelay, ClearBufferSilencesTheLine) {
  CDelay d(300.0f);
  d.SetDepth(1.0f);
  d.SetFeedback(0.8f);
  d.SetRate(0.5f);
  runMono(d, std::vector<float>(300, 1.0f), 300);
  d.ClearBuffer();
  // With silence going in, anything left in the rings would be heard within one pass of about 149
  // samples.
  const std::vector<float> y = runMono(d, std::vector<float>(1000, 0.0f), 100);
  for (float v : y) ASSERT_EQ(v, 0.0f);
}

// Degenerate sizes and blocks still give a defined one-sample delay.
TEST(CDelay, TinyMaximumAndEmptyBlocks) {
  for (float maximum : {0.0f, 0.5f, 1.0f, -10.0f}) {
    CDelay d(maximum);
    EXPECT_GE(d.maxLength, 1) << maximum;
    d.SetDepth(1.0f);
    d.SetFeedback(0.0f);
    d.SetRate(0.0f);
    EXPECT_EQ(d.length, 0);
    const std::vector<float> y = runMono(d, impulse(10), 1);
    EXPECT_EQ(y[0], 1.0f);
    EXPECT_EQ(y[1], 1.0f);
    EXPECT_EQ(y[2], 0.0f);
    // The casts select the mono form, since a bare nullptr would fit the other overloads as well.
    // With zero frames neither pointer may be read.
    d.Delay(static_cast<float*>(nullptr), static_cast<float*>(nullptr), 0);
    EXPECT_EQ(d.position, 0);
  }
}

// Before the owner's settings the delay is defined: no wet signal.
TEST(CDelay, UnsetDelayPassesTheInput) {
  CDelay d(100.0f);
  const std::vector<float> x = impulse(300);
  EXPECT_EQ(runMono(d, x, 50), x);
}

TEST(CDelay, BlockSizeDoesNotChangeOutput) {
  const int n = 30000;
  std::vector<float> x(n);
  // The factor is 1 for the first half and 0 after it, so the second half compares the feedback
  // tail alone.
  for (int i = 0; i < n; ++i) x[i] = static_cast<float>(std::sin(i * 0.02)) * (i < 15000);
  auto make = [] {
    auto d = std::make_unique<CDelay>(4410.0f);
    d->SetDepth(0.5f);
    d->SetFeedback(0.6f);
    d->SetRate(0.3f);
    return d;
  };
  auto ref = make();
  const std::vector<float> whole = runMono(*ref, x, n);
  // The length is about 3086 samples, so a block of 8192 wraps round the ring more than once
  // within a single call, while a block of 1 relies wholly on the state kept between calls.
  for (int block : {1, 64, 512, 8192}) {
    auto d = make();
    ASSERT_EQ(runMono(*d, x, block), whole) << block;
  }
}

class CDelayRates : public ::testing::TestWithParam<float> {};

// Long feedback tail after a burst: ring values flush to zero instead of
// decaying through the denormal range, well within a minute (after which
// nothing can change).
TEST_P(CDelayRates, TailFlushesToZeroWithoutDenormals) {
  const float sr = GetParam();
  CDelay d(sr);  // one second
  d.SetDepth(1.0f);
  d.SetFeedback(0.95f);
  d.SetRate(0.99f);  // about 10 ms
  // A ring value is at most 4 / (1 - 0.95) = 80. Losing 5 percent every 10 ms, it needs about 18 s
  // to fall to the smallest normal float, so 60 s is ample.
  for (BurstThenSilence feed(sr, 60, 512, 4.0f, 8, RightInput::Negated); feed.next();) {
    // Taken before the call, because Delay moves the position on and the slots it wrote are
    // counted from here.
    const int p0 = d.position;
    d.Delay(feed.io(), feed.io(), feed.block());
    int bad = feed.abnormalOutputs();
    for (int i = 0; i < feed.block(); ++i) {
      // At 22050 and 44100 Hz the loop is shorter than the block, so the index wraps and some
      // slots are checked twice.
      const int p = (p0 + i) % d.length;
      bad += abnormal(d.leftRing[p]) + abnormal(d.rightRing[p]);
    }
    ASSERT_EQ(bad, 0) << "at " << feed.time() << " s";
    // Scanning whole rings is slow, so it is done once in 32 blocks, about every 0.37 s at 44100
    // Hz, and only after the burst, when no new input can refill them.
    if (!feed.inBurst() && (feed.done() / feed.block()) % 32 == 0) {
      bool silent = true;
      for (int i = 0; i < d.maxLength && silent; ++i)
        silent = d.leftRing[i] == 0.0f && d.rightRing[i] == 0.0f;
      if (silent) break;
    }
  }
  // This also runs when the feed ended without the early exit, so a tail that never reached exact
  // zero fails here.
  for (int i = 0; i < d.maxLength; ++i)
    ASSERT_TRUE(d.leftRing[i] == 0.0f && d.rightRing[i] == 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Rates, CDelayRates,
                         ::testing::Values(22050.0f, 44100.0f, 96000.0f, 192000.0f));
