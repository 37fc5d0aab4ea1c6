#pragma once

// The plain types, status codes and constants of our Audio Unit layer:
// what an instrument, its view and a host exchange. Written for this project;
// the numeric values of selectors and property ids are our own.

#include <cstddef>
#include <cstdint>

#include "CoreFoundationTypes.h"

using UInt8 = std::uint8_t;
using SInt16 = std::int16_t;
using UInt16 = std::uint16_t;
using UInt32 = std::uint32_t;
using SInt32 = std::int32_t;
using UInt64 = std::uint64_t;
using Float32 = float;
using Float64 = double;
using OSType = std::uint32_t;
using OSStatus = std::int32_t;
using ComponentResult = std::int32_t;

using AudioUnitParameterID = UInt32;
using AudioUnitScope = UInt32;
using AudioUnitElement = UInt32;
using AudioUnitPropertyID = UInt32;
using AudioUnitParameterValue = Float32;
using AudioUnitRenderActionFlags = UInt32;
using MusicDeviceGroupID = UInt32;
using MusicDeviceInstrumentID = UInt32;
using NoteInstanceID = UInt32;

constexpr OSType qnlFourCC(char a, char b, char c, char d) {
  return (static_cast<OSType>(static_cast<unsigned char>(a)) << 24) |
         (static_cast<OSType>(static_cast<unsigned char>(b)) << 16) |
         (static_cast<OSType>(static_cast<unsigned char>(c)) << 8) |
         static_cast<OSType>(static_cast<unsigned char>(d));
}

// Status codes.
enum : OSStatus {
  noErr = 0,
  paramErr = -50,
  memFullErr = -108,
  badComponentInstance = -2140,
  badComponentSelector = -2141,
  kAudioUnitErr_InvalidProperty = -10879,
  kAudioUnitErr_InvalidParameter = -10878,
  kAudioUnitErr_InvalidElement = -10877,
  kAudioUnitErr_FailedInitialization = -10875,
  kAudioUnitErr_TooManyFramesToProcess = -10874,
  kAudioUnitErr_Uninitialized = -10867,
  kAudioUnitErr_InvalidScope = -10866,
  kAudioUnitErr_PropertyNotWritable = -10865,
  kAudioUnitErr_InvalidPropertyValue = -10851,
  kAudioUnitErr_Initialized = -10849,
};

// Scopes.
enum : AudioUnitScope {
  kAudioUnitScope_Global = 0,
  kAudioUnitScope_Input = 1,
  kAudioUnitScope_Output = 2,
  kAudioUnitScope_Group = 3,
  kAudioUnitScope_Part = 4,
};

// Parameter units and flags.
using AudioUnitParameterUnit = UInt32;
enum : AudioUnitParameterUnit {
  kAudioUnitParameterUnit_Generic = 0,
  kAudioUnitParameterUnit_Indexed = 1,
};

enum : UInt32 {
  kAudioUnitParameterFlag_DisplayMask = (7u << 16) | (1u << 22),  // 0x00470000
  kAudioUnitParameterFlag_HasCFNameString = 1u << 27,
  kAudioUnitParameterFlag_IsReadable = 1u << 30,
  kAudioUnitParameterFlag_IsWritable = 1u << 31,
};

inline constexpr std::size_t kAudioUnitParameterNameSize = 52;

struct AudioUnitParameterInfo {
  char name[kAudioUnitParameterNameSize];  // UTF-8, terminated
  UInt32 clumpID;
  CFStringRef cfNameString;  // owned by the instrument (a constant)
  AudioUnitParameterUnit unit;
  AudioUnitParameterValue minValue;
  AudioUnitParameterValue maxValue;
  AudioUnitParameterValue defaultValue;
  UInt32 flags;
  CFStringRef unitName;
};

// Property ids.
enum : AudioUnitPropertyID {
  kAudioUnitProperty_ClassInfo = 0,               // CFPropertyListRef; get: caller releases
  kAudioUnitProperty_SampleRate = 2,              // Float64, output scope
  kAudioUnitProperty_ParameterList = 3,           // AudioUnitParameterID[]
  kAudioUnitProperty_ParameterInfo = 4,           // AudioUnitParameterInfo, element = id
  kAudioUnitProperty_ElementCount = 11,           // UInt32
  kAudioUnitProperty_MaximumFramesPerSlice = 14,  // UInt32, global
  kAudioUnitProperty_ParameterValueStrings = 16,  // CFArrayRef, element = id; caller releases
  kAudioUnitProperty_GetUIComponentList = 18,     // ComponentDescription[]
  kAudioUnitProperty_TailTime = 20,               // Float64
};

// Component descriptions.
struct ComponentDescription {
  OSType componentType;
  OSType componentSubType;
  OSType componentManufacturer;
  UInt32 componentFlags;
  UInt32 componentFlagsMask;
};

inline constexpr OSType kAudioUnitType_MusicDevice = qnlFourCC('a', 'u', 'm', 'u');
inline constexpr OSType kAudioUnitCarbonViewComponentType = qnlFourCC('a', 'u', 'v', 'w');

// Audio buffers. A list holds at most kMaxBuffers buffers; mNumberBuffers
// says how many are in use.
struct AudioBuffer {
  UInt32 mNumberChannels;
  UInt32 mDataByteSize;
  void* mData;
};

struct AudioBufferList {
  static constexpr UInt32 kMaxBuffers = 8;
  UInt32 mNumberBuffers;
  AudioBuffer mBuffers[kMaxBuffers];
};

struct AudioTimeStamp {
  Float64 mSampleTime;
  UInt64 mHostTime;
  UInt32 mFlags;
};

struct MusicDeviceNoteParams {
  UInt32 argCount;
  Float32 mPitch;
  Float32 mVelocity;
};

// A parameter of one instance, as parameter listeners receive it.
struct ComponentInstanceRecord;
using ComponentInstance = ComponentInstanceRecord*;
using AudioUnit = ComponentInstance;

struct AudioUnitParameter {
  AudioUnit mAudioUnit;
  AudioUnitParameterID mParameterID;
  AudioUnitScope mScope;
  AudioUnitElement mElement;
};

// One call into a component: the selector and pointers to its arguments, in
// the order the selector's table gives them (see Components.h).
struct ComponentParameters {
  static constexpr int kMaxParams = 8;
  UInt8 flags;
  UInt8 paramSize;  // number of arguments
  SInt16 what;      // selector
  void* params[kMaxParams];
};

// Entry point of a component in its module.
using ComponentRoutine = ComponentResult (*)(ComponentParameters* params, void* storage);

// Selectors.
enum : SInt16 {
  kComponentOpenSelect = -1,   // (ComponentInstance)
  kComponentCloseSelect = -2,  // (ComponentInstance)
  kComponentVersionSelect = -4,

  // Audio Unit.
  kAudioUnitInitializeSelect = 1,
  kAudioUnitUninitializeSelect = 2,
  kAudioUnitGetPropertyInfoSelect = 3,  // (id, scope, element, UInt32* size, Boolean* writable)
  kAudioUnitGetPropertySelect = 4,      // (id, scope, element, void* data, UInt32* size)
  kAudioUnitSetPropertySelect = 5,      // (id, scope, element, const void* data, UInt32 size)
  kAudioUnitGetParameterSelect = 6,     // (id, scope, element, Float32* value)
  kAudioUnitSetParameterSelect = 7,     // (id, scope, element, Float32 value, UInt32 offset)
  kAudioUnitResetSelect = 9,            // (scope, element)
  kAudioUnitRenderSelect = 14,  // (flags*, const AudioTimeStamp*, UInt32 bus, UInt32 frames,
                                //  AudioBufferList*)

  // Music device.
  kMusicDeviceMIDIEventSelect = 0x101,  // (UInt32 status, data1, data2, offset)
  kMusicDeviceStartNoteSelect = 0x105,  // (instrument, group, NoteInstanceID*, offset,
                                        //  const MusicDeviceNoteParams*)
  kMusicDeviceStopNoteSelect = 0x106,   // (group, NoteInstanceID, offset)

  // View (see AUCarbonViewBase.h).
  kAudioUnitCarbonViewCreateSelect = 1,  // (AudioUnit, Float32 width*, Float32 height*)
  kQnlViewDrawSelect = 0x200,            // (cairo_t*)
  kQnlViewMouseSelect = 0x201,           // (SInt32 kind, Float32 x, Float32 y)
  kQnlViewIdleSelect = 0x202,            // ()
};
