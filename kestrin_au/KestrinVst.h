#pragma once

// KestrinAU: the solo synthesizer as an Audio Unit music device. 70
// parameters in the global scope (ids 0 to 16 and 18 to 70), a radio group of
// 15 voice selectors, a bank selector and 37 on-screen keys; one TestNote
// holds the engine and renders it.
//
// Threads: parameters may be set from any thread; the MIDI handlers run on
// the thread that delivers MIDI. Neither touches the engine: they store
// parameter values (which the note polls at every render slice) or post
// engine events to the note, which applies them on the render thread.

#include <atomic>

#include "AUInstrumentBase.h"
#include "TestNote.h"

class KestrinVst : public AUMonotimbralInstrumentBase {
 public:
  static constexpr UInt32 kVersion = 0x00020005;  // 2.0.5
  static constexpr OSType kViewSubType = qnlFourCC('V', 'i', 'v', 'o');
  static constexpr OSType kManufacturer = qnlFourCC('Q', 'n', 'l', 'c');

  explicit KestrinVst(ComponentInstance instance);
  ~KestrinVst() override;

  ComponentResult Version() override { return static_cast<ComponentResult>(kVersion); }
  ComponentResult Initialize() override;
  // Ends everything the engine holds or has queued and frees the key latch,
  // so that nothing sounds on when the unit is initialised again.
  void Cleanup() override;
  ComponentResult GetPropertyInfo(AudioUnitPropertyID id, AudioUnitScope scope,
                                  AudioUnitElement element, UInt32& size,
                                  Boolean& writable) override;
  ComponentResult GetProperty(AudioUnitPropertyID id, AudioUnitScope scope,
                              AudioUnitElement element, void* data) override;
  ComponentResult SetParameter(AudioUnitParameterID id, AudioUnitScope scope,
                               AudioUnitElement element, AudioUnitParameterValue value,
                               UInt32 bufferOffset) override;
  ComponentResult GetParameterInfo(AudioUnitScope scope, AudioUnitParameterID id,
                                   AudioUnitParameterInfo& info) override;
  ComponentResult GetParameterValueStrings(AudioUnitScope scope, AudioUnitParameterID id,
                                           CFArrayRef* out) override;
  int GetNumCustomUIComponents() override { return 1; }
  void GetUIComponentDescs(ComponentDescription* descs) override;
  bool SupportsTail() override { return false; }
  ComponentResult Reset(AudioUnitScope scope, AudioUnitElement element) override;
  ComponentResult Render(AudioUnitRenderActionFlags& flags, const AudioTimeStamp& time,
                         UInt32 frames, AudioBufferList& data) override;

  // Tells every parameter listener that the parameter changed.
  static void NotifyParameterChange(ComponentInstance instance, AudioUnitParameterID id,
                                    AudioUnitScope scope, AudioUnitElement element);

  // Tests.
  TestNote& note() { return mTestNote[0]; }
  int keyLatch() const { return mKeyLatch.load(std::memory_order_relaxed); }

 protected:
  OSStatus HandleNoteOn(UInt8 channel, UInt8 note, UInt8 velocity, UInt32 startFrame) override;
  OSStatus HandleNoteOff(UInt8 channel, UInt8 note, UInt8 velocity, UInt32 startFrame) override;
  OSStatus HandleControlChange(UInt8 channel, UInt8 controller, UInt8 value,
                               UInt32 startFrame) override;
  OSStatus HandlePitchWheel(UInt8 channel, UInt8 lsb, UInt8 msb, UInt32 startFrame) override;
  OSStatus HandleChannelPressure(UInt8 channel, UInt8 value, UInt32 startFrame) override;
  OSStatus HandleProgramChange(UInt8 channel, UInt8 value) override;
  OSStatus HandlePolyPressure(UInt8 channel, UInt8 key, UInt8 value, UInt32 startFrame) override;
  OSStatus HandleResetAllControllers(UInt8 channel) override;
  OSStatus HandleAllNotesOff(UInt8 channel) override;
  OSStatus HandleAllSoundOff(UInt8 channel) override;

 private:
  void Notify(AudioUnitParameterID id);
  // Writes a parameter straight into the store (no radio group, no keys).
  void Store(AudioUnitParameterID id, AudioUnitParameterValue value);
  // Selects button k of the current bank in the store, notifying as the
  // controller map does.
  void StoreSelectors(int button, bool notifyAll);

  ComponentInstance mComponentInstance;
  TestNote mTestNote[1];
  std::atomic<int> mKeyLatch{1};  // 1: no on-screen key held
};
