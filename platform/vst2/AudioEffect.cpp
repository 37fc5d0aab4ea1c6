/*
 * Connects the host's plain C record with a C++ plug-in object. The constructor fills cEffect with
 * free functions and a pointer back to the object; calls through the record recover that object
 * with fromAeffect() and become virtual calls, or do nothing when it returns null. Calls to the
 * host leave through callHost() with the same record. The dispatcher filters out numbers that do
 * not fit the virtuals' types, and the texts it returns, like those of the number helpers, end in
 * copyText(), which bounds them.
 */
#include "AudioEffect.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "AEffEditor.h"

namespace vst2 {

// The buffers must not overlap, because the bytes move with memcpy. n never exceeds capacity - 1,
// which leaves room for the terminator.
void copyText(char* dst, const char* src, std::size_t capacity) {
  if (dst == nullptr || capacity == 0) return;
  std::size_t n = 0;
  if (src != nullptr) {
    while (n + 1 < capacity && src[n] != 0) ++n;
    // A cut inside a UTF-8 character leaves the whole character out: the
    // bytes that continue one (10xxxxxx) stay with the byte that starts it.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(src[i]); };
    // A cut is inside a character only when the first byte left out is a continuation byte. With
    // capacity 4 and the bytes 61 62 C3 A9, n stops at 3, A9 is left out, the search finds C3 at
    // 2, and the result is "ab".
    if (src[n] != 0 && (byte(n) & 0xC0u) == 0x80u) {
      std::size_t lead = n;
      // UTF-8 characters have at most four bytes, so the search goes back no further. If it finds
      // no start byte, as in text of another encoding, the plain byte cut stands.
      while (lead > 0 && n - lead < 4) {
        --lead;
        if ((byte(lead) & 0xC0u) != 0x80u) break;
      }
      if (lead < n && (byte(lead) & 0xC0u) == 0xC0u) n = lead;
    }
    std::memcpy(dst, src, n);
  }
  dst[n] = 0;
}

}  // namespace vst2

namespace {

// The functions a host finds in the record; each recovers the object.
intptr_t dispatchEffect(AEffect* e, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                        float opt) {
  AudioEffect* effect = AudioEffect::fromAeffect(e);
  return effect ? effect->dispatcher(opcode, index, value, ptr, opt) : 0;
}

// A block the plug-in can render: frames to do and somewhere to put them.
bool renderable(AEffect* e, void* outputs, int32_t frames) {
  // Reads e without a null test, so callers check the result of fromAeffect() first.
  return frames > 0 && (outputs != nullptr || e->numOutputs <= 0);
}

void processAccumulating(AEffect* e, float** inputs, float** outputs, int32_t frames) {
  AudioEffect* effect = AudioEffect::fromAeffect(e);
  if (effect && renderable(e, outputs, frames)) effect->process(inputs, outputs, frames);
}

void processReplacingProc(AEffect* e, float** inputs, float** outputs, int32_t frames) {
  AudioEffect* effect = AudioEffect::fromAeffect(e);
  if (effect && renderable(e, outputs, frames)) effect->processReplacing(inputs, outputs, frames);
}

void processDoubleReplacingProc(AEffect* e, double** inputs, double** outputs, int32_t frames) {
  AudioEffect* effect = AudioEffect::fromAeffect(e);
  if (effect && renderable(e, outputs, frames))
    effect->processDoubleReplacing(inputs, outputs, frames);
}

void setParameterProc(AEffect* e, int32_t index, float value) {
  AudioEffect* effect = AudioEffect::fromAeffect(e);
  if (effect) effect->setParameter(index, value);
}

float getParameterProc(AEffect* e, int32_t index) {
  AudioEffect* effect = AudioEffect::fromAeffect(e);
  return effect ? effect->getParameter(index) : 0.0f;
}

// intptr_t has 64 bits on 64-bit hosts, where a bare cast to int32_t would turn 4294967297 into 1
// and select a valid but wrong program or size.
bool fitsInt32(intptr_t value) {
  return value >= std::numeric_limits<int32_t>::min() &&
         value <= std::numeric_limits<int32_t>::max();
}

}  // namespace

AudioEffect::AudioEffect(audioMasterCallback audioMaster, int32_t numPrograms, int32_t numParams)
    : audioMaster(audioMaster),
      numPrograms(numPrograms > 0 ? numPrograms : 0),
      numParams(numParams > 0 ? numParams : 0) {
  // Zeroes the fields not set below, such as initialDelay, so the host never reads leftover
  // memory.
  std::memset(&cEffect, 0, sizeof(cEffect));
  cEffect.magic = kEffectMagic;
  cEffect.dispatcher = dispatchEffect;
  cEffect.process = processAccumulating;
  cEffect.setParameter = setParameterProc;
  cEffect.getParameter = getParameterProc;
  // this-> is needed: the plain name is the constructor's parameter, which may be negative, while
  // the member has been raised to at least 0.
  cEffect.numPrograms = this->numPrograms;
  cEffect.numParams = this->numParams;
  // One input and two outputs are only defaults; a derived constructor changes them with
  // setNumInputs and setNumOutputs.
  cEffect.numInputs = 1;
  cEffect.numOutputs = 2;
  cEffect.flags = 0;
  cEffect.ioRatio = 1.0f;
  // Stored as an AudioEffect pointer, the exact type fromAeffect() casts back to. A derived
  // pointer stored here could have a different address under multiple inheritance.
  cEffect.object = this;
  cEffect.uniqueID = 0;
  cEffect.version = 1;
  cEffect.processReplacing = processReplacingProc;
  cEffect.processDoubleReplacing = processDoubleReplacingProc;
}

AudioEffect::~AudioEffect() {
  // The member is cleared before the delete so that the editor's destructor, which compares
  // getEditor() with itself, does not call setEditor() on a plug-in being destroyed. The derived
  // parts are already gone here, so an editor's destructor reaches only the base versions of the
  // virtuals.
  AEffEditor* old = editor;
  editor = nullptr;
  delete old;
  cEffect.object = nullptr;
  cEffect.magic = 0;
}

AudioEffect* AudioEffect::fromAeffect(AEffect* effect) {
  if (effect == nullptr || effect->magic != kEffectMagic) return nullptr;
  return static_cast<AudioEffect*>(effect->object);
}

void AudioEffect::setEditor(AEffEditor* newEditor) {
  editor = newEditor;
  setFlag(effFlagsHasEditor, newEditor != nullptr);
}

intptr_t AudioEffect::callHost(int32_t opcode, int32_t index, intptr_t value, void* ptr,
                               float opt) {
  return audioMaster ? audioMaster(&cEffect, opcode, index, value, ptr, opt) : 0;
}

void AudioEffect::setParameterAutomated(int32_t index, float value) {
  // Runs before the host is told, so a host that asks for the parameter inside its callback does
  // so after the change was made.
  setParameter(index, value);
  // The host indexes its parameter tables with the index: only the
  // parameters the record declares are reported.
  if (index >= 0 && index < numParams) callHost(audioMasterAutomate, index, 0, nullptr, value);
}

int32_t AudioEffect::getMasterVersion() {
  return static_cast<int32_t>(callHost(audioMasterVersion));
}

int32_t AudioEffect::getCurrentUniqueId() {
  return static_cast<int32_t>(callHost(audioMasterCurrentId));
}

void AudioEffect::masterIdle() {
  callHost(audioMasterIdle);
}

// What index, value, ptr and opt carry depends on the opcode. Opcodes not listed answer 0.
intptr_t AudioEffect::dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr,
                                 float opt) {
  char text[kScratchTextSize];
  // The basic text getters always give a text.
  auto fetch = [&](std::size_t capacity, auto&& get) {
    // Returning true makes handBackText write even an empty text, so the host's buffer does not
    // keep its old content.
    handBackText(ptr, capacity, [&](char* t) {
      get(t);
      return true;
    });
  };

  switch (opcode) {
    case effOpen:
      open();
      return 0;
    case effClose:
      close();
      // The object must come from new, and nothing after this line may touch a member; the
      // constant result keeps to that.
      delete this;
      return 1;
    case effSetProgram:
      if (fitsInt32(value)) setProgram(static_cast<int32_t>(value));
      return 0;
    case effGetProgram:
      return getProgram();
    case effSetProgramName:
      if (ptr != nullptr) {
        // Gives setProgramName a terminated, writable copy of at most 255 bytes, however long the
        // host's text is.
        vst2::copyText(text, static_cast<const char*>(ptr), sizeof(text));
        setProgramName(text);
      }
      return 0;
    case effGetProgramName:
      fetch(kVstProgNameCapacity, [&](char* t) { getProgramName(t); });
      return 0;
    case effGetParamLabel:
      fetch(kVstParamStrCapacity, [&](char* t) { getParameterLabel(index, t); });
      return 0;
    case effGetParamDisplay:
      fetch(kVstParamStrCapacity, [&](char* t) { getParameterDisplay(index, t); });
      return 0;
    case effGetParamName:
      fetch(kVstParamStrCapacity, [&](char* t) { getParameterName(index, t); });
      return 0;
    case effGetVu: {
      float vu = getVu();
      // Written as a negated comparison so that NaN also ends here instead of reaching the integer
      // cast. A level of 0.5 returns 16383.
      if (!(vu > 0.0f)) return 0;
      if (vu > 1.0f) vu = 1.0f;
      return static_cast<intptr_t>(vu * 32767.0f);
    }
    case effSetSampleRate:
      if (std::isfinite(opt) && opt > 0.0f) setSampleRate(opt);
      return 0;
    case effSetBlockSize:
      if (value > 0 && fitsInt32(value)) setBlockSize(static_cast<int32_t>(value));
      return 0;
    case effMainsChanged:
      if (value != 0)
        resume();
      else
        suspend();
      return 0;
    case effEditGetRect:
      if (ptr == nullptr) return 0;
      *static_cast<ERect**>(ptr) = nullptr;
      // The host's pointer was cleared first, so without an editor a host that ignores the result
      // finds null rather than an old address.
      return editor && editor->getRect(static_cast<ERect**>(ptr)) ? 1 : 0;
    case effEditOpen:
      return editor && editor->open(ptr) ? 1 : 0;
    case effEditClose:
      if (editor) editor->close();
      return 0;
    case effEditIdle:
      if (editor) editor->idle();
      return 0;
    case effGetChunk:
      if (ptr == nullptr) return 0;
      // The plug-in puts the address of its own data into the host's pointer and returns the byte
      // count. The host reads the data after this call, so it has to outlive it.
      return getChunk(static_cast<void**>(ptr), index != 0);
    case effSetChunk:
      // A size of 0 passes, so setChunk implementations must cope with empty data.
      if (ptr == nullptr || value < 0 || !fitsInt32(value)) return 0;
      return setChunk(ptr, static_cast<int32_t>(value), index != 0);
    default:
      return 0;
  }
}

void AudioEffect::long2string(int32_t value, char* text, int32_t maxLen) {
  if (text == nullptr || maxLen <= 0) return;
  char buffer[32];
  // The limits differ because the minus sign takes one of the seven places: -999999 fills them
  // all, as 9999999 does.
  if (value > 9999999 || value < -999999)
    std::snprintf(buffer, sizeof(buffer), "Huge");
  else
    std::snprintf(buffer, sizeof(buffer), "%7d", static_cast<int>(value));
  vst2::copyText(text, buffer, static_cast<std::size_t>(maxLen));
}

void AudioEffect::float2string(float value, char* text, int32_t maxLen) {
  if (text == nullptr || maxLen <= 0) return;
  constexpr int kWidth = 7;
  char buffer[64];
  if (std::isnan(value)) {
    std::snprintf(buffer, sizeof(buffer), "NaN");
  } else if (std::isinf(value)) {
    std::snprintf(buffer, sizeof(buffer), value > 0 ? "Inf" : "-Inf");
  } else {
    // Negative zero compares equal to zero and becomes plain 0.0, which prints as "0.00000"
    // without a sign.
    double v = value == 0.0f ? 0.0 : static_cast<double>(value);
    const int sign = v < 0 ? 1 : 0;
    int digits = 1;
    for (double a = std::fabs(v); a >= 10.0 && digits <= kWidth; a /= 10.0) ++digits;
    // The last 1 is the decimal point. For 123.456 there are 3 digits and no sign, which leaves 3
    // decimals and gives "123.456".
    int decimals = kWidth - sign - digits - 1;
    // Seven integer digits give -1; no point is printed then, so the number still fits.
    if (decimals < 0) decimals = 0;
    for (;;) {
      std::snprintf(buffer, sizeof(buffer), "%.*f", decimals, v);
      if (static_cast<int>(std::strlen(buffer)) <= kWidth) break;
      // Rounding can also overflow with no decimals left to drop: -999999.75 prints as "-1000000",
      // eight characters, and becomes "Huge".
      if (decimals == 0) {
        std::snprintf(buffer, sizeof(buffer), "Huge");
        break;
      }
      // Rounding carried into a new integer digit (9.999999 -> "10.00000").
      --decimals;
    }
  }
  vst2::copyText(text, buffer, static_cast<std::size_t>(maxLen));
}
