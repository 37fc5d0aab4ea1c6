#pragma once

// Base of a plug-in's editor window. The plug-in owns its editor (setEditor);
// the dispatcher forwards effEditGetRect / effEditOpen / effEditClose /
// effEditIdle and the key opcodes here. Host calls arrive on the host's
// user-interface thread.

#include "VstInterface.h"

class AudioEffect;

class AEffEditor {
 public:
  explicit AEffEditor(AudioEffect* effect = nullptr);
  virtual ~AEffEditor();

  AEffEditor(const AEffEditor&) = delete;
  AEffEditor& operator=(const AEffEditor&) = delete;

  virtual AudioEffect* getEffect() { return effect; }
  // The editor rectangle; *rect must stay valid while the editor exists.
  virtual bool getRect(ERect** rect);
  // ptr: the host's native parent window.
  virtual bool open(void* ptr);
  virtual void close();
  virtual bool isOpen() { return systemWindow != nullptr; }
  virtual void idle() {}
  virtual bool onKeyDown(VstKeyCode& /*keyCode*/) { return false; }
  virtual bool onKeyUp(VstKeyCode& /*keyCode*/) { return false; }
  virtual bool setKnobMode(int32_t /*val*/) { return false; }
  // A parameter of the plug-in changed (on whichever thread changed it).
  // Editors only record the value and redraw later on the user-interface
  // thread.
  virtual void setParameter(int32_t /*index*/, float /*value*/) {}
  // effVendorSpecific requests meant for the editor (see EditorExtension.h);
  // 0 when not understood.
  virtual intptr_t vendorSpecific(int32_t /*index*/, intptr_t /*value*/, void* /*ptr*/,
                                  float /*opt*/) {
    return 0;
  }

 protected:
  AudioEffect* effect;
  void* systemWindow = nullptr;
};
