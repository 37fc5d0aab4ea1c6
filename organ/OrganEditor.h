#pragma once

// Dravik's editor: the organ's front panel in a fixed 700 x 413 window. Stop
// tabs, volume knob, motor switch and lamp, 21 drawbars, two 44-key manuals
// and a 13-key pedalboard played with the mouse, the rotary, speed and tube
// rockers with the three drive knobs, the expression pedal, and a settings
// area with three pages (miscellaneous, MIDI settings of the manuals with
// the key-limit menus, rotary speaker).
//
// Every control carries the index of its parameter as its tag; keys, preset
// tabs, page buttons and panels use tags of 500 and above. User changes go
// to the plug-in through setParameterAutomated; every parameter change comes
// back through setParameter, which moves the controls to the value the
// plug-in holds. A setParameter on a thread other than the one that opened
// the editor only hands the value over (AEffGUIEditor); the controls move at
// the next idle, on the user-interface thread.

#include <atomic>
#include <cstdint>

#include "AEffGUIEditor.h"
#include "CView.h"
#include "Controls.h"

class CBitmap;
class OrganEditor;
class OrganPlugin;

// A key-limit menu: opening it arms the plug-in's key-limit learning for its
// parameter and marks it red until that parameter changes.
class NoteOptionMenu : public COptionMenu {
 public:
  NoteOptionMenu(const CRect& size, CControlListener* listener, int32_t tag, OrganPlugin* plugin,
                 OrganEditor* editor);

  void mouse(CDrawContext* context, CPoint& where, int32_t buttons) override;

 protected:
  ~NoteOptionMenu() override;

 private:
  OrganPlugin* plugin;
  OrganEditor* editor;
};

class OrganEditor : public AEffGUIEditor, public CControlListener {
 public:
  explicit OrganEditor(OrganPlugin* plugin);
  ~OrganEditor() override;

  bool open(void* ptr) override;
  void close() override;
  void setParameter(int32_t index, float value) override;
  void valueChanged(CDrawContext* context, CControl* control) override;

  // Shows page 0 (miscellaneous), 1 (MIDI) or 2 (rotary) in the settings area.
  void showPage(CDrawContext* context, int32_t page);
  // The key-limit menus: low limits of upper, lower, pedal, then high limits.
  void markKeyLimitMenu(NoteOptionMenu* armed);

  bool isOpened() const { return opened.load(std::memory_order_acquire); }
  // The page shown (0 to 2), or -1 while closed.
  int32_t currentPage() const;
  // The control with this tag, shown or not, or null (while closed, or for a
  // tag that no control carries).
  CControl* control(int32_t tag) const;

  static constexpr CColor kMenuTextColor{192, 177, 114, 0};
  static constexpr CColor kMenuBackColor{107, 107, 107, 0};
  static constexpr CColor kMenuFrameColor{147, 147, 147, 0};
  static constexpr CColor kArmedMenuTextColor{255, 0, 0, 0};

  static constexpr int32_t kNumTabs = 19;
  static constexpr int32_t kNumDrawbars = 17;

 private:
  // Deletes the frame with every view; first lets go of a key still held by
  // the mouse (its note ends) when asked.
  void closeFrame(bool releaseHeldKey);
  void releaseControls();
  COptionMenu* menuFor(int32_t index) const;
  void addPageViews(int32_t page);

  OrganPlugin* plugin;
  CBitmap* background = nullptr;
  std::atomic<bool> opened{false};
  const char* noteNames[12] = {};

  CMovieButton* tabs[kNumTabs] = {};  // left to right
  CKnob* volumeKnob = nullptr;
  CVerticalSwitch* expressionPedal = nullptr;
  CMovieButton* motorSwitch = nullptr;
  CMovieBitmap* motorLamp = nullptr;
  CVerticalSwitch* drawbars[kNumDrawbars] = {};  // left to right: lower, pedal, upper
  CMovieButton* rockers[3] = {};                 // 52, 53, 62
  CKnob* driveKnobs[3] = {};                     // 63, 64, 65
  CMovieButton* pageButtons[3] = {};             // 2002, 2001, 2000
  CKickButton* panels[3] = {};                   // 2005, 2004, 2003
  CKnob* miscKnobs[5] = {};                      // 68, 69, 2, 3, 4
  CKnob* rotaryKnobs[8] = {};                    // 58, 56, 57, 60, 61, 59, 55, 54
  COptionMenu* manualMenus[9] = {};  // per manual upper, lower, pedal: channel, semitone, octave
  NoteOptionMenu* keyLimitMenus[6] = {};  // low upper, lower, pedal; high upper, lower, pedal
  CKickButton* upperKeys[44] = {};
  CKickButton* lowerKeys[44] = {};
  CKickButton* pedalKeys[13] = {};
};
