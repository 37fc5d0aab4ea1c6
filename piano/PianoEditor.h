#pragma once

// Pellory's editor: a fixed 680 x 270 panel with two pages.
//
//   page 0  the 68-key keyboard (tags 500 to 567, notes 29 to 96), the seven
//           voicing switches (tags 0 to 6), the "Bass" and "Vol" sliders, the
//           "Reverb", "Phaser" and "Chorus" switches and the button to page 1;
//   page 1  over its own background, the nine knobs for the effect speeds
//           and depths, the reverb settings and the velocity response, and
//           the button back to page 0.
//
// Every change the user makes goes to the plug-in through
// setParameterAutomated (so the host is told; the keys' pseudo-parameters
// only play notes), and every parameter change comes back through
// setParameter, which moves the control, also on the page that is hidden.
// The switches show whether they sound (on above 0.5): the voicing switches
// frame 1 when on, the effect switches lit (frame 0) when on.
//
// Threads. open, close, showPage, valueChanged and the drawing run on the
// host's user-interface thread. setParameter may come from the audio thread
// (MIDI controllers, program changes) or an automation thread: there it only
// hands the value over (AEffGUIEditor) and the control moves at the next
// idle on the user-interface thread. Nothing of the editor is touched after
// close.

#include <atomic>
#include <cstdint>

#include "AEffGUIEditor.h"
#include "CView.h"
#include "PianoEditorLayout.h"

class CAnimKnob;
class CBitmap;
class CKickButton;
class CMovieButton;
class CVerticalSlider;
class PianoPlugin;

class PianoEditor : public AEffGUIEditor, public CControlListener {
 public:
  // Attaches itself to the plug-in, which then reports an editor.
  explicit PianoEditor(PianoPlugin* plugin);
  ~PianoEditor() override;

  bool open(void* ptr) override;
  void close() override;
  void setParameter(int32_t index, float value) override;
  void valueChanged(CDrawContext* context, CControl* control) override;

  // Takes every control of both pages off the frame and puts back those of
  // `page` (0 or 1; any other number leaves the frame empty), then redraws
  // the whole frame.
  void showPage(CDrawContext* context, int32_t page);

 private:
  // Deletes the frame with every control of both pages; first lets go of a
  // key still held by the mouse (its note ends) when asked.
  void closeFrame(bool releaseHeldKeys);
  // The control that shows parameter `index`, or null.
  CControl* controlOf(int32_t index) const;
  // Calls f(control) for every control of both pages that exists, in the
  // order showPage takes them off the frame.
  template <class F>
  void forEachControl(F f) const;

  PianoPlugin* plugin;
  CVerticalSlider* bassSlider = nullptr;                                  // tag 8
  CVerticalSlider* volSlider = nullptr;                                   // tag 7
  CMovieButton* voicingSwitches[piano_layout::kNumVoicingSwitches] = {};  // tags 0 to 6
  CKickButton* keys[piano_layout::kNumKeys] = {};                         // tags 500 to 567
  CMovieButton* phaserSwitch = nullptr;                                   // tag 12
  CAnimKnob* phaserKnobs[2] = {};                                         // tags 13, 14
  CMovieButton* chorusSwitch = nullptr;                                   // tag 9
  CAnimKnob* chorusKnobs[2] = {};                                         // tags 10, 11
  CMovieButton* reverbSwitch = nullptr;                                   // tag 15
  CAnimKnob* reverbKnobs[5] = {};          // tags 16, 17, 18 and the velocity knobs 19, 20
  CKickButton* toPage1 = nullptr;          // tag 3004
  CKickButton* toPage0 = nullptr;          // tag 3002
  CKickButton* page1Background = nullptr;  // tag 3003, no mouse
  CBitmap* background = nullptr;           // resource 128
  std::atomic<bool> opened{false};
};
