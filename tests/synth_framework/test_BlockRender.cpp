// Block render: the single-part and several-part paths, the key test,
// transposition and bend, removal of finished voices, the product hooks, the
// speed factor and the render buffers.

#include <algorithm>
#include <cmath>

#include "TestProduct.h"

using namespace synth_test;

// --- Pitch ----------------------------------------------------------------

struct PitchCase {
  // One case of the pitch tests. With parts at 1 or 3 the same rules are checked on both render
  // paths.
  const char* name;
  int parts;
  // The key is note + 12 * (octave - 3) + semitone, so octave 3 is neutral. OctaveAndSemitone
  // plays 48 with octave 4 and semitone 2, which gives 48 + 12 + 2 = 62.
  uint8_t note, octave, semitone;
  // Runs from -1 to 1, and a full bend is two semitones. Between the ends the frequency is
  // interpolated in a straight line: -0.25 on key 60 gives 0.75 of key 60 plus 0.25 of key 58, not
  // the frequency a quarter of the way in pitch.
  float bend;
  double frequency;  // cycles per sample at 44100 Hz
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case name in failure
// messages instead of the raw bytes of the struct.
void PrintTo(const PitchCase& c, std::ostream* os) {
  *os << c.name;
}

class RenderPitch : public ::testing::TestWithParam<PitchCase> {};

TEST_P(RenderPitch, KeyFromNoteAndTransposesBentBetweenTableEntries) {
  const PitchCase& c = GetParam();
  TestSynth synth({.voices = 2, .parts = c.parts});
  TestPart& part = synth.firstPartAlone();
  part.setOctave(c.octave);
  part.setSemitone(c.semitone);
  part.setPitchBend(c.bend);
  synth.noteOn(0, c.note, 100, 0);
  ASSERT_TRUE(synth.renderBlock(16));
  // The pool hands out the last registered voice first, so with two voices the first note lands on
  // voice 1. The other tests pick their voices by the same rule.
  TestVoice& voice = synth.voice(1);
  ASSERT_EQ(voice.renderCount, 1);
  // The ratio makes the tolerance relative, so key 0 is held to the same precision as key 127,
  // whose frequency is over a thousand times higher.
  EXPECT_NEAR(voice.lastStart / c.frequency, 1.0, 1e-12);
  // The speed factor does not change in this block, so there is no glide and the two ends must
  // match exactly.
  EXPECT_EQ(voice.lastEnd, voice.lastStart);
}

// The cases at the edges explain the size of the note table: a full bend reads two notes away, so
// key 0 bent down needs note -2 and key 127 bent up needs note 129.
INSTANTIATE_TEST_SUITE_P(
    Cases, RenderPitch,
    ::testing::Values(
        PitchCase{"Key60", 1, 60, 3, 0, 0.0f, noteFormula(60)},
        PitchCase{"HalfBendUp", 1, 60, 3, 0, 0.5f, 0.5 * (noteFormula(60) + noteFormula(62))},
        PitchCase{"FullBendUp", 1, 60, 3, 0, 1.0f, noteFormula(62)},
        PitchCase{"FullBendDown", 1, 60, 3, 0, -1.0f, noteFormula(58)},
        PitchCase{"QuarterBendDown", 1, 60, 3, 0, -0.25f,
                  0.75 * noteFormula(60) + 0.25 * noteFormula(58)},
        PitchCase{"OctaveAndSemitone", 1, 48, 4, 2, 0.0f, noteFormula(62)},
        PitchCase{"OctaveDown", 1, 48, 1, 0, 0.0f, noteFormula(24)},
        PitchCase{"Key127PastTheTable", 1, 127, 3, 0, 0.0f, noteFormula(127)},
        PitchCase{"Key127BentUp", 1, 127, 3, 0, 1.0f, noteFormula(129)},
        PitchCase{"Key0BentDown", 1, 0, 3, 0, -1.0f, noteFormula(-2)},
        PitchCase{"Key1BentDown", 1, 1, 3, 0, -0.5f, 0.5 * noteFormula(1) + 0.5 * noteFormula(-1)},
        PitchCase{"SeveralKey24BentDown", 3, 24, 3, 0, -1.0f, noteFormula(22)},
        PitchCase{"SeveralKey108BentUp", 3, 108, 3, 0, 1.0f, noteFormula(110)}),
    [](const auto& info) { return std::string(info.param.name); });

// A factor change is spread over the block as a glide from the old frequency to the new one, so
// the pitch has no jump at the block border.
TEST(RenderSpeedFactor, StartCarriesTheOldFactorAndEndTheNewOne) {
  TestSynth synth({.voices = 2, .parts = 1});
  synth.noteOn(0, 69, 100, 0);
  synth.nextSpeed = 0.5f;
  ASSERT_TRUE(synth.renderBlock(32));
  EXPECT_EQ(synth.speedHookCalls, 1);
  EXPECT_EQ(synth.lastSpeedHookFrames, 32);
  const double f = noteFormula(69);
  EXPECT_NEAR(synth.voice(1).lastStart, f, 1e-15);
  EXPECT_NEAR(synth.voice(1).lastEnd, 0.5 * f, 1e-15);
  // The factor persists: the next block starts where this one ended.
  synth.nextSpeed = 0.0f;
  // A nextSpeed of 0 leaves the factor alone. It stays 0.5, and start and end are now both half
  // the note's frequency.
  ASSERT_TRUE(synth.renderBlock(32));
  EXPECT_EQ(synth.getSpeedFactor(), 0.5f);
  EXPECT_NEAR(synth.voice(1).lastStart, 0.5 * f, 1e-15);
  EXPECT_NEAR(synth.voice(1).lastEnd, 0.5 * f, 1e-15);
}

// Parts are visited 2, 1, 0. The speed hook sets 0.8, which part 2 ends with. The prepare hook of
// part 1 then sets 0.6, which holds for part 1 and for part 0 after it. All three start from the
// factor of the block before, 1.0.
TEST(RenderSpeedFactor, SeveralPartsEndWithTheFactorAfterTheirPrepareHook) {
  TestSynth synth({.voices = 4, .parts = 3});
  synth.part(1).setChannel(1);
  synth.part(2).setChannel(2);
  synth.noteOn(0, 60, 100, 0);
  synth.noteOn(1, 60, 100, 0);
  synth.noteOn(2, 60, 100, 0);
  synth.nextSpeed = 0.8f;
  synth.part(1).prepareSpeed = 0.6f;  // visited between part 2 and part 0
  ASSERT_TRUE(synth.renderBlock(32));
  const double f = noteFormula(60);
  TestVoice& onPart2 = *static_cast<TestVoice*>(voicesOf(synth.part(2))[0]);
  TestVoice& onPart1 = *static_cast<TestVoice*>(voicesOf(synth.part(1))[0]);
  TestVoice& onPart0 = *static_cast<TestVoice*>(voicesOf(synth.part(0))[0]);
  for (TestVoice* v : {&onPart2, &onPart1, &onPart0}) EXPECT_NEAR(v->lastStart, f, 1e-15);
  // The tolerance is wider than for the start values because 0.8f and 0.6f are not exactly 0.8 and
  // 0.6, while the 0.5f of the previous test is exact.
  EXPECT_NEAR(onPart2.lastEnd, 0.8 * f, 1e-7);
  EXPECT_NEAR(onPart1.lastEnd, 0.6 * f, 1e-7);
  EXPECT_NEAR(onPart0.lastEnd, 0.6 * f, 1e-7);
}

// --- Single-part path -----------------------------------------------------

TEST(RenderSinglePart, VoicesRenderIntoTheMixInListOrder) {
  TestSynth synth({.voices = 4, .parts = 1});
  std::vector<std::string> log;
  synth.log = &log;
  synth.part(0).log = &log;
  for (int i = 0; i < 4; ++i) synth.voice(i).log = &log;
  synth.noteOn(0, 60, 100, 0);
  synth.noteOn(0, 62, 100, 8);
  // Note 60 took voice 3 and note 62 took voice 2. The doubled amplitude tells them apart in the
  // sum: 1 up to frame 7, then 1 + 2 = 3 from frame 8, where note 62 starts.
  synth.voice(2).amplitude = 2.0f;
  ASSERT_TRUE(synth.renderBlock(16));
  // The part's own hooks belong to the several-part path.
  EXPECT_EQ(log, (std::vector<std::string>{"speed", "voice 60", "voice 62", "output"}));
  EXPECT_TRUE(synth.voice(3).lastFirst);
  EXPECT_EQ(synth.voice(3).lastNumber, 1);
  EXPECT_FALSE(synth.voice(2).lastFirst);
  EXPECT_EQ(synth.voice(2).lastNumber, 2);
  EXPECT_EQ(synth.voice(3).lastPart, &synth.part(0));
  EXPECT_EQ(synth.outLeft[7], 1.0f);
  EXPECT_EQ(synth.outLeft[8], 3.0f);
  EXPECT_EQ(synth.outRight[15], 3.0f);
}

// The first flag goes to the first voice that really renders, while the number keeps counting list
// positions. Voice 2 therefore reports first together with number 2.
TEST(RenderSinglePart, ADroppedFirstVoiceHandsTheFirstFlagOn) {
  TestSynth synth({.voices = 4, .parts = 1});
  synth.part(0).setSemitone(1);
  synth.noteOn(0, 127, 100, 0);  // key 128: dropped
  synth.noteOn(0, 60, 100, 0);
  ASSERT_TRUE(synth.renderBlock(16));
  EXPECT_EQ(synth.voice(3).renderCount, 0);
  EXPECT_TRUE(isFree(synth, &synth.voice(3)));
  EXPECT_TRUE(synth.voice(2).lastFirst);
  EXPECT_EQ(synth.voice(2).lastNumber, 2);
  EXPECT_EQ(synth.outLeft[0], 1.0f);
}

TEST(RenderSinglePart, AnOnlyVoiceDroppedLeavesASilentMix) {
  TestSynth synth({.voices = 2, .parts = 1});
  synth.noteOn(0, 120, 100, 0);
  ASSERT_TRUE(synth.renderBlock(16));
  EXPECT_EQ(synth.outLeft[5], 1.0f);
  // The key is worked out again for each block, so a transposition also reaches sounding notes:
  // 120 + 12 = 132 is above 127 and the voice is dropped. The mix still holds the 1.0 of the
  // previous block and must be cleared although no voice writes to it.
  synth.part(0).setOctave(4);  // key 132 from now on
  ASSERT_TRUE(synth.renderBlock(16));
  for (float v : synth.outLeft) EXPECT_EQ(v, 0.0f);
  for (float v : synth.outRight) EXPECT_EQ(v, 0.0f);
  EXPECT_EQ(freeCount(synth), 2);
}

TEST(RenderSinglePart, AFinishedVoiceIsFreeBeforeTheNextVoiceRenders) {
  TestSynth synth({.voices = 3, .parts = 1});
  synth.noteOn(0, 60, 100, 0);
  synth.noteOn(0, 62, 100, 0);
  synth.noteOn(0, 64, 100, 0);
  synth.voice(2).finishNow = true;  // the voice of note 60
  ASSERT_TRUE(synth.renderBlock(16));
  // All three voices were taken, so the free list was empty before the block and its head can only
  // be the node of note 60. The next voice saw that same head while rendering, which proves the
  // node was returned during the walk and not after it.
  VoiceNode* head = synth.getFreeList();
  ASSERT_NE(head, nullptr);
  EXPECT_EQ(head->voice, &synth.voice(2));
  EXPECT_EQ(synth.voice(1).freeHeadAtRender, head);
  EXPECT_EQ(synth.voice(1).lastNumber, 2);
  EXPECT_EQ(voicesOf(synth.part(0)).size(), 2u);
  EXPECT_TRUE(listsConsistent(synth));
  // A released voice ends by itself and frees its node.
  synth.noteOff(0, 62, 0, 3);
  // The release takes effect at frame 3 of this block: notes 62 and 64 sum to 2 up to frame 2,
  // then note 64 is left alone with 1.
  ASSERT_TRUE(synth.renderBlock(16));
  EXPECT_TRUE(isFree(synth, &synth.voice(1)));
  EXPECT_EQ(synth.outLeft[2], 2.0f);
  EXPECT_EQ(synth.outLeft[3], 1.0f);
}

TEST(RenderSinglePart, OutputHookDefaultReplacesOrAdds) {
  TestSynth synth({.voices = 2, .parts = 1});
  synth.noteOn(0, 60, 100, 0);
  ASSERT_TRUE(synth.renderBlock(8, true, 5.0f));
  EXPECT_EQ(synth.outLeft[0], 1.0f);
  // The last argument is what the output holds beforehand. Replacing discards the 5 and leaves 1,
  // adding gives 5 + 1 = 6.
  ASSERT_TRUE(synth.renderBlock(8, false, 5.0f));
  EXPECT_EQ(synth.outLeft[0], 6.0f);
  EXPECT_EQ(synth.outRight[7], 6.0f);
  EXPECT_EQ(synth.outputCalls, 2);
}

TEST(RenderSinglePart, NoBlockNoOutputsNoWork) {
  TestSynth synth({.voices = 2, .parts = 1});
  synth.noteOn(0, 60, 100, 0);
  float left[4] = {}, right[4] = {};
  float* outputs[2] = {left, nullptr};
  synth.processReplacing(nullptr, nullptr, 4);
  synth.processReplacing(nullptr, outputs, 4);
  outputs[1] = right;
  // Both output pointers are valid from here on, so it is the frame count alone that must stop the
  // call before any hook runs.
  synth.processReplacing(nullptr, outputs, 0);
  synth.processReplacing(nullptr, outputs, -5);
  EXPECT_EQ(synth.speedHookCalls, 0);
  EXPECT_EQ(synth.outputCalls, 0);
  EXPECT_EQ(synth.voice(1).renderCount, 0);
}

// --- Several-part path ----------------------------------------------------

TEST(RenderSeveralParts, EachPartRendersPreparesAndMixesInListOrder) {
  TestSynth synth({.voices = 4, .parts = 3});
  std::vector<std::string> log;
  synth.log = &log;
  for (int p = 0; p < 3; ++p) synth.part(p).log = &log;
  for (int i = 0; i < 4; ++i) synth.voice(i).log = &log;
  synth.part(1).setChannel(1);
  synth.part(2).setChannel(2);
  synth.part(0).gain = 1.0f;
  synth.part(2).gain = 10.0f;
  synth.noteOn(0, 60, 100, 0);
  synth.noteOn(2, 50, 100, 4);
  ASSERT_TRUE(synth.renderBlock(16));
  EXPECT_EQ(log,
            (std::vector<std::string>{"speed", "prepare 2", "voice 50", "mix 2 first", "prepare 1",
                                      "mix 1", "prepare 0", "voice 60", "mix 0", "output"}));
  // The part without voices mixed silent part buffers.
  EXPECT_EQ(synth.part(1).partPeak, 0.0f);
  // The peak is that of the part buffer before the gain of 10. The gain appears in the output: 1
  // from part 0 plus 10 * 1 from part 2 makes 11 from frame 4, where note 50 starts.
  EXPECT_EQ(synth.part(2).partPeak, 1.0f);
  EXPECT_EQ(synth.outLeft[3], 1.0f);
  EXPECT_EQ(synth.outLeft[4], 11.0f);
  // Voices render into the part buffers, every part's list from voice 1.
  TestVoice& v50 = *static_cast<TestVoice*>(voicesOf(synth.part(2))[0]);
  TestVoice& v60 = *static_cast<TestVoice*>(voicesOf(synth.part(0))[0]);
  // Both parts get the same buffer, so each part has to be mixed before the next one renders over
  // it.
  EXPECT_EQ(v50.lastLeft, v60.lastLeft);
  EXPECT_TRUE(v50.lastFirst);
  EXPECT_TRUE(v60.lastFirst);
  EXPECT_EQ(v60.lastNumber, 1);
  EXPECT_EQ(v60.lastPart, &synth.part(0));
}

TEST(RenderSeveralParts, PartBuffersAreSilentWhenAPartStopsSounding) {
  TestSynth synth({.voices = 4, .parts = 3});
  synth.part(1).setChannel(1);
  synth.part(2).setChannel(2);
  synth.noteOn(1, 60, 100, 0);
  ASSERT_TRUE(synth.renderBlock(16));
  EXPECT_EQ(synth.part(1).partPeak, 1.0f);
  synth.allNotesOff(1);
  // Several blocks are needed because the first silent one has to clear the old sound, while later
  // ones may skip the clearing. As the parts share the buffers, a leftover would show in the peak
  // of any part.
  for (int block = 0; block < 3; ++block) {
    ASSERT_TRUE(synth.renderBlock(16));
    for (int p = 0; p < 3; ++p) EXPECT_EQ(synth.part(p).partPeak, 0.0f) << block << " " << p;
    for (float v : synth.outLeft) EXPECT_EQ(v, 0.0f);
  }
}

// --- Buffers --------------------------------------------------------------

class RenderBlockSize : public ::testing::TestWithParam<int> {};

// The constructor sizes the buffers for the default block size; a larger
// announcement sizes them anew, a smaller one keeps them.
TEST_P(RenderBlockSize, AnnouncedBlocksRenderWithoutAllocating) {
  const int frames = GetParam();
  for (int parts : {1, 3}) {
    TestSynth synth({.voices = 16, .parts = parts});
    for (int p = 1; p < parts; ++p) synth.part(p).setChannel(static_cast<uint8_t>(p));
    // Must be read before setBlockSize, while getBlockSize still gives the default of 1024.
    const int capacity = std::max(frames, synth.getBlockSize());
    synth.setBlockSize(frames);
    synth.resume();
    EXPECT_EQ(synth.getBufferCapacity(), capacity);
    const int allocated = synth.allocations;
    // Of the tested sizes only 8192 exceeds the default and needs new buffers. The count is four
    // for one part as well as for three, and it does not include what the constructor reserved.
    EXPECT_EQ(allocated, capacity > 1024 ? 4 : 0);
    // Note n starts at frame n, so from frame 7 on all eight sound and sum to 8. With blocks of
    // one frame, the six blocks below cover frames 0 to 5, and the starts of the last two notes
    // have to carry over into later blocks.
    for (int n = 0; n < 8; ++n) synth.noteOn(0, static_cast<uint8_t>(40 + 5 * n), 100, n);
    for (int block = 0; block < 3; ++block) {
      ASSERT_TRUE(synth.renderBlock(frames));
      ASSERT_TRUE(synth.renderBlock(frames > 1 ? frames / 2 : 1));
    }
    EXPECT_EQ(synth.allocations, allocated) << parts << " parts";
    if (frames >= 8) {
      EXPECT_EQ(synth.outLeft.back(), 8.0f);
    }

    // A longer block than the buffers is rendered in pieces of their length,
    // each with its own hooks, and allocates nothing.
    const int calls = synth.speedHookCalls;
    // For a capacity of 1024 this is 2049 frames, rendered as 1024 + 1024 + 1. That makes three
    // speed hook calls, the last with one frame.
    ASSERT_TRUE(synth.renderBlock(2 * capacity + 1));
    EXPECT_EQ(synth.getBufferCapacity(), capacity);
    EXPECT_EQ(synth.speedHookCalls, calls + 3);
    EXPECT_EQ(synth.lastSpeedHookFrames, 1);
    // Every note has started by frame 8 (with blocks of one frame, some
    // only start in this block).
    for (std::size_t i = 8; i < synth.outLeft.size(); ++i)
      ASSERT_EQ(synth.outLeft[i], 8.0f) << parts << " parts, frame " << i;
    ASSERT_TRUE(synth.renderBlock(frames));
    EXPECT_EQ(synth.allocations, allocated);
  }
}

INSTANTIATE_TEST_SUITE_P(Frames, RenderBlockSize, ::testing::Values(1, 64, 512, 8192));

TEST(RenderBuffers, ResumeSizesForTheKnownBlockSizeAndHugeAnnouncementsAreBounded) {
  TestSynth synth({.voices = 4, .parts = 1});
  synth.resume();
  EXPECT_EQ(synth.getBufferCapacity(), synth.getBlockSize());
  // Taken literally, this would ask for about 8 GB per buffer of floats, so the reservation stops
  // at the limit. Longer blocks can still be rendered in pieces.
  synth.setBlockSize(std::numeric_limits<int32_t>::max());
  EXPECT_EQ(synth.getBufferCapacity(), SynthBase::kMaxReservedFrames);
  synth.setBlockSize(-1);
  synth.setBlockSize(16);  // never shrinks
  EXPECT_EQ(synth.getBufferCapacity(), SynthBase::kMaxReservedFrames);
  ASSERT_TRUE(synth.renderBlock(16));
}

// Fresh storage must not reach the output: a silent block skips zeroing
// buffers known to be silent, so buffers that arrive in a silent stretch
// have to start out silent. And a silent block longer than the silent
// blocks before it must not play what a loud block left further on.
TEST(RenderBuffers, SilentBlocksStaySilentWhateverTheBuffersHeld) {
  for (int parts : {1, 3}) {
    TestSynth synth({.voices = 4, .parts = parts});
    for (int p = 1; p < parts; ++p) synth.part(p).setChannel(static_cast<uint8_t>(p));
    // Set after construction, so it affects the buffers that setBlockSize(2048) allocates further
    // down, not those in use until then.
    synth.garbageAllocations = true;
    synth.noteOn(0, 60, 100, 0);
    ASSERT_TRUE(synth.renderBlock(1024));  // sounds over the whole buffer
    synth.voice(3).finishNow = true;
    // The voice ends here, but frames 256 to 1023 of the buffers still hold the loud block. The
    // 1024 frames below come out silent only if the render knows how far the buffers are silent,
    // not merely that the last block was.
    ASSERT_TRUE(synth.renderBlock(256));
    ASSERT_TRUE(synth.renderBlock(256));  // silent
    ASSERT_TRUE(synth.renderBlock(1024)) << parts << " parts";
    for (float v : synth.outLeft) ASSERT_EQ(v, 0.0f) << parts << " parts: an old block replayed";
    synth.setBlockSize(2048);
    ASSERT_TRUE(synth.renderBlock(2048)) << parts << " parts: garbage in the output";
    for (float v : synth.outRight) ASSERT_EQ(v, 0.0f);
  }
}

// Without the memory for larger buffers the render keeps the ones it has
// and takes the longer blocks in pieces; a later announcement tries again.
TEST(RenderBuffers, AFailedAllocationKeepsTheBuffersItHad) {
  // Adding catches errors that replacing could hide: a piece added twice at the same place would
  // read 2.0 there and leave 0.0 elsewhere.
  for (bool replacing : {true, false}) {
    TestSynth synth({.voices = 4, .parts = 1});
    const int had = synth.getBufferCapacity();
    synth.noteOn(0, 60, 100, 0);
    synth.failAllocations = true;
    synth.setBlockSize(4 * had);
    EXPECT_EQ(synth.getBufferCapacity(), had);
    ASSERT_TRUE(synth.renderBlock(4 * had, replacing, 0.0f));
    EXPECT_EQ(synth.outputCalls, 4);
    for (float v : synth.outLeft) ASSERT_EQ(v, 1.0f) << (replacing ? "replacing" : "adding");
    synth.failAllocations = false;
    // The same size is announced again, so it must not be ignored as unchanged. With the larger
    // buffers the block is one piece, and the output count rises from 4 to 5.
    synth.setBlockSize(4 * had);
    EXPECT_EQ(synth.getBufferCapacity(), 4 * had);
    ASSERT_TRUE(synth.renderBlock(4 * had, replacing, 0.0f));
    EXPECT_EQ(synth.outputCalls, 5);
    EXPECT_EQ(synth.outLeft.back(), 1.0f);
  }
}

// Infinity is treated like NaN and not limited to a full bend. Either value would otherwise spread
// through the interpolation into the frequency.
TEST(RenderPitchInput, ABendThatIsNotAFiniteNumberPlaysUnbent) {
  for (float bend : {NAN, INFINITY, -INFINITY}) {
    TestSynth synth({.voices = 2, .parts = 1});
    synth.setSampleRate(8000.0f);
    synth.part(0).setPitchBend(bend);
    synth.noteOn(0, 60, 100, 0);
    ASSERT_TRUE(synth.renderBlock(64));
    EXPECT_NEAR(synth.voice(1).lastStart, noteFormula(60, 8000.0), 1e-15) << bend;
    EXPECT_NEAR(synth.voice(1).lastEnd, noteFormula(60, 8000.0), 1e-15) << bend;
  }
}

TEST(RenderThroughTheHostRecord, BlockSizeResumeEventsAndProcessReachTheFramework) {
  TestSynth synth({.voices = 4, .parts = 1});
  AEffect* effect = synth.getAeffect();
  effect->dispatcher(effect, effSetSampleRate, 0, 0, nullptr, 48000.0f);
  // The dispatcher arguments after the opcode are index, value, pointer and float. The block size
  // travels in the value and the sample rate in the float; effMainsChanged with value 1 resumes.
  effect->dispatcher(effect, effSetBlockSize, 0, 300, nullptr, 0.0f);
  effect->dispatcher(effect, effMainsChanged, 0, 1, nullptr, 0.0f);
  EXPECT_EQ(synth.getBufferCapacity(), 1024);  // the default size is larger
  const int allocated = synth.allocations;

  VstMidiEvent on{};
  on.type = kVstMidiType;
  on.byteSize = sizeof(VstMidiEvent);
  on.deltaFrames = 100;
  // Status 0x90 is a note-on for channel 0. The cast is needed because midiData holds char, which
  // cannot represent 0x90 where char is signed.
  on.midiData[0] = static_cast<char>(0x90);
  on.midiData[1] = 69;
  on.midiData[2] = 127;
  VstEvents list{};
  list.numEvents = 1;
  list.events[0] = reinterpret_cast<VstEvent*>(&on);
  EXPECT_EQ(effect->dispatcher(effect, effProcessEvents, 0, 0, &list, 0.0f), 1);

  // The 9.0 must vanish everywhere, also in the silent frames before the note starts at frame 100,
  // since processReplacing overwrites the output.
  std::vector<float> left(300, 9.0f), right(300, 9.0f);
  float* outputs[2] = {left.data(), right.data()};
  effect->processReplacing(effect, nullptr, outputs, 300);
  EXPECT_EQ(left[99], 0.0f);
  EXPECT_EQ(left[100], 1.0f);
  EXPECT_EQ(right[299], 1.0f);
  // Frequencies are in cycles per sample, so multiplying by the rate gives hertz. Note 69 yields
  // 440 only if the new sample rate reached the note table.
  EXPECT_NEAR(synth.voice(3).lastStart * 48000.0, 440.0, 1e-3);
  EXPECT_EQ(synth.allocations, allocated);
}
