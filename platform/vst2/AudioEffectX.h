#pragma once

// The extended (2.x) plug-in base: events, pins, host strings, capabilities,
// indexed program names and the host calls a 2.x plug-in makes.

#include "AudioEffect.h"

class AudioEffectX : public AudioEffect {
 public:
  AudioEffectX(audioMasterCallback audioMaster, int32_t numPrograms, int32_t numParams);
  ~AudioEffectX() override;

  // ---- Any thread -----------------------------------------------------------
  intptr_t dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) override;

  // ---- Audio thread ---------------------------------------------------------
  // processEvents: the events of the coming block, before its process call;
  // result 1 when they were used.
  virtual int32_t processEvents(VstEvents* /*events*/) { return 0; }
  // Around a run of blocks (hosts call these on the audio thread or just
  // before it starts).
  virtual int32_t startProcess() { return 0; }
  virtual int32_t stopProcess() { return 0; }

  // ---- User-interface thread ------------------------------------------------
  // Plug-in side, called by the host through the dispatcher.
  virtual bool canParameterBeAutomated(int32_t index) { return index >= 0 && index < numParams; }
  virtual bool string2parameter(int32_t /*index*/, char* /*text*/) { return false; }
  virtual bool getProgramNameIndexed(int32_t /*category*/, int32_t /*index*/, char* /*text*/) {
    return false;
  }
  // Pins: properties is a zeroed record of the layer's with spare room behind
  // it; on true the dispatcher copies it to the host with both labels cut to
  // their arrays and terminated, on false the host's record stays untouched.
  virtual bool getInputProperties(int32_t /*index*/, VstPinProperties* /*properties*/) {
    return false;
  }
  virtual bool getOutputProperties(int32_t /*index*/, VstPinProperties* /*properties*/) {
    return false;
  }
  virtual int32_t getPlugCategory();
  virtual bool setBypass(bool /*onOff*/) { return false; }
  // Host strings: written to the host (cut to its buffer) only on true.
  virtual bool getEffectName(char* /*name*/) { return false; }
  virtual bool getVendorString(char* /*text*/) { return false; }
  virtual bool getProductString(char* /*text*/) { return false; }
  virtual int32_t getVendorVersion() { return 0; }
  // By default hands the request to the editor, if there is one.
  virtual intptr_t vendorSpecific(int32_t lArg, intptr_t lArg2, void* ptrArg, float floatArg);
  // 1: can do, -1: cannot, 0: don't know.
  virtual int32_t canDo(char* /*text*/) { return 0; }
  virtual int32_t getTailSize() { return 0; }
  virtual int32_t getVstVersion() { return kVstVersion; }
  virtual int32_t hasMidiProgramsChanged(int32_t /*channel*/) { return 0; }
  virtual bool beginSetProgram() { return false; }
  virtual bool endSetProgram() { return false; }
  virtual bool setProcessPrecision(int32_t /*precision*/) { return false; }
  virtual int32_t getNumMidiInputChannels() { return 0; }
  virtual int32_t getNumMidiOutputChannels() { return 0; }

  // Host side: calls into the host. All return 0 / false without a host.
  // wantEvents: asks the host for MIDI events (filter 1); from resume.
  virtual void wantEvents(int32_t filter = 1);
  virtual bool ioChanged();
  virtual bool sizeWindow(int32_t width, int32_t height);
  virtual bool updateDisplay();
  // Around a user's gesture on an editor control.
  virtual bool beginEdit(int32_t index);
  virtual bool endEdit(int32_t index);
  virtual double updateSampleRate();
  virtual int32_t updateBlockSize();

  // ---- Any thread, host side ------------------------------------------------
  // sendVstEventsToHost: the plug-in's MIDI output for the current block,
  // from the audio thread.
  virtual bool sendVstEventsToHost(VstEvents* events);
  // 1: host can do, -1: cannot, 0: don't know.
  virtual int32_t canHostDo(char* text);
  // Copy the host's strings into text (kVstMaxVendorStrLen / kVstMaxProductStrLen bytes).
  virtual bool getHostVendorString(char* text);
  virtual bool getHostProductString(char* text);
  virtual int32_t getHostVendorVersion();

  // ---- Construction ---------------------------------------------------------
  virtual void isSynth(bool state = true) { setFlag(effFlagsIsSynth, state); }
  virtual void noTail(bool state = true) { setFlag(effFlagsNoSoundInStop, state); }

 private:
  // Asks the host for a string (opcode audioMasterGet...String) and copies
  // it into text cut to capacity; an empty text when the host gives none.
  bool copyHostString(int32_t opcode, char* text, std::size_t capacity);
};
