#pragma once

// Plug-in base class behind one AEffect record. It fills the record, routes
// the host's dispatcher opcodes of the basic interface to virtual functions,
// and bounds every text it hands back to the size of the host's buffer.
//
// Text-returning virtuals (getParameterName, getProgramName, ...) receive a
// zeroed scratch buffer of kScratchTextSize bytes; the dispatcher copies the
// result into the host's buffer cut to the interface size. Implementations
// must stay within the scratch size.

#include "VstInterface.h"

class AEffEditor;

namespace vst2 {
// Copies text into dst, at most capacity - 1 bytes, and terminates it
// (capacity 0 writes nothing; a null src writes an empty text). A UTF-8
// character that would be cut is left out whole.
void copyText(char* dst, const char* src, std::size_t capacity);
}  // namespace vst2

class AudioEffect {
 public:
  static constexpr std::size_t kScratchTextSize = 256;

  AudioEffect(audioMasterCallback audioMaster, int32_t numPrograms, int32_t numParams);
  // Deletes the editor, if any, after the derived destructors ran.
  virtual ~AudioEffect();

  AudioEffect(const AudioEffect&) = delete;
  AudioEffect& operator=(const AudioEffect&) = delete;

  // The record the host holds; its `object` points back to this.
  AEffect* getAeffect() { return &cEffect; }
  // The object behind a record made by this layer (null for a null record).
  static AudioEffect* fromAeffect(AEffect* effect);

  // ---- Any thread -----------------------------------------------------------
  // Routes a host opcode to the virtual below, on the caller's thread (the
  // host's audio thread for effProcessEvents, its user-interface thread for
  // nearly everything else). effClose runs close() and then deletes the
  // object. A sample rate that is not a positive finite number and a block
  // size outside 1 .. INT32_MAX are not passed on; program numbers outside
  // the int32 range are not passed on either.
  virtual intptr_t dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt);

  // Parameters, 0..1 at the interface. The host's automation may call these
  // on any thread, the editor on the user-interface thread, MIDI controller
  // maps on the audio thread: an implementation hands the change over to
  // the audio thread rather than touching the render's state.
  virtual void setParameter(int32_t /*index*/, float /*value*/) {}
  virtual float getParameter(int32_t /*index*/) { return 0.0f; }
  // The host callback runs on the caller's thread.
  // Runs setParameter, then tells the host through audioMasterAutomate when
  // the index is one of the host's parameters (0 .. numParams - 1). Indices
  // outside that range are the plug-in's own (on-screen keys and the like):
  // they reach setParameter but never the host, which indexes its tables
  // with the number.
  virtual void setParameterAutomated(int32_t index, float value);

  // ---- Audio thread ---------------------------------------------------------
  // process adds into the outputs, processReplacing overwrites them. The
  // record's functions call these only for at least one frame and with an
  // output array (when there are outputs). No allocation, lock or wait.
  virtual void process(float** /*inputs*/, float** /*outputs*/, int32_t /*sampleFrames*/) {}
  virtual void processReplacing(float** /*inputs*/, float** /*outputs*/, int32_t /*sampleFrames*/) {
  }
  virtual void processDoubleReplacing(double** /*inputs*/, double** /*outputs*/,
                                      int32_t /*sampleFrames*/) {}

  // ---- User-interface thread ------------------------------------------------
  // The host's other opcodes. Hosts are meant to suspend the plug-in before
  // changing the sample rate or block size, but the audio thread may still
  // be rendering: state the render reads is handed over, not written here.
  virtual void open() {}
  virtual void close() {}
  virtual void suspend() {}
  virtual void resume() {}
  virtual void setSampleRate(float newSampleRate) { sampleRate = newSampleRate; }
  virtual void setBlockSize(int32_t newBlockSize) { blockSize = newBlockSize; }
  float getSampleRate() const { return sampleRate; }
  int32_t getBlockSize() const { return blockSize; }

  // Programs. A plug-in whose MIDI map changes programs also calls
  // setProgram on the audio thread.
  virtual int32_t getProgram() { return curProgram; }
  // The base ignores numbers outside 0 .. numPrograms - 1.
  virtual void setProgram(int32_t program) {
    if (program >= 0 && program < numPrograms) curProgram = program;
  }
  virtual void setProgramName(char* /*name*/) {}
  virtual void getProgramName(char* name) { *name = 0; }

  // Parameter texts (up to kVstMaxParamStrLen characters reach the host).
  virtual void getParameterLabel(int32_t /*index*/, char* label) { *label = 0; }
  virtual void getParameterDisplay(int32_t /*index*/, char* text) { *text = 0; }
  virtual void getParameterName(int32_t /*index*/, char* text) { *text = 0; }

  // Chunks (only with programsAreChunks).
  virtual int32_t getChunk(void** /*data*/, bool /*isPreset*/ = false) { return 0; }
  virtual int32_t setChunk(void* /*data*/, int32_t /*byteSize*/, bool /*isPreset*/ = false) {
    return 0;
  }

  // Old VU meter query (effGetVu), 0..1.
  virtual float getVu() { return 0.0f; }

  // Editor: the plug-in owns it and deletes it at the end of destruction.
  // Setting one sets the has-editor flag, setting null clears it (the old
  // editor is not deleted here). An editor's base constructor attaches it.
  void setEditor(AEffEditor* newEditor);
  AEffEditor* getEditor() { return editor; }

  // Host queries.
  virtual int32_t getMasterVersion();
  virtual int32_t getCurrentUniqueId();
  virtual void masterIdle();

  // ---- Construction ---------------------------------------------------------
  // Record set-up, called from the plug-in's constructor before the host
  // sees the record.
  virtual void setUniqueID(int32_t id) { cEffect.uniqueID = id; }
  virtual void setNumInputs(int32_t inputs) { cEffect.numInputs = inputs; }
  virtual void setNumOutputs(int32_t outputs) { cEffect.numOutputs = outputs; }
  virtual void hasVu(bool state = true) { setFlag(effFlagsHasVu, state); }
  virtual void hasClip(bool state = true) { setFlag(effFlagsHasClip, state); }
  virtual void canMono(bool state = true) { setFlag(effFlagsCanMono, state); }
  virtual void canProcessReplacing(bool state = true) { setFlag(effFlagsCanReplacing, state); }
  virtual void canDoubleReplacing(bool state = true) { setFlag(effFlagsCanDoubleReplacing, state); }
  virtual void programsAreChunks(bool state = true) { setFlag(effFlagsProgramChunks, state); }
  virtual void setInitialDelay(int32_t delay) { cEffect.initialDelay = delay; }

  // Construction failure: a constructor that could not build what it needs
  // marks the object; the entry point then deletes it and returns null.
  void setConstructionFailed() { constructionFailed_ = true; }
  bool hasConstructionFailed() const { return constructionFailed_; }

  // ---- Helpers, any thread --------------------------------------------------
  // Number texts for parameter displays, bounded to maxLen bytes including
  // the terminator (maxLen 0 writes nothing).
  // long2string: the integer right-aligned in seven characters, or "Huge"
  // when it does not fit.
  static void long2string(int32_t value, char* text, int32_t maxLen = kVstMaxParamStrLen + 1);
  // float2string: the value in seven characters with as many decimals as fit
  // ("0.80000", "12.5000", "-0.5000", "1234567"), "Huge" when the integer
  // part alone does not fit, "NaN" / "Inf" / "-Inf" for values that are not
  // finite.
  static void float2string(float value, char* text, int32_t maxLen = kVstMaxParamStrLen + 1);

  int32_t getNumPrograms() const { return numPrograms; }
  int32_t getNumParams() const { return numParams; }

 protected:
  // Hands a text getter's answer back to the host: get(char*) writes into a
  // zeroed scratch buffer of kScratchTextSize bytes and returns whether it
  // gave a text; only then is ptr written, cut to capacity. Returns 1 when
  // ptr was written.
  template <class Get>
  static intptr_t handBackText(void* ptr, std::size_t capacity, Get&& get) {
    if (ptr == nullptr) return 0;
    char text[kScratchTextSize] = {};
    if (!get(text)) return 0;
    text[sizeof(text) - 1] = 0;
    vst2::copyText(static_cast<char*>(ptr), text, capacity);
    return 1;
  }

  void setFlag(int32_t flag, bool state) {
    if (state)
      cEffect.flags |= flag;
    else
      cEffect.flags &= ~flag;
  }
  // Calls the host; 0 without a host callback.
  intptr_t callHost(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr,
                    float opt = 0.0f);

  float sampleRate = 44100.0f;
  AEffEditor* editor = nullptr;
  audioMasterCallback audioMaster;
  int32_t numPrograms;
  int32_t numParams;
  int32_t curProgram = 0;
  int32_t blockSize = 1024;
  AEffect cEffect;

 private:
  bool constructionFailed_ = false;
};
