#pragma once

// KestrinVst's editor: a fixed 898 x 288 panel with four sliders, the
// vibrato/repeat knob, three lever switches, eight effect buttons, fifteen
// voice buttons with a bank button and a 37-key keyboard (notes 48 to 84).
//
// Control changes go to the plug-in through setParameterAutomated (so the
// host is told); every parameter change comes back through setParameter,
// which moves the controls. setParameter on a thread other than the one that
// opened the editor only hands the value over (AEffGUIEditor); the controls
// move at the next idle.

#include <atomic>
#include <cstdint>

#include "AEffGUIEditor.h"
#include "CView.h"

class CAnimKnob;
class CBitmap;
class CKickButton;
class CMovieButton;
class CVerticalSlider;
class CVerticalSwitch;
class MonoSynthPlugin;

class MonoSynthEditor : public AEffGUIEditor, public CControlListener {
 public:
  explicit MonoSynthEditor(MonoSynthPlugin* plugin);
  ~MonoSynthEditor() override;

  bool open(void* ptr) override;
  void close() override;
  void setParameter(int32_t index, float value) override;
  void valueChanged(CDrawContext* context, CControl* control) override;

  static constexpr int32_t kBankTag = 32;
  static constexpr int32_t kFirstKeyTag = 1000;
  static constexpr int32_t kLastKeyTag = 1036;

 private:
  void forgetControls();

  MonoSynthPlugin* plugin;
  CVerticalSlider* sliders[4] = {};  // tags 0, 3, 2, 4
  CAnimKnob* knob = nullptr;
  CMovieButton* effectButtons[8] = {};  // tags 6 to 13
  CMovieButton* voiceButtons[15] = {};  // tags 17 to 31
  CMovieButton* bankButton = nullptr;
  CVerticalSwitch* octaveSwitch = nullptr;
  CKickButton* keys[37] = {};  // tags 1000 to 1036
  CVerticalSwitch* notePrioritySwitch = nullptr;
  CVerticalSwitch* legatoSwitch = nullptr;
  CBitmap* background = nullptr;
  std::atomic<bool> opened{false};
  int32_t bank = 0;
  int32_t button = 0;
};
