// Program switching, program names and program numbers the plug-in does not have.

#include <algorithm>
#include <climits>
#include <vector>

#include "PluginConformance.h"

namespace qnl::conformance {
namespace {

// Checks that programs keep their own parameter values and names through switching, renaming and
// invalid selections. The tests work on instances from load() and render no audio.
// parameterValues() takes a snapshot of the current program, and firstDifference() compares two
// snapshots exactly, without a tolerance. As a snapshot covers only the current program,
// setProgram has to come before it.
QNL_CONFORMANCE_SUITE(Programs);

std::vector<float> parameterValues(LoadedPlugin& plugin) {
  std::vector<float> values(static_cast<std::size_t>(plugin.numParams()));
  for (int32_t i = 0; i < plugin.numParams(); ++i)
    values[static_cast<std::size_t>(i)] = plugin.getParameter(i);
  return values;
}

// The first parameter whose value differs, or -1.
int32_t firstDifference(const std::vector<float>& a, const std::vector<float>& b) {
  // Compares the common length only. A NaN counts as a difference, even against another NaN.
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
    if (!(a[i] == b[i])) return static_cast<int32_t>(i);
  // When one list is merely longer, the result is the first index that only it has: sizes 3 and 5
  // with equal beginnings give 3.
  return a.size() == b.size() ? -1 : static_cast<int32_t>(std::min(a.size(), b.size()));
}

TEST_P(Programs, SwitchingThroughAllAndBackRestoresEveryValue) {
  auto plugin = load();
  ASSERT_TRUE(plugin);
  const int32_t programs = plugin->numPrograms();
  std::uniform_real_distribution<float> anyValue(0.0f, 1.0f);
  std::uniform_int_distribution<int32_t> anyProgram(0, programs - 1);

  // Give program 0, the last one and a few others values of their own, so
  // that each switch has something to restore.
  std::vector<std::pair<int32_t, std::vector<float>>> edited;
  // The random picks may hit the same program twice, or the last one or program 0. A program
  // edited again simply holds the later values, which the check further down allows for.
  for (const int32_t p : {anyProgram(random_), anyProgram(random_), programs - 1, 0}) {
    plugin->setProgram(p);
    for (int32_t i = 0; i < plugin->numParams(); ++i) plugin->setParameter(i, anyValue(random_));
    // The values are read back instead of keeping the random numbers, so a plug-in that rounds a
    // parameter to steps is not reported as losing it.
    edited.emplace_back(p, parameterValues(*plugin));
  }

  // The upward pass records what each program holds, and the downward pass after it must find the
  // same. Each program is thus reached once from below and once from above.
  std::vector<std::vector<float>> seen(static_cast<std::size_t>(programs));
  std::vector<std::string> names(static_cast<std::size_t>(programs));
  for (int32_t p = 0; p < programs; ++p) {
    plugin->setProgram(p);
    ASSERT_EQ(plugin->program(), p)
        << where("current program after selecting " + std::to_string(p));
    seen[static_cast<std::size_t>(p)] = parameterValues(*plugin);
    names[static_cast<std::size_t>(p)] = plugin->programName();
    for (std::size_t i = 0; i < seen[static_cast<std::size_t>(p)].size(); ++i) {
      const float v = seen[static_cast<std::size_t>(p)][i];
      // Written as two comparisons that must both hold, so NaN fails as well.
      EXPECT_TRUE(v >= 0.0f && v <= 1.0f)
          << where("program " + std::to_string(p) + " gives parameter " + std::to_string(i) +
                   " the value " + std::to_string(v) + ", outside 0 to 1");
    }
  }
  // The last edit of each edited program is what it holds now.
  for (auto e = edited.rbegin(); e != edited.rend(); ++e) {
    // Searches the entries from the end up to, but not including, e, which are the edits made
    // after it. With edits of programs 5, 0, 9 and 0, the second entry is skipped because the
    // fourth replaced its values.
    const bool later =
        std::any_of(edited.rbegin(), e, [&](const auto& x) { return x.first == e->first; });
    if (later) continue;
    EXPECT_EQ(firstDifference(seen[static_cast<std::size_t>(e->first)], e->second), -1)
        << where("program " + std::to_string(e->first) + " lost a value set in it");
  }
  for (int32_t p = programs - 1; p >= 0; --p) {
    plugin->setProgram(p);
    // d is -1 when all values match. The message below is built only if the check fails, so
    // getParameter is not called with -1.
    const int32_t d = firstDifference(parameterValues(*plugin), seen[static_cast<std::size_t>(p)]);
    EXPECT_EQ(d, -1) << where(
        "program " + std::to_string(p) + " came back with parameter " + std::to_string(d) + " at " +
        std::to_string(plugin->getParameter(d)) + " instead of " +
        std::to_string(d >= 0 ? seen[static_cast<std::size_t>(p)][static_cast<std::size_t>(d)]
                              : 0.0f));
    EXPECT_EQ(plugin->programName(), names[static_cast<std::size_t>(p)])
        << where("name of program " + std::to_string(p) + " changed by switching");
  }
}

// Whether text is well-formed UTF-8 (no character cut short, no stray
// continuation byte).
bool isUtf8(const std::string& text) {
  // Walks from lead byte to lead byte. An empty text is well-formed.
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    // The high bits of the lead byte give the length of the character. A continuation byte (0x80
    // to 0xBF) in this place, or a byte from 0xF8 up, matches no pattern and yields 0.
    const std::size_t length = lead < 0x80             ? 1
                               : (lead & 0xE0) == 0xC0 ? 2
                               : (lead & 0xF0) == 0xE0 ? 3
                               : (lead & 0xF8) == 0xF0 ? 4
                                                       : 0;
    // The second condition catches a character cut off at the end: 0xE2 0x82 alone announces 3
    // bytes but has 2. It also keeps the loop below inside the text.
    if (length == 0 || i + length > text.size()) return false;
    for (std::size_t k = 1; k < length; ++k)
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    i += length;
  }
  return true;
}

// A name longer than a program holds is cut between characters, so the host
// never shows or saves half a character.
TEST_P(Programs, ALongNameIsCutBetweenCharacters) {
  auto plugin = load();
  ASSERT_TRUE(plugin);
  struct Case {
    std::string name;
    std::string kept;
  };
  const std::string a = "\xC3\x84";             // two bytes
  const std::string euro = "\xE2\x82\xAC";      // three bytes
  const std::string clef = "\xF0\x9D\x84\x9E";  // four bytes
  std::string thirteenA, elevenA;
  for (int i = 0; i < 13; ++i) thirteenA += a;
  for (int i = 0; i < 11; ++i) elevenA += a;
  // At most 23 bytes are kept. Thirteen two-byte characters would be cut in the middle of the
  // twelfth, so 11 remain, 22 bytes. With one "x" in front the same cut lands at 1 + 22 = 23,
  // between two characters. 21 + 3 and 20 + 4 bytes both make 24, so the last character goes as a
  // whole, while 20 + 3 and 19 + 4 just fit and only the "z" is lost.
  const Case cases[] = {
      {thirteenA, elevenA},                                 // 26 bytes: 22 kept
      {"x" + thirteenA, "x" + elevenA},                     // the cut falls between two
      {std::string(21, 'e') + euro, std::string(21, 'e')},  // 24 bytes: 21 kept
      {std::string(20, 'e') + euro + "z", std::string(20, 'e') + euro},
      {std::string(20, 'c') + clef, std::string(20, 'c')},
      {std::string(19, 'c') + clef + "z", std::string(19, 'c') + clef},
  };
  for (const Case& c : cases) {
    plugin->setProgramName(c.name);
    const std::string shown = plugin->programName();
    const std::string stored = plugin->programNameIndexed(plugin->program()).value_or("<none>");
    EXPECT_TRUE(isUtf8(shown)) << where("a name of " + std::to_string(c.name.size()) + " bytes");
    EXPECT_EQ(shown, c.kept) << where("a name of " + std::to_string(c.name.size()) + " bytes");
    EXPECT_EQ(stored, c.kept) << where("indexed, a name of " + std::to_string(c.name.size()) +
                                       " bytes");
  }
}

TEST_P(Programs, RenamedProgramReadsBack) {
  auto plugin = load();
  ASSERT_TRUE(plugin);
  // With four or more programs p is 3 and other is 0, with two p is 1 and other is 0. With a
  // single program both are 0, and the check of the other name is left out.
  const int32_t p = plugin->numPrograms() > 3 ? 3 : plugin->numPrograms() - 1;
  const int32_t other = p == 0 ? (plugin->numPrograms() > 1 ? 1 : 0) : 0;
  const auto otherName = plugin->programNameIndexed(other);

  plugin->setProgram(p);
  // The longest name that fits the interface's buffer comes back whole.
  const std::string longest = "Renamed to 23 character";
  // sizeof counts the terminating zero, so this holds the text at 23 characters plus the
  // terminator. Changing the text or the constant alone stops the build.
  static_assert(sizeof("Renamed to 23 character") == kVstMaxProgNameLen);
  for (const std::string& name : {std::string("Lead"), longest}) {
    plugin->setProgramName(name);
    EXPECT_EQ(plugin->programName(), name) << where("current program name after renaming");
    EXPECT_EQ(plugin->programNameIndexed(p).value_or("<none>"), name)
        << where("indexed name after renaming");
  }
  // A longer name is cut, never written past the buffer.
  const std::string tooLong(200, 'n');
  plugin->setProgramName(tooLong);
  // Read through text() because its result also tells whether the name was terminated and whether
  // the plug-in wrote too far, which a plain string would not show.
  const auto r = plugin->text(effGetProgramName, 0, kVstProgNameCapacity);
  EXPECT_TRUE(r.terminated && !r.overran) << where("name after renaming with 200 characters");
  // How much is kept is not fixed here: the stored name only has to be a beginning of the long
  // one.
  EXPECT_EQ(tooLong.compare(0, r.text.size(), r.text), 0) << where("stored \"" + r.text + "\"");

  if (other != p) {
    EXPECT_EQ(plugin->programNameIndexed(other), otherName)
        << where("another program's name changed");
  }
  // Leaving the program and coming back shows that the name belongs to the program and not just to
  // the current display.
  plugin->setProgram(other);
  plugin->setProgram(p);
  EXPECT_EQ(plugin->programName(), r.text)
      << where("renamed program's name lost by switching programs");
}

TEST_P(Programs, NumbersOutOfRangeChangeNothing) {
  auto plugin = load();
  ASSERT_TRUE(plugin);
  const int32_t programs = plugin->numPrograms();
  // Program 2 is chosen where it exists, so that a plug-in falling back to program 0 on a bad
  // number is noticed.
  plugin->setProgram(programs > 2 ? 2 : 0);
  const int32_t current = plugin->program();
  const std::vector<float> values = parameterValues(*plugin);
  const std::string name = plugin->programName();

  // The number of programs is itself the first invalid index, as valid ones end at programs - 1.
  for (const intptr_t p :
       {intptr_t{-1}, intptr_t{programs}, intptr_t{10000}, intptr_t{INT_MAX}, intptr_t{INT_MIN}}) {
    // Counted anew for each number, so that notices sent for one are not charged to the next.
    const std::size_t notices = host_.automationCount();
    plugin->dispatch(effSetProgram, 0, p);
    const std::string at = "selecting program " + std::to_string(p);
    EXPECT_EQ(plugin->program(), current) << where(at);
    EXPECT_EQ(firstDifference(parameterValues(*plugin), values), -1)
        << where(at + " changed a parameter");
    EXPECT_EQ(plugin->programName(), name) << where(at + " changed the program name");
    EXPECT_EQ(host_.automationCount(), notices) << where(at + " sent automation notices");
  }
}

}  // namespace
}  // namespace qnl::conformance
