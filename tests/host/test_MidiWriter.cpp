/*
 * Checks that what MidiWriter produces is read back unchanged by MidiFile. Events go in through
 * the writer's calls, come out through bytes() or save(), and are compared as a parsed timeline,
 * so the two classes have to agree. Variable-length numbers are compared byte by byte instead.
 */
#include "MidiWriter.h"

#include <gtest/gtest.h>

#include "MidiFile.h"
#include "TestSupport.h"

namespace qnl::host {
namespace {

// Each byte carries seven bits, highest group first, with the top bit set on all but the last:
// 0x2000 is 64 * 128 + 0, hence 0xC0 0x00. The last row is the largest value four bytes can hold.
TEST(MidiWriter, VariableLengthQuantities) {
  const struct {
    std::uint32_t value;
    std::vector<std::uint8_t> bytes;
  } cases[] = {{0, {0x00}},
               {0x40, {0x40}},
               {0x7F, {0x7F}},
               {0x80, {0x81, 0x00}},
               {0x2000, {0xC0, 0x00}},
               {0x3FFF, {0xFF, 0x7F}},
               {0x4000, {0x81, 0x80, 0x00}},
               {0x0FFFFFFF, {0xFF, 0xFF, 0xFF, 0x7F}}};
  for (const auto& c : cases) {
    std::vector<std::uint8_t> out;
    appendVariableLength(out, c.value);
    EXPECT_EQ(out, c.bytes) << c.value;
  }
}

TEST(MidiWriter, WrittenFilesReadBackEventForEvent) {
  MidiWriter w(1, 240);
  const int conductor = w.addTrack();
  const int solo = w.addTrack();
  w.tempo(conductor, 0, 400000);
  w.tempo(conductor, 480, 800000);
  // Added out of order: the writer sorts by tick, keeping the order of ties.
  w.noteOff(solo, 720, 2, 60);
  w.noteOn(solo, 0, 2, 60, 100);
  w.controller(solo, 240, 2, 71, 9);
  w.programChange(solo, 240, 2, 5);
  w.channelPressure(solo, 300, 2, 64);
  // 8292 is 64 * 128 + 100 and is sent low part first, hence the data bytes 100 and 64 below.
  w.pitchBend(solo, 400, 2, 8192 + 100);
  w.setTrackEnd(solo, 1000);

  std::string error;
  const auto file = MidiFile::parse(w.bytes(), error);
  ASSERT_TRUE(file) << error;
  EXPECT_EQ(file->format(), 1);
  EXPECT_EQ(file->ticksPerQuarter(), 240);
  const MidiTimeline tl = file->timeline();
  // The two tempo changes shape the timeline's seconds but are not listed among its events.
  ASSERT_EQ(tl.events.size(), 6u);
  const struct {
    std::uint64_t tick;
    std::uint8_t status, d1, d2;
  } expected[] = {{0, 0x92, 60, 100}, {240, 0xB2, 71, 9},   {240, 0xC2, 5, 0},
                  {300, 0xD2, 64, 0}, {400, 0xE2, 100, 64}, {720, 0x82, 60, 0}};
  for (std::size_t i = 0; i < tl.events.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(tl.events[i].tick, expected[i].tick);
    EXPECT_EQ(tl.events[i].status, expected[i].status);
    EXPECT_EQ(tl.events[i].data1, expected[i].d1);
    EXPECT_EQ(tl.events[i].data2, expected[i].d2);
  }
  EXPECT_EQ(tl.endTick, 1000u);
  // 480 ticks at 0.4 s per quarter, then 520 at 0.8 s.
  EXPECT_NEAR(tl.endSeconds, 0.8 + 520.0 / 240 * 0.8, 1e-12);
}

TEST(MidiWriter, SaveReportsAnUnwritablePath) {
  test::TempDir dir;
  MidiWriter w;
  w.addTrack();
  std::string error;
  EXPECT_FALSE(w.save((dir / "no-such-dir/out.mid").string(), error));
  EXPECT_NE(error.find("cannot write"), std::string::npos);
  // A failed save leaves the writer usable for another path.
  EXPECT_TRUE(w.save((dir / "out.mid").string(), error)) << error;
  EXPECT_TRUE(MidiFile::load((dir / "out.mid").string(), error)) << error;
}

}  // namespace
}  // namespace qnl::host
