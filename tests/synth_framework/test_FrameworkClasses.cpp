// Framework classes: registration of parts and voices, the node pools, the
// note table, sample-rate changes, start values and construction failures.

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>

#include "TestProduct.h"

using namespace synth_test;

// Blocks from operator new not yet given back, counted for the destruction
// test (the framework takes its nodes from operator new).
namespace {
std::atomic<long> liveNewBlocks{0};

void* countedNew(std::size_t size) noexcept {
  void* p = std::malloc(size > 0 ? size : 1);
  if (p != nullptr) liveNewBlocks.fetch_add(1, std::memory_order_relaxed);
  return p;
}
void countedDelete(void* p) noexcept {
  if (p == nullptr) return;
  liveNewBlocks.fetch_sub(1, std::memory_order_relaxed);
  std::free(p);
}
}  // namespace

void* operator new(std::size_t size) {
  if (void* p = countedNew(size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
  if (void* p = countedNew(size)) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return countedNew(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return countedNew(size);
}
void operator delete(void* p) noexcept {
  countedDelete(p);
}
void operator delete[](void* p) noexcept {
  countedDelete(p);
}
void operator delete(void* p, std::size_t) noexcept {
  countedDelete(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  countedDelete(p);
}

TEST(FrameworkRegistration, PartListVisitsLastRegisteredPartFirst) {
  TestSynth synth({.voices = 4, .parts = 3});
  EXPECT_EQ(synth.getPartCount(), 3);
  std::vector<int> indices;
  for (PartNode* node = synth.getPartList(); node != nullptr; node = node->next) {
    indices.push_back(node->part->getIndex());
  }
  EXPECT_EQ(indices, (std::vector<int>{2, 1, 0}));
  EXPECT_EQ(synth.getPartList()->part, &synth.part(2));
  for (int i = 0; i < 3; ++i) {
    // attach() runs once the index is known.
    EXPECT_EQ(synth.part(i).indexAtAttach, i);
    EXPECT_EQ(synth.part(i).attachCount, 1);
    EXPECT_EQ(synth.part(i).getSynthBase(), &synth);
  }
  EXPECT_EQ(synth.findPart(1), &synth.part(1));
  EXPECT_EQ(synth.findPart(3), nullptr);
  EXPECT_FALSE(synth.hasConstructionFailed());
}

TEST(FrameworkRegistration, FreeListHandsOutTheLastRegisteredVoiceFirst) {
  TestSynth synth({.voices = 128, .parts = 1});
  std::vector<VoiceNode*> popped;
  for (int i = 127; i >= 0; --i) {
    VoiceNode* node = synth.popFreeNode();
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->voice, &synth.voice(i));
    EXPECT_EQ(node->previous, nullptr);
    EXPECT_EQ(node->next, nullptr);
    EXPECT_EQ(synth.voice(i).getSynth(), &synth);
    popped.push_back(node);
  }
  EXPECT_EQ(synth.popFreeNode(), nullptr);
  synth.pushFreeNode(nullptr);
  EXPECT_EQ(synth.getFreeList(), nullptr);
  // Pushing and popping is last in, first out; the destructor frees them.
  for (VoiceNode* node : popped) synth.pushFreeNode(node);
  EXPECT_EQ(synth.popFreeNode(), popped.back());
  synth.pushFreeNode(popped.back());
  EXPECT_EQ(freeCount(synth), 128);
  EXPECT_TRUE(listsConsistent(synth));
}

TEST(FrameworkClasses, StartValuesOfPartsAndVoices) {
  TestSynth synth({.voices = 2, .parts = 1});
  const TestPart& part = synth.part(0);
  EXPECT_EQ(part.getChannel(), 0);
  EXPECT_EQ(part.getSemitone(), 0);
  EXPECT_EQ(part.getOctave(), 3);
  EXPECT_EQ(part.getLowKey(), 0);
  EXPECT_EQ(part.getHighKey(), 127);
  EXPECT_EQ(part.getPitchBend(), 0.0f);
  EXPECT_EQ(part.getFirstVoiceNode(), nullptr);

  TestVoice& voice = synth.voice(0);
  voice.setNote(60);
  voice.setDelta(5);
  voice.setLevel(0.5f);
  voice.init(&synth);
  EXPECT_EQ(voice.getNote(), 0);
  EXPECT_EQ(voice.getChannel(), 0);
  EXPECT_EQ(voice.getVelocity(), 0);
  EXPECT_FALSE(voice.isReleased());
  EXPECT_EQ(voice.getDelta(), 0);
  EXPECT_EQ(voice.getReleaseDelta(), 0);
  EXPECT_EQ(voice.getLevel(), 0.0f);
  EXPECT_EQ(voice.getPart(), nullptr);
  EXPECT_EQ(voice.getSynth(), &synth);
  EXPECT_EQ(synth.getSpeedFactor(), 1.0f);
}

class NoteTableAtRate : public ::testing::TestWithParam<float> {};

TEST_P(NoteTableAtRate, FollowsTheFormulaFromNoteMinus2To129) {
  const float rate = GetParam();
  TestSynth synth;
  if (rate != 44100.0f) synth.setSampleRate(rate);
  const double* table = synth.getNoteTable();
  for (int n = SynthBase::kLowestTableNote; n <= SynthBase::kHighestTableNote; ++n) {
    EXPECT_NEAR(table[n] / noteFormula(n, rate), 1.0, 1e-12) << "note " << n;
    EXPECT_EQ(synth.getNoteFrequency(n), table[n]);
  }
  // Not the exact twelfth root of two, but very close to 440 Hz at note 69.
  EXPECT_NEAR(table[69] * rate, 440.0, 1e-3);
  EXPECT_NEAR(table[127] / table[126], 1.059463094359, 1e-12);
  EXPECT_EQ(synth.getNoteFrequency(-50), table[-2]);
  EXPECT_EQ(synth.getNoteFrequency(500), table[129]);
}

INSTANTIATE_TEST_SUITE_P(Rates, NoteTableAtRate, ::testing::Values(44100.0f, 48000.0f, 96000.0f));

TEST(FrameworkSampleRate, ReachesEveryVoiceOnceAndEveryPart) {
  TestSynth synth({.voices = 6, .parts = 2});
  synth.part(1).setChannel(1);
  synth.noteOn(0, 60, 100, 0);
  synth.noteOn(1, 62, 100, 0);
  synth.noteOn(1, 64, 100, 0);
  synth.setSampleRate(48000.0f);
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(synth.voice(i).sampleRateCalls, 1) << "voice " << i;
    EXPECT_EQ(synth.voice(i).sampleRate, 48000.0f);
  }
  EXPECT_EQ(synth.part(0).sampleRateCalls, 1);
  EXPECT_EQ(synth.part(1).sampleRateCalls, 1);
  EXPECT_EQ(synth.getSampleRate(), 48000.0f);
  EXPECT_NEAR(synth.getNoteTable()[69], 440.0 / 48000.0, 1e-8);
}

TEST(FrameworkSampleRate, UnusableRatesChangeNothing) {
  TestSynth synth({.voices = 2, .parts = 1});
  const double before = synth.getNoteTable()[69];
  for (float rate : {0.0f, -44100.0f, NAN, INFINITY}) {
    synth.setSampleRate(rate);
    EXPECT_EQ(synth.getSampleRate(), 44100.0f);
    EXPECT_EQ(synth.getNoteTable()[69], before);
    EXPECT_EQ(synth.voice(0).sampleRateCalls, 0);
  }
}

// A node that cannot be allocated makes the construction fail, so the entry
// point deletes the instrument instead of opening it with parts or voices
// missing.
struct NodeFailure {
  const char* name;
  TestOptions options;
  int registeredVoices;
};

void PrintTo(const NodeFailure& c, std::ostream* os) {
  *os << c.name;
}

class FrameworkNodeFailure : public ::testing::TestWithParam<NodeFailure> {};

TEST_P(FrameworkNodeFailure, FailsTheConstructionAndStaysSafe) {
  const NodeFailure& c = GetParam();
  TestSynth synth(c.options);
  EXPECT_TRUE(synth.hasConstructionFailed());
  EXPECT_EQ(freeCount(synth), c.registeredVoices);
  // Even if a host went on using it, nothing breaks.
  synth.noteOn(0, 60, 100, 0);
  EXPECT_TRUE(synth.renderBlock(64));
  synth.allNotesOff(0);
}

INSTANTIATE_TEST_SUITE_P(
    Nodes, FrameworkNodeFailure,
    ::testing::Values(NodeFailure{"ThirdVoice", {.voices = 8, .parts = 1, .failVoiceNode = 3}, 7},
                      NodeFailure{"OnlyPart", {.voices = 8, .parts = 1, .failPartNode = 1}, 8},
                      NodeFailure{
                          "SecondOfThreeParts", {.voices = 8, .parts = 3, .failPartNode = 2}, 8}),
    [](const auto& info) { return std::string(info.param.name); });

// Destruction gives back every node, those of sounding voices in the part
// lists and those in the free list (the buffers, from malloc, are left to
// the sanitizers' leak check).
TEST(FrameworkClasses, DestructionDeletesTheNodesOfSoundingAndFreeVoices) {
  const long before = liveNewBlocks.load();
  auto* synth = new TestSynth({.voices = 16, .parts = 3});
  synth->part(1).setChannel(1);
  for (int n = 0; n < 10; ++n) synth->noteOn(static_cast<uint8_t>(n % 2), 40 + n, 100, 0);
  synth->setBlockSize(256);
  const bool finite = synth->renderBlock(256);
  // Parts 0 and 2 share channel 1: 5 + 5 + 5 voices sounding, 1 free.
  std::size_t sounding = 0;
  for (int p = 0; p < 3; ++p) sounding += voicesOf(synth->part(p)).size();
  const int free = freeCount(*synth);
  const long during = liveNewBlocks.load();
  delete synth;
  const long after = liveNewBlocks.load();
  EXPECT_TRUE(finite);
  EXPECT_EQ(sounding, 15u);
  EXPECT_EQ(free, 1);
  EXPECT_GE(during - before, 16 + 3);  // one node per voice and per part at least
  EXPECT_EQ(after, before);
}
