// Odd, malformed and excessive MIDI input. Each check ends with sustain off
// and all-notes-off on every channel, after which the plug-in must fall silent.

#include <climits>

#include "PluginConformance.h"

namespace qnl::conformance {
namespace {

// Drives running instances with MIDI input that ranges from plain to broken and checks two things:
// the output stays sane, and the sound can still be stopped. A check takes an instance from
// start(), fills a MidiEventList, hands it over with processEvents or through renderReplacing, and
// renders before the next list follows. SignalStats collects the result, often merged over many
// blocks, so that a single bad sample anywhere still counts. Lists are reused, so each refill has
// to clear the previous events first. The random cases draw from the fixture's random_.
QNL_CONFORMANCE_SUITE(MidiRobustness);

constexpr double kRate = 44100.0;
constexpr int32_t kBlock = 512;

// A note-off message proper (0x8n with a release velocity, not a note-on
// of velocity 0) ends the note on each channel the plug-in plays on.
TEST_P(MidiRobustness, NoteOffMessagesEndTheNoteOnEveryChannel) {
  // One bit per MIDI channel: bit 0 stands for channel 0, bit 9 for channel 9. An empty mask would
  // skip the whole loop and pass without testing anything, hence the assertion.
  const uint32_t channels = listenedChannels();
  ASSERT_NE(channels, 0u) << where("plays on no channel");
  for (int channel = 0; channel < 16; ++channel) {
    if ((channels & (1u << channel)) == 0) continue;
    // A fresh instance for each channel, so a note left hanging on one channel cannot be blamed on
    // the next.
    auto plugin = start(kRate, kBlock);
    ASSERT_TRUE(plugin);
    MidiEventList events(4);
    noteOn(events, 0, channel, 60);
    // 11025 frames are a quarter of a second at 44.1 kHz. The note must be heard first, otherwise
    // the silence checked below would prove nothing.
    const SignalStats held = renderReplacing(*plugin, 11025, &events);
    ASSERT_GT(held.peak(), SignalStats::kAudible) << where("channel " + std::to_string(channel));
    events.clear();
    // The low four bits of the status byte carry the channel: channel 9 gives 0x89.
    events.addMidi(100, static_cast<uint8_t>(0x80 | channel), 60, 64);
    plugin->processEvents(events);
    SignalStats tail;
    EXPECT_TRUE(renderUntilSilent(*plugin, kRate, 10.0, tail))
        << where("still sounding 10 s after a note-off on channel " + std::to_string(channel) +
                 " (peak " + std::to_string(tail.peak()) + ")");
    EXPECT_TRUE(tail.sane()) << where(tail.describe());
  }
}

TEST_P(MidiRobustness, EveryStatusByteWithAnyDataBytes) {
  auto plugin = start(kRate, kBlock);
  ASSERT_TRUE(plugin);
  std::uniform_int_distribution<int> anyByte(0, 255);
  std::uniform_int_distribution<int32_t> anyOffset(0, kBlock - 1);
  MidiEventList events(64);
  SignalStats stats;
  // Every byte as the first byte of an event: 0x00 to 0x7F are running-status
  // leftovers, data bytes may have the top bit set.
  for (int status = 0; status < 256; ++status) {
    events.clear();
    for (int k = 0; k < 8; ++k) {
      // The first four events of each status keep both data bytes within 0 to 127. In the last
      // four the first data byte may be anything and the second has its top bit set, so it lies
      // between 0x80 and 0xFF.
      const bool plain = k < 4;
      events.addMidi(
          anyOffset(random_), static_cast<uint8_t>(status),
          static_cast<uint8_t>(plain ? anyByte(random_) & 0x7F : anyByte(random_)),
          static_cast<uint8_t>(plain ? anyByte(random_) & 0x7F : anyByte(random_) | 0x80));
    }
    plugin->processEvents(events);
    const SignalStats part = renderBlock(*plugin, kBlock);
    stats.merge(part);
    // Checked per status, not on the merged stats, so that the message names the status byte after
    // which the output first went wrong.
    ASSERT_TRUE(part.sane()) << where("after events with status byte " + std::to_string(status) +
                                      ": " + part.describe());
  }
  expectSilentAfterAllNotesOff(*plugin, kRate, "every status byte");
}

TEST_P(MidiRobustness, LowestAndHighestNotesWithEveryParameterSetting) {
  const int channel = firstListenedChannel();
  // Whatever parameter transposes the instrument, some of these settings
  // put notes 0 and 127 at its extremes.
  for (const double rate : {22050.0, 44100.0, 192000.0}) {
    auto plugin = start(rate, kBlock);
    ASSERT_TRUE(plugin);
    const int32_t n = plugin->numParams();
    // 20 ms at each rate: 441 frames at 22050 Hz, 882 at 44100 Hz and 3840 at 192000 Hz. Short
    // renders keep the run time bearable, as the loops below multiply quickly.
    const int32_t frames = static_cast<int32_t>(rate * 0.02);
    for (int32_t i = -1; i < n; ++i) {
      // i == -1: every parameter at once.
      for (const float v : {0.0f, 0.25f, 0.5f, 0.75f, 1.0f}) {
        // At 22050 and 192000 Hz only the pass with i == -1 runs. At 44100 Hz each parameter is
        // also moved on its own, which makes 5 * (n + 1) settings with two notes each.
        if (rate != 44100.0 && i >= 0) continue;  // single parameters at one rate only
        // The values are read before the change and put back after both notes. Without that, a
        // single-parameter pass would inherit the extremes of the passes before it.
        std::vector<float> before(static_cast<std::size_t>(n));
        for (int32_t j = 0; j < n; ++j)
          before[static_cast<std::size_t>(j)] = plugin->getParameter(j);
        for (int32_t j = 0; j < n; ++j)
          if (i < 0 || j == i) plugin->setParameter(j, v);
        for (const int note : {0, 127}) {
          MidiEventList events(4);
          noteOn(events, 0, channel, note, 127);
          SignalStats stats = renderReplacing(*plugin, frames, &events);
          events.clear();
          noteOff(events, 0, channel, note);
          // The block after the note-off is part of the check, so a release that blows up is
          // caught as well as an attack.
          stats.merge(renderReplacing(*plugin, frames, &events));
          ASSERT_TRUE(stats.sane())
              << where("note " + std::to_string(note) + " at " +
                       std::to_string(static_cast<int>(rate)) + " Hz with " +
                       (i < 0 ? std::string("every parameter") : "parameter " + std::to_string(i)) +
                       " at " + std::to_string(v) + ": " + stats.describe());
        }
        for (int32_t j = 0; j < n; ++j)
          plugin->setParameter(j, before[static_cast<std::size_t>(j)]);
      }
    }
    expectSilentAfterAllNotesOff(*plugin, rate, "notes 0 and 127");
  }
}

TEST_P(MidiRobustness, PitchBendExtremes) {
  const int channel = firstListenedChannel();
  auto plugin = start(kRate, kBlock);
  ASSERT_TRUE(plugin);
  const uint8_t bend = static_cast<uint8_t>(0xE0 | channel);
  MidiEventList events(64);
  noteOn(events, 0, channel, 60);
  plugin->processEvents(events);
  SignalStats stats;
  // Pairs of low and high data byte, 7 bits each in a valid message. {0, 64} is the centre, 64 *
  // 128 = 8192 of 0 to 16383. The 0xFF and 0x80 pairs break the 7-bit rule on purpose.
  const uint8_t positions[][2] = {{0, 0},       {127, 127}, {0, 64}, {0xFF, 0xFF},
                                  {0x80, 0x80}, {127, 127}, {0, 0}};
  for (int b = 0; b < 40; ++b) {
    events.clear();
    // Whole blocks at one extreme, and blocks that jump between them.
    if (b < 14) {
      events.addMidi(0, bend, positions[b / 2][0], positions[b / 2][1]);
    } else {
      for (int32_t k = 0; k < kBlock; k += 16) {
        const auto& p = positions[static_cast<std::size_t>(k / 16) % 7];
        events.addMidi(k, bend, p[0], p[1]);
      }
    }
    plugin->processEvents(events);
    stats.merge(renderBlock(*plugin, kBlock));
  }
  EXPECT_TRUE(stats.sane()) << where("pitch bend extremes: " + stats.describe());
  // The wheel goes back to the centre before the final check, so the instance is not left bent.
  events.clear();
  events.addMidi(0, bend, 0, 64);
  plugin->processEvents(events);
  expectSilentAfterAllNotesOff(*plugin, kRate, "pitch bend extremes");
}

TEST_P(MidiRobustness, ThousandsOfEventsInOneBlock) {
  const int channel = firstListenedChannel();
  auto plugin = start(kRate, kBlock);
  ASSERT_TRUE(plugin);
  constexpr std::size_t kEvents = 5000;
  MidiEventList events(kEvents);
  std::uniform_int_distribution<int> anyKind(0, 5);
  std::uniform_int_distribution<int> anyData(0, 127);
  std::uniform_int_distribution<int> anyChannel(0, 15);
  for (int round = 0; round < 2; ++round) {
    events.clear();
    // In the first round k * 512 / 5000 spreads the events evenly: k = 9 gives offset 0, k = 10
    // gives 1 and k = 4999 gives 511, the last frame of the block.
    for (std::size_t k = 0; k < kEvents; ++k) {
      // In order of their offsets in the first round, in any order in the second.
      const int32_t delta = round == 0
                                ? static_cast<int32_t>(k * kBlock / kEvents)
                                : std::uniform_int_distribution<int32_t>(0, kBlock - 1)(random_);
      // Every second event goes to a channel known to play, so that random channels cannot leave
      // the plug-in mostly idle.
      const int ch = k % 2 == 0 ? channel : anyChannel(random_);
      const int d1 = anyData(random_), d2 = anyData(random_);
      // Two of the six kinds are note-ons, so notes pile up faster than the note-offs end them. A
      // drawn velocity of 0 makes a note-on count as a note-off, and controller numbers reach up
      // into the channel mode messages from 120.
      switch (anyKind(random_)) {
        case 0:
        case 1:
          noteOn(events, delta, ch, d1, d2);
          break;
        case 2:
          noteOff(events, delta, ch, d1);
          break;
        case 3:
          events.addMidi(delta, static_cast<uint8_t>(0xB0 | ch), static_cast<uint8_t>(d1),
                         static_cast<uint8_t>(d2));
          break;
        case 4:
          events.addMidi(delta, static_cast<uint8_t>(0xE0 | ch), static_cast<uint8_t>(d1),
                         static_cast<uint8_t>(d2));
          break;
        default:
          events.addMidi(delta, static_cast<uint8_t>(0xD0 | ch), static_cast<uint8_t>(d1));
          break;
      }
    }
    plugin->processEvents(events);
    const SignalStats stats = renderReplacing(*plugin, 8 * kBlock);
    EXPECT_TRUE(stats.sane()) << where(std::to_string(kEvents) +
                                       " events in one block: " + stats.describe());
  }
  expectSilentAfterAllNotesOff(*plugin, kRate, "thousands of events in one block");
}

TEST_P(MidiRobustness, OffsetsBeyondTheBlockOrNegative) {
  const int channel = firstListenedChannel();
  auto plugin = start(kRate, kBlock);
  ASSERT_TRUE(plugin);
  MidiEventList events(64);
  SignalStats stats;
  // kBlock is the first offset past the end, since the last frame is 511. INT_MAX overflows if
  // anything is added to it, and INT_MIN has no positive counterpart in 32 bits.
  for (const int32_t delta : {kBlock, kBlock + 1, 100000, INT_MAX, -1, -1000, INT_MIN}) {
    for (int note = 60; note < 64; ++note) {
      events.clear();
      noteOn(events, delta, channel, note);
      // High byte 96 gives 96 * 128 = 12288, about halfway from the centre to the top. The second
      // list of each pass returns the bend to the centre, while controller 1 stays up until after
      // the loop.
      events.addMidi(delta, static_cast<uint8_t>(0xE0 | channel), 0, 96);
      events.addMidi(delta, static_cast<uint8_t>(0xB0 | channel), 1, 100);
      plugin->processEvents(events);
      stats.merge(renderBlock(*plugin, kBlock));
      events.clear();
      noteOff(events, delta, channel, note);
      events.addMidi(delta, static_cast<uint8_t>(0xE0 | channel), 0, 64);
      plugin->processEvents(events);
      stats.merge(renderBlock(*plugin, kBlock));
    }
    EXPECT_TRUE(stats.sane()) << where("events at offset " + std::to_string(delta) + ": " +
                                       stats.describe());
  }
  events.clear();
  events.addMidi(0, static_cast<uint8_t>(0xB0 | channel), 1, 0);
  plugin->processEvents(events);
  expectSilentAfterAllNotesOff(*plugin, kRate, "offsets outside the block");
}

TEST_P(MidiRobustness, OtherEventTypesAndEmptyOrMissingLists) {
  const int channel = firstListenedChannel();
  auto plugin = start(kRate, kBlock);
  ASSERT_TRUE(plugin);
  MidiEventList events(64);
  SignalStats stats;
  // The casts are needed because 0xF0 and 0xF7 do not fit a signed char, and braces reject a
  // narrowing constant.
  static const char sysex[] = {static_cast<char>(0xF0), 0x7E, 0x7F, 0x09, 0x01,
                               static_cast<char>(0xF7)};
  events.addSysEx(3, sysex, sizeof sysex);
  events.addSysEx(4, nullptr, 0);
  // Types 1 and 6, MIDI and SysEx, are left out because the helpers above and below add those.
  for (const int32_t type : {0, 2, 3, 4, 5, 7, 99, -1, INT_MAX, INT_MIN}) {
    VstEvent e{};
    e.type = type;
    // byteSize does not count the type and byteSize fields themselves, hence the 8 bytes less.
    // Types 2 and 3 claim sizes of 0 and -1 instead.
    e.byteSize = type == 2 ? 0 : type == 3 ? -1 : static_cast<int32_t>(sizeof(VstEvent) - 8);
    e.deltaFrames = 10;
    // The data starts with 0x90, a note-on status, so code that reads it without looking at the
    // type finds something resembling MIDI.
    for (std::size_t i = 0; i < sizeof e.data; ++i) e.data[i] = static_cast<char>(0x90 + i);
    events.addEvent(e);
  }
  // The note comes last: events of other types are skipped, not the end of the list.
  noteOn(events, 20, channel, 60);
  plugin->processEvents(events);
  stats.merge(renderBlock(*plugin, kBlock));

  // An empty list and no list at all, between blocks and twice in a row.
  events.clear();
  // The empty list comes before blocks 0, 2, 4 and 6, the null one before 0, 3, 5 and 6. Blocks 0
  // and 6 thus get both in a row, and blocks 1 and 7 get no call at all.
  for (int b = 0; b < 8; ++b) {
    if (b % 2 == 0) plugin->processEvents(events);
    if (b % 3 == 0) plugin->processEvents(static_cast<VstEvents*>(nullptr));
    if (b == 5) plugin->processEvents(static_cast<VstEvents*>(nullptr));
    stats.merge(renderBlock(*plugin, kBlock));
  }
  EXPECT_TRUE(stats.sane()) << where("other event types, empty and missing lists: " +
                                     stats.describe());
  EXPECT_GT(stats.peak(), SignalStats::kAudible)
      << where("the note among other event types was not played");
  expectSilentAfterAllNotesOff(*plugin, kRate, "other event types");
}

}  // namespace
}  // namespace qnl::conformance
