/*
 * Feeds hand-built Standard MIDI File bytes to MidiFile and checks the events, times and error
 * texts that come back. Most tests wrap raw track bytes with smf, parse them, stop if parsing
 * failed, then read either the per-track event list or the merged timeline. The per-track list
 * keeps meta and system-exclusive events, while the timeline holds channel events with ticks
 * turned into seconds. Two tables drive parameterised suites, one for timing and one for malformed
 * input. The last test goes through files on disk instead of bytes in memory.
 */
#include "MidiFile.h"

#include <gtest/gtest.h>

#include "TestSupport.h"

namespace qnl::host {
namespace {

using test::Bytes;
using test::smf;

std::optional<MidiFile> parse(const Bytes& data, std::string& error) {
  return MidiFile::parse(data, error);
}

// Each event is a delta time followed by a message, and a message that starts with a byte below
// 0x80 reuses the previous channel status. Deltas add up: 0x60 gives tick 96, then 0x81 0x40 is 1
// * 128 + 64 = 192 and gives tick 288, then 0x10 gives 304.
TEST(MidiFile, RunningStatusCarriesTheLastChannelStatus) {
  // Note on, note on by running status, note off, note off by running status.
  const Bytes track{0x00, 0x90, 0x3C, 0x64, 0x60, 0x3E, 0x50, 0x81, 0x40, 0x80, 0x3C, 0x00,
                    0x00, 0x3E, 0x00, 0x00, 0xC2, 0x05, 0x10, 0x07, 0x00, 0xFF, 0x2F, 0x00};
  std::string error;
  const auto file = parse(smf(0, 96, {track}), error);
  // The fatal form of the check matters, because the lines below dereference the optional.
  ASSERT_TRUE(file) << error;
  const auto& ev = file->tracks().at(0).events;
  ASSERT_EQ(ev.size(), 7u);
  struct Expected {
    std::uint64_t tick;
    std::uint8_t status, d1, d2;
  } expected[] = {
      {0, 0x90, 0x3C, 0x64}, {96, 0x90, 0x3E, 0x50}, {288, 0x80, 0x3C, 0}, {288, 0x80, 0x3E, 0},
      {288, 0xC2, 0x05, 0},  {304, 0xC2, 0x07, 0}};  // one-byte messages by running status too
  // Covers the six channel messages; the seventh event is the end-of-track meta event, checked on
  // its own after the loop. A one-byte message such as 0xC2 must leave data2 at 0.
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(ev[i].kind, MidiTrackEvent::Kind::Channel);
    EXPECT_EQ(ev[i].tick, expected[i].tick);
    EXPECT_EQ(ev[i].status, expected[i].status);
    EXPECT_EQ(ev[i].data1, expected[i].d1);
    EXPECT_EQ(ev[i].data2, expected[i].d2);
  }
  EXPECT_EQ(ev[6].kind, MidiTrackEvent::Kind::Meta);
  EXPECT_EQ(ev[6].metaType, 0x2F);
}

// The track holds six events at ticks 0, 0, 0, 10, 10 and 15. Index 3 is the only channel message,
// so it alone reaches the timeline.
TEST(MidiFile, MetaAndSysExEventsAreKeptWithPayloadsAndLeftOutOfTheTimeline) {
  const Bytes track{0x00, 0xFF, 0x03, 0x04, 'S',  'o',  'l',  'o',   // track name
                    0x00, 0xF0, 0x03, 0x7E, 0x01, 0xF7,              // system exclusive
                    0x00, 0xFF, 0x7F, 0x02, 0x00, 0x41,              // sequencer-specific
                    0x0A, 0x90, 0x40, 0x70, 0x00, 0xF7, 0x01, 0x42,  // escaped bytes
                    0x05, 0xFF, 0x2F, 0x00};
  std::string error;
  const auto file = parse(smf(0, 480, {track}), error);
  ASSERT_TRUE(file) << error;
  const auto& ev = file->tracks().at(0).events;
  ASSERT_EQ(ev.size(), 6u);
  EXPECT_EQ(ev[0].metaType, 0x03);
  EXPECT_EQ(std::string(ev[0].payload.begin(), ev[0].payload.end()), "Solo");
  EXPECT_EQ(ev[1].kind, MidiTrackEvent::Kind::SysEx);
  // The length byte 0x03 is not part of the payload, but the closing 0xF7 is.
  EXPECT_EQ(ev[1].payload, (Bytes{0x7E, 0x01, 0xF7}));
  EXPECT_EQ(ev[2].metaType, 0x7F);
  // An escaped event keeps 0xF7 as its status, which sets it apart from a system-exclusive event
  // that starts with 0xF0.
  EXPECT_EQ(ev[4].status, 0xF7);

  const MidiTimeline tl = file->timeline();
  ASSERT_EQ(tl.events.size(), 1u);
  EXPECT_EQ(tl.events[0].tick, 10u);
  EXPECT_EQ(tl.events[0].status, 0x90);
  EXPECT_EQ(tl.endTick, 15u);  // the end-of-track event ends the music
}

// After the inserted event comes delta 0x00 and then 0x3E, a data byte. If the note-on status 0x90
// survived the event in between, this would parse as a second note; the parser has to reject it
// instead.
TEST(MidiFile, MetaAndSysExCancelRunningStatus) {
  for (const Bytes& between : {Bytes{0x00, 0xFF, 0x01, 0x01, 'x'}, Bytes{0x00, 0xF0, 0x01, 0xF7}}) {
    Bytes track{0x00, 0x90, 0x3C, 0x64};
    track.insert(track.end(), between.begin(), between.end());
    track.insert(track.end(), {0x00, 0x3E, 0x64, 0x00, 0xFF, 0x2F, 0x00});
    std::string error;
    EXPECT_FALSE(parse(smf(0, 96, {track}), error));
    EXPECT_NE(error.find("without a status byte"), std::string::npos) << error;
  }
}

// Deltas of 0x83 0x60 are 3 * 128 + 96 = 480 ticks, one beat at this division. The note track has
// no tempo events of its own, so its times come out right only if the first track's tempo map is
// applied to it.
TEST(MidiFile, TempoChangesFromTheFirstTrackTimeTheOtherTracks) {
  // Track 1: 120 bpm from the start, 240 bpm from tick 960, 60 bpm from 1440.
  const Bytes conductor{0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20,        // 500000
                        0x87, 0x40, 0xFF, 0x51, 0x03, 0x03, 0xD0, 0x90,  // +960: 250000
                        0x83, 0x60, 0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40,  // +480: 1000000
                        0x00, 0xFF, 0x2F, 0x00};
  const Bytes notes{0x83, 0x60, 0x90, 0x3C, 0x64,  // 480
                    0x83, 0x60, 0x3C, 0x00,        // 960
                    0x83, 0x60, 0x3E, 0x64,        // 1440
                    0x83, 0x60, 0x3E, 0x00,        // 1920
                    0x00, 0xFF, 0x2F, 0x00};
  std::string error;
  const auto file = parse(smf(1, 480, {conductor, notes}), error);
  ASSERT_TRUE(file) << error;
  const MidiTimeline tl = file->timeline();
  ASSERT_EQ(tl.events.size(), 4u);
  // One beat per step: 0.5 s at 500000 microseconds per beat, again 0.5 s up to tick 960, then
  // 0.25 s at 250000, then 1 s at 1000000.
  const double expected[] = {0.5, 1.0, 1.25, 2.25};
  for (std::size_t i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(tl.events[i].seconds, expected[i]) << i;
  EXPECT_DOUBLE_EQ(tl.endSeconds, 2.25);
  // Tick 1200 falls between two tempo changes and on no event: 1.0 s up to tick 960, plus 240
  // ticks at the faster tempo, which is 0.125 s.
  EXPECT_DOUBLE_EQ(file->secondsAt(1200), 1.0 + 240 * 250000e-6 / 480);
}

// With no tempo event in the file, 480 ticks at 480 per beat are one beat, expected to last 0.5 s.
TEST(MidiFile, TheDefaultTempoIs120BeatsPerMinute) {
  const Bytes track{0x83, 0x60, 0x90, 0x3C, 0x64, 0x00, 0xFF, 0x2F, 0x00};
  std::string error;
  const auto file = parse(smf(0, 480, {track}), error);
  ASSERT_TRUE(file) << error;
  EXPECT_DOUBLE_EQ(file->timeline().events.at(0).seconds, 0.5);
}

// Both tracks have an event at tick 10. The order of such a tie has to be stable, with the lower
// track index first, so that playback does not depend on how the merge sorts.
TEST(MidiFile, Format1TracksMergeInTimeOrderAndTiesKeepTrackOrder) {
  const Bytes a{0x00, 0x90, 0x30, 0x40, 0x0A, 0x80,
                0x30, 0x00, 0x00, 0xFF, 0x2F, 0x00};  // ticks 0, 10
  const Bytes b{0x05, 0x91, 0x31, 0x40, 0x05, 0x81,
                0x31, 0x00, 0x00, 0xFF, 0x2F, 0x00};  // ticks 5, 10
  std::string error;
  const auto file = parse(smf(1, 96, {a, b}), error);
  ASSERT_TRUE(file) << error;
  const MidiTimeline tl = file->timeline();
  ASSERT_EQ(tl.events.size(), 4u);
  EXPECT_EQ(tl.events[0].status, 0x90);
  EXPECT_EQ(tl.events[1].status, 0x91);
  EXPECT_EQ(tl.events[2].status, 0x80);
  EXPECT_EQ(tl.events[2].track, 0);
  EXPECT_EQ(tl.events[3].status, 0x81);
  EXPECT_EQ(tl.events[3].track, 1);
}

TEST(MidiFile, UnknownChunksAreSkipped) {
  Bytes data = smf(0, 96, {});
  // The header is a four-byte id, a four-byte length and a two-byte format, so the big-endian
  // track count sits in bytes 10 and 11. It has to be raised by hand because the chunks are
  // appended after smf has built the file.
  data[11] = 1;  // one track declared
  // An id the parser does not know, a length of 2 and two bytes of content. The track after it is
  // found only if the length is used to step over the content, and the chunk must not count as the
  // declared track.
  data.insert(data.end(), {'X', 'y', 'z', 'w', 0, 0, 0, 2, 0xAB, 0xCD});
  const Bytes t = test::trackChunk({0x00, 0x90, 0x3C, 0x64, 0x00, 0xFF, 0x2F, 0x00});
  data.insert(data.end(), t.begin(), t.end());
  std::string error;
  const auto file = parse(data, error);
  ASSERT_TRUE(file) << error;
  EXPECT_EQ(file->timeline().events.size(), 1u);
}

// The last argument of smf sets the declared track count where it differs from the number of
// chunks. A bad chunk beyond that count is dropped and counted, and reading goes on to later ones,
// whereas a bad declared track fails the whole parse.
TEST(MidiFile, TrackChunksPastTheDeclaredCountAreReadWhenWhole) {
  const Bytes note{0x00, 0x90, 0x3C, 0x64, 0x00, 0xFF, 0x2F, 0x00};
  const Bytes cut{0x00, 0x90, 0x3C};
  const Bytes garbage{'M', 'T', 'r', 'k', 0, 0, 0, 9, 0x00};  // a chunk longer than the file
  const struct {
    const char* name;
    Bytes data;
    std::size_t tracks;
    // Expected count of dropped track chunks. Three stray bytes are too few to form a chunk
    // header, so they do not count, while a track header that promises 9 bytes and has 1 does.
    int ignored;
    std::size_t notes;
  } cases[] = {
      {"as declared", smf(1, 96, {note, note}), 2, 0, 2},
      {"two more than declared", smf(1, 96, {note, note, note}, 1), 3, 0, 3},
      {"a malformed extra one", smf(1, 96, {note, cut, note}, 1), 2, 1, 2},
      {"format 0 with an extra one", smf(0, 96, {note, note}, 1), 2, 0, 2},
      {"a cut-off chunk after the last",
       [&] {
         Bytes b = smf(0, 96, {note});
         b.insert(b.end(), garbage.begin(), garbage.end());
         return b;
       }(),
       1, 1, 1},
      {"stray bytes after the last chunk",
       [&] {
         Bytes b = smf(0, 96, {note});
         b.insert(b.end(), {0x00, 0x01, 0x02});
         return b;
       }(),
       1, 0, 1},
  };
  for (const auto& c : cases) {
    std::string error;
    const auto file = parse(c.data, error);
    ASSERT_TRUE(file) << c.name << ": " << error;
    EXPECT_EQ(file->tracks().size(), c.tracks) << c.name;
    EXPECT_EQ(file->ignoredTracks(), c.ignored) << c.name;
    EXPECT_EQ(file->timeline().events.size(), c.notes) << c.name;
  }
}

TEST(MidiFile, SmpteDivisionCountsTicksPerFrame) {
  // -25 frames per second, 40 ticks per frame: 1000 ticks per second.
  const int division = (static_cast<std::uint8_t>(-25) << 8) | 40;
  const Bytes track{0x83, 0x74, 0x90, 0x3C, 0x64, 0x00, 0xFF, 0x2F, 0x00};  // tick 500
  std::string error;
  const auto file = parse(smf(0, division, {track}), error);
  ASSERT_TRUE(file) << error;
  EXPECT_EQ(file->smpteFramesPerSecond(), 25);
  EXPECT_EQ(file->smpteTicksPerFrame(), 40);
  EXPECT_DOUBLE_EQ(file->timeline().events.at(0).seconds, 0.5);
}

// Where events land in time: each case a file and the seconds of its channel
// events in timeline order, then of its end.
struct TimingCase {
  const char* name;
  Bytes data;
  // One entry for each channel event, so its size is also the expected event count.
  std::vector<double> seconds;
  double endSeconds;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// TimingCase. Failures then show the case name instead of a dump of the struct.
void PrintTo(const TimingCase& c, std::ostream* os) {
  *os << c.name;
}

class MidiFileTiming : public ::testing::TestWithParam<TimingCase> {};

TEST_P(MidiFileTiming, EventsLandAtTheirSeconds) {
  const TimingCase& c = GetParam();
  std::string error;
  const auto file = parse(c.data, error);
  ASSERT_TRUE(file) << error;
  const MidiTimeline tl = file->timeline();
  ASSERT_EQ(tl.events.size(), c.seconds.size());
  // The tolerance is relative to the expected value, so an expected time of 0.0 has to be met
  // exactly.
  for (std::size_t i = 0; i < c.seconds.size(); ++i)
    EXPECT_NEAR(tl.events[i].seconds, c.seconds[i], 1e-9 * c.seconds[i]) << "event " << i;
  EXPECT_NEAR(tl.endSeconds, c.endSeconds, 1e-9 * c.endSeconds);
}

constexpr int smpte(int framesPerSecond, int ticksPerFrame) {
  // 256 minus the rate is the two's-complement byte of the negative rate: 24 gives 232, or 0xE8,
  // in the high byte.
  return ((256 - framesPerSecond) << 8) | ticksPerFrame;
}

// A note on and off at the given delta times (one byte each, below 0x80).
Bytes noteAfter(std::uint8_t onDelta, std::uint8_t offDelta) {
  // The limit of 0x80 exists because a set high bit would make the delta run on into the status
  // byte. The second delta counts from the note on, not from the start of the track.
  return {onDelta, 0x90, 0x3C, 0x64, offDelta, 0x80, 0x3C, 0x00, 0x00, 0xFF, 0x2F, 0x00};
}

// Smpte24 runs at 24 * 10 = 240 ticks per second, so tick 96 is 0.4 s and tick 216 is 0.9 s.
// Smpte29_97 reaches 120 ticks = 30 frames, and 30 * 1001 / 30000 is 1.001 s. FourByteDeltaTime
// has 2097152 / 512 = 4096 beats at the default 0.5 s, which is 2048 s. The case names become test
// names, so they must be unique and use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, MidiFileTiming,
    ::testing::Values(
        // SMPTE: frames per second times ticks per frame, tempo events ignored.
        TimingCase{"Smpte24", smf(0, smpte(24, 10), {noteAfter(0x60, 0x78)}), {0.4, 0.9}, 0.9},
        TimingCase{"Smpte25",
                   smf(0, smpte(25, 40),
                       {{0x00, 0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40,  // ignored
                         0x83, 0x74, 0x90, 0x3C, 0x64, 0x00, 0xFF, 0x2F, 0x00}}),
                   {0.5},
                   0.5},
        // 29.97 frames per second (30000 / 1001): 120 ticks of 4 per frame.
        TimingCase{
            "Smpte29_97", smf(0, smpte(29, 4), {noteAfter(0x78, 0x78)}), {1.001, 2.002}, 2.002},
        TimingCase{"Smpte30", smf(0, smpte(30, 80), {noteAfter(0x78, 0x78)}), {0.05, 0.1}, 0.1},
        // Format 1: a tempo change in the second track times the first track too.
        TimingCase{"TempoInSecondTrack",
                   smf(1, 480,
                       {{0x83, 0x60, 0x90, 0x3C, 0x64,  // 480: 0.5 s at 120 bpm
                         0x83, 0x60, 0x80, 0x3C, 0x00,  // 960: + 0.25 s at 240 bpm
                         0x00, 0xFF, 0x2F, 0x00},
                        {0x83, 0x60, 0xFF, 0x51, 0x03, 0x03, 0xD0, 0x90,  // 480: 250000
                         0x83, 0x60, 0x91, 0x3E, 0x64,                    // 960
                         0x00, 0xFF, 0x2F, 0x00}}),
                   {0.5, 0.75, 0.75},
                   0.75},
        // Two tempo changes on one tick: the later holds.
        TimingCase{"TwoTempoChangesOnOneTick",
                   smf(0, 480, {{0x00, 0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40,  // 0: 1000000
                                 0x00, 0xFF, 0x51, 0x03, 0x03, 0xD0, 0x90,  // 0: 250000 holds
                                 0x83, 0x60, 0x90, 0x3C, 0x64,              // 480: 0.25 s
                                 0x00, 0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40,  // 480: 1000000
                                 0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20,  // 480: 500000 holds
                                 0x83, 0x60, 0x80, 0x3C, 0x00,              // 960: + 0.5 s
                                 0x00, 0xFF, 0x2F, 0x00}}),
                   {0.25, 0.75},
                   0.75},
        // Whatever follows end-of-track in its chunk is not read, not even
        // bytes that would be an error.
        TimingCase{
            "BytesAfterEndOfTrackIgnored",
            smf(0, 480, {{0x83, 0x60, 0x90, 0x3C, 0x64, 0x83, 0x60, 0xFF, 0x2F, 0x00,  // end 960
                          0x83, 0x60, 0x80, 0x3C, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xF5}}),
            {0.5},
            1.0},
        // A delta time of four bytes: 0x81 0x80 0x80 0x00 is 2^21 ticks.
        TimingCase{"FourByteDeltaTime",
                   smf(0, 512,
                       {{0x00, 0x90, 0x3C, 0x64, 0x81, 0x80, 0x80, 0x00, 0x80, 0x3C, 0x00, 0x00,
                         0xFF, 0x2F, 0x00}}),
                   {0.0, 2048.0},
                   2048.0}),
    [](const ::testing::TestParamInfo<TimingCase>& info) { return std::string(info.param.name); });

struct MalformedCase {
  const char* name;
  Bytes data;
  // Matched as a substring, so the parser may word the rest of its message freely, but changing
  // this part breaks the case.
  const char* message;  // part of the expected error
};

class MidiFileMalformed : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(MidiFileMalformed, GivesAOneLineError) {
  std::string error;
  EXPECT_FALSE(MidiFile::parse(GetParam().data, error));
  EXPECT_NE(error.find(GetParam().message), std::string::npos) << error;
  EXPECT_EQ(error.find('\n'), std::string::npos);
}

const Bytes kEnd{0x00, 0xFF, 0x2F, 0x00};
// Takes its argument by value so that it can append to its own copy. An empty argument gives a
// valid track with nothing but its end, which lets header cases fail for the header alone.
Bytes withEnd(Bytes b) {
  b.insert(b.end(), kEnd.begin(), kEnd.end());
  return b;
}

// Cases wrapped in withEnd have a complete track around one fault; the bare ones stop in the
// middle of an event on purpose. DeltaCut ends on 0x81, whose high bit promises another byte, and
// DeltaTooLong sets that bit on four bytes in a row. Format0TwoTracks declares both of its tracks,
// unlike the accepted format 0 file with an undeclared extra one.
INSTANTIATE_TEST_SUITE_P(
    Cases, MidiFileMalformed,
    ::testing::Values(
        MalformedCase{"Empty", {}, "no MThd"},
        MalformedCase{"NotMidi", {'R', 'I', 'F', 'F', 0, 0, 0, 0}, "no MThd"},
        MalformedCase{"HeaderCut", {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0}, "header"},
        MalformedCase{"HeaderTooShort", {'M', 'T', 'h', 'd', 0, 0, 0, 4, 0, 0, 0, 1}, "header"},
        MalformedCase{"TrackMissing", smf(0, 96, {}, 1), "0 of 1 tracks"},
        MalformedCase{"SecondTrackMissing", smf(1, 96, {withEnd({})}, 2), "1 of 2 tracks"},
        MalformedCase{"Format2", smf(2, 96, {withEnd({})}), "format 2"},
        MalformedCase{"Format0TwoTracks", smf(0, 96, {withEnd({}), withEnd({})}), "expected 1"},
        MalformedCase{"NoTracks", smf(1, 96, {}), "no tracks"},
        MalformedCase{"ZeroDivision", smf(0, 0, {withEnd({})}), "division"},
        MalformedCase{"BadSmpteRate",
                      smf(0, (static_cast<std::uint8_t>(-23) << 8) | 4, {withEnd({})}), "SMPTE"},
        MalformedCase{"DeltaCut", smf(0, 96, {{0x81}}), "truncated delta"},
        MalformedCase{"DeltaTooLong",
                      smf(0, 96, {{0x81, 0x81, 0x81, 0x81, 0x01, 0x90, 0x3C, 0x64}}),
                      "longer than 4"},
        MalformedCase{"EventMissing", smf(0, 96, {{0x00}}), "truncated event"},
        MalformedCase{"NoStatus", smf(0, 96, {withEnd({0x00, 0x3C, 0x64})}), "without a status"},
        MalformedCase{"ChannelMessageCut", smf(0, 96, {{0x00, 0x90, 0x3C}}), "truncated channel"},
        MalformedCase{"DataByteHighBit", smf(0, 96, {withEnd({0x00, 0x90, 0x3C, 0x90})}),
                      "high bit"},
        MalformedCase{"SystemCommonInFile", smf(0, 96, {withEnd({0x00, 0xF2, 0x00, 0x00})}),
                      "not allowed"},
        MalformedCase{"MetaPastEnd", smf(0, 96, {{0x00, 0xFF, 0x01, 0x05, 'a'}}), "past the end"},
        MalformedCase{"SysExPastEnd", smf(0, 96, {{0x00, 0xF0, 0x09, 0x01}}), "past the end"},
        MalformedCase{"TempoWrongLength",
                      smf(0, 96, {withEnd({0x00, 0xFF, 0x51, 0x02, 0x07, 0xA1})}), "tempo"},
        MalformedCase{"TempoZero", smf(0, 96, {withEnd({0x00, 0xFF, 0x51, 0x03, 0, 0, 0})}),
                      "tempo of 0"}),
    [](const auto& info) { return std::string(info.param.name); });

// The header still declares two tracks and each chunk its full length, so any shorter prefix falls
// short of one of them. This includes the cut exactly between the two tracks, where what remains
// is well formed but one track too few.
TEST(MidiFile, EveryTruncationOfAValidFileIsAnError) {
  const Bytes conductor{0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0x00, 0xFF, 0x2F, 0x00};
  const Bytes notes{0x00, 0x90, 0x3C, 0x64, 0x60, 0x3E, 0x64, 0x81, 0x40, 0x80, 0x3C,
                    0x00, 0x00, 0xF0, 0x02, 0x01, 0xF7, 0x00, 0xFF, 0x2F, 0x00};
  const Bytes full = smf(1, 96, {conductor, notes});
  std::string error;
  ASSERT_TRUE(MidiFile::parse(full, error)) << error;
  for (std::size_t n = 0; n < full.size(); ++n) {
    const Bytes cut(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(n));
    // Without this, a message left from the previous length would satisfy the check that an error
    // was reported.
    error.clear();
    EXPECT_FALSE(MidiFile::parse(cut, error)) << n;
    EXPECT_FALSE(error.empty()) << n;
  }
}

TEST(MidiFile, LoadReportsMissingAndUnreadableFiles) {
  test::TempDir dir;
  std::string error;
  EXPECT_FALSE(MidiFile::load((dir / "missing.mid").string(), error));
  EXPECT_NE(error.find("not found"), std::string::npos) << error;
  // A directory exists but holds no MIDI data, so it has to give a different message from a
  // missing path.
  EXPECT_FALSE(MidiFile::load(dir.path().string(), error));
  EXPECT_NE(error.find("not a MIDI file"), std::string::npos) << error;

  test::writeFile(dir / "bad.mid", {'M', 'T', 'h', 'd'});
  EXPECT_FALSE(MidiFile::load((dir / "bad.mid").string(), error));
  // The parser sees only bytes, so the file name in the message has to be added by load.
  EXPECT_NE(error.find("bad.mid"), std::string::npos) << error;

  test::writeFile(dir / "good.mid", smf(0, 96, {withEnd({0x00, 0x90, 0x3C, 0x64})}));
  EXPECT_TRUE(MidiFile::load((dir / "good.mid").string(), error)) << error;
}

}  // namespace
}  // namespace qnl::host
