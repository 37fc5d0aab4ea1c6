#include "KestrinVst.h"

#include "KestrinParameters.h"
#include "ParameterListeners.h"

using namespace kestrin_au;

namespace {
constexpr float kOneOver127 = 1.0f / 127.0f;  // 0.007874016
constexpr UInt8 kKeyVelocity = 127;

float switchValue(UInt8 v) {
  return v >= 65 ? 1.0f : 0.0f;
}

float threeWayValue(UInt8 v) {
  return v <= 42 ? 0.0f : v <= 85 ? 1.0f : 2.0f;
}
}  // namespace

KestrinVst::KestrinVst(ComponentInstance instance)
    : AUMonotimbralInstrumentBase(instance, 0, 1, 32, 0), mComponentInstance(instance) {
  CreateElements();
  Globals()->UseIndexedParameters(kNumberOfParameterSlots);
  for (AudioUnitParameterID id = 0; id <= kParam_LastVoiceSelector; ++id) {
    ParameterRow row{};
    if (parameterRow(id, row)) Globals()->SetParameter(id, row.defaultValue);
  }
  mTestNote[0].bankFlag.store(0, std::memory_order_relaxed);
  mTestNote[0].buttonIndex.store(0, std::memory_order_relaxed);
}

KestrinVst::~KestrinVst() = default;

ComponentResult KestrinVst::Initialize() {
  const ComponentResult result = AUMonotimbralInstrumentBase::Initialize();
  if (result != noErr) return result;
  if (!mTestNote[0].prepare(GetMaxFramesPerSlice())) return memFullErr;
  SetNotes(1, 1, mTestNote, sizeof(TestNote));
  return noErr;
}

void KestrinVst::Cleanup() {
  // The host renders no more until it initialises the unit again: the note
  // takes its queued events and silences the engine now.
  mTestNote[0].silence();
  mKeyLatch.store(1, std::memory_order_release);
  AUMonotimbralInstrumentBase::Cleanup();
}

ComponentResult KestrinVst::GetPropertyInfo(AudioUnitPropertyID id, AudioUnitScope scope,
                                            AudioUnitElement element, UInt32& size,
                                            Boolean& writable) {
  return MusicDeviceBase::GetPropertyInfo(id, scope, element, size, writable);
}

ComponentResult KestrinVst::GetProperty(AudioUnitPropertyID id, AudioUnitScope scope,
                                        AudioUnitElement element, void* data) {
  return MusicDeviceBase::GetProperty(id, scope, element, data);
}

void KestrinVst::NotifyParameterChange(ComponentInstance instance, AudioUnitParameterID id,
                                       AudioUnitScope scope, AudioUnitElement element) {
  const AudioUnitParameter p{instance, id, scope, element};
  AUParameterListenerNotify(nullptr, nullptr, &p);
}

void KestrinVst::Notify(AudioUnitParameterID id) {
  NotifyParameterChange(mComponentInstance, id, kAudioUnitScope_Global, 0);
}

void KestrinVst::Store(AudioUnitParameterID id, AudioUnitParameterValue value) {
  Globals()->SetParameter(id, value);
}

ComponentResult KestrinVst::SetParameter(AudioUnitParameterID id, AudioUnitScope scope,
                                         AudioUnitElement element, AudioUnitParameterValue value,
                                         UInt32 bufferOffset) {
  if (scope == kAudioUnitScope_Global && element == 0) {
    ParameterRow row{};
    if (!parameterRow(id, row)) return kAudioUnitErr_InvalidParameter;  // 17, above 70
    if (id >= kParam_FirstVoiceSelector && id <= kParam_LastVoiceSelector) {
      const int k = static_cast<int>(id - kParam_FirstVoiceSelector);
      if (value > 0.0f) {
        mTestNote[0].buttonIndex.store(k, std::memory_order_relaxed);
        for (int j = 0; j < kNumVoiceSelectors; ++j) {
          if (j == k) continue;
          Store(kParam_FirstVoiceSelector + j, 0.0f);
          NotifyParameterChange(mComponentInstance, kParam_FirstVoiceSelector + j, scope, element);
        }
      } else {
        // The selected voice's selector stays on: the group always has one.
        const int current = mTestNote[0].buttonIndex.load(std::memory_order_relaxed);
        const AudioUnitParameterID on = kParam_FirstVoiceSelector + current;
        Store(on, 1.0f);
        if (id == on)
          value = 1.0f;
        else if (!(value == value))
          value = 0.0f;
        NotifyParameterChange(mComponentInstance, on, scope, element);
      }
    } else if (id >= kParam_FirstKey && id <= kParam_LastKey) {
      // Keys play only while the note pool exists; a key let go frees the
      // latch in any case.
      const auto note = static_cast<UInt8>(id + kKeyNoteOffset);
      if (value > 0.0f) {
        int released = 1;
        if (IsInitialized() &&
            mKeyLatch.compare_exchange_strong(released, 0, std::memory_order_acq_rel))
          HandleNoteOn(0, note, kKeyVelocity, 0);
      } else {
        if (IsInitialized()) HandleNoteOff(0, note, kKeyVelocity, 0);
        mKeyLatch.store(1, std::memory_order_release);
      }
    }
  }
  return AUMonotimbralInstrumentBase::SetParameter(id, scope, element, value, bufferOffset);
}

ComponentResult KestrinVst::GetParameterInfo(AudioUnitScope scope, AudioUnitParameterID id,
                                             AudioUnitParameterInfo& info) {
  if (scope != kAudioUnitScope_Global) return kAudioUnitErr_InvalidScope;
  info.flags = kAudioUnitParameterFlag_DisplayMask;
  ParameterRow row{};
  if (!parameterRow(id, row)) return kAudioUnitErr_InvalidParameter;
  if (row.readWrite)
    info.flags |= kAudioUnitParameterFlag_IsReadable | kAudioUnitParameterFlag_IsWritable;
  FillInParameterName(info, row.name);
  info.unit = row.unit;
  info.minValue = row.minValue;
  info.maxValue = row.maxValue;
  info.defaultValue = row.defaultValue;
  return noErr;
}

ComponentResult KestrinVst::GetParameterValueStrings(AudioUnitScope scope, AudioUnitParameterID id,
                                                     CFArrayRef* out) {
  if (scope != kAudioUnitScope_Global) return kAudioUnitErr_InvalidScope;
  if (out == nullptr) return noErr;
  if (id >= kParam_BendEffect && id <= kParam_Legato) {
    const void* strings[] = {kMenuItem_Switch_OFF, kMenuItem_Switch_ON};
    *out = CFArrayCreate(nullptr, strings, 2, kCFTypeArrayCallBacks);
    return noErr;
  }
  if (id == kParam_NotePriority) {
    const void* strings[] = {kMenuItem_NotePriority_Low, kMenuItem_NotePriority_High,
                             kMenuItem_NotePriority_Last};
    *out = CFArrayCreate(nullptr, strings, 3, kCFTypeArrayCallBacks);
    return noErr;
  }
  if (id == kParam_KeyboardOctaveTranspose) {
    const void* strings[] = {kMenuItem_OctaveTranspose_Down, kMenuItem_OctaveTranspose_Normal,
                             kMenuItem_OctaveTranspose_High};
    *out = CFArrayCreate(nullptr, strings, 3, kCFTypeArrayCallBacks);
    return noErr;
  }
  return kAudioUnitErr_InvalidParameter;
}

void KestrinVst::GetUIComponentDescs(ComponentDescription* descs) {
  if (descs == nullptr) return;
  descs[0] = {kAudioUnitCarbonViewComponentType, kViewSubType, kManufacturer, 0, 0};
}

ComponentResult KestrinVst::Reset(AudioUnitScope scope, AudioUnitElement element) {
  // The engine's held keys and gate go with the notes.
  if (scope == kAudioUnitScope_Global) mTestNote[0].postAllNoteOff();
  return AUMonotimbralInstrumentBase::Reset(scope, element);
}

ComponentResult KestrinVst::Render(AudioUnitRenderActionFlags& flags, const AudioTimeStamp& time,
                                   UInt32 frames, AudioBufferList& data) {
  const ComponentResult result = AUMonotimbralInstrumentBase::Render(flags, time, frames, data);
  // A slice without the note still takes the MIDI handlers' engine events.
  if (!mTestNote[0].IsActive()) mTestNote[0].applyPendingEvents();
  return result;
}

// MIDI.

OSStatus KestrinVst::HandleNoteOn(UInt8 channel, UInt8 note, UInt8 velocity, UInt32 startFrame) {
  mTestNote[0].postNoteOn(note, velocity, startFrame);
  return AUMonotimbralInstrumentBase::HandleNoteOn(channel, note, velocity, startFrame);
}

OSStatus KestrinVst::HandleNoteOff(UInt8 channel, UInt8 note, UInt8 velocity, UInt32 startFrame) {
  mTestNote[0].postNoteOff(note, startFrame);
  return AUMonotimbralInstrumentBase::HandleNoteOff(channel, note, velocity, startFrame);
}

OSStatus KestrinVst::HandlePitchWheel(UInt8 channel, UInt8 lsb, UInt8 msb, UInt32 startFrame) {
  const auto bend = static_cast<float>(static_cast<int>(msb) * 128 + lsb - 8192) / 8191.0f;
  mTestNote[0].postPitchBender(bend);
  return AUMonotimbralInstrumentBase::HandlePitchWheel(channel, lsb, msb, startFrame);
}

OSStatus KestrinVst::HandleChannelPressure(UInt8 channel, UInt8 value, UInt32 startFrame) {
  mTestNote[0].postAftertouch(static_cast<float>(value) * kOneOver127);
  return AUMonotimbralInstrumentBase::HandleChannelPressure(channel, value, startFrame);
}

OSStatus KestrinVst::HandleAllNotesOff(UInt8 channel) {
  mTestNote[0].postAllNoteOff();
  return AUMonotimbralInstrumentBase::HandleAllNotesOff(channel);
}

OSStatus KestrinVst::HandleAllSoundOff(UInt8 channel) {
  // Silences the engine as well as ending the instrument's note.
  mTestNote[0].postAllNoteOff();
  return AUMonotimbralInstrumentBase::HandleAllSoundOff(channel);
}

OSStatus KestrinVst::HandleProgramChange(UInt8 channel, UInt8 value) {
  return AUMonotimbralInstrumentBase::HandleProgramChange(channel, value);
}

OSStatus KestrinVst::HandlePolyPressure(UInt8 channel, UInt8 key, UInt8 value, UInt32 startFrame) {
  return AUMonotimbralInstrumentBase::HandlePolyPressure(channel, key, value, startFrame);
}

OSStatus KestrinVst::HandleResetAllControllers(UInt8 channel) {
  return AUMonotimbralInstrumentBase::HandleResetAllControllers(channel);
}

void KestrinVst::StoreSelectors(int button, bool notifyAll) {
  mTestNote[0].buttonIndex.store(button, std::memory_order_relaxed);
  for (int k = 0; k < kNumVoiceSelectors; ++k) {
    const bool on = k == button;
    Store(kParam_FirstVoiceSelector + k, on ? 1.0f : 0.0f);
    if (!on || notifyAll) Notify(kParam_FirstVoiceSelector + k);
  }
  if (!notifyAll) Notify(kParam_FirstVoiceSelector + button);
}

OSStatus KestrinVst::HandleControlChange(UInt8 channel, UInt8 controller, UInt8 value,
                                         UInt32 startFrame) {
  const float v = static_cast<float>(value) * kOneOver127;
  const auto set = [this](AudioUnitParameterID id, float x) {
    Store(id, x);
    Notify(id);
  };
  switch (controller) {
    case 1:
      mTestNote[0].postModulationWheel(v);
      break;
    case 5:
      set(kParam_PortamentoRate, v);
      break;
    case 7:
      set(kParam_Level, v);
      break;
    case 11:
      set(kParam_Expression, v);
      break;
    case 16:
      set(kParam_KeyboardOctaveTranspose, threeWayValue(value));
      break;
    case 17:
      set(kParam_NotePriority, threeWayValue(value));
      break;
    case 18:
      set(kParam_RepeatSwitch, switchValue(value));
      break;
    case 20:
    case 21:
    case 22:
    case 23:
    case 24:
    case 25:
      set(controller - 14u, switchValue(value));
      break;
    case 26:
      set(kParam_BankSelector, value != 0 ? 1.0f : 0.0f);
      break;
    case 27:
      if (value >= 1 && value <= 15) StoreSelectors(value - 1, false);
      break;
    case 64:
      mTestNote[0].postSustain(value != 0);
      break;
    case 65:
      set(kParam_PortamentoSwitch, switchValue(value));
      break;
    case 68:
      set(kParam_Legato, switchValue(value));
      break;
    case 70:
      set(kParam_EffectAmount, v);
      break;
    case 71:
      if (value >= 1 && value <= 30) {
        const int bank = value > 15 ? 1 : 0;
        StoreSelectors(value - 1 - 15 * bank, true);
        set(kParam_BankSelector, static_cast<float>(bank));
      }
      break;
    case 74:
      set(kParam_Brilliance, v);
      break;
    case 76:
      set(kParam_VibratoRepeatSpeed, 1.0f + 9.0f * static_cast<float>(value) / 127.0f);
      break;
    default:
      break;
  }
  return AUMonotimbralInstrumentBase::HandleControlChange(channel, controller, value, startFrame);
}
