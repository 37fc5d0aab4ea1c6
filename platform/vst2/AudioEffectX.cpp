/*
 * Routes the host's numbered requests to the plug-in's virtual methods, and turns the plug-in's
 * own requests into callHost calls. In the dispatcher, index, value, ptr and opt change meaning
 * with the opcode, and an opcode without a case here goes on to AudioEffect::dispatcher. Text and
 * pin records pass through local buffers in both directions, so neither side works directly on the
 * other's strings. The host's numeric answers are reduced to a bool or a sign, or checked for
 * range before they replace the stored sample rate or block size.
 */
#include "AudioEffectX.h"

#include <cstring>

#include "AEffEditor.h"

namespace {

// A pin record with room behind it, so a plug-in that writes a label past
// its array stays inside memory the layer owns.
struct PinScratch {
  // Must stay the first member: the getter receives its address, and only what lies behind it can
  // catch an overrun.
  VstPinProperties properties;
  char slack[AudioEffect::kScratchTextSize];
};

// Copies the plug-in's pin description into the host's record, both labels
// cut to their arrays and terminated.
void copyPin(VstPinProperties* dst, const VstPinProperties& src) {
  // Built from zero, so that only the flags, the arrangement type and the two labels reach the
  // host; whatever else the plug-in wrote in its record is dropped.
  VstPinProperties out;
  std::memset(&out, 0, sizeof(out));
  out.flags = src.flags;
  out.arrangementType = src.arrangementType;
  // One byte longer than the source array and zeroed: a label that fills its array without a
  // terminator still ends here before copyText reads it.
  char label[sizeof(src.label) + 1] = {};
  std::memcpy(label, src.label, sizeof(src.label));
  vst2::copyText(out.label, label, sizeof(out.label));
  char shortLabel[sizeof(src.shortLabel) + 1] = {};
  std::memcpy(shortLabel, src.shortLabel, sizeof(src.shortLabel));
  vst2::copyText(out.shortLabel, shortLabel, sizeof(out.shortLabel));
  std::memcpy(dst, &out, sizeof(out));
}

}  // namespace

AudioEffectX::AudioEffectX(audioMasterCallback audioMaster, int32_t numPrograms, int32_t numParams)
    : AudioEffect(audioMaster, numPrograms, numParams) {}

AudioEffectX::~AudioEffectX() = default;

// Follows the flag that isSynth sets, so a plug-in that calls isSynth(true) needs no override.
int32_t AudioEffectX::getPlugCategory() {
  return (cEffect.flags & effFlagsIsSynth) ? kPlugCategSynth : kPlugCategUnknown;
}

intptr_t AudioEffectX::vendorSpecific(int32_t lArg, intptr_t lArg2, void* ptrArg, float floatArg) {
  return editor ? editor->vendorSpecific(lArg, lArg2, ptrArg, floatArg) : 0;
}

intptr_t AudioEffectX::dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr,
                                  float opt) {
  // Holds the copy of the host's text for effString2Parameter and effCanDo, whose methods take a
  // writable char*; they can change it without touching the host's string.
  char text[kScratchTextSize];
  // A bool-returning text getter: the host's buffer is written only when the
  // plug-in answers true.
  auto fetch = [&](std::size_t capacity, auto&& get) { return handBackText(ptr, capacity, get); };
  auto pin = [&](bool output) -> intptr_t {
    if (ptr == nullptr) return 0;
    PinScratch scratch;
    // A getter may fill in only some fields. Instrument sets just label and flags, so its short
    // label and arrangement type reach the host as empty and 0.
    std::memset(&scratch, 0, sizeof(scratch));
    // The pin index comes from the host unchecked; the getter has to refuse the ones it does not
    // have by returning false.
    const bool given = output ? getOutputProperties(index, &scratch.properties)
                              : getInputProperties(index, &scratch.properties);
    if (!given) return 0;
    copyPin(static_cast<VstPinProperties*>(ptr), scratch.properties);
    return 1;
  };

  switch (opcode) {
    case effProcessEvents:
      return processEvents(static_cast<VstEvents*>(ptr));
    case effCanBeAutomated:
      return canParameterBeAutomated(index) ? 1 : 0;
    case effString2Parameter:
      if (ptr == nullptr) return 0;
      vst2::copyText(text, static_cast<const char*>(ptr), sizeof(text));
      return string2parameter(index, text) ? 1 : 0;
    case effGetProgramNameIndexed:
      return fetch(kVstProgNameCapacity, [&](char* t) {
        // The category travels in value and the program in index, the reverse of the order the
        // arguments suggest.
        return getProgramNameIndexed(static_cast<int32_t>(value), index, t);
      });
    case effGetInputProperties:
      return pin(false);
    case effGetOutputProperties:
      return pin(true);
    case effGetPlugCategory:
      return getPlugCategory();
    case effSetBypass:
      return setBypass(value != 0) ? 1 : 0;
    case effGetEffectName:
      return fetch(kVstEffectNameCapacity, [&](char* t) { return getEffectName(t); });
    case effGetVendorString:
      return fetch(kVstVendorStrCapacity, [&](char* t) { return getVendorString(t); });
    case effGetProductString:
      return fetch(kVstProductStrCapacity, [&](char* t) { return getProductString(t); });
    case effGetVendorVersion:
      return getVendorVersion();
    case effVendorSpecific:
      return vendorSpecific(index, value, ptr, opt);
    case effCanDo:
      if (ptr == nullptr) return 0;
      vst2::copyText(text, static_cast<const char*>(ptr), sizeof(text));
      return canDo(text);
    case effGetTailSize:
      return getTailSize();
    case effGetVstVersion:
      return getVstVersion();
    case effEditKeyDown:
    case effEditKeyUp: {
      if (editor == nullptr) return 0;
      // Index carries the character, value the virtual key and opt the modifiers. The range test
      // on opt has to come before its cast, because converting an out-of-range float to an integer
      // is undefined: 3.0 gives 3, while 256.0, -1.0 and NaN give 0.
      VstKeyCode key{};
      key.character = index;
      key.virt = static_cast<unsigned char>(value);
      // The modifiers arrive as a float; one that is no key-modifier value
      // (not finite, negative, too large) counts as none.
      key.modifier = opt >= 0.0f && opt < 256.0f ? static_cast<unsigned char>(opt) : 0;
      const bool used = opcode == effEditKeyDown ? editor->onKeyDown(key) : editor->onKeyUp(key);
      return used ? 1 : 0;
    }
    case effSetEditKnobMode:
      return editor && editor->setKnobMode(static_cast<int32_t>(value)) ? 1 : 0;
    case effHasMidiProgramsChanged:
      return hasMidiProgramsChanged(index);
    case effBeginSetProgram:
      return beginSetProgram() ? 1 : 0;
    case effEndSetProgram:
      return endSetProgram() ? 1 : 0;
    case effStartProcess:
      return startProcess();
    case effStopProcess:
      return stopProcess();
    case effSetProcessPrecision:
      return setProcessPrecision(static_cast<int32_t>(value)) ? 1 : 0;
    case effGetNumMidiInputChannels:
      return getNumMidiInputChannels();
    case effGetNumMidiOutputChannels:
      return getNumMidiOutputChannels();
    default:
      // Includes effClose, after which this object no longer exists.
      return AudioEffect::dispatcher(opcode, index, value, ptr, opt);
  }
}

void AudioEffectX::wantEvents(int32_t filter) {
  callHost(audioMasterWantMidi, 0, filter);
}

bool AudioEffectX::sendVstEventsToHost(VstEvents* events) {
  // Only an answer of exactly 1 counts as sent, unlike the calls below that accept any non-zero
  // answer.
  return events != nullptr && callHost(audioMasterProcessEvents, 0, 0, events) == 1;
}

bool AudioEffectX::ioChanged() {
  return callHost(audioMasterIOChanged) != 0;
}

// Width travels as the index argument and height as the value.
bool AudioEffectX::sizeWindow(int32_t width, int32_t height) {
  return callHost(audioMasterSizeWindow, width, height) != 0;
}

bool AudioEffectX::updateDisplay() {
  return callHost(audioMasterUpdateDisplay) != 0;
}

bool AudioEffectX::beginEdit(int32_t index) {
  // With 8 parameters only 0 to 7 reach the host; a pseudo-parameter's index is refused here.
  if (index < 0 || index >= numParams) return false;
  return callHost(audioMasterBeginEdit, index) != 0;
}

bool AudioEffectX::endEdit(int32_t index) {
  // The same range as beginEdit, so an index refused there cannot reach the host as an end without
  // a beginning.
  if (index < 0 || index >= numParams) return false;
  return callHost(audioMasterEndEdit, index) != 0;
}

int32_t AudioEffectX::canHostDo(char* text) {
  if (text == nullptr) return 0;
  const intptr_t answer = callHost(audioMasterCanDo, 0, 0, text);
  // Compared at full width before narrowing: 5 becomes 1 and -3 becomes -1, and a large answer
  // cannot lose its sign or turn into 0 through a cast.
  return answer > 0 ? 1 : (answer < 0 ? -1 : 0);
}

bool AudioEffectX::copyHostString(int32_t opcode, char* text, std::size_t capacity) {
  if (text == nullptr) return false;
  char buffer[kScratchTextSize] = {};
  const bool given = callHost(opcode, 0, 0, buffer) != 0;
  // The host may have filled the buffer to its last byte, and copyText needs a terminated string.
  buffer[sizeof(buffer) - 1] = 0;
  // An answer of 0 discards whatever the host wrote, so the caller's text is set in both cases.
  vst2::copyText(text, given ? buffer : "", capacity);
  return given;
}

bool AudioEffectX::getHostVendorString(char* text) {
  return copyHostString(audioMasterGetVendorString, text, kVstVendorStrCapacity);
}

bool AudioEffectX::getHostProductString(char* text) {
  return copyHostString(audioMasterGetProductString, text, kVstProductStrCapacity);
}

int32_t AudioEffectX::getHostVendorVersion() {
  return static_cast<int32_t>(callHost(audioMasterGetVendorVersion));
}

double AudioEffectX::updateSampleRate() {
  const intptr_t rate = callHost(audioMasterGetSampleRate);
  // The host answers in whole hertz. Without a usable answer the stored rate stays and is
  // returned; otherwise the virtual setSampleRate runs, through which Instrument also posts the
  // rate to its audio thread.
  if (rate > 0) setSampleRate(static_cast<float>(rate));
  return sampleRate;
}

int32_t AudioEffectX::updateBlockSize() {
  const intptr_t size = callHost(audioMasterGetBlockSize);
  // The upper bound is tested before the cast: a 64-bit answer of 4294967808 would otherwise be
  // narrowed to 512 and pass for a real block size.
  if (size > 0 && size <= INT32_MAX) setBlockSize(static_cast<int32_t>(size));
  return blockSize;
}
