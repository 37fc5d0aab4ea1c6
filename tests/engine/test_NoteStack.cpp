#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "EngineProbe.h"

namespace {

// One step of a key sequence and what the stack must show afterwards.
struct Step {
  char op;  // '+' key down, '-' key up, '*' all notes off
  int note;
  int sounding;  // top entry afterwards (-1: don't care)
  bool gate;
  bool retrigger;  // this step asks for an envelope restart
};

struct StackCase {
  const char* name;
  int priority;  // 0 low, 1 high, 2 last
  int legato;    // setLegato argument
  int repeat;    // setRepeatSw argument
  std::vector<Step> steps;
  std::vector<int> finalStack;  // bottom to top; empty when no key is held
};

std::ostream& operator<<(std::ostream& os, const StackCase& c) {
  return os << c.name;
}

const std::vector<StackCase> kCases = {
    {"LowKeepsLowestLegatoOff",
     0,
     0,
     0,
     {{'+', 60, 60, true, true},
      {'+', 64, 60, true, false},
      {'+', 55, 55, true, true},
      {'-', 55, 60, true, true}},
     {64, 60}},
    {"LowLegatoOnNeverRetriggersAfterFirst",
     0,
     1,
     0,
     {{'+', 60, 60, true, true},
      {'+', 64, 60, true, false},
      {'+', 55, 55, true, false},
      {'-', 55, 60, true, false}},
     {64, 60}},
    {"HighKeepsHighest",
     1,
     0,
     0,
     {{'+', 60, 60, true, true},
      {'+', 64, 64, true, true},
      {'+', 55, 64, true, false},
      {'-', 60, 64, true, false}},
     {55, 64}},
    {"HighFallsBackOnRelease",
     1,
     0,
     0,
     {{'+', 60, 60, true, true}, {'+', 64, 64, true, true}, {'-', 64, 60, true, true}},
     {60}},
    {"LastNoteOrder",
     2,
     0,
     0,
     {{'+', 60, 60, true, true},
      {'+', 64, 64, true, true},
      {'+', 55, 55, true, true},
      {'-', 55, 64, true, true},
      {'-', 64, 60, true, true}},
     {60}},
    {"LastNoteLegato",
     2,
     1,
     0,
     {{'+', 60, 60, true, true}, {'+', 64, 64, true, false}, {'-', 64, 60, true, false}},
     {60}},
    {"SameKeyAgainRetriggers",
     0,
     0,
     0,
     {{'+', 60, 60, true, true}, {'+', 60, 60, true, true}},
     {60}},
    {"SameKeyAgainLegatoKeepsEnvelope",
     0,
     1,
     0,
     {{'+', 60, 60, true, true}, {'+', 60, 60, true, false}},
     {60}},
    {"HeldNonTopAgainChangesNothing",
     0,
     0,
     0,
     {{'+', 60, 60, true, true}, {'+', 64, 60, true, false}, {'+', 64, 60, true, false}},
     {64, 60}},
    {"ReleaseOfUnpressedKeyChangesNothing",
     0,
     0,
     0,
     {{'+', 60, 60, true, true}, {'-', 61, 60, true, false}},
     {60}},
    {"ReleaseNonTopNoRetrigger",
     2,
     0,
     0,
     {{'+', 60, 60, true, true}, {'+', 64, 64, true, true}, {'-', 60, 64, true, false}},
     {64}},
    {"LastKeyUpClosesGate",
     0,
     0,
     0,
     {{'+', 60, 60, true, true}, {'-', 60, 60, false, false}, {'-', 60, 60, false, false}},
     {}},
    {"AllNotesOff",
     1,
     0,
     0,
     {{'+', 60, 60, true, true},
      {'+', 64, 64, true, true},
      {'*', 0, -1, false, false},
      {'-', 64, -1, false, false},
      {'+', 50, 50, true, true}},
     {50}},
    {"RepeatModeNeverRetriggersFromKeys",
     0,
     0,
     1,
     {{'+', 60, 60, true, false}, {'+', 55, 55, true, false}, {'-', 55, 60, true, false}},
     {60}},
};

class NoteStackTable : public ::testing::TestWithParam<StackCase> {};

TEST_P(NoteStackTable, SoundingNoteGateAndRetrigger) {
  const StackCase& c = GetParam();
  KestrinXtproc e;
  KestrinXtprocProbe p(e);
  e.setNotePriority(c.priority);
  e.setLegato(c.legato);
  e.setRepeatSw(c.repeat);
  for (size_t i = 0; i < c.steps.size(); ++i) {
    const Step& s = c.steps[i];
    SCOPED_TRACE(testing::Message() << "step " << i << " " << s.op << s.note);
    p.retriggerPending() = false;  // as the render leaves it after applying a change
    if (s.op == '+')
      p.stackOn(static_cast<unsigned char>(s.note));
    else if (s.op == '-')
      p.stackOff(static_cast<unsigned char>(s.note));
    else
      e.allNoteOff();
    if (s.sounding >= 0) {
      EXPECT_EQ(p.top(), s.sounding);
    }
    EXPECT_EQ(p.gate(), s.gate);
    EXPECT_EQ(p.retriggerPending(), s.retrigger);
  }
  EXPECT_EQ(p.stack(), c.finalStack);
}

INSTANTIATE_TEST_SUITE_P(Sequences, NoteStackTable, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(NoteStack, RuleChangeWhileHeldInsertsByNewRuleOnly) {
  KestrinXtproc e;
  KestrinXtprocProbe p(e);
  e.setNotePriority(0);
  p.stackOn(60);
  p.stackOn(64);  // low rule: 64, 60
  e.setNotePriority(1);
  p.stackOn(62);  // high rule: first entry higher than 62 is 64 at index 0
  EXPECT_EQ(p.stack(), (std::vector<int>{62, 64, 60}));
  EXPECT_EQ(p.top(), 60);
}

TEST(NoteStack, RetriggerOfFirstKeySurvivesLaterEventsOfTheBlock) {
  KestrinXtproc e;
  KestrinXtprocProbe p(e);
  e.setLegato(1);
  p.stackOn(60);
  p.stackOn(64);
  EXPECT_TRUE(p.retriggerPending());
}

TEST(NoteStack, ReleaseCancelsStaleStartDelayOfNewTop) {
  KestrinXtproc e;
  KestrinXtprocProbe p(e);
  e.setNotePriority(0);
  p.stackOn(64);
  p.stackOn(60);
  p.stackOn(62, 30);  // inserted below the top, its delay never counts down
  p.stackOff(60);
  EXPECT_EQ(p.top(), 62);
  EXPECT_EQ(p.topDelay(), 0);
}

// All notes off closes the gate at the next sample even when entry 0 holds
// the start delay of a key that was inserted below the top; a key pressed
// afterwards starts at its own sample.
TEST(NoteStack, AllNotesOffIgnoresUnusedStartDelay) {
  KestrinXtproc e;
  KestrinXtprocProbe p(e);
  playable(e);
  e.setNotePriority(1);
  e.noteOn(64, 100, 0);
  render(e, 64);
  e.noteOn(60, 100, 300);  // high rule: below the top, at entry 0
  ASSERT_EQ(p.top(), 64);
  render(e, 1);
  e.allNoteOff();
  render(e, 1);
  EXPECT_FALSE(p.renderGate());
  e.noteOn(62, 100, 0);
  render(e, 1);
  EXPECT_TRUE(p.renderGate());
  EXPECT_EQ(p.top(), 62);
  EXPECT_DOUBLE_EQ(p.targetIncrement(), p.octaveFactor() * p.noteIncrement(62));
}

// The stack has room for 127 held keys; a 128th distinct key is ignored
// rather than written past the end.
TEST(NoteStack, KeyBeyondTheStackIsIgnored) {
  for (int priority : {0, 1, 2}) {
    SCOPED_TRACE(priority);
    KestrinXtproc e;
    KestrinXtprocProbe p(e);
    e.setNotePriority(priority);
    for (int n = 0; n < 127; ++n) p.stackOn(static_cast<unsigned char>(n));
    ASSERT_EQ(p.stackTop(), 126);
    const std::vector<int> before = p.stack();
    p.retriggerPending() = false;
    p.stackOn(127);
    EXPECT_EQ(p.stackTop(), 126);
    EXPECT_EQ(p.stack(), before);
    EXPECT_FALSE(p.retriggerPending());
    // Keys already held still work.
    p.stackOff(0);
    EXPECT_EQ(p.stackTop(), 125);
    p.stackOn(127);
    EXPECT_EQ(p.stackTop(), 126);
  }
}

TEST(NoteStack, PublicNotesAbove127AreIgnored) {
  KestrinXtproc e;
  KestrinXtprocProbe p(e);
  e.noteOn(128, 100, 0);
  e.noteOn(255, 100, 0);
  EXPECT_FALSE(p.gate());
  e.noteOn(60, 100, 0);
  render(e, 4);
  e.noteOff(200, 0);
  render(e, 4);
  EXPECT_TRUE(p.gate());
  EXPECT_EQ(p.top(), 60);
}

// A note-off that arrives behind more delayed events than the queue holds
// still releases its note: the queue makes room without dropping anything.
TEST(NoteQueue, ANoteOffBehindMoreThanTheQueueHoldsReleasesTheNote) {
  constexpr int kCapacity = KestrinXtprocProbe::eventQueueCapacity();
  for (const int ahead : {kCapacity - 1, kCapacity, kCapacity + 1, 2 * kCapacity + 3}) {
    SCOPED_TRACE(ahead);
    KestrinXtproc e;
    KestrinXtprocProbe p(e);
    playable(e);
    e.noteOn(60, 100, 0);
    render(e, 64);
    ASSERT_TRUE(p.renderGate());
    // Delayed starts and releases of another key, all queued in this block.
    e.noteOn(64, 100, 10);
    for (int i = 1; i < ahead; ++i) {
      if (i % 2 == 1)
        e.noteOff(64, 10 + i / 8);
      else
        e.noteOn(64, 100, 10 + i / 8);
    }
    if (ahead % 2 == 1) e.noteOff(64, 200);  // the other key is let go too
    e.noteOff(60, 200);
    // The queue applies at most one change a sample while a key is held.
    render(e, 4 * kCapacity + 512);
    EXPECT_EQ(p.queuedEvents(), 0);
    EXPECT_FALSE(p.gate()) << "a key is still held";
    EXPECT_FALSE(p.renderGate()) << "the note was not released";
  }
}

}  // namespace
