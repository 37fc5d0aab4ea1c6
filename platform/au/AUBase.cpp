/*
 * Turns component selector calls into calls on one audio unit and supplies default behaviour for
 * its properties, parameters, state and rendering. ComponentEntryDispatch unpacks the arguments
 * and routes them; dispatched property reads and writes first go through GetPropertyInfo, whose
 * size and writable answers guard the copies that follow. GetParameterInfo decides which global
 * parameters are open to the host, and so shapes parameter access, the parameter list and the
 * saved state. CreateElements has to run before parameters can be reached, and a successful
 * DoInitialize before DoRender passes a call on to Render.
 */
#include "AUBase.h"

#include <cmath>
#include <cstring>

#include "Components.h"
#include "ParameterListeners.h"

namespace {

// Written into each saved state and required to match exactly on restore, so raising it makes
// states saved earlier unreadable.
constexpr SInt32 kStateVersion = 0;

CFStringRef keyVersion() {
  return CFSTR("version");
}
CFStringRef keyType() {
  return CFSTR("type");
}
CFStringRef keySubtype() {
  return CFSTR("subtype");
}
CFStringRef keyManufacturer() {
  return CFSTR("manufacturer");
}
CFStringRef keyData() {
  return CFSTR("data");
}

void setInt(CFMutableDictionaryRef d, CFStringRef key, SInt32 v) {
  CFNumberRef n = CFNumberCreate(nullptr, kCFNumberSInt32Type, &v);
  CFDictionarySetValue(d, key, n);
  CFRelease(n);
}

// False when the key is missing, the value is no number, or the number does not fit 32 bits. The
// type check comes first because CFNumberGetValue must only get a CFNumber.
bool getInt(CFDictionaryRef d, CFStringRef key, SInt32& v) {
  const auto n = static_cast<CFNumberRef>(CFDictionaryGetValue(d, key));
  if (n == nullptr || CFGetTypeID(n) != CFNumberGetTypeID()) return false;
  return CFNumberGetValue(n, kCFNumberSInt32Type, &v);
}

// Fixes the byte order, so the stored bytes do not depend on the processor: 0x3F000000 is stored
// as 3F 00 00 00.
void putBigEndian(std::uint8_t* p, UInt32 v) {
  p[0] = static_cast<std::uint8_t>(v >> 24);
  p[1] = static_cast<std::uint8_t>(v >> 16);
  p[2] = static_cast<std::uint8_t>(v >> 8);
  p[3] = static_cast<std::uint8_t>(v);
}

// The bytes are widened to UInt32 before the shift; as plain int, a first byte of 0x80 or more
// would be shifted into the sign bit.
UInt32 getBigEndian(const std::uint8_t* p) {
  return (UInt32{p[0]} << 24) | (UInt32{p[1]} << 16) | (UInt32{p[2]} << 8) | UInt32{p[3]};
}

// Argument i of a selector call: a pointer to a value of type T.
template <class T>
T arg(const ComponentParameters* p, int i) {
  // Each params entry points at the argument instead of holding it, so a pointer argument is read
  // through two levels: with T = UInt32* the result is the caller's own pointer. The argument
  // count must have been checked before.
  return *static_cast<T*>(p->params[i]);
}

}  // namespace

// The counts are in the order of the scope numbers: global 0, input 1, output 2, group 3, part 4.
// The global scope has one element in every unit. The elements themselves wait for CreateElements,
// because a virtual CreateElement called from here would not reach a derived class.
AUBase::AUBase(ComponentInstance instance, UInt32 numInputs, UInt32 numOutputs, UInt32 numGroups,
               UInt32 numParts)
    : instance_(instance), counts_{1, numInputs, numOutputs, numGroups, numParts} {}

AUBase::~AUBase() = default;

std::unique_ptr<AUElement> AUBase::CreateElement(AudioUnitScope, AudioUnitElement) {
  return std::make_unique<AUElement>(this);
}

// Until this has run, every scope is empty: GetElement gives null and GetNumberOfElements gives 0,
// though the counts are already known.
void AUBase::CreateElements() {
  if (elementsCreated_) return;
  for (AudioUnitScope s = 0; s < 5; ++s)
    for (UInt32 i = 0; i < counts_[s]; ++i) scopes_[s].elements.push_back(CreateElement(s, i));
  elementsCreated_ = true;
}

AUBase::Scope* AUBase::GetScope(AudioUnitScope scope) {
  return scope < 5 ? &scopes_[scope] : nullptr;
}

const AUBase::Scope* AUBase::GetScope(AudioUnitScope scope) const {
  return scope < 5 ? &scopes_[scope] : nullptr;
}

AUElement* AUBase::GetElement(AudioUnitScope scope, AudioUnitElement element) const {
  const Scope* s = GetScope(scope);
  if (s == nullptr || element >= s->elements.size()) return nullptr;
  return s->elements[element].get();
}

UInt32 AUBase::GetNumberOfElements(AudioUnitScope scope) const {
  const Scope* s = GetScope(scope);
  return s != nullptr ? static_cast<UInt32>(s->elements.size()) : 0;
}

// A second call returns noErr without running Initialize again. A failed Initialize leaves the
// flag clear, so rendering stays refused and the host may try again.
ComponentResult AUBase::DoInitialize() {
  if (initialized_) return noErr;
  const ComponentResult result = Initialize();
  if (result == noErr) initialized_ = true;
  return result;
}

void AUBase::DoCleanup() {
  if (!initialized_) return;
  Cleanup();
  initialized_ = false;
}

ComponentResult AUBase::Initialize() {
  return counts_[kAudioUnitScope_Output] > 0 ? noErr : kAudioUnitErr_FailedInitialization;
}

ComponentResult AUBase::Reset(AudioUnitScope, AudioUnitElement) {
  return noErr;
}

ComponentDescription AUBase::GetComponentDescription() const {
  ComponentDescription d{};
  GetComponentInfo(GetComponentFromInstance(instance_), &d, nullptr, nullptr);
  return d;
}

// Properties.

ComponentResult AUBase::GetPropertyInfo(AudioUnitPropertyID id, AudioUnitScope scope,
                                        AudioUnitElement element, UInt32& size, Boolean& writable) {
  // Read-only is the starting answer; of the cases here only the class info, the sample rate and
  // the slice size change it, and SetProperty refuses the rest.
  writable = false;
  switch (id) {
    case kAudioUnitProperty_ClassInfo:
      if (scope != kAudioUnitScope_Global) return kAudioUnitErr_InvalidScope;
      size = sizeof(CFPropertyListRef);
      writable = true;
      return noErr;
    case kAudioUnitProperty_SampleRate:
      if (scope != kAudioUnitScope_Output && scope != kAudioUnitScope_Global)
        return kAudioUnitErr_InvalidScope;
      if (scope == kAudioUnitScope_Output && element >= counts_[kAudioUnitScope_Output])
        return kAudioUnitErr_InvalidElement;
      size = sizeof(Float64);
      writable = true;
      return noErr;
    case kAudioUnitProperty_ParameterList:
      if (scope != kAudioUnitScope_Global) {
        size = 0;  // the other scopes have no parameters
        return noErr;
      }
      // GetProperty builds the list anew, so a unit must give the same parameters in both calls or
      // the copied bytes would not match this size.
      size = static_cast<UInt32>(GetGlobalParameterList().size() * sizeof(AudioUnitParameterID));
      return noErr;
    case kAudioUnitProperty_ParameterInfo:
      size = sizeof(AudioUnitParameterInfo);
      return noErr;
    case kAudioUnitProperty_ParameterValueStrings: {
      const ComponentResult r = GetParameterValueStrings(scope, element, nullptr);
      if (r != noErr) return r;
      size = sizeof(CFArrayRef);
      return noErr;
    }
    case kAudioUnitProperty_ElementCount:
      if (GetScope(scope) == nullptr) return kAudioUnitErr_InvalidScope;
      size = sizeof(UInt32);
      return noErr;
    case kAudioUnitProperty_MaximumFramesPerSlice:
      if (scope != kAudioUnitScope_Global) return kAudioUnitErr_InvalidScope;
      size = sizeof(UInt32);
      writable = true;
      return noErr;
    case kAudioUnitProperty_GetUIComponentList: {
      const int n = GetNumCustomUIComponents();
      if (n <= 0) return kAudioUnitErr_InvalidProperty;
      size = static_cast<UInt32>(n) * sizeof(ComponentDescription);
      return noErr;
    }
    case kAudioUnitProperty_TailTime:
      if (!SupportsTail()) return kAudioUnitErr_InvalidProperty;
      size = sizeof(Float64);
      return noErr;
    default:
      return kAudioUnitErr_InvalidProperty;
  }
}

ComponentResult AUBase::GetProperty(AudioUnitPropertyID id, AudioUnitScope scope,
                                    AudioUnitElement element, void* data) {
  switch (id) {
    case kAudioUnitProperty_ClassInfo:
      return SaveState(static_cast<CFPropertyListRef*>(data));
    case kAudioUnitProperty_SampleRate: {
      const Float64 rate = GetSampleRate();
      std::memcpy(data, &rate, sizeof rate);
      return noErr;
    }
    case kAudioUnitProperty_ParameterList: {
      if (scope != kAudioUnitScope_Global) return noErr;
      const auto list = GetGlobalParameterList();
      if (!list.empty()) std::memcpy(data, list.data(), list.size() * sizeof list[0]);
      return noErr;
    }
    case kAudioUnitProperty_ParameterInfo: {
      AudioUnitParameterInfo info{};
      const ComponentResult r = GetParameterInfo(scope, element, info);
      if (r == noErr) std::memcpy(data, &info, sizeof info);
      return r;
    }
    case kAudioUnitProperty_ParameterValueStrings:
      return GetParameterValueStrings(scope, element, static_cast<CFArrayRef*>(data));
    case kAudioUnitProperty_ElementCount: {
      const UInt32 n = GetNumberOfElements(scope);
      std::memcpy(data, &n, sizeof n);
      return noErr;
    }
    case kAudioUnitProperty_MaximumFramesPerSlice:
      std::memcpy(data, &maxFrames_, sizeof maxFrames_);
      return noErr;
    case kAudioUnitProperty_GetUIComponentList:
      GetUIComponentDescs(static_cast<ComponentDescription*>(data));
      return noErr;
    case kAudioUnitProperty_TailTime: {
      const Float64 t = GetTailTime();
      std::memcpy(data, &t, sizeof t);
      return noErr;
    }
    default:
      return kAudioUnitErr_InvalidProperty;
  }
}

ComponentResult AUBase::SetProperty(AudioUnitPropertyID id, AudioUnitScope scope,
                                    AudioUnitElement element, const void* data, UInt32 size) {
  UInt32 expected = 0;
  Boolean writable = false;
  // The scope, size and writable answers of GetPropertyInfo serve here too, so a property added in
  // an override of it is held to the same rules. The size must match exactly: a sample rate takes
  // 8 bytes, no more and no fewer.
  const ComponentResult info = GetPropertyInfo(id, scope, element, expected, writable);
  if (info != noErr) return info;
  if (!writable) return kAudioUnitErr_PropertyNotWritable;
  if (data == nullptr || size != expected) return kAudioUnitErr_InvalidPropertyValue;
  switch (id) {
    case kAudioUnitProperty_ClassInfo: {
      CFPropertyListRef state;
      std::memcpy(&state, data, sizeof state);
      return RestoreState(state);
    }
    case kAudioUnitProperty_SampleRate: {
      Float64 rate;
      std::memcpy(&rate, data, sizeof rate);
      // Phrased as a negated range test so that NaN, which fails both comparisons, is refused as
      // well.
      if (!(rate >= kLowestSampleRate && rate <= kHighestSampleRate))
        return kAudioUnitErr_InvalidPropertyValue;
      sampleRate_.store(rate, std::memory_order_relaxed);
      return noErr;
    }
    case kAudioUnitProperty_MaximumFramesPerSlice: {
      // The limit is frozen while the unit is initialised, so buffers sized from it in Initialize
      // stay large enough for each block DoRender lets through.
      if (initialized_) return kAudioUnitErr_Initialized;
      UInt32 frames;
      std::memcpy(&frames, data, sizeof frames);
      if (frames < 1 || frames > kLargestMaxFramesPerSlice)
        return kAudioUnitErr_InvalidPropertyValue;
      maxFrames_ = frames;
      return noErr;
    }
    default:
      return kAudioUnitErr_PropertyNotWritable;
  }
}

// Parameters.

ComponentResult AUBase::GetParameter(AudioUnitParameterID id, AudioUnitScope scope,
                                     AudioUnitElement element, AudioUnitParameterValue& value) {
  AUElement* e = GetElement(scope, element);
  if (e == nullptr)
    return GetScope(scope) == nullptr ? kAudioUnitErr_InvalidScope : kAudioUnitErr_InvalidElement;
  if (!e->HasParameter(id) || (scope == kAudioUnitScope_Global && !IsGlobalParameter(id)))
    return kAudioUnitErr_InvalidParameter;
  value = e->GetParameter(id);
  return noErr;
}

// The buffer offset is ignored: the value goes to the element at once, whatever frame the host
// named. Outside the global scope the element alone decides whether it takes the id.
ComponentResult AUBase::SetParameter(AudioUnitParameterID id, AudioUnitScope scope,
                                     AudioUnitElement element, AudioUnitParameterValue value,
                                     UInt32 /*bufferOffset*/) {
  AUElement* e = GetElement(scope, element);
  if (e == nullptr)
    return GetScope(scope) == nullptr ? kAudioUnitErr_InvalidScope : kAudioUnitErr_InvalidElement;
  if (scope == kAudioUnitScope_Global && !IsGlobalParameter(id))
    return kAudioUnitErr_InvalidParameter;
  return e->SetParameter(id, value) ? noErr : kAudioUnitErr_InvalidParameter;
}

// Asks the virtual GetParameterInfo and throws the info away, so overriding that one method opens
// an id to reading, writing, listing and saving, provided the global element holds it.
bool AUBase::IsGlobalParameter(AudioUnitParameterID id) {
  AudioUnitParameterInfo info{};
  return GetParameterInfo(kAudioUnitScope_Global, id, info) == noErr;
}

ComponentResult AUBase::GetParameterInfo(AudioUnitScope, AudioUnitParameterID,
                                         AudioUnitParameterInfo&) {
  return kAudioUnitErr_InvalidParameter;
}

ComponentResult AUBase::GetParameterValueStrings(AudioUnitScope, AudioUnitParameterID,
                                                 CFArrayRef*) {
  return kAudioUnitErr_InvalidProperty;
}

// Tries the ids from 0 up to the element's parameter count and leaves out gaps: with 4 parameters
// and no info for id 2 the list is 0, 1, 3. It is empty before CreateElements.
std::vector<AudioUnitParameterID> AUBase::GetGlobalParameterList() {
  std::vector<AudioUnitParameterID> list;
  const AUElement* g = Globals();
  if (g == nullptr) return list;
  for (AudioUnitParameterID id = 0; id < g->GetNumberOfParameters(); ++id)
    if (IsGlobalParameter(id)) list.push_back(id);
  return list;
}

// Adds its flag with |=, so flags set earlier survive; assigning the flags afterwards would lose
// it. The CFString is stored without being retained here, so it must stay alive as long as the
// info is used.
void AUBase::FillInParameterName(AudioUnitParameterInfo& info, CFStringRef name) {
  info.cfNameString = name;
  info.flags |= kAudioUnitParameterFlag_HasCFNameString;
  CFStringGetCString(name, info.name, sizeof info.name, kCFStringEncodingUTF8);
}

// State.

ComponentResult AUBase::SaveState(CFPropertyListRef* out) {
  if (out == nullptr) return paramErr;
  const ComponentDescription desc = GetComponentDescription();
  CFMutableDictionaryRef d = CFDictionaryCreateMutable(nullptr, 0, nullptr, nullptr);
  setInt(d, keyVersion(), kStateVersion);
  setInt(d, keyType(), static_cast<SInt32>(desc.componentType));
  setInt(d, keySubtype(), static_cast<SInt32>(desc.componentSubType));
  setInt(d, keyManufacturer(), static_cast<SInt32>(desc.componentManufacturer));
  const auto list = GetGlobalParameterList();
  // Eight bytes per parameter: the id, then the bits of its float value, both big-endian. Id 3
  // with value 0.5 becomes 00 00 00 03 3F 00 00 00.
  std::vector<std::uint8_t> bytes(list.size() * 8);
  for (std::size_t i = 0; i < list.size(); ++i) {
    const float v = Globals()->GetParameter(list[i]);
    UInt32 bits;
    std::memcpy(&bits, &v, sizeof bits);
    putBigEndian(&bytes[i * 8], list[i]);
    putBigEndian(&bytes[i * 8 + 4], bits);
  }
  CFDataRef data = CFDataCreate(nullptr, bytes.data(), static_cast<CFIndex>(bytes.size()));
  CFDictionarySetValue(d, keyData(), data);
  CFRelease(data);
  *out = d;
  return noErr;
}

ComponentResult AUBase::RestoreState(CFPropertyListRef state) {
  if (state == nullptr || CFGetTypeID(state) != CFDictionaryGetTypeID())
    return kAudioUnitErr_InvalidPropertyValue;
  const auto d = static_cast<CFDictionaryRef>(state);
  SInt32 version = -1, type = 0, subtype = 0, manufacturer = 0;
  if (!getInt(d, keyVersion(), version) || version != kStateVersion ||
      !getInt(d, keyType(), type) || !getInt(d, keySubtype(), subtype) ||
      !getInt(d, keyManufacturer(), manufacturer))
    return kAudioUnitErr_InvalidPropertyValue;
  const ComponentDescription desc = GetComponentDescription();
  // The codes were stored as signed numbers; casting them back gives the same 32 bits. A state
  // from a unit with another type, subtype or manufacturer is refused.
  if (static_cast<OSType>(type) != desc.componentType ||
      static_cast<OSType>(subtype) != desc.componentSubType ||
      static_cast<OSType>(manufacturer) != desc.componentManufacturer)
    return kAudioUnitErr_InvalidPropertyValue;
  const auto data = static_cast<CFDataRef>(CFDictionaryGetValue(d, keyData()));
  // Only whole 8-byte records are accepted: 24 bytes are three parameters, 20 are refused. Empty
  // data passes and restores nothing.
  if (data == nullptr || CFGetTypeID(data) != CFDataGetTypeID() || CFDataGetLength(data) % 8 != 0)
    return kAudioUnitErr_InvalidPropertyValue;

  // Every id must be one of the unit's parameters, each at most once.
  const auto list = GetGlobalParameterList();
  const std::uint8_t* bytes = CFDataGetBytePtr(data);
  const auto count = static_cast<std::size_t>(CFDataGetLength(data)) / 8;
  std::vector<bool> seen(Globals() != nullptr ? Globals()->GetNumberOfParameters() : 0);
  for (std::size_t i = 0; i < count; ++i) {
    const UInt32 id = getBigEndian(&bytes[i * 8]);
    bool listed = false;
    for (AudioUnitParameterID p : list) listed = listed || p == id;
    // The order of the tests matters: a listed id is below the parameter count, so it is a valid
    // index into seen, while an unlisted one may lie far beyond it. A second record for the same
    // id also refuses the state.
    if (!listed || seen[id]) return kAudioUnitErr_InvalidPropertyValue;
    seen[id] = true;
  }
  // Writing starts only after the pass above has accepted each record, so a refused state leaves
  // the values as they were. Parameters the data does not mention keep their current values.
  for (std::size_t i = 0; i < count; ++i) {
    const UInt32 id = getBigEndian(&bytes[i * 8]);
    const UInt32 bits = getBigEndian(&bytes[i * 8 + 4]);
    float v;
    std::memcpy(&v, &bits, sizeof v);
    Globals()->SetParameter(id, v);
  }
  // Notified in a pass of its own, so that a listener reading other parameters of the unit finds
  // all the restored values already written.
  for (std::size_t i = 0; i < count; ++i) {
    const AudioUnitParameter p{instance_, getBigEndian(&bytes[i * 8]), kAudioUnitScope_Global, 0};
    AUParameterListenerNotify(nullptr, nullptr, &p);
  }
  return noErr;
}

// Render.

ComponentResult AUBase::DoRender(AudioUnitRenderActionFlags& flags, const AudioTimeStamp& time,
                                 UInt32 bus, UInt32 frames, AudioBufferList* data) {
  if (!initialized_) return kAudioUnitErr_Uninitialized;
  if (bus >= counts_[kAudioUnitScope_Output]) return kAudioUnitErr_InvalidElement;
  if (frames > maxFrames_) return kAudioUnitErr_TooManyFramesToProcess;
  if (data == nullptr || data->mNumberBuffers > AudioBufferList::kMaxBuffers) return paramErr;
  for (UInt32 i = 0; i < data->mNumberBuffers; ++i) {
    const AudioBuffer& b = data->mBuffers[i];
    // Each buffer must hold the full block: 512 frames need 512 * 4 = 2048 bytes. Zero frames
    // still need non-null buffers, while a list with no buffers passes.
    if (b.mData == nullptr || b.mDataByteSize < frames * sizeof(Float32)) return paramErr;
  }
  return Render(flags, time, frames, *data);
}

ComponentResult AUBase::Render(AudioUnitRenderActionFlags&, const AudioTimeStamp&, UInt32,
                               AudioBufferList&) {
  return noErr;
}

// Dispatch.

ComponentResult AUBase::ComponentEntryDispatch(ComponentParameters* p, AUBase* unit) {
  if (unit == nullptr) return badComponentInstance;
  // Each case that takes arguments asks for their number before arg reads them; without that, a
  // short call would be read past its end.
  const auto need = [p](int n) { return p->paramSize >= n; };
  switch (p->what) {
    case kComponentVersionSelect:
      return unit->Version();
    case kAudioUnitInitializeSelect:
      return unit->DoInitialize();
    case kAudioUnitUninitializeSelect:
      unit->DoCleanup();
      return noErr;
    case kAudioUnitGetPropertyInfoSelect: {
      if (!need(5)) return paramErr;
      UInt32 size = 0;
      Boolean writable = false;
      const ComponentResult r =
          unit->GetPropertyInfo(arg<AudioUnitPropertyID>(p, 0), arg<AudioUnitScope>(p, 1),
                                arg<AudioUnitElement>(p, 2), size, writable);
      if (r == noErr) {
        if (auto* s = arg<UInt32*>(p, 3)) *s = size;
        if (auto* w = arg<Boolean*>(p, 4)) *w = writable;
      }
      return r;
    }
    case kAudioUnitGetPropertySelect: {
      if (!need(5)) return paramErr;
      const auto id = arg<AudioUnitPropertyID>(p, 0);
      const auto scope = arg<AudioUnitScope>(p, 1);
      const auto element = arg<AudioUnitElement>(p, 2);
      void* data = arg<void*>(p, 3);
      auto* size = arg<UInt32*>(p, 4);
      if (size == nullptr) return paramErr;
      UInt32 needed = 0;
      Boolean writable = false;
      ComponentResult r = unit->GetPropertyInfo(id, scope, element, needed, writable);
      if (r != noErr) return r;
      if (data == nullptr) {  // the caller asks for the size
        *size = needed;
        return noErr;
      }
      // A buffer too small is refused before GetProperty, which copies without knowing the
      // capacity: 4 bytes for the 8-byte sample rate end here. A larger buffer is accepted, and
      // its size comes back as the bytes used.
      if (*size < needed) return kAudioUnitErr_InvalidPropertyValue;
      r = unit->GetProperty(id, scope, element, data);
      if (r == noErr) *size = needed;
      return r;
    }
    case kAudioUnitSetPropertySelect:
      if (!need(5)) return paramErr;
      return unit->SetProperty(arg<AudioUnitPropertyID>(p, 0), arg<AudioUnitScope>(p, 1),
                               arg<AudioUnitElement>(p, 2), arg<const void*>(p, 3),
                               arg<UInt32>(p, 4));
    case kAudioUnitGetParameterSelect: {
      if (!need(4)) return paramErr;
      auto* out = arg<AudioUnitParameterValue*>(p, 3);
      if (out == nullptr) return paramErr;
      return unit->GetParameter(arg<AudioUnitParameterID>(p, 0), arg<AudioUnitScope>(p, 1),
                                arg<AudioUnitElement>(p, 2), *out);
    }
    case kAudioUnitSetParameterSelect:
      if (!need(5)) return paramErr;
      return unit->SetParameter(arg<AudioUnitParameterID>(p, 0), arg<AudioUnitScope>(p, 1),
                                arg<AudioUnitElement>(p, 2), arg<AudioUnitParameterValue>(p, 3),
                                arg<UInt32>(p, 4));
    case kAudioUnitResetSelect:
      if (!need(2)) return paramErr;
      return unit->Reset(arg<AudioUnitScope>(p, 0), arg<AudioUnitElement>(p, 1));
    case kAudioUnitRenderSelect: {
      if (!need(5)) return paramErr;
      auto* flags = arg<AudioUnitRenderActionFlags*>(p, 0);
      const auto* time = arg<const AudioTimeStamp*>(p, 1);
      // DoRender takes references, so null flags or a null time are replaced by locals; flags
      // written to the local are lost when the call returns.
      AudioUnitRenderActionFlags localFlags = 0;
      const AudioTimeStamp zero{};
      return unit->DoRender(flags != nullptr ? *flags : localFlags, time != nullptr ? *time : zero,
                            arg<UInt32>(p, 2), arg<UInt32>(p, 3), arg<AudioBufferList*>(p, 4));
    }
    default:
      return badComponentSelector;
  }
}
