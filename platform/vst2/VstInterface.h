#pragma once

// Binary interface of a VST 2.4 plug-in module as Linux hosts load it
// (x86-64 and other LP64 targets: pointer-sized fields, 8-byte packing).
//
// This header holds only the records, opcode numbers, flags and string sizes
// that cross the module boundary. It has no classes and no code, so a host can
// include it on its own; plug-ins build on AudioEffect / AudioEffectX.
//
// A module exports two C entry points with default visibility:
//   AEffect* VSTPluginMain(audioMasterCallback audioMaster);
//   AEffect* main(audioMasterCallback audioMaster);   // older hosts
// Both return the plug-in's AEffect record, or null when the plug-in cannot
// be created.

#include <cstddef>
#include <cstdint>

struct AEffect;

// Host callback: the plug-in calls it with an audioMaster* opcode.
// (effect, opcode, index, value, ptr, opt) -> result
using audioMasterCallback = intptr_t (*)(AEffect* effect, int32_t opcode, int32_t index,
                                         intptr_t value, void* ptr, float opt);

// The plug-in's functions in its AEffect record.
using AEffectDispatcherProc = intptr_t (*)(AEffect* effect, int32_t opcode, int32_t index,
                                           intptr_t value, void* ptr, float opt);
using AEffectProcessProc = void (*)(AEffect* effect, float** inputs, float** outputs,
                                    int32_t sampleFrames);
using AEffectProcessDoubleProc = void (*)(AEffect* effect, double** inputs, double** outputs,
                                          int32_t sampleFrames);
using AEffectSetParameterProc = void (*)(AEffect* effect, int32_t index, float parameter);
using AEffectGetParameterProc = float (*)(AEffect* effect, int32_t index);

// Four-character codes are stored big-endian in an int32: 'V','s','t','P'.
constexpr int32_t vstFourCC(char a, char b, char c, char d) {
  return static_cast<int32_t>((static_cast<uint32_t>(static_cast<unsigned char>(a)) << 24) |
                              (static_cast<uint32_t>(static_cast<unsigned char>(b)) << 16) |
                              (static_cast<uint32_t>(static_cast<unsigned char>(c)) << 8) |
                              static_cast<uint32_t>(static_cast<unsigned char>(d)));
}

// Every AEffect starts with this number; a host refuses a record without it.
inline constexpr int32_t kEffectMagic = vstFourCC('V', 's', 't', 'P');

// Version the layer reports for effGetVstVersion, and what a 2.4 host answers
// to audioMasterVersion.
inline constexpr int32_t kVstVersion = 2400;

// ---------------------------------------------------------------------------
// String sizes. A "max length" counts characters a host reserves for the text.
// Parameter texts (name, label, display) are up to kVstMaxParamStrLen
// characters plus the terminator; the other host buffers are at least their
// size in bytes including the terminator. The layer never writes more than
// the capacities below into a host buffer.
inline constexpr int32_t kVstMaxProgNameLen = 24;    // program names
inline constexpr int32_t kVstMaxParamStrLen = 8;     // parameter name, label, display
inline constexpr int32_t kVstMaxVendorStrLen = 64;   // vendor string
inline constexpr int32_t kVstMaxProductStrLen = 64;  // product string
inline constexpr int32_t kVstMaxEffectNameLen = 32;  // effect name
inline constexpr int32_t kVstMaxNameLen = 64;
inline constexpr int32_t kVstMaxLabelLen = 64;      // VstPinProperties::label
inline constexpr int32_t kVstMaxShortLabelLen = 8;  // VstPinProperties::shortLabel

// Bytes the layer writes at most (terminator included) into each host buffer.
inline constexpr std::size_t kVstParamStrCapacity = kVstMaxParamStrLen + 1;
inline constexpr std::size_t kVstProgNameCapacity = kVstMaxProgNameLen;
inline constexpr std::size_t kVstVendorStrCapacity = kVstMaxVendorStrLen;
inline constexpr std::size_t kVstProductStrCapacity = kVstMaxProductStrLen;
inline constexpr std::size_t kVstEffectNameCapacity = kVstMaxEffectNameLen;

// ---------------------------------------------------------------------------
// AEffect::flags
enum VstAEffectFlags : int32_t {
  effFlagsHasEditor = 1 << 0,           // effEditOpen etc. are served
  effFlagsHasClip = 1 << 1,             // old: clip meter
  effFlagsHasVu = 1 << 2,               // old: VU meter through effGetVu
  effFlagsCanMono = 1 << 3,             // old: mono input can feed both channels
  effFlagsCanReplacing = 1 << 4,        // processReplacing is valid
  effFlagsProgramChunks = 1 << 5,       // state is saved through effGetChunk / effSetChunk
  effFlagsIsSynth = 1 << 8,             // instrument: the host sends it MIDI
  effFlagsNoSoundInStop = 1 << 9,       // silent when the transport stops
  effFlagsExtIsAsync = 1 << 10,         // old
  effFlagsExtHasBuffer = 1 << 11,       // old
  effFlagsCanDoubleReplacing = 1 << 12  // processDoubleReplacing is valid
};

// ---------------------------------------------------------------------------
// The plug-in's record. The host reads the counts and flags after the entry
// point returns and calls through the function pointers with the record
// itself as first argument; `object` is the plug-in's own pointer back to its
// class, `user` belongs to the host. `process` is the old accumulating call
// (adds into the outputs), `processReplacing` overwrites the outputs.
struct AEffect {
  int32_t magic;                         // kEffectMagic
  AEffectDispatcherProc dispatcher;      // opcodes below (eff*)
  AEffectProcessProc process;            // accumulating process (deprecated in 2.4)
  AEffectSetParameterProc setParameter;  // index, value 0..1
  AEffectGetParameterProc getParameter;  // index -> value 0..1
  int32_t numPrograms;
  int32_t numParams;
  int32_t numInputs;
  int32_t numOutputs;
  int32_t flags;                        // VstAEffectFlags
  intptr_t resvd1;                      // reserved for the host, 0
  intptr_t resvd2;                      // reserved for the host, 0
  int32_t initialDelay;                 // latency in samples
  int32_t realQualities;                // unused, 0
  int32_t offQualities;                 // unused, 0
  float ioRatio;                        // unused, 1.0
  void* object;                         // the plug-in class
  void* user;                           // the host's pointer
  int32_t uniqueID;                     // four-character identifier
  int32_t version;                      // plug-in version
  AEffectProcessProc processReplacing;  // replacing process
  AEffectProcessDoubleProc processDoubleReplacing;
  char future[56];  // reserved, zero
};

static_assert(sizeof(void*) == 8, "this binary layout is the LP64 one");
static_assert(offsetof(AEffect, magic) == 0);
static_assert(offsetof(AEffect, dispatcher) == 8);
static_assert(offsetof(AEffect, process) == 16);
static_assert(offsetof(AEffect, setParameter) == 24);
static_assert(offsetof(AEffect, getParameter) == 32);
static_assert(offsetof(AEffect, numPrograms) == 40);
static_assert(offsetof(AEffect, numParams) == 44);
static_assert(offsetof(AEffect, numInputs) == 48);
static_assert(offsetof(AEffect, numOutputs) == 52);
static_assert(offsetof(AEffect, flags) == 56);
static_assert(offsetof(AEffect, resvd1) == 64);
static_assert(offsetof(AEffect, resvd2) == 72);
static_assert(offsetof(AEffect, initialDelay) == 80);
static_assert(offsetof(AEffect, realQualities) == 84);
static_assert(offsetof(AEffect, offQualities) == 88);
static_assert(offsetof(AEffect, ioRatio) == 92);
static_assert(offsetof(AEffect, object) == 96);
static_assert(offsetof(AEffect, user) == 104);
static_assert(offsetof(AEffect, uniqueID) == 112);
static_assert(offsetof(AEffect, version) == 116);
static_assert(offsetof(AEffect, processReplacing) == 120);
static_assert(offsetof(AEffect, processDoubleReplacing) == 128);
static_assert(offsetof(AEffect, future) == 136);
static_assert(sizeof(AEffect) == 192);

// ---------------------------------------------------------------------------
// Dispatcher opcodes (host -> plug-in). Arguments are (index, value, ptr, opt);
// "-" means unused (0). Result 0 unless stated.
enum VstDispatcherOpcode : int32_t {
  effOpen = 0,             // after the entry point, before anything else
  effClose = 1,            // the plug-in destroys itself; the record is gone afterwards
  effSetProgram = 2,       // value: program number
  effGetProgram = 3,       // result: current program
  effSetProgramName = 4,   // ptr: const char* name
  effGetProgramName = 5,   // ptr: char[kVstMaxProgNameLen]
  effGetParamLabel = 6,    // index, ptr: char[kVstMaxParamStrLen + 1]
  effGetParamDisplay = 7,  // index, ptr: char[kVstMaxParamStrLen + 1]
  effGetParamName = 8,     // index, ptr: char[kVstMaxParamStrLen + 1]
  effGetVu = 9,            // old: result VU level * 32767
  effSetSampleRate = 10,   // opt: sample rate
  effSetBlockSize = 11,    // value: largest block size
  effMainsChanged = 12,    // value: 0 suspend, 1 resume
  effEditGetRect = 13,     // ptr: ERect** receiving the editor rectangle; result 1 if given
  effEditOpen = 14,        // ptr: native parent window; result 1 if opened
  effEditClose = 15,
  effEditDraw = 16,                 // old
  effEditMouse = 17,                // old
  effEditKey = 18,                  // old
  effEditIdle = 19,                 // host's idle tick for the editor
  effEditTop = 20,                  // old
  effEditSleep = 21,                // old
  effIdentify = 22,                 // old
  effGetChunk = 23,                 // index: 1 program / 0 bank, ptr: void** data; result size
  effSetChunk = 24,                 // index as above, value: size, ptr: data
  effProcessEvents = 25,            // ptr: VstEvents*
  effCanBeAutomated = 26,           // index; result 1 if automatable
  effString2Parameter = 27,         // index, ptr: text; result 1 if converted
  effGetNumProgramCategories = 28,  // old
  effGetProgramNameIndexed =
      29,  // index: program, value: category, ptr: char[kVstMaxProgNameLen]; result 1 if given
  effCopyProgram = 30,           // old
  effConnectInput = 31,          // old
  effConnectOutput = 32,         // old
  effGetInputProperties = 33,    // index, ptr: VstPinProperties*; result 1 if given
  effGetOutputProperties = 34,   // index, ptr: VstPinProperties*; result 1 if given
  effGetPlugCategory = 35,       // result VstPlugCategory
  effGetCurrentPosition = 36,    // old
  effGetDestinationBuffer = 37,  // old
  effOfflineNotify = 38,
  effOfflinePrepare = 39,
  effOfflineRun = 40,
  effProcessVarIo = 41,
  effSetSpeakerArrangement = 42,
  effSetBlockSizeAndSampleRate = 43,  // old
  effSetBypass = 44,                  // value: 1 bypass on
  effGetEffectName = 45,              // ptr: char[kVstMaxEffectNameLen]; result 1 if given
  effGetErrorText = 46,               // old
  effGetVendorString = 47,            // ptr: char[kVstMaxVendorStrLen]; result 1 if given
  effGetProductString = 48,           // ptr: char[kVstMaxProductStrLen]; result 1 if given
  effGetVendorVersion = 49,           // result: vendor version
  effVendorSpecific = 50,
  effCanDo = 51,            // ptr: const char*; result 1 yes, -1 no, 0 don't know
  effGetTailSize = 52,      // result: tail in samples (0 default, 1 no tail)
  effIdle = 53,             // old
  effGetIcon = 54,          // old
  effSetViewPosition = 55,  // old
  effGetParameterProperties = 56,
  effKeysRequired = 57,   // old
  effGetVstVersion = 58,  // result kVstVersion
  effEditKeyDown = 59,
  effEditKeyUp = 60,
  effSetEditKnobMode = 61,  // value: knob mode
  effGetMidiProgramName = 62,
  effGetCurrentMidiProgram = 63,
  effGetMidiProgramCategory = 64,
  effHasMidiProgramsChanged = 65,  // index: MIDI channel; result 1 if changed
  effGetMidiKeyName = 66,
  effBeginSetProgram = 67,
  effEndSetProgram = 68,
  effGetSpeakerArrangement = 69,
  effShellGetNextPlugin = 70,
  effStartProcess = 71,
  effStopProcess = 72,
  effSetTotalSampleToProcess = 73,
  effSetPanLaw = 74,
  effBeginLoadBank = 75,
  effBeginLoadProgram = 76,
  effSetProcessPrecision = 77,  // value: 0 single, 1 double
  effGetNumMidiInputChannels = 78,
  effGetNumMidiOutputChannels = 79
};

// Host-callback opcodes (plug-in -> host) that the layer uses.
enum VstHostOpcode : int32_t {
  audioMasterAutomate = 0,   // index: parameter, opt: new value
  audioMasterVersion = 1,    // result: host's VST version (0: too old / none)
  audioMasterCurrentId = 2,  // result: unique ID of the plug-in being loaded (shells)
  audioMasterIdle = 3,
  audioMasterWantMidi = 6,       // value: filter (1: MIDI events)
  audioMasterGetTime = 7,        // value: wanted fields; result pointer to the host's time record
  audioMasterProcessEvents = 8,  // ptr: VstEvents* sent to the host
  audioMasterIOChanged = 13,     // numInputs/numOutputs/initialDelay changed
  audioMasterSizeWindow = 15,    // index: width, value: height
  audioMasterGetSampleRate = 16,
  audioMasterGetBlockSize = 17,
  audioMasterGetInputLatency = 18,
  audioMasterGetOutputLatency = 19,
  audioMasterGetCurrentProcessLevel = 23,
  audioMasterGetAutomationState = 24,
  audioMasterGetVendorString = 32,   // ptr: char[kVstMaxVendorStrLen]
  audioMasterGetProductString = 33,  // ptr: char[kVstMaxProductStrLen]
  audioMasterGetVendorVersion = 34,
  audioMasterVendorSpecific = 35,
  audioMasterCanDo = 37,  // ptr: const char*
  audioMasterGetLanguage = 38,
  audioMasterGetDirectory = 41,
  audioMasterUpdateDisplay = 42,  // program names or displays changed
  audioMasterBeginEdit = 43,      // index: parameter the user grabbed
  audioMasterEndEdit = 44         // index: parameter the user released
};

// effGetPlugCategory results.
enum VstPlugCategory : int32_t {
  kPlugCategUnknown = 0,
  kPlugCategEffect = 1,
  kPlugCategSynth = 2,
  kPlugCategAnalysis = 3,
  kPlugCategMastering = 4,
  kPlugCategSpacializer = 5,
  kPlugCategRoomFx = 6,
  kPlugSurroundFx = 7,
  kPlugCategRestoration = 8,
  kPlugCategOfflineProcess = 9,
  kPlugCategShell = 10,
  kPlugCategGenerator = 11
};

// ---------------------------------------------------------------------------
// Events. The host fills a VstEvents list before a process call (through
// effProcessEvents); the events and the list stay valid only until that
// process call returns. `deltaFrames` is the event's sample offset in the
// coming block. A plug-in reads `type` first and skips types it does not know.
enum VstEventType : int32_t { kVstMidiType = 1, kVstSysExType = 6 };

// Generic event: the common head of every event record, 32 bytes.
struct VstEvent {
  int32_t type;         // VstEventType
  int32_t byteSize;     // size of the record after the first two fields
  int32_t deltaFrames;  // sample offset in the block
  int32_t flags;
  char data[16];
};
static_assert(sizeof(VstEvent) == 32);
static_assert(offsetof(VstEvent, deltaFrames) == 8);
static_assert(offsetof(VstEvent, data) == 16);

// VstMidiEvent::flags
enum VstMidiEventFlags : int32_t { kVstMidiEventIsRealtime = 1 << 0 };

// A short MIDI message; midiData holds status and up to two data bytes.
// Same size and head as VstEvent, so it travels in a VstEvents list.
struct VstMidiEvent {
  int32_t type;         // kVstMidiType
  int32_t byteSize;     // sizeof(VstMidiEvent)
  int32_t deltaFrames;  // sample offset in the block
  int32_t flags;        // VstMidiEventFlags
  int32_t noteLength;   // samples, 0 if unknown
  int32_t noteOffset;   // samples into the note, 0 if unknown
  char midiData[4];     // status, data 1, data 2, 0
  char detune;          // cents, -64..63
  char noteOffVelocity;
  char reserved1;
  char reserved2;
};
static_assert(sizeof(VstMidiEvent) == 32);
static_assert(offsetof(VstMidiEvent, deltaFrames) == 8);
static_assert(offsetof(VstMidiEvent, midiData) == 24);
static_assert(offsetof(VstMidiEvent, detune) == 28);

// A system-exclusive message; the bytes live in the host's buffer.
struct VstMidiSysexEvent {
  int32_t type;  // kVstSysExType
  int32_t byteSize;
  int32_t deltaFrames;
  int32_t flags;
  int32_t dumpBytes;  // length of sysexDump
  intptr_t resvd1;
  char* sysexDump;
  intptr_t resvd2;
};
static_assert(offsetof(VstMidiSysexEvent, dumpBytes) == 16);
static_assert(offsetof(VstMidiSysexEvent, resvd1) == 24);
static_assert(offsetof(VstMidiSysexEvent, sysexDump) == 32);
static_assert(sizeof(VstMidiSysexEvent) == 48);

// The list a host hands to effProcessEvents: numEvents pointers follow.
// The array is declared with two entries; hosts allocate as many as they
// need, so a reader indexes it up to numEvents - 1.
struct VstEvents {
  int32_t numEvents;
  intptr_t reserved;    // 0
  VstEvent* events[2];  // variable length
};
static_assert(offsetof(VstEvents, reserved) == 8);
static_assert(offsetof(VstEvents, events) == 16);
static_assert(sizeof(VstEvents) == 32);

// ---------------------------------------------------------------------------
// Pin (channel) description for effGetInputProperties / effGetOutputProperties.
// The host owns the record; the plug-in fills it and keeps both labels
// terminated inside their arrays.
enum VstPinPropertiesFlags : int32_t {
  kVstPinIsActive = 1 << 0,
  kVstPinIsStereo = 1 << 1,   // the first of a stereo pair
  kVstPinUseSpeaker = 1 << 2  // arrangementType is valid
};

struct VstPinProperties {
  char label[kVstMaxLabelLen];
  int32_t flags;  // VstPinPropertiesFlags
  int32_t arrangementType;
  char shortLabel[kVstMaxShortLabelLen];
  char future[48];
};
static_assert(offsetof(VstPinProperties, flags) == 64);
static_assert(offsetof(VstPinProperties, arrangementType) == 68);
static_assert(offsetof(VstPinProperties, shortLabel) == 72);
static_assert(sizeof(VstPinProperties) == 128);

// ---------------------------------------------------------------------------
// Editor rectangle in pixels. effEditGetRect hands the host a pointer to a
// record that the plug-in keeps alive while the editor exists.
struct ERect {
  int16_t top;
  int16_t left;
  int16_t bottom;
  int16_t right;
};
static_assert(sizeof(ERect) == 8);

// Key code for effEditKeyDown / effEditKeyUp.
struct VstKeyCode {
  int32_t character;
  unsigned char virt;
  unsigned char modifier;
};
static_assert(sizeof(VstKeyCode) == 8);

// Entry-point type of a module (VSTPluginMain / main).
using VstPluginMainProc = AEffect* (*)(audioMasterCallback audioMaster);
