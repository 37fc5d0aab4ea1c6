// What the plug-in tells the host about itself: parameter and program texts,
// host strings, pins, capabilities, and the answers for indices it does not have.

#include <cstring>
#include <vector>

#include "PluginConformance.h"

namespace qnl::conformance {
namespace {

// These tests query a loaded plug-in and never render. Texts come back as a TextResult, which
// fits() judges for overrun, terminator and characters, while pin records go into a GuardedPin
// whose byte pattern shows what was written. Valid indices must give complete answers; indices out
// of range must give neutral ones and leave the plug-in's state alone.
QNL_CONFORMANCE_SUITE(Information);

using qnl::host::TextResult;

// An empty text counts as printable, so callers that need content check for emptiness themselves.
bool printable(const std::string& text) {
  for (unsigned char c : text)
    if (c < 0x20 || c > 0x7E) return false;
  return true;
}

std::string quoted(const std::string& text) {
  std::string out = "\"";
  // With unsigned char a high byte formats as two digits: 0xA5 becomes \xa5, four characters and a
  // terminator, which fits hex. A negative char would be widened to eight digits.
  for (unsigned char c : text) {
    if (c >= 0x20 && c <= 0x7E) {
      out += static_cast<char>(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", c);
      out += hex;
    }
  }
  return out + "\"";
}

// A text that fits its buffer of `size` bytes (terminator inside, nothing
// written past it) and holds only printable characters.
::testing::AssertionResult fits(const TextResult& r, std::size_t size, bool mayBeEmpty = false) {
  // The order matters: a text that overran or has no terminator is reported as such before its
  // characters are judged, since they may be just the buffer's fill.
  if (r.overran)
    return ::testing::AssertionFailure() << "wrote past its " << size << "-byte buffer";
  if (!r.terminated)
    return ::testing::AssertionFailure() << "left no terminator inside " << size << " bytes";
  if (!printable(r.text))
    return ::testing::AssertionFailure() << quoted(r.text) << " is not printable";
  if (!mayBeEmpty && r.text.empty()) return ::testing::AssertionFailure() << "is empty";
  return ::testing::AssertionSuccess();
}

// A buffer nobody wrote to comes back as `size` bytes of the 0xA5 fill with no terminator. Writing
// even an empty string stores a zero and makes this false.
bool untouched(const TextResult& r, std::size_t size) {
  return !r.overran && !r.terminated && r.text == std::string(size, static_cast<char>(0xA5));
}

// Parallel to kParameterOpcodes: the same index picks the opcode and its word in the failure
// message, so both must keep one order.
const char* const kParameterTexts[] = {"name", "label", "display"};
const int32_t kParameterOpcodes[] = {effGetParamName, effGetParamLabel, effGetParamDisplay};

TEST_P(Information, EveryParameterHasTextsThatFit) {
  auto plugin = load();
  ASSERT_TRUE(plugin);
  std::uniform_real_distribution<float> anyValue(0.0f, 1.0f);
  for (int32_t i = 0; i < plugin->numParams(); ++i) {
    const float initial = plugin->getParameter(i);
    // The list is built once per parameter, so the random value is drawn once and all three texts
    // are read at that same value.
    for (const float value : {initial, 0.0f, 0.5f, 1.0f, anyValue(random_)}) {
      plugin->setParameter(i, value);
      for (int t = 0; t < 3; ++t) {
        const TextResult r = plugin->text(kParameterOpcodes[t], i, kVstParamStrCapacity);
        // mayBeEmpty stays false here, so a label is required even of a parameter that has no
        // unit.
        EXPECT_TRUE(fits(r, kVstParamStrCapacity))
            << where("parameter " + std::to_string(i) + " at " + std::to_string(value) + ": " +
                     kParameterTexts[t]);
      }
    }
    // Put back so that the next parameter is examined with the others at their initial values.
    plugin->setParameter(i, initial);
  }
}

TEST_P(Information, EveryProgramNameFits) {
  auto plugin = load();
  ASSERT_TRUE(plugin);
  for (int32_t p = 0; p < plugin->numPrograms(); ++p) {
    const TextResult indexed = plugin->text(effGetProgramNameIndexed, p, kVstProgNameCapacity, -1);
    EXPECT_EQ(indexed.result, 1) << where("no indexed name for program " + std::to_string(p));
    EXPECT_TRUE(fits(indexed, kVstProgNameCapacity))
        << where("indexed name of program " + std::to_string(p));
    // effGetProgramName takes no program number and answers for the current program, so p has to
    // be selected first.
    plugin->setProgram(p);
    EXPECT_TRUE(
        fits(plugin->text(effGetProgramName, 0, kVstProgNameCapacity), kVstProgNameCapacity))
        << where("name of current program " + std::to_string(p));
  }
}

TEST_P(Information, HostStringsAndVersionsAnswer) {
  auto plugin = load();
  ASSERT_TRUE(plugin);
  const struct {
    int32_t opcode;
    std::size_t size;
    const char* what;
  } strings[] = {{effGetEffectName, kVstEffectNameCapacity, "effect name"},
                 {effGetVendorString, kVstVendorStrCapacity, "vendor string"},
                 {effGetProductString, kVstProductStrCapacity, "product string"}};
  for (const auto& s : strings) {
    const TextResult r = plugin->text(s.opcode, 0, s.size);
    EXPECT_EQ(r.result, 1) << where(std::string(s.what) + " not given");
    EXPECT_TRUE(fits(r, s.size)) << where(s.what);
  }
  EXPECT_GT(plugin->vendorVersion(), 0) << where("vendor version");
  // VST 2.x versions are reported in thousands, 2400 for 2.4, so this accepts 2.0 and anything
  // later.
  EXPECT_GE(plugin->vstVersion(), 2000) << where("not a VST 2.x plug-in by its own account");
}

// Pin records are filled with a pattern (and a guard after them) so that
// every byte the plug-in writes is seen.
struct GuardedPin {
  VstPinProperties pin;
  unsigned char guard[64];
  // Fills the whole object, padding included, which is what lets untouched() compare every byte.
  // The cast to void* tells the compiler that overwriting the members this way is intended.
  GuardedPin() { std::memset(static_cast<void*>(this), 0xA5, sizeof *this); }
  bool guardIntact() const {
    for (unsigned char c : guard)
      if (c != 0xA5) return false;
    return true;
  }
  bool untouched() const {
    const auto* bytes = reinterpret_cast<const unsigned char*>(this);
    for (std::size_t i = 0; i < sizeof *this; ++i)
      if (bytes[i] != 0xA5) return false;
    return true;
  }
};

::testing::AssertionResult labelFits(const char* label, std::size_t size, bool mayBeEmpty) {
  // The search stops at `size`, so a label without a terminator is reported instead of being read
  // on into the fields after it.
  const void* nul = std::memchr(label, 0, size);
  if (nul == nullptr)
    return ::testing::AssertionFailure() << "has no terminator inside " << size << " bytes";
  const std::string text(label, static_cast<const char*>(nul));
  if (!printable(text)) return ::testing::AssertionFailure() << quoted(text) << " is not printable";
  if (!mayBeEmpty && text.empty()) return ::testing::AssertionFailure() << "is empty";
  return ::testing::AssertionSuccess();
}

TEST_P(Information, OutputPinsDescribeActiveStereoOutputs) {
  auto plugin = load();
  ASSERT_TRUE(plugin);
  for (int32_t i = 0; i < plugin->numOutputs(); ++i) {
    GuardedPin g;
    // Clears the record but not the guard, so guardIntact() still works here while untouched()
    // would be false.
    std::memset(&g.pin, 0, sizeof g.pin);  // as hosts hand it over
    const std::string pin = "output pin " + std::to_string(i);
    ASSERT_EQ(plugin->dispatch(effGetOutputProperties, i, 0, &g.pin), 1)
        << where(pin + " not described");
    EXPECT_TRUE(g.guardIntact()) << where(pin + ": wrote past the record");
    EXPECT_TRUE(labelFits(g.pin.label, sizeof g.pin.label, false)) << where(pin + " label");
    EXPECT_TRUE(labelFits(g.pin.shortLabel, sizeof g.pin.shortLabel, true))
        << where(pin + " short label");
    EXPECT_TRUE(g.pin.flags & kVstPinIsActive) << where(pin + " not marked active");
    // Just the first pin of a complete pair is checked: with three outputs pin 0 must carry the
    // flag, while pin 2 has no partner and is skipped.
    if (i % 2 == 0 && i + 1 < plugin->numOutputs()) {
      EXPECT_TRUE(g.pin.flags & kVstPinIsStereo)
          << where(pin + " not marked as the first of a stereo pair");
    }
  }
  // One below the range, the first index past it and one far beyond. The record keeps its 0xA5
  // pattern this time, so that even a zero written into it shows.
  for (const int32_t i : {-1, plugin->numOutputs(), 10000}) {
    GuardedPin g;
    EXPECT_EQ(plugin->dispatch(effGetOutputProperties, i, 0, &g.pin), 0)
        << where("describes output pin " + std::to_string(i));
    EXPECT_TRUE(g.untouched()) << where("wrote into the record for output pin " +
                                        std::to_string(i));
  }
  // For an instrument without inputs numInputs() is 0, so this also asks for pin 0.
  for (const int32_t i : {-1, plugin->numInputs(), 10000}) {
    GuardedPin g;
    EXPECT_EQ(plugin->dispatch(effGetInputProperties, i, 0, &g.pin), 0)
        << where("describes input pin " + std::to_string(i));
    EXPECT_TRUE(g.untouched()) << where("wrote into the record for input pin " + std::to_string(i));
  }
}

TEST_P(Information, CanDoAnswersEventsAndNothingUnknown) {
  auto plugin = load();
  ASSERT_TRUE(plugin);
  EXPECT_EQ(plugin->canDo("receiveVstEvents"), 1) << where("canDo receiveVstEvents");
  EXPECT_EQ(plugin->canDo("receiveVstMidiEvent"), 1) << where("canDo receiveVstMidiEvent");
  // Near misses in case and trailing space, which an exact comparison must refuse, then an empty,
  // an unknown and a very long text.
  for (const std::string& text :
       {std::string(), std::string("receivevstevents"), std::string("receiveVstEvents "),
        std::string("no such capability"), std::string(1000, 'x')}) {
    // Both 0 (not known) and a negative answer (cannot) are accepted; a positive one is a yes.
    EXPECT_LE(plugin->canDo(text), 0) << where("canDo says yes to " + quoted(text.substr(0, 40)));
  }
}

TEST_P(Information, IndicesOutOfRangeAnswerSafely) {
  auto plugin = load();
  ASSERT_TRUE(plugin);
  const int32_t n = plugin->numParams();
  std::vector<float> values(static_cast<std::size_t>(n));
  // Snapshot taken before the bad indices are used, to be compared after the loop.
  for (int32_t i = 0; i < n; ++i) values[static_cast<std::size_t>(i)] = plugin->getParameter(i);

  for (const int32_t index : {-1, n, 10000}) {
    const std::string at = "parameter index " + std::to_string(index);
    EXPECT_EQ(plugin->getParameter(index), 0.0f) << where(at + ": getParameter");
    // 0.75 differs from the 0 expected of a missing parameter, so a stored value would show in the
    // next read.
    plugin->setParameter(index, 0.75f);
    EXPECT_EQ(plugin->getParameter(index), 0.0f) << where(at + ": stored a value");
    // The text may be empty, but fits() still wants a terminator, so the plug-in has to write at
    // least an empty string.
    EXPECT_TRUE(fits(plugin->text(effGetParamName, index, kVstParamStrCapacity),
                     kVstParamStrCapacity, true))
        << where(at + ": name");
    EXPECT_TRUE(fits(plugin->text(effGetParamLabel, index, kVstParamStrCapacity),
                     kVstParamStrCapacity, true))
        << where(at + ": label");
    const TextResult display = plugin->text(effGetParamDisplay, index, kVstParamStrCapacity);
    EXPECT_TRUE(fits(display, kVstParamStrCapacity, true)) << where(at + ": display");
    EXPECT_EQ(display.text, "") << where(at + ": display of a parameter that does not exist");
  }
  // Catches a write that landed on a real parameter, for example if index n were clamped to n - 1.
  for (int32_t i = 0; i < n; ++i)
    EXPECT_EQ(plugin->getParameter(i), values[static_cast<std::size_t>(i)])
        << where("parameter " + std::to_string(i) + " changed by setting an index out of range");

  for (const int32_t index : {-1, plugin->numPrograms(), 10000}) {
    const TextResult r = plugin->text(effGetProgramNameIndexed, index, kVstProgNameCapacity, -1);
    EXPECT_EQ(r.result, 0) << where("names program " + std::to_string(index));
    // Stricter than for parameter texts: with result 0 the buffer must not be written at all, not
    // even with an empty string.
    EXPECT_TRUE(untouched(r, kVstProgNameCapacity))
        << where("wrote a name for program " + std::to_string(index) + ": " + quoted(r.text));
  }
}

}  // namespace
}  // namespace qnl::conformance
