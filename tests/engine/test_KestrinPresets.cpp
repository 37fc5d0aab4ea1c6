/*
 * Holds the thirty voices as text and compares them with the preset table and with the record that
 * setVoice() loads. readRow() parses a sheet row into flat lists of switches and values,
 * switchesOf() and kValueFields lay out a KestrinVoice in the same column order, and expectVoice()
 * compares the two by position. That shared order is the contract: a column moved in one place has
 * to move in the others too. In the KestrinVst build, readRow() swaps in a few different values
 * before the comparison.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "BuildVariant.h"
#include "EngineProbe.h"
#include "KestrinVoice.h"

namespace {

// The voice sheet: every voice as the sound designer wrote it down, checked
// against the preset table and against what setVoice() loads.
//
// Switches: 28 digits in seven groups
//   lfoToPitch lfoToCutoff | pulseSegment 1-5 | pulseWidthFromEnvelope |
//   highPassOn 2000 1000 500 250 Hz | resonatorOn positions 0-9 |
//   groupCDirect groupCToFilter | arToAmp arToFilter adsrToAmp adsrToFilter
// Values: 22 decimals, each to be stored as the nearest float.
struct SheetRow {
  const char* name;
  // Spaces separate the groups, and readRow() checks the length of each one, so a digit slipped
  // into a neighbouring group is reported even when the total is still 28.
  const char* switches;
  const char* values;
};

// clang-format off
constexpr SheetRow kSheet[KestrinXtproc::kNumVoices] = {
    {"Bassoon", "10 10000 0 1100 0000000010 00 1000", "0.357143 0.1442 0.05 0.6 0 4.083762 0 0.008333 0.027778 0 1 0.372768 0.734133 1.543862 0.004406 0.022557 0.1 0.126316 0.25 0.028571 0.072727 17.777775"},
    {"EnglHorn", "10 10000 0 0000 0010000010 00 1000", "0.5 0 0.051697 0.393384 0 0 93.64964 0.014468 0.027778 0 0.16 0.3024 0.8 1.88 0.015853 0.019461 0.1 0.126316 0.25 0.028571 0.072727 17.777775"},
    {"Oboe", "10 10000 0 0000 0000000001 01 1001", "0.642857 0.293643 0.059821 0.462263 0 0 93.64964 0.008333 0.011344 0 1 0.206786 0.8249 4.682482 0.004406 0.01694 0.002199 0.126316 1 0.271506 0 23.41241"},
    {"Clarinet", "10 00010 0 1000 0000000001 01 0011", "0.5 0.467319 0.007877 0.6 0 3.933837 136.56468 0 0.046132 0 0.172873 1.050495 0.079156 1.341305 0.000984 0.053438 0.019461 0.022557 0.548604 0.015853 0 29.075163"},
    {"Flute", "01 00000 0 0100 0000000000 00 0011", "0.642857 0.125659 0.087124 0.408376 16.258047 0 0 0.008333 0.055556 0 1 0.133895 0.038722 0.888889 0.000984 0.18 0.047368 0.126316 1 0.048813 0 3.702649"},
    {"Tuba", "01 00000 0 0010 0000000010 00 1001", "0.214286 0.073704 0 0.6 3.298755 0 16 0.008333 0.035765 0.067838 1 4 0.012137 0.00249 0.007751 0.127701 0.092374 0.067047 0.603469 0.046637 0 10.662276"},
    {"Trombone", "10 00000 0 0100 0000000010 00 1001", "0.357143 0.433634 0.178154 0.18843 3.92 0 16 0.008333 0.030008 0.066176 1 1.892369 0.178154 0.142439 0.005455 0.015853 0.018137 0.092374 0.35124 0.014137 0 15.800519"},
    {"FrchHorn", "10 00000 0 0110 0000000000 00 0011", "0.5 0.111111 0 0.6 6.287734 0 0 0.008333 0.027778 0 1 0.569619 0.35124 0.261488 0.06 0.01314 0.103493 0.356409 0.66275 0.019461 0 10.784351"},
    {"Trumpet", "10 00000 0 0100 0000000010 00 0011", "0.5 0.204188 0 0.6 8.888887 0 16 0.000097 0.018876 0.067374 0.467948 3.791674 0.00652 1.714459 0.0001 0.0001 0.019461 0.033692 0.616547 0.033692 0 26.844013"},
    {"Cello", "10 00001 0 1000 1001001000 10 0110", "0.357143 0.269609 0.123184 0.30794 0 18.725258 79.48627 0.006412 0.018555 0 0.16 0.356308 0.043495 1.153597 0.005455 0.18 0.047368 0.16 1 0.030769 0 21.229408"},
    {"Violin", "10 00001 0 1000 0100110000 10 0110", "0.642857 0.634041 0.171462 0.6 0 9.672361 122.56216 0.010276 0.014809 0 0.16 1.124073 0.043495 4.505329 0.005455 0.053438 0.067047 0.8 1 0.028571 0 9.245259"},
    {"Bass", "01 00000 1 0000 0000000010 01 0011", "0.214286 0.322939 0 0.6 0 0 38.4 0.008333 0.005414 0 0.833383 0.444444 0.111111 0.44159 0.06 0.053438 0.003509 0.126316 1 0.4 0.533114 9.358956"},
    {"Piano", "01 01000 0 0000 0000000100 01 0011", "0.5 0.111111 0 0.6 0 0 71.1111 0.008333 0.027778 0 1 2.033873 0 0.753719 0.06 0.053438 0.000723 0.600989 0.365804 0.2 0.533114 13.359508"},
    {"Banjo", "10 01000 0 0100 0000010000 01 0110", "0.5 0.167663 0 0.6 0 17.602543 15.074375 0 0.016691 0 1 0.712617 0.776975 0.784674 0.001176 0.053438 0.003377 0.126316 0.25 0.030769 0.072313 11.373453"},
    {"FuzGtr1", "10 00000 1 0010 1001001111 10 1100", "0.5 0.094215 0.15397 0.372768 3.318597 5.286516 137.19272 0.004443 0.037087 0 0.16 0.819911 0.059821 2.953516 0.000984 0.019461 0.003377 0.126316 0.25 0.4 0.8 10.57303"},
    {"BuzBassn", "10 10100 0 0101 0110110010 11 0111", "0.214286 0.570654 0 0 15.539492 15.151921 11.792595 0.013322 0.023402 0 0.065372 3.153743 0.300445 4.079395 0.005455 0.067047 0.028571 0.069222 0.508468 0.019461 0 21.944168"},
    {"Sax", "10 01000 1 1000 0010010000 01 0011", "0.5 0.416691 0.1294 0 0 12.527693 27.942791 0.006461 0.01459 0 0.16 0.712617 0.444444 6.236595 0.005455 0.025215 0.01694 1.298758 0.776975 0.007751 0 26.844013"},
    {"SpaceRd", "01 10000 0 1100 0100100100 11 0011", "0.642857 0.186384 0 0 6.193855 3.123382 137.78938 0.016667 0.043802 0 0.046537 0.745537 0.348729 1.888587 0.06 0.18 0.003846 0.045325 0.264326 0.028203 0 40"},
    {"Telstar", "01 00010 0 0001 0000000000 00 0011", "0.5 0.264326 0.402303 0 0 5.392177 0 0.016667 0.014456 0 1.141308 4 0.718188 0.478568 0.06 0.053438 0.003194 0.312438 0.473092 0.548167 0.842463 12.01778"},
    {"SngWhstl", "01 00010 0 0001 0000000000 00 0010", "0.642857 0.421232 0 0 0 3.36 16 0.008333 0.027778 0 1 0.712617 0.6 0.077443 0.06 0.053438 0.047368 0.342857 1 0.031239 0 5.176005"},
    {"Noze", "10 10101 0 1100 0100100000 00 1011", "0.357143 0.464849 0 0 6.193855 3.727685 101.44651 0.009143 0.03858 0 0.16 2.106699 0.530735 0.779666 0.005455 0.019461 0.045325 0.077543 0.082329 0.08 0 18.923687"},
    {"Pulsar", "01 01000 0 1100 0000000100 11 0011", "0.5 0.266557 1 0 1.50455 0 81.35493 0.010276 0.012999 0 1.311718 4 0.333988 0.00249 0.031239 0.731709 0.065472 0.8 0.965025 0.645979 0 7.455369"},
    {"ComicWow", "10 00001 0 1100 0000000000 00 1011", "0.5 0.167663 0.05 0 0 6.458788 0 0.008333 0.040103 0 0.33186 2.684401 0.721862 0 0.005455 0.053438 0.087091 0.393484 0.01557 0.028571 0 9.245259"},
    {"MutTrump", "10 00100 0 1000 0000000001 01 1011", "0.5 0.264326 0 0 0 7.316087 30.597778 0.008333 0.027778 0.037387 1 4 0.204188 3.077816 0.005455 0.019461 0.048466 0.256692 0.473092 0.044444 0 14.049603"},
    {"SteelGtr", "10 01000 0 0000 0000100101 01 0011", "0.5 0.709897 0.178154 0 0 0 61.875824 0.001852 0.024691 0 1 4 0 2.671901 0.000474 0.132404 0.000674 1.17072 0 0.833483 2 7.455369"},
    {"Harpsich", "10 10000 0 1000 0010000001 01 0011", "0.5 1 0 0 0 20 30.877237 0.016667 0.02315 0 0.30794 3.357857 0 8 0.000984 0.045325 0.003846 0.055656 1 0.099707 0.194916 5.767985"},
    {"SpaceBas", "10 10000 0 0000 0010000100 01 0111", "0.214286 0.640162 0 0 0 0 87.77667 0.016667 0.029485 0 1 2.495812 0.233974 1.871791 0.06 0.064279 0.003377 0.222322 0.25 0.028571 0.060916 9.358956"},
    {"SteelDrm", "01 00010 0 0011 0000010000 01 0011", "0.5 0.28844 0 0.000277 0 3.36 16 0.008333 0.027778 0 1 1.574195 0.331164 0.537982 0.000723 0.053438 0.000995 0.126316 0.25 0.4 0.037295 11.74573"},
    {"CntryGtr", "01 10000 0 0100 0000000101 01 1011", "0.214286 0.281018 0.047058 0 0 17.14909 5.355791 0.01295 0.045505 0 0.147407 3.832586 0.082329 0.58963 0.000984 0.18 0.0001 0.393484 0.087124 0.4 1.468265 14.049603"},
    {"FuzGtr2", "10 11100 1 0100 0100110001 11 1111", "0.357143 1 0 0 0 16.518408 29.821478 0.002403 0.006173 0 0.16 3.107898 0.135703 8 0.005455 0.026403 0.003846 0.16 0.694444 0.081476 0.8 21.229408"},
};
// clang-format on

// The KestrinVst build plays these values instead of the sheet's.
struct SheetDifference {
  // Index into kSheet, counted from 0, so 6 is Trombone and 8 is Trumpet.
  int voice;
  // Must be spelled exactly like the KestrinVoice member, because readRow() finds the column by
  // comparing this text with the names in kValueFields.
  const char* field;
  const char* kestrinVst;
};
// Values not listed here stay as the sheet has them. For voice 8, resonance goes from 0.00652 to
// 0.233974 and cutoffOffset from 1.714459 to 1.371693.
constexpr SheetDifference kKestrinVstDifferences[] = {
    {6, "growlDepth", "0.058471"},
    {8, "growlDepth", "0.052607"},
    {8, "resonance", "0.233974"},
    {8, "cutoffOffset", "1.371693"},
};

// The record's switches, named, in the sheet's column order.
struct NamedSwitch {
  std::string name;
  bool on;
};
// Flattens the record into 28 entries. A single switch is passed as an array of one and keeps its
// plain name; array members get their index, such as highPassOn[2], so that a failure message
// names the exact switch.
std::vector<NamedSwitch> switchesOf(const KestrinVoice& v) {
  std::vector<NamedSwitch> s;
  auto add = [&s](const std::string& name, const bool* flags, int n) {
    for (int i = 0; i < n; ++i)
      s.push_back({n == 1 ? name : name + "[" + std::to_string(i) + "]", flags[i]});
  };
  // The order of these calls decides which sheet digit each switch is compared with. Two swapped
  // calls would compile and then check the wrong fields against each other.
  add("lfoToPitch", &v.lfoToPitch, 1);
  add("lfoToCutoff", &v.lfoToCutoff, 1);
  add("pulseSegment", v.pulseSegment, 5);
  add("pulseWidthFromEnvelope", &v.pulseWidthFromEnvelope, 1);
  add("highPassOn", v.highPassOn, 4);
  add("resonatorOn", v.resonatorOn, 10);
  add("groupCDirect", &v.groupCDirect, 1);
  add("groupCToFilter", &v.groupCToFilter, 1);
  add("arToAmp", &v.arToAmp, 1);
  add("arToFilter", &v.arToFilter, 1);
  add("adsrToAmp", &v.adsrToAmp, 1);
  add("adsrToFilter", &v.adsrToFilter, 1);
  return s;
}

// The record's values, named, in the sheet's column order.
struct ValueField {
  const char* name;
  // A pointer to member lets one loop read or overwrite any float of a record, as in
  // voice.*member.
  float KestrinVoice::*member;
};
// Builds the name and the member pointer from the same token, so the two can't drift apart.
#define VALUE(field) \
  { #field, &KestrinVoice::field }
// Follows the sheet's 22 value columns from left to right. For Bassoon, the first number,
// 0.357143, belongs to octaveRegister and the last, 17.777775, to loudness.
const ValueField kValueFields[] = {
    VALUE(octaveRegister),    VALUE(keyTrackAmount), VALUE(lfoDepth),
    VALUE(lfoDelay),          VALUE(sawToHighPass),  VALUE(pulseToHighPass),
    VALUE(pulseToResonators), VALUE(directGain),     VALUE(filterInputGain),
    VALUE(growlDepth),        VALUE(presetGain),     VALUE(filterEnvAmount),
    VALUE(resonance),         VALUE(cutoffOffset),   VALUE(arAttack),
    VALUE(arRelease),         VALUE(adsrAttack),     VALUE(adsrDecay),
    VALUE(adsrSustain),       VALUE(adsrRelease),    VALUE(adsrSR),
    VALUE(loudness),
};
#undef VALUE

// Digits per switch group; they add up to the 28 entries that switchesOf() returns.
constexpr int kSwitchGroups[] = {2, 5, 1, 4, 10, 2, 4};

// A sheet row read into the values this build must play.
struct Expected {
  // Both lists are in sheet column order, without names; expectVoice() takes the names from the
  // record's side.
  std::vector<bool> switches;
  std::vector<float> values;
};

// Splits both strings at whitespace. Format errors are recorded as test failures and parsing goes
// on, so a damaged row can come back with too few or too many entries; expectVoice() checks the
// sizes before it indexes.
Expected readRow(int v) {
  Expected x;
  std::istringstream groups(kSheet[v].switches);
  std::string group;
  int g = 0;
  while (groups >> group) {
    // Stops before kSwitchGroups, which has seven entries, would be read past its end.
    if (g >= 7) {
      ADD_FAILURE() << "more than seven switch groups";
      break;
    }
    EXPECT_EQ(static_cast<int>(group.size()), kSwitchGroups[g]) << "group " << g;
    for (char c : group) {
      // A character other than 0 or 1 is reported here and then stored as off.
      EXPECT_TRUE(c == '0' || c == '1') << group;
      x.switches.push_back(c == '1');
    }
    ++g;
  }
  std::istringstream values(kSheet[v].values);
  std::string value;
  while (values >> value) {
    char* end = nullptr;
    // strtof() rounds the decimal straight to float. Going through double first could round twice
    // and miss the nearest float, which the exact comparison in expectVoice() would show.
    x.values.push_back(std::strtof(value.c_str(), &end));
    // strtof() stops at the first character it can't use, so a typing error such as 0.1x leaves
    // end before the terminator.
    EXPECT_EQ(*end, '\0') << value;
  }

  // The condition is a compile-time constant, but this is not a template, so the block must still
  // compile in every build variant.
  if constexpr (kBuildVariant == BuildVariant::KestrinVst) {
    for (const SheetDifference& d : kKestrinVstDifferences) {
      if (d.voice != v) continue;
      bool found = false;
      for (size_t i = 0; i < std::size(kValueFields); ++i)
        if (std::string(kValueFields[i].name) == d.field) {
          // The index in kValueFields is also the column in the row. at() throws if the row is too
          // short to have that column, instead of writing outside the vector.
          x.values.at(i) = std::strtof(d.kestrinVst, nullptr);
          found = true;
        }
      // Catches a misspelled field name, which would otherwise leave the sheet's value in place
      // without notice.
      EXPECT_TRUE(found) << d.field;
    }
  }
  return x;
}

// Compares a record with row v field by field, using exact float equality. The two size checks
// come first because the loops index both sides together; if one fails, only this function returns
// and the calling test carries on.
void expectVoice(const KestrinVoice& voice, int v) {
  const Expected x = readRow(v);
  const std::vector<NamedSwitch> switches = switchesOf(voice);
  ASSERT_EQ(x.switches.size(), switches.size());
  ASSERT_EQ(x.values.size(), std::size(kValueFields));
  for (size_t i = 0; i < x.switches.size(); ++i)
    EXPECT_EQ(switches[i].on, x.switches[i]) << switches[i].name;
  for (size_t i = 0; i < x.values.size(); ++i)
    EXPECT_EQ(voice.*kValueFields[i].member, x.values[i]) << kValueFields[i].name;
}

// The parameter is the voice index, used for kSheet, kestrinPreset() and setVoice() alike.
class PresetRow : public ::testing::TestWithParam<int> {};

// The table's row holds the sheet's name and values, with this build's
// differences.
TEST_P(PresetRow, TableMatchesSheet) {
  const int v = GetParam();
  const KestrinPreset* preset = kestrinPreset(v);
  // Has to be an ASSERT, since the next lines dereference the pointer.
  ASSERT_NE(preset, nullptr);
  EXPECT_STREQ(preset->name, kSheet[v].name);
  EXPECT_STREQ(KestrinXtproc::voiceName(v), kSheet[v].name);
  expectVoice(preset->voice, v);
}

// Selecting the voice writes every field of the record from its row: a record
// spoilt in every field comes back whole, whether the voice was already
// selected or another one was.
TEST_P(PresetRow, SetVoiceLoadsEveryField) {
  const int v = GetParam();
  // Runs once with v itself already selected and once with its neighbour; the modulo takes the
  // last voice, 29, back to 0.
  for (int before : {v, (v + 1) % KestrinXtproc::kNumVoices}) {
    SCOPED_TRACE(before);
    KestrinXtproc e;
    KestrinXtprocProbe p(e);
    e.setVoice(before);
    // A reference into the engine's own record, so the changes below spoil what the engine holds
    // and not a copy.
    KestrinVoice& record = p.voiceRecord();
    // Flipping gives a wrong value whatever the switch held. When before equals v, every flipped
    // switch differs from row v, so one that setVoice() skipped is sure to show. With the
    // neighbouring voice, a flip may happen to land on the right value, which is why both rounds
    // are needed.
    record.lfoToPitch = !record.lfoToPitch;
    record.lfoToCutoff = !record.lfoToCutoff;
    for (bool& b : record.pulseSegment) b = !b;
    record.pulseWidthFromEnvelope = !record.pulseWidthFromEnvelope;
    for (bool& b : record.highPassOn) b = !b;
    for (bool& b : record.resonatorOn) b = !b;
    record.groupCDirect = !record.groupCDirect;
    record.groupCToFilter = !record.groupCToFilter;
    record.arToAmp = !record.arToAmp;
    record.arToFilter = !record.arToFilter;
    record.adsrToAmp = !record.adsrToAmp;
    record.adsrToFilter = !record.adsrToFilter;
    // No value in the sheet is negative, so a field that still holds -123 can't match its row.
    for (const ValueField& f : kValueFields) record.*f.member = -123.0f;
    e.setVoice(v);
    expectVoice(p.voice(), v);
  }
}

// Names each test case after its voice. GoogleTest needs these names to be unique and free of
// spaces and punctuation, which therefore also holds for the names in kSheet.
INSTANTIATE_TEST_SUITE_P(Voices, PresetRow, ::testing::Range(0, KestrinXtproc::kNumVoices),
                         [](const auto& info) { return std::string(kSheet[info.param].name); });

TEST(PresetTable, NoPresetOutsideTheVoices) {
  // 30 is the first index past the table. The smallest int is written as a subtraction because
  // 2147483648 doesn't fit an int; its negation would have a wider type, and the list could no
  // longer be deduced as int.
  for (int v : {-1, 30, 31, 255, -2147483647 - 1}) EXPECT_EQ(kestrinPreset(v), nullptr) << v;
}

}  // namespace
