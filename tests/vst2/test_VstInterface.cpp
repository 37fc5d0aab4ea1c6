// The record a host reads straight from memory, checked at the byte offsets
// of the binary interface.

#include <gtest/gtest.h>

#include <cstring>

#include "TestHost.h"

using namespace vst2test;

namespace {

// Copying the bytes avoids the alignment and aliasing trouble of a pointer cast. T must be
// trivially copyable.
template <class T>
T readAt(const void* base, std::size_t offset) {
  T value;
  std::memcpy(&value, static_cast<const char*>(base) + offset, sizeof(T));
  return value;
}

}  // namespace

TEST(VstInterface, RecordFieldsSitAtTheirHostOffsets) {
  Host::reset();
  TestPlugin plugin(Host::callback);
  const AEffect* e = plugin.getAeffect();
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(e);

  // The magic reads 'VstP' as a big-endian four-character code.
  EXPECT_EQ(readAt<int32_t>(e, 0), 0x56737450);
  EXPECT_EQ(readAt<int32_t>(e, 40), TestPlugin::kPrograms);
  EXPECT_EQ(readAt<int32_t>(e, 44), TestPlugin::kParams);
  EXPECT_EQ(readAt<int32_t>(e, 48), 0);  // inputs
  EXPECT_EQ(readAt<int32_t>(e, 52), 2);  // outputs
  EXPECT_EQ(readAt<int32_t>(e, 56), effFlagsIsSynth | effFlagsCanReplacing | effFlagsHasVu);
  EXPECT_EQ(readAt<int32_t>(e, 56), 256 | 16 | 4);
  EXPECT_EQ(readAt<float>(e, 92), 1.0f);
  EXPECT_EQ(readAt<void*>(e, 96), static_cast<void*>(&plugin));
  EXPECT_EQ(readAt<int32_t>(e, 112), 0x54737431);  // 'Tst1'
  EXPECT_NE(readAt<void*>(e, 8), nullptr);         // dispatcher
  EXPECT_NE(readAt<void*>(e, 16), nullptr);        // process
  EXPECT_NE(readAt<void*>(e, 24), nullptr);        // setParameter
  EXPECT_NE(readAt<void*>(e, 32), nullptr);        // getParameter
  EXPECT_NE(readAt<void*>(e, 120), nullptr);       // processReplacing
  for (std::size_t i = 136; i < sizeof(AEffect); ++i) EXPECT_EQ(bytes[i], 0) << i;
}

// Sizes alone would miss two fields swapped or padding moved inside a record, so chosen members
// are pinned by offset too. In ERect, right starts at 6 of 8 bytes, which leaves two bytes for it.
// The two event records have equal size, so one can stand in the other's place.
TEST(VstInterface, EventAndPinRecordsHaveTheHostSizes) {
  EXPECT_EQ(sizeof(AEffect), 192u);
  EXPECT_EQ(sizeof(VstMidiEvent), 32u);
  EXPECT_EQ(sizeof(VstEvent), 32u);
  EXPECT_EQ(offsetof(VstEvents, events), 16u);
  EXPECT_EQ(sizeof(VstPinProperties), 128u);
  EXPECT_EQ(offsetof(VstPinProperties, shortLabel), 72u);
  EXPECT_EQ(sizeof(ERect), 8u);
  EXPECT_EQ(offsetof(ERect, right), 6u);
}

// Every number the layer routes or sends, against the interface's values.
TEST(VstInterface, OpcodeNumbersMatchTheInterface) {
  struct Row {
    int32_t ours;
    int32_t number;
  };
  const Row rows[] = {// Dispatcher opcodes.
                      {effOpen, 0},
                      {effClose, 1},
                      {effSetProgram, 2},
                      {effGetProgram, 3},
                      {effSetProgramName, 4},
                      {effGetProgramName, 5},
                      {effGetParamLabel, 6},
                      {effGetParamDisplay, 7},
                      {effGetParamName, 8},
                      {effGetVu, 9},
                      {effSetSampleRate, 10},
                      {effSetBlockSize, 11},
                      {effMainsChanged, 12},
                      {effEditGetRect, 13},
                      {effEditOpen, 14},
                      {effEditClose, 15},
                      {effEditIdle, 19},
                      {effGetChunk, 23},
                      {effSetChunk, 24},
                      {effProcessEvents, 25},
                      {effCanBeAutomated, 26},
                      {effString2Parameter, 27},
                      {effGetProgramNameIndexed, 29},
                      {effGetInputProperties, 33},
                      {effGetOutputProperties, 34},
                      {effGetPlugCategory, 35},
                      {effSetBypass, 44},
                      {effGetEffectName, 45},
                      {effGetVendorString, 47},
                      {effGetProductString, 48},
                      {effGetVendorVersion, 49},
                      {effVendorSpecific, 50},
                      {effCanDo, 51},
                      {effGetTailSize, 52},
                      {effGetVstVersion, 58},
                      {effEditKeyDown, 59},
                      {effEditKeyUp, 60},
                      {effSetEditKnobMode, 61},
                      {effHasMidiProgramsChanged, 65},
                      {effBeginSetProgram, 67},
                      {effEndSetProgram, 68},
                      {effStartProcess, 71},
                      {effStopProcess, 72},
                      {effSetProcessPrecision, 77},
                      {effGetNumMidiInputChannels, 78},
                      {effGetNumMidiOutputChannels, 79},
                      // Host-callback opcodes.
                      {audioMasterAutomate, 0},
                      {audioMasterVersion, 1},
                      {audioMasterCurrentId, 2},
                      {audioMasterIdle, 3},
                      {audioMasterWantMidi, 6},
                      {audioMasterGetTime, 7},
                      {audioMasterProcessEvents, 8},
                      {audioMasterIOChanged, 13},
                      {audioMasterSizeWindow, 15},
                      {audioMasterGetSampleRate, 16},
                      {audioMasterGetBlockSize, 17},
                      {audioMasterGetVendorString, 32},
                      {audioMasterGetProductString, 33},
                      {audioMasterGetVendorVersion, 34},
                      {audioMasterCanDo, 37},
                      {audioMasterUpdateDisplay, 42},
                      {audioMasterBeginEdit, 43},
                      {audioMasterEndEdit, 44},
                      // Record flags, categories, event types, pin flags, text lengths.
                      {effFlagsHasEditor, 1},
                      {effFlagsHasVu, 4},
                      {effFlagsCanReplacing, 16},
                      {effFlagsProgramChunks, 32},
                      {effFlagsIsSynth, 256},
                      {effFlagsNoSoundInStop, 512},
                      {effFlagsCanDoubleReplacing, 4096},
                      {kPlugCategUnknown, 0},
                      {kPlugCategSynth, 2},
                      {kVstMidiType, 1},
                      {kVstSysExType, 6},
                      {kVstPinIsActive, 1},
                      {kVstPinIsStereo, 2},
                      {kVstMaxProgNameLen, 24},
                      {kVstMaxParamStrLen, 8},
                      {kVstMaxVendorStrLen, 64},
                      {kVstMaxProductStrLen, 64},
                      {kVstMaxEffectNameLen, 32},
                      {kVstVersion, 2400},
                      {kEffectMagic, 0x56737450}};
  for (const Row& r : rows) EXPECT_EQ(r.ours, r.number);
}
