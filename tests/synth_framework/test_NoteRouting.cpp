// MIDI dispatch, note routing by channel and key range, voice stealing,
// note-off and its sample offsets, sustain, pitch bend and all notes off.

#include <random>

#include "TestProduct.h"

using namespace synth_test;

// --- Routing --------------------------------------------------------------

struct RoutingCase {
  // Becomes the suffix of the generated test's name, so it has to be unique in the table and made
  // of characters valid in an identifier.
  const char* name;
  int parts;
  // Octave 3 and semitone 0 leave the note where it is. An octave step moves it by 12 keys, so
  // octave 2 turns note 36 into 24; semitone is added on top.
  uint8_t partChannel, low, high, octave, semitone;
  uint8_t eventChannel, note;
  bool accepted;  // the part takes a voice for the note
  bool sounds;    // the voice renders in the next block (key test)
};

// GoogleTest finds this overload by argument-dependent lookup and uses it when it prints the
// parameter; without it the struct would be shown as raw bytes.
void PrintTo(const RoutingCase& c, std::ostream* os) {
  *os << c.name;
}

class NoteRoutingTable : public ::testing::TestWithParam<RoutingCase> {};

// Two checks follow each other. The part compares the received note with its key range when the
// note-on arrives; the transposed key is tested when the voice is about to render. A note can
// therefore take a voice and still make no sound.
TEST_P(NoteRoutingTable, ChannelKeyRangeAndKeyTest) {
  const RoutingCase& c = GetParam();
  TestSynth synth({.voices = 4, .parts = c.parts});
  TestPart& part = synth.firstPartAlone();
  part.setChannel(c.partChannel);
  part.setLowKey(c.low);
  part.setHighKey(c.high);
  part.setOctave(c.octave);
  part.setSemitone(c.semitone);

  // The low four bits of the status byte carry the channel, so event channel 15 is sent as 0x9F.
  synth.midi(static_cast<uint8_t>(0x90 | c.eventChannel), c.note, 100);
  const std::vector<SynthVoice*> voices = voicesOf(part);
  // ASSERT rather than EXPECT, since voices[0] is read below and has to exist.
  ASSERT_EQ(voices.size(), c.accepted ? 1u : 0u);
  if (!c.accepted) return;
  TestVoice* voice = static_cast<TestVoice*>(voices[0]);
  EXPECT_EQ(voice->getNote(), c.note);  // as received, not transposed
  EXPECT_EQ(voice->getChannel(), c.eventChannel);

  // The key test runs in this render. A voice that fails it is not rendered and returns to the
  // free list within the block, so renderCount stays 0 and isFree turns true.
  ASSERT_TRUE(synth.renderBlock(32));
  EXPECT_EQ(voice->renderCount, c.sounds ? 1 : 0);
  EXPECT_EQ(isFree(synth, voice), !c.sounds);
  EXPECT_TRUE(listsConsistent(synth));
}

// With low <= high both bounds belong to the range. With low 60 and high 50 the range is inverted
// and takes notes below 50 or above 60, without the bounds. The key test allows 0 to 127 with one
// part and 24 to 108 with several. With three parts and octave 2, note 36 becomes 24 and sounds,
// while 35 becomes 23 and stays silent; with octave 4, note 97 becomes 109 and is silent too.
INSTANTIATE_TEST_SUITE_P(
    Cases, NoteRoutingTable,
    ::testing::Values(
        RoutingCase{"SameChannel", 1, 0, 0, 127, 3, 0, 0, 60, true, true},
        RoutingCase{"OtherChannel", 1, 0, 0, 127, 3, 0, 1, 60, false, false},
        RoutingCase{"Channel16", 1, 15, 0, 127, 3, 0, 15, 60, true, true},
        RoutingCase{"RangeLowBound", 1, 0, 50, 60, 3, 0, 0, 50, true, true},
        RoutingCase{"RangeHighBound", 1, 0, 50, 60, 3, 0, 0, 60, true, true},
        RoutingCase{"BelowRange", 1, 0, 50, 60, 3, 0, 0, 49, false, false},
        RoutingCase{"AboveRange", 1, 0, 50, 60, 3, 0, 0, 61, false, false},
        RoutingCase{"SplitBelow", 1, 0, 60, 50, 3, 0, 0, 49, true, true},
        RoutingCase{"SplitAbove", 1, 0, 60, 50, 3, 0, 0, 61, true, true},
        RoutingCase{"SplitHighBoundSilent", 1, 0, 60, 50, 3, 0, 0, 50, false, false},
        RoutingCase{"SplitLowBoundSilent", 1, 0, 60, 50, 3, 0, 0, 60, false, false},
        RoutingCase{"SplitInside", 1, 0, 60, 50, 3, 0, 0, 55, false, false},
        RoutingCase{"RangeUsesUntransposedNote", 1, 0, 50, 60, 5, 0, 0, 55, true, true},
        RoutingCase{"SingleKey0", 1, 0, 0, 127, 3, 0, 0, 0, true, true},
        RoutingCase{"SingleKey127", 1, 0, 0, 127, 3, 0, 0, 127, true, true},
        RoutingCase{"SingleOctaveUpPast127", 1, 0, 0, 127, 4, 0, 0, 120, true, false},
        RoutingCase{"SingleOctaveDownBelow0", 1, 0, 0, 127, 2, 0, 0, 11, true, false},
        RoutingCase{"SingleSemitonePast127", 1, 0, 0, 127, 3, 1, 0, 127, true, false},
        RoutingCase{"SeveralKey24", 3, 0, 0, 127, 3, 0, 0, 24, true, true},
        RoutingCase{"SeveralKey23", 3, 0, 0, 127, 3, 0, 0, 23, true, false},
        RoutingCase{"SeveralKey108", 3, 0, 0, 127, 3, 0, 0, 108, true, true},
        RoutingCase{"SeveralKey109", 3, 0, 0, 127, 3, 0, 0, 109, true, false},
        RoutingCase{"SeveralTransposedInto24", 3, 0, 0, 127, 3, 2, 0, 22, true, true},
        RoutingCase{"SeveralTransposedPast108", 3, 0, 0, 127, 4, 0, 0, 97, true, false},
        RoutingCase{"SeveralOctaveDownBelow24", 3, 0, 0, 127, 2, 0, 0, 35, true, false},
        RoutingCase{"SeveralOctaveDownTo24", 3, 0, 0, 127, 2, 0, 0, 36, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Note 65 lies in both 40 to 70 and 60 to 90, so one event takes two voices. Part 2 listens on
// channel 3 and gets none.
TEST(NoteRouting, PartsSharingAChannelEachSoundTheNote) {
  TestSynth synth({.voices = 8, .parts = 3});
  synth.part(0).setLowKey(40);
  synth.part(0).setHighKey(70);
  synth.part(1).setLowKey(60);
  synth.part(1).setHighKey(90);
  synth.part(2).setChannel(3);
  synth.midi(0x90, 65, 100, 7);
  ASSERT_EQ(voicesOf(synth.part(0)).size(), 1u);
  ASSERT_EQ(voicesOf(synth.part(1)).size(), 1u);
  EXPECT_TRUE(voicesOf(synth.part(2)).empty());
  // One note-off releases both, with its offset.
  synth.midi(0x80, 65, 0, 9);
  for (int p : {0, 1}) {
    SynthVoice* voice = voicesOf(synth.part(p))[0];
    EXPECT_TRUE(voice->isReleased());
    EXPECT_EQ(voice->getReleaseDelta(), 9);
    // The start offset has to survive the note-off: both fall before the same render, which needs
    // the first to begin the note and the second to end it.
    EXPECT_EQ(voice->getDelta(), 7);
  }
}

TEST(NoteRouting, NoteOffReleasesEveryVoiceOfThatNoteAndChannel) {
  TestSynth synth({.voices = 8, .parts = 1});
  synth.midi(0x90, 60, 100);
  synth.midi(0x90, 60, 90);
  synth.midi(0x90, 62, 90);
  synth.midi(0x91, 60, 90);  // another channel: not on this part
  ASSERT_EQ(voicesOf(synth.part(0)).size(), 3u);
  synth.midi(0x90, 60, 0);  // velocity 0 is a note-off
  // voicesOf lists voices in the order they started, so the first two hold note 60 and the third
  // holds note 62.
  const std::vector<SynthVoice*> voices = voicesOf(synth.part(0));
  EXPECT_TRUE(voices[0]->isReleased());
  EXPECT_TRUE(voices[1]->isReleased());
  EXPECT_FALSE(voices[2]->isReleased());
}

TEST(NoteRouting, VelocityAsEachInstrumentKeepsIt) {
  TestSynth synth({.voices = 8, .parts = 1});
  // Outside a template, if constexpr still compiles the branch it discards, so both branches must
  // stay valid in either kind of build.
  if constexpr (kSynthByteVelocity) {
    synth.midi(0x90, 60, 90);
    SynthVoice* voice = voicesOf(synth.part(0))[0];
    EXPECT_EQ(voice->getVelocity(), 90);
    // The organ also keeps the note-off velocity.
    synth.midi(0x80, 60, 33);
    EXPECT_EQ(voice->getVelocity(), 33);
  } else {
    struct Case {
      uint8_t velocity;
      float sensitivity, offset, amplitude;
    };
    // The amplitude is velocity / 127 * sensitivity + offset, held within 0 to 1. Velocity 127
    // with offset 0.2 would give 1.2 and becomes 1; velocity 10 with offset -0.5 falls below zero
    // and becomes 0; a sensitivity that is not a number gives 0 as well.
    const Case cases[] = {
        {127, 1.0f, 0.2f, 1.0f},          {10, 1.0f, -0.5f, 0.0f},
        {64, 1.0f, 0.0f, 64.0f / 127.0f}, {100, 0.5f, 0.1f, 0.5f * 100 / 127 + 0.1f},
        {127, 0.0f, 0.25f, 0.25f},        {100, NAN, 0.0f, 0.0f},
        {200, 1.0f, 0.0f, 1.0f}};
    for (const Case& c : cases) {
      setVelocityCurve(synth.part(0), c.sensitivity, c.offset);
      // noteOn is called directly because the MIDI path keeps seven bits of the velocity: 200
      // would arrive as 72 and not test the upper limit.
      synth.noteOn(0, 60, c.velocity, 0);
      SynthVoice* voice = voicesOf(synth.part(0)).back();
      // The cast prints the velocity as a number; a uint8_t would be streamed as a character.
      EXPECT_NEAR(voice->getVelocity(), c.amplitude, 1e-6) << int(c.velocity);
      synth.midi(0x80, 60, 64);
      EXPECT_NEAR(voice->getVelocity(), c.amplitude, 1e-6) << "note-off keeps the amplitude";
      // Empties the part before the next row. The note-off alone marks the voice as released but
      // leaves it in the list until a block is rendered.
      synth.allNotesOff(0);
    }
  }
}

TEST(MidiDispatch, IgnoresWhatItDoesNotHandle) {
  TestSynth synth({.voices = 4, .parts = 1});
  EXPECT_EQ(synth.processEvents(nullptr), 0);

  // A system exclusive event that carries the bytes of a valid note-on: the event type has to
  // decide, or note 60 would start. The second list entry is null and has to be skipped.
  VstMidiEvent sysex{};
  sysex.type = kVstSysExType;
  sysex.midiData[0] = static_cast<char>(0x90);
  sysex.midiData[1] = 60;
  sysex.midiData[2] = 100;
  VstEvents list{};
  list.numEvents = 2;
  list.events[0] = reinterpret_cast<VstEvent*>(&sysex);
  list.events[1] = nullptr;
  // The list is answered with 1 although none of its entries is used, while the null list above
  // gives 0.
  EXPECT_EQ(synth.processEvents(&list), 1);

  // 0x40 lacks the top bit and so is no status byte. The checks after the loop show that these
  // events leave no voice, sustain value or bend behind.
  for (uint8_t status : {0x40, 0xA0, 0xC0, 0xD0, 0xF0, 0xF8, 0xFF}) {
    EXPECT_EQ(synth.midi(status, 60, 100), 1);
  }
  synth.midi(0xB0, 122, 0);  // local control: not all-notes-off
  synth.midi(0xB0, 1, 127);  // other controllers are the products'
  EXPECT_TRUE(voicesOf(synth.part(0)).empty());
  EXPECT_TRUE(synth.part(0).sustainValues.empty());
  EXPECT_EQ(synth.part(0).getPitchBend(), 0.0f);

  // Data bytes are taken as seven bits; an offset before the block is 0.
  synth.midi(0x90, 0x80 | 60, 0x80 | 100, -20);
  ASSERT_EQ(voicesOf(synth.part(0)).size(), 1u);
  // 0x80 | 60 is 188, which cut to seven bits is 60 again.
  EXPECT_EQ(voicesOf(synth.part(0))[0]->getNote(), 60);
  EXPECT_EQ(voicesOf(synth.part(0))[0]->getDelta(), 0);
}

// --- Sample offsets -------------------------------------------------------

TEST(NoteOffsets, NoteOnAndNoteOffInOneBlockBothTakeEffect) {
  TestSynth synth({.voices = 4, .parts = 1});
  synth.midi(0x90, 60, 100, 10);
  synth.midi(0x80, 60, 0, 20);
  TestVoice& voice = *static_cast<TestVoice*>(voicesOf(synth.part(0))[0]);
  EXPECT_EQ(voice.getDelta(), 10);
  EXPECT_EQ(voice.getReleaseDelta(), 20);
  EXPECT_TRUE(voice.isReleased());

  ASSERT_TRUE(synth.renderBlock(64));
  for (int i = 0; i < 64; ++i) {
    // The start offset is the first sounding frame and the release offset the first silent one, so
    // the ten frames 10 to 19 sound.
    EXPECT_EQ(synth.outLeft[static_cast<std::size_t>(i)], (i >= 10 && i < 20) ? 1.0f : 0.0f)
        << "frame " << i;
  }
  // A voice without a tail ends in the block of its release and is free once the render returns.
  EXPECT_TRUE(isFree(synth, &voice));
}

TEST(NoteOffsets, ReleaseComesNoEarlierThanTheStart) {
  TestSynth synth({.voices = 4, .parts = 1});
  // With four free voices, voice 3 is the first handed out, so the tail has to be set on that one.
  synth.voice(3).tailFrames = 5;
  synth.noteOn(0, 60, 100, 30);
  synth.noteOff(0, 60, 0, 12);  // a note-off offset before the start
  ASSERT_TRUE(synth.renderBlock(64));
  for (int i = 0; i < 64; ++i) {
    // The release takes effect at frame 30, where the note starts. The voice goes straight into
    // its tail, five frames at 0.5 from 30 to 34, and no frame reaches the full level of 1.
    EXPECT_EQ(synth.outLeft[static_cast<std::size_t>(i)], (i >= 30 && i < 35) ? 0.5f : 0.0f)
        << "frame " << i;
  }
}

TEST(NoteOffsets, NoteOffInALaterBlockCountsFromThatBlock) {
  TestSynth synth({.voices = 4, .parts = 1});
  synth.noteOn(0, 60, 100, 40);
  ASSERT_TRUE(synth.renderBlock(64));
  EXPECT_EQ(synth.outLeft[39], 0.0f);
  EXPECT_EQ(synth.outLeft[40], 1.0f);
  synth.noteOff(0, 60, 0, 5);
  // The render has used up the start offset. If 40 were still held, the release at 5 would count
  // as one before the start and come too late, as in the test above.
  EXPECT_EQ(synth.voice(3).getDelta(), 0);
  EXPECT_EQ(synth.voice(3).getReleaseDelta(), 5);
  ASSERT_TRUE(synth.renderBlock(64));
  EXPECT_EQ(synth.outLeft[4], 1.0f);
  EXPECT_EQ(synth.outLeft[5], 0.0f);
}

// The offset a note-on carries is what the voice holds, an offset before the
// block counting as 0.
TEST(NoteOffsets, TheVoiceHoldsTheOffsetItWasGiven) {
  constexpr int kBlock = 64;
  // Only the first pair spells out its type; the braces after it are converted to that type. The
  // last row is offset 63, the highest that lies inside a block of 64 frames.
  for (const auto& [given, held] : {std::pair{-1, 0}, {0, 0}, {1, 1}, {kBlock - 1, kBlock - 1}}) {
    TestSynth synth({.voices = 4, .parts = 1});
    synth.midi(0x90, 60, 100, given);
    const auto voices = voicesOf(synth.part(0));
    ASSERT_EQ(voices.size(), 1u) << "deltaFrames " << given;
    EXPECT_EQ(voices[0]->getDelta(), held) << "deltaFrames " << given;
  }
}

// Through processEvents and the block render: silent up to the offset's
// frame, sounding from it, for offsets at both ends of a block and for a
// note sent before the second block.
TEST(NoteOffsets, NotesSoundFromTheFrameOfTheirOffset) {
  constexpr int kBlock = 64;
  struct Start {
    int block;
    int offset;
  };
  for (const Start note :
       {Start{0, 0}, Start{0, 1}, Start{0, 2}, Start{0, kBlock - 1}, Start{1, 5}}) {
    TestSynth synth({.voices = 4, .parts = 1});
    // Counted from the start of the first block: offset 5 of block 1 is frame 1 * 64 + 5 = 69.
    const int at = note.block * kBlock + note.offset;
    // Three blocks per case, so the note is also seen to go on without a gap after the block it
    // started in.
    for (int b = 0; b < 3; ++b) {
      // The event goes in just before its own block, since an offset counts from the start of the
      // next block rendered.
      if (b == note.block) synth.midi(0x90, 60, 100, note.offset);
      ASSERT_TRUE(synth.renderBlock(kBlock));
      for (int i = 0; i < kBlock; ++i) {
        const int n = b * kBlock + i;
        ASSERT_EQ(synth.outLeft[static_cast<std::size_t>(i)], n < at ? 0.0f : 1.0f)
            << "note at offset " << note.offset << " of block " << note.block << ", frame " << n;
      }
    }
  }
}

// --- Stealing -------------------------------------------------------------

TEST(VoiceStealing, TakesTheQuietestOlderVoiceAndRestartsIt) {
  TestSynth synth({.voices = 4, .parts = 1});
  // Two voices tie at 0.2 to show that the earlier one in the list is taken. The levels are set by
  // hand, as no block is rendered here.
  const float levels[] = {0.5f, 0.2f, 0.7f, 0.2f};
  for (int i = 0; i < 4; ++i) synth.noteOn(0, static_cast<uint8_t>(60 + i), 100, 0);
  std::vector<SynthVoice*> before = voicesOf(synth.part(0));
  for (int i = 0; i < 4; ++i) before[static_cast<std::size_t>(i)]->setLevel(levels[i]);
  // Leaves a release on the voice about to be stolen. If the restart did not clear it, the new
  // note would begin already released.
  before[1]->setReleased(true);
  before[1]->setReleaseDelta(3);
  // Voices from the free list must not carry the stolen flag, or finding it set after the steal
  // would prove nothing.
  for (SynthVoice* v : before) EXPECT_FALSE(static_cast<TestVoice*>(v)->lastStolen);

  synth.noteOn(0, 72, 100, 9);
  // The first of the two quietest (the older one) moves to the end with the
  // new note, reset for it, and is told it was stolen.
  const std::vector<SynthVoice*> after = voicesOf(synth.part(0));
  const std::vector<SynthVoice*> expected = {before[0], before[2], before[3], before[1]};
  EXPECT_EQ(after, expected);
  TestVoice& stolen = *static_cast<TestVoice*>(before[1]);
  EXPECT_EQ(stolen.getNote(), 72);
  EXPECT_FALSE(stolen.isReleased());
  EXPECT_EQ(stolen.getDelta(), 9);
  EXPECT_EQ(stolen.getReleaseDelta(), 0);
  // One start for note 61 and one for note 72: the same voice object is used again.
  EXPECT_EQ(stolen.startCount, 2);
  EXPECT_TRUE(stolen.lastStolen);
  EXPECT_TRUE(listsConsistent(synth));
}

TEST(VoiceStealing, AStolenReleasingVoicePlaysTheNewNote) {
  TestSynth synth({.voices = 2, .parts = 1});
  // The tails have to outlast the blocks rendered here, or the released voice would be free again
  // and nothing would need to be stolen.
  for (int i = 0; i < 2; ++i) synth.voice(i).tailFrames = 1000;
  synth.noteOn(0, 60, 100, 0);
  synth.noteOn(0, 62, 100, 0);
  ASSERT_TRUE(synth.renderBlock(16));
  synth.noteOff(0, 60, 0, 0);
  ASSERT_TRUE(synth.renderBlock(16));  // note 60 now in its quieter tail
  // Note 60 started first, so its voice heads the list. Its tail plays at 0.5 against 1 for note
  // 62, which makes it the one to steal.
  TestVoice& tail = *static_cast<TestVoice*>(voicesOf(synth.part(0))[0]);
  ASSERT_TRUE(tail.releasing);

  synth.noteOn(0, 64, 100, 4);
  EXPECT_EQ(voicesOf(synth.part(0)).back(), &tail);
  // The old tail is cut off at once and does not ring on until the new note starts; if it did,
  // frame 3 would read 1.5.
  ASSERT_TRUE(synth.renderBlock(16));
  // Note 62 plays 1 throughout; the stolen voice starts note 64 at frame 4.
  EXPECT_EQ(synth.outLeft[3], 1.0f);
  EXPECT_EQ(synth.outLeft[4], 2.0f);
  EXPECT_EQ(synth.outLeft[15], 2.0f);
  EXPECT_EQ(tail.getLevel(), 1.0f);
}

TEST(VoiceStealing, APartStealsFromItselfWhenItHasVoices) {
  TestSynth synth({.voices = 3, .parts = 2});
  synth.part(1).setChannel(1);
  synth.noteOn(0, 60, 100, 0);
  synth.noteOn(1, 61, 100, 0);
  synth.noteOn(1, 62, 100, 0);
  // Part 0's voice is made the quietest of all three, so a search over every part would pick the
  // wrong one. The 0.3 voice comes second in part 1's list, so taking the first one found would
  // fail too.
  voicesOf(synth.part(0))[0]->setLevel(0.1f);
  voicesOf(synth.part(1))[0]->setLevel(0.5f);
  SynthVoice* quieterOfPart1 = voicesOf(synth.part(1))[1];
  quieterOfPart1->setLevel(0.3f);

  // Part 1 has voices: it takes its own quietest, not part 0's quieter one.
  synth.noteOn(1, 70, 100, 0);
  EXPECT_EQ(quieterOfPart1->getNote(), 70);
  EXPECT_EQ(voicesOf(synth.part(0)).size(), 1u);
  EXPECT_EQ(voicesOf(synth.part(1)).back(), quieterOfPart1);
  EXPECT_TRUE(listsConsistent(synth));
}

TEST(VoiceStealing, APartWithoutVoicesStealsTheQuietestOfAll) {
  TestSynth synth({.voices = 3, .parts = 3});
  synth.part(1).setChannel(1);
  synth.part(2).setChannel(2);
  synth.noteOn(0, 60, 100, 0);
  synth.noteOn(1, 61, 100, 0);
  synth.noteOn(1, 62, 100, 0);
  voicesOf(synth.part(0))[0]->setLevel(0.2f);
  voicesOf(synth.part(1))[0]->setLevel(0.5f);
  voicesOf(synth.part(1))[1]->setLevel(0.2f);
  SynthVoice* part0Voice = voicesOf(synth.part(0))[0];

  // Equal levels: the part list runs part 2, 1, 0, so part 1's voice is
  // found first and kept against part 0's.
  synth.noteOn(2, 70, 100, 0);
  // Stealing across parts moves the voice: it leaves part 1's list, which drops from two voices to
  // one, and joins part 2's.
  const std::vector<SynthVoice*> taken = voicesOf(synth.part(2));
  ASSERT_EQ(taken.size(), 1u);
  EXPECT_EQ(taken[0]->getNote(), 70);
  EXPECT_EQ(voicesOf(synth.part(1)).size(), 1u);
  EXPECT_EQ(voicesOf(synth.part(0))[0], part0Voice);
  EXPECT_TRUE(listsConsistent(synth));
}

TEST(VoiceStealing, NoVoiceAnywhereDropsTheNote) {
  TestSynth synth({.voices = 1, .parts = 1});
  // Hold the only node aside: nothing is free and nothing sounds.
  VoiceNode* only = synth.popFreeNode();
  synth.noteOn(0, 60, 100, 0);
  EXPECT_TRUE(voicesOf(synth.part(0)).empty());
  // Hands the node back, so the synth holds it again before it is destroyed.
  synth.pushFreeNode(only);
}

TEST(VoiceStealing, ListsStayConsistentOverLongRandomSequences) {
  TestSynth synth({.voices = 12, .parts = 3});
  synth.part(1).setChannel(1);
  synth.part(2).setChannel(2);
  // Octave 1 moves part 2's notes down by 24 keys. Note 47 becomes 23, under the limit of 24 that
  // holds with several parts, so notes below 48 take a voice and lose it again at the next render.
  synth.part(2).setOctave(1);
  // A fixed seed, so that a failing step comes up again when the same build is run again.
  std::mt19937 random(1234);
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  // Tails from 0 to 88 frames: some voices end in the block of their release, others ring on past
  // the longest block of 64.
  for (int i = 0; i < 12; ++i) synth.voice(i).tailFrames = 8 * i;
  for (int step = 0; step < 4000; ++step) {
    // Channel 3 has no part until a channel change moves one there, and notes 20 to 109 reach past
    // both ends of the key test's 24 to 108.
    const auto channel = static_cast<uint8_t>(pick(4));
    const auto note = static_cast<uint8_t>(20 + pick(90));
    switch (pick(10)) {
      case 0:
      case 1:
      case 2:
        // Velocity runs from 1 to 127, because 0 would turn the event into a note-off.
        synth.midi(static_cast<uint8_t>(0x90 | channel), note, static_cast<uint8_t>(1 + pick(127)),
                   pick(64));
        break;
      case 3:
      case 4:
        synth.midi(static_cast<uint8_t>(0x80 | channel), note, 0, pick(64));
        break;
      case 5: {
        TestPart& part = synth.part(pick(3));
        part.setChannel(static_cast<uint8_t>(pick(4)));
        part.markChannelChange();
        break;
      }
      case 6:
        // Sent in about one step of 80, because it empties the parts and, if frequent, would keep
        // them from filling up to the point of stealing.
        if (pick(8) == 0) synth.midi(static_cast<uint8_t>(0xB0 | channel), 123, 0);
        break;
      case 7:
        // Four coarse levels make ties frequent. The chosen voice may be free or sounding.
        synth.voice(pick(12)).setLevel(static_cast<float>(pick(4)) * 0.25f);
        break;
      default:
        // Blocks of 1 to 64 frames meet offsets of 0 to 63, so an offset can lie beyond the block
        // that follows, such as 60 before a block of 10.
        ASSERT_TRUE(synth.renderBlock(1 + pick(64)));
        break;
    }
    // Checked after each step, so the message names the step that broke the lists and not a later
    // one that stumbled over them.
    ASSERT_TRUE(listsConsistent(synth)) << "step " << step;
  }
}

// --- Channel changes ------------------------------------------------------

TEST(ChannelChange, VoicesOfTheOldChannelStillGetTheirNoteOff) {
  TestSynth synth({.voices = 4, .parts = 1});
  synth.noteOn(0, 60, 100, 0);
  synth.noteOn(0, 64, 100, 0);
  // The two sounding voices keep channel 0, on which they were started, so their note-offs still
  // come in on 0 while the part already listens on 1.
  synth.part(0).setChannel(1);
  synth.part(0).markChannelChange();
  EXPECT_EQ(synth.part(0).getChannelChangeMark(), synth.part(0).getFirstVoiceNode());
  synth.noteOn(1, 67, 100, 0);

  synth.noteOff(0, 60, 0, 0);
  const std::vector<SynthVoice*> voices = voicesOf(synth.part(0));
  EXPECT_TRUE(voices[0]->isReleased());
  EXPECT_FALSE(voices[1]->isReleased());
  EXPECT_FALSE(voices[2]->isReleased());

  // The mark follows the first node as voices end and clears with the list.
  synth.renderBlock(8);
  EXPECT_EQ(synth.part(0).getChannelChangeMark(), synth.part(0).getFirstVoiceNode());
  // The comparison above would also hold with two null pointers. Note 60's voice is gone by now,
  // but two others remain, so the mark has to point at a node.
  EXPECT_NE(synth.part(0).getChannelChangeMark(), nullptr);
  // Each note-off uses the channel its voice was started on: 0 for note 64, 1 for note 67.
  synth.noteOff(0, 64, 0, 0);
  synth.noteOff(1, 67, 0, 0);
  synth.renderBlock(8);
  EXPECT_EQ(synth.part(0).getFirstVoiceNode(), nullptr);
  EXPECT_EQ(synth.part(0).getChannelChangeMark(), nullptr);
}

TEST(StopVoice, ReturnsTheFirstMatchingVoiceWithoutStoppingIt) {
  TestSynth synth({.voices = 4, .parts = 1});
  synth.noteOn(0, 60, 100, 0);
  synth.noteOn(0, 60, 100, 0);
  SynthVoice* first = voicesOf(synth.part(0))[0];
  // Of two voices with the same channel and note, the older leaves the part and becomes free. The
  // voice itself is not told to stop, hence the stopCount of 0.
  synth.part(0).stopVoice(0, 60);
  EXPECT_TRUE(isFree(synth, first));
  EXPECT_EQ(static_cast<TestVoice*>(first)->stopCount, 0);
  EXPECT_EQ(voicesOf(synth.part(0)).size(), 1u);
  synth.part(0).stopVoice(0, 61);
  EXPECT_EQ(voicesOf(synth.part(0)).size(), 1u);
}

// --- Controllers and bend -------------------------------------------------

TEST(Controllers, SustainReachesThePartsOfItsChannel) {
  TestSynth synth({.voices = 4, .parts = 3});
  synth.part(1).setChannel(1);
  synth.part(2).setChannel(1);
  synth.midi(0xB1, 64, 127);
  synth.midi(0xB1, 64, 0);
  synth.midi(0xB0, 64, 64);
  // Parts receive the raw controller value, here 64, and not an on/off flag.
  EXPECT_EQ(synth.part(0).sustainValues, (std::vector<int>{64}));
  EXPECT_EQ(synth.part(1).sustainValues, (std::vector<int>{127, 0}));
  EXPECT_EQ(synth.part(2).sustainValues, (std::vector<int>{127, 0}));
}

struct BendCase {
  uint8_t lsb, msb;
  float bend;
};

void PrintTo(const BendCase& c, std::ostream* os) {
  *os << int(c.lsb) << "/" << int(c.msb) << " -> " << c.bend;
}

class PitchBend : public ::testing::TestWithParam<BendCase> {};

TEST_P(PitchBend, ScalesTheWheelAndReachesThePartsOfItsChannel) {
  const BendCase& c = GetParam();
  TestSynth synth({.voices = 4, .parts = 2});
  synth.part(1).setChannel(2);
  synth.midi(0xE2, c.lsb, c.msb);
  EXPECT_NEAR(synth.part(1).getPitchBend(), c.bend, 1e-6);
  EXPECT_EQ(synth.part(0).getPitchBend(), 0.0f);
}

// The two data bytes form a 14-bit value, msb * 128 + lsb; the centre, 8192, is subtracted and the
// rest divided by 8191. The top, 16383, gives 1. The bottom, 0, gives -8192 / 8191 = -1.000122,
// slightly past -1. An msb of 0x60 gives 12288 - 8192 = 4096 steps.
INSTANTIATE_TEST_SUITE_P(Wheel, PitchBend,
                         ::testing::Values(BendCase{0x00, 0x40, 0.0f}, BendCase{0x7F, 0x7F, 1.0f},
                                           BendCase{0x00, 0x00, -1.000122f},
                                           BendCase{0x00, 0x60, 4096 * 0.00012208521f}));

class AllNotesOffController : public ::testing::TestWithParam<int> {};

TEST_P(AllNotesOffController, StopsEveryVoiceOfTheChannelsParts) {
  TestSynth synth({.voices = 8, .parts = 2});
  synth.part(1).setChannel(1);
  synth.noteOn(0, 60, 100, 0);
  synth.noteOn(0, 62, 100, 0);
  // A voice started on channel 1, then part 1 moves to channel 0.
  synth.noteOn(1, 64, 100, 0);
  SynthVoice* moved = voicesOf(synth.part(1))[0];
  synth.part(1).setChannel(0);
  synth.part(1).markChannelChange();
  // Part 0 leaves channel 0 while notes 60 and 62, started on it, still sound. They have to
  // survive the controller below, which goes by the channel a part listens on now and not by the
  // one its voices were started on.
  synth.part(0).setChannel(5);
  synth.noteOn(5, 65, 100, 0);
  SynthVoice* other = voicesOf(synth.part(0)).back();

  synth.midi(0xB0, static_cast<uint8_t>(GetParam()), 0);
  // Part 1 listens on channel 0: all its voices are stopped and free at once.
  EXPECT_TRUE(voicesOf(synth.part(1)).empty());
  EXPECT_TRUE(isFree(synth, moved));
  // All notes off does call the voice's stop, once, and frees it without waiting for a render;
  // stopVoice frees a voice without that call.
  EXPECT_EQ(static_cast<TestVoice*>(moved)->stopCount, 1);
  EXPECT_EQ(synth.part(1).getChannelChangeMark(), nullptr);
  // Part 0 is on channel 5 now; its voices, whatever their channel, stay.
  EXPECT_EQ(voicesOf(synth.part(0)).size(), 3u);
  EXPECT_EQ(static_cast<TestVoice*>(other)->stopCount, 0);
  EXPECT_TRUE(listsConsistent(synth));
}

// Range leaves out its end, so controllers 123 to 127 are covered. 122 is ignored, as the dispatch
// test shows.
INSTANTIATE_TEST_SUITE_P(Controllers, AllNotesOffController, ::testing::Range(123, 128));
