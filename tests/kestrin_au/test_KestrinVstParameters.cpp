// KestrinAU's 70 parameters as a host sees them.

#include <cstring>

#include "KestrinAUTestSupport.h"

namespace kestrin_au_test {
namespace {

constexpr UInt32 kDisplay = kAudioUnitParameterFlag_DisplayMask;
constexpr UInt32 kName = kAudioUnitParameterFlag_HasCFNameString;
// Flags are compared as a whole word, so a row without this group says the unit must not report
// the parameter as readable or writable. Expression, the selectors and the keys are such rows,
// though setting and reading them still works.
constexpr UInt32 kRW = kAudioUnitParameterFlag_IsReadable | kAudioUnitParameterFlag_IsWritable;
constexpr UInt32 kGeneric = kAudioUnitParameterUnit_Generic;
constexpr UInt32 kIndexed = kAudioUnitParameterUnit_Indexed;

struct Row {
  AudioUnitParameterID id;
  const char* name;
  UInt32 unit;
  float min, max, def;
  UInt32 flags;
};

// Rows must stay in ascending id order, since the id list is compared in sequence. 17 fixed rows,
// 15 voice selectors, the bank and 37 keys make 70; id 17 is a gap.
std::vector<Row> expectedTable() {
  std::vector<Row> rows = {
      {0, "Volume", kGeneric, 0, 1, 0.8f, kDisplay | kName | kRW},
      {1, "Expression", kGeneric, 0, 1, 1.0f, kDisplay | kName},
      {2, "Effect Amount", kGeneric, 0, 1, 0.7f, kDisplay | kName | kRW},
      {3, "Brilliance", kGeneric, 0, 1, 0.5f, kDisplay | kName | kRW},
      {4, "Portamento Speed", kGeneric, 0, 1, 0.063f, kDisplay | kName | kRW},
      {5, "Vibrato Repeat Speed", kGeneric, 1, 10, 4.45f, kDisplay | kName | kRW},
      {6, "Bend Effect Switch", kIndexed, 0, 1, 0, kDisplay | kName | kRW},
      {7, "Wow Effect Switch", kIndexed, 0, 1, 0, kDisplay | kName | kRW},
      {8, "Growl Effect Switch", kIndexed, 0, 1, 0, kDisplay | kName | kRW},
      {9, "Brilliance Effect Switch", kIndexed, 0, 1, 0, kDisplay | kName | kRW},
      {10, "Volume Effect Switch", kIndexed, 0, 1, 0, kDisplay | kName | kRW},
      {11, "Vibrato Effect Switch", kIndexed, 0, 1, 0, kDisplay | kName | kRW},
      {12, "Repeat Switch", kIndexed, 0, 1, 0, kDisplay | kName | kRW},
      {13, "Portamento Switch", kIndexed, 0, 1, 0, kDisplay | kName | kRW},
      {14, "Legato Switch", kIndexed, 0, 1, 0, kDisplay | kName | kRW},
      {15, "Note Priority", kIndexed, 0, 2, 2, kDisplay | kName | kRW},
      {16, "Octave Transpose", kIndexed, 0, 2, 1, kDisplay | kName | kRW},
  };
  // Only 18 starts at 1, so a voice is selected from the outset.
  for (AudioUnitParameterID id = 18; id <= 32; ++id)
    rows.push_back(
        {id, "Voice Selector", kIndexed, 0, 1, id == 18 ? 1.0f : 0.0f, kDisplay | kName});
  rows.push_back({33, "Bank Selector", kIndexed, 0, 1, 0, kDisplay | kName});
  // These rows share one name, so only the id tells the keys apart.
  for (AudioUnitParameterID id = 34; id <= 70; ++id)
    rows.push_back({id, "Key", kIndexed, 0, 1, 0, kDisplay | kName});
  return rows;
}

TEST(KestrinAUParameters, SeventyParametersWithoutSeventeen) {
  Kestrin k = openKestrin();
  const auto ids = k->parameterList();
  ASSERT_EQ(ids.size(), 70u);
  std::vector<AudioUnitParameterID> expected;
  for (const Row& r : expectedTable()) expected.push_back(r.id);
  EXPECT_EQ(ids, expected);
}

// Numbers are compared without tolerance, so the unit has to report the very same float as the
// literal in the table, 0.063f for instance.
TEST(KestrinAUParameters, InfoOfEveryParameter) {
  Kestrin k = openKestrin();
  for (const Row& r : expectedTable()) {
    SCOPED_TRACE(r.id);
    AudioUnitParameterInfo info{};
    ASSERT_EQ(k->parameterInfo(r.id, info), noErr);
    EXPECT_STREQ(info.name, r.name);
    EXPECT_STREQ(QnlCFStringText(info.cfNameString), r.name);
    EXPECT_EQ(info.unit, r.unit);
    EXPECT_EQ(info.minValue, r.min);
    EXPECT_EQ(info.maxValue, r.max);
    EXPECT_EQ(info.defaultValue, r.def);
    EXPECT_EQ(info.flags, r.flags);
  }
}

// 17 is the gap inside the table and 71 the first id past its end. The two scope checks use ids
// that are valid in the global scope, so the scope alone causes the refusal.
TEST(KestrinAUParameters, QueriesOutsideTheTableAreRefused) {
  Kestrin k = openKestrin();
  AudioUnitParameterInfo info{};
  EXPECT_EQ(k->parameterInfo(17, info), kAudioUnitErr_InvalidParameter);
  EXPECT_EQ(k->parameterInfo(71, info), kAudioUnitErr_InvalidParameter);
  EXPECT_EQ(k->parameterInfo(0xFFFFFFFF, info), kAudioUnitErr_InvalidParameter);
  EXPECT_EQ(k->parameterInfo(5, info, kAudioUnitScope_Input), kAudioUnitErr_InvalidScope);
  std::vector<std::string> strings;
  EXPECT_EQ(k->valueStrings(15, strings, kAudioUnitScope_Output), kAudioUnitErr_InvalidScope);
  EXPECT_EQ(k->setParameter(17, 1.0f), kAudioUnitErr_InvalidParameter);
  EXPECT_EQ(k->setParameter(71, 1.0f), kAudioUnitErr_InvalidParameter);
  // A refused read comes back empty, which is why the result is dereferenced directly only for ids
  // in the table.
  EXPECT_FALSE(k->parameter(71));
  EXPECT_FALSE(k->parameter(17));
}

// The position in the list is the parameter's value: "Last" is 2, the default of parameter 15, and
// "Normal" is 1, the default of 16.
TEST(KestrinAUParameters, ValueStringsOfTheSwitchesAndChoices) {
  Kestrin k = openKestrin();
  std::vector<std::string> strings;
  for (AudioUnitParameterID id = 6; id <= 14; ++id) {
    ASSERT_EQ(k->valueStrings(id, strings), noErr) << id;
    EXPECT_EQ(strings, (std::vector<std::string>{"Off", "On"})) << id;
  }
  ASSERT_EQ(k->valueStrings(15, strings), noErr);
  EXPECT_EQ(strings, (std::vector<std::string>{"Low", "High", "Last"}));
  ASSERT_EQ(k->valueStrings(16, strings), noErr);
  EXPECT_EQ(strings, (std::vector<std::string>{"-1", "Normal", "+1"}));
  // 18, 33 and 40 are indexed like the switches but have no strings, so the unit kind alone does
  // not promise any.
  for (AudioUnitParameterID id : {0u, 5u, 17u, 18u, 33u, 40u})
    EXPECT_EQ(k->valueStrings(id, strings), kAudioUnitErr_InvalidParameter) << id;
  // Asking whether value strings exist (no array) succeeds for any id.
  UInt32 size = 0;
  EXPECT_EQ(AudioUnitGetPropertyInfo(k->unit(), kAudioUnitProperty_ParameterValueStrings,
                                     kAudioUnitScope_Global, 5, &size, nullptr),
            noErr);
}

// Reads the live values, which could drift from the defaults reported in the parameter info. The
// checks cover all 70 parameters: 6 + 9 + 2 + 1 + 52.
TEST(KestrinAUParameters, DefaultsAfterOpening) {
  Kestrin k = openKestrin();
  const float expected[6] = {0.8f, 1.0f, 0.7f, 0.5f, 0.063f, 4.45f};
  for (AudioUnitParameterID id = 0; id < 6; ++id) EXPECT_EQ(*k->parameter(id), expected[id]) << id;
  for (AudioUnitParameterID id = 6; id <= 14; ++id) EXPECT_EQ(*k->parameter(id), 0.0f) << id;
  EXPECT_EQ(*k->parameter(15), 2.0f);
  EXPECT_EQ(*k->parameter(16), 1.0f);
  EXPECT_EQ(*k->parameter(18), 1.0f);
  for (AudioUnitParameterID id = 19; id <= 70; ++id) EXPECT_EQ(*k->parameter(id), 0.0f) << id;
}

TEST(KestrinAUParameters, VersionTailAndView) {
  Kestrin k = openKestrin();
  // Component versions hold the major number in the upper 16 bits, then a byte each for minor and
  // revision, so this is 2.0.5.
  EXPECT_EQ(k->version(), 0x00020005u);
  UInt32 size = 0;
  // The property itself is refused, which differs from reporting a tail of 0 seconds.
  EXPECT_EQ(AudioUnitGetPropertyInfo(k->unit(), kAudioUnitProperty_TailTime, kAudioUnitScope_Global,
                                     0, &size, nullptr),
            kAudioUnitErr_InvalidProperty);
  const auto views = k->viewDescriptions();
  ASSERT_EQ(views.size(), 1u);
  EXPECT_EQ(views[0].componentType, qnlFourCC('a', 'u', 'v', 'w'));
  EXPECT_EQ(views[0].componentSubType, qnlFourCC('V', 'i', 'v', 'o'));
  EXPECT_EQ(views[0].componentManufacturer, qnlFourCC('Q', 'n', 'l', 'c'));
  EXPECT_EQ(views[0].componentFlags, 0u);
  // A zero mask means that no flag takes part in the search for the view component.
  EXPECT_EQ(views[0].componentFlagsMask, 0u);
}

}  // namespace
}  // namespace kestrin_au_test
