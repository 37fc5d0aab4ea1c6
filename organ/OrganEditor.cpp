/*
 * Builds the organ's window and keeps its controls and the plug-in's parameters in step. A user's
 * move arrives in valueChanged, which scales or inverts the control's value and sends it to the
 * plug-in; a parameter change arrives in setParameter, which reads the stored value back and moves
 * the control. open() creates the controls of all three settings pages, but the frame holds only
 * the page shown, so the editor owns the views of the other two until releaseControls. The opened
 * flag is raised after the last control exists and lowered before the first goes.
 */
#include "OrganEditor.h"

#include <cmath>
#include <cstdio>
#include <new>

#include "BitmapSet.h"
#include "CBitmap.h"
#include "CFrame.h"
#include "OrganEditorLayout.h"
#include "OrganPlugin.h"

using namespace organ_layout;

namespace {

constexpr int32_t kLearnKeyLimit = 71;
constexpr int32_t kNumBitmaps = kLastBitmap - kFirstBitmap;  // 129 to 173

// The step a value selects, as the plug-in computes it: int(v x count + 0.1)
// with the product taken exactly, kept within 0 .. count.
int32_t stepOf(float v, float count) {
  // The 0.1 makes up for single-precision loss before the cast cuts the fraction off: entry 5 of
  // 11 is stored as 0.4545, and 0.4545 x 11 + 0.1 is about 5.1, hence 5. It does not round to the
  // nearest step: 0.5 x 11 + 0.1 = 5.6 also gives 5.
  const auto s = static_cast<int32_t>(static_cast<double>(v) * static_cast<double>(count) +
                                      static_cast<double>(0.1f));
  const auto top = static_cast<int32_t>(count);
  return s < 0 ? 0 : (s > top ? top : s);
}

// Switches sound above 0.5.
bool isOn(float v) {
  return v > 0.5f;
}

// Reciprocals of the menus' step counts, as single-precision constants.
constexpr float kOneOver15 = 0.06666667f;
constexpr float kOneOver11 = 0.09090909f;
constexpr float kOneOver6 = 0.16666667f;
constexpr float kOneOver127 = 0.007874016f;

CRect rectOf(const Box& b) {
  return CRect(b.left, b.top, b.right, b.bottom);
}

CRect knobRect(const KnobPlace& k) {
  return CRect(k.left, k.top, k.left + kKnobSize, k.top + kKnobSize);
}

bool hasExpectedSize(const CBitmap* b) {
  const BitmapSize s = bitmapSize(b->getResourceId());
  return b->getWidth() == s.width && b->getHeight() == s.height && s.width > 0;
}

bool isKeyTag(int32_t t) {
  return (t >= kUpperKeyTag && t < kUpperKeyTag + kManualKeys) ||
         (t >= kLowerKeyTag && t < kLowerKeyTag + kManualKeys) ||
         (t >= kPedalKeyTag && t < kPedalKeyTag + kPedalKeys);
}

// Tags whose control shows 1 - v: the expression pedal (1) and the on/off tabs. setParameter
// inverts the same set, so the two must agree, or a control would jump to the opposite position
// when its own change comes back. Parameter 1 at 0.25 puts the pedal at 0.75.
bool isInvertedTag(int32_t t) {
  return t == 1 || (t >= 24 && t <= 34) || t == 66 || t == 67;
}

}  // namespace

// ---------------------------------------------------------------- key-limit menu

NoteOptionMenu::NoteOptionMenu(const CRect& size, CControlListener* listener, int32_t tag,
                               OrganPlugin* plugin, OrganEditor* editor)
    : COptionMenu(size, listener, tag, nullptr, nullptr, 0), plugin(plugin), editor(editor) {}

NoteOptionMenu::~NoteOptionMenu() = default;

void NoteOptionMenu::mouse(CDrawContext* context, CPoint& where, int32_t buttons) {
  // The next key, on screen or over MIDI, sets this limit; not a change the
  // host records.
  plugin->setParameter(kLearnKeyLimit, static_cast<float>(getTag()) / 70.0f);
  // Arming and marking come before the base class handles the click, so a choice made in the menu
  // reaches setParameter afterwards and takes the mark off again.
  editor->markKeyLimitMenu(this);
  COptionMenu::mouse(context, where, buttons);
}

// ---------------------------------------------------------------- editor

OrganEditor::OrganEditor(OrganPlugin* plugin) : AEffGUIEditor(plugin), plugin(plugin) {
  // The background belongs to the editor, not to one window: rect takes its size before any
  // open(), and each open() reuses the same bitmap.
  background = new CBitmap(kBackground);
  rect.top = 0;
  rect.left = 0;
  rect.bottom = static_cast<int16_t>(background->getHeight());
  rect.right = static_cast<int16_t>(background->getWidth());
}

OrganEditor::~OrganEditor() {
  // The plug-in is going (its base deletes the editor last): tell it nothing.
  closeFrame(false);
  if (background) background->forget();
}

// The page is not stored as a number; it is read off from whichever panel is in the frame.
int32_t OrganEditor::currentPage() const {
  if (frame == nullptr) return -1;
  for (int32_t page = 0; page < 3; ++page)
    if (panels[page] && frame->isChild(panels[page])) return page;
  return -1;
}

bool OrganEditor::open(void* ptr) {
  // A second open without a close would overwrite the control pointers, so the old window is taken
  // down first.
  if (frame != nullptr) close();
  AEffGUIEditor::open(ptr);
  static constexpr const char* kNoteNames[12] = {"A",  "A#", "B", "C",  "C#", "D",
                                                 "D#", "E",  "F", "F#", "G",  "G#"};
  for (int i = 0; i < 12; ++i) noteNames[i] = kNoteNames[i];

  // Bitmaps 129 to 173 in ascending order; the controls keep their own
  // references.
  int32_t ids[kNumBitmaps];
  for (int32_t i = 0; i < kNumBitmaps; ++i) ids[i] = kFirstBitmap + 1 + i;
  BitmapSet bitmaps(hasExpectedSize);
  bool ok = false;
  try {
    ok = bitmaps.usable(background) && bitmaps.load(ids, kNumBitmaps);
  } catch (const std::bad_alloc&) {
    ok = false;
  }
  if (!ok) {
    bitmaps.release();
    // No control exists yet, so the base class's close is enough here; the failures further down
    // go through close(), which releases controls as well.
    AEffGUIEditor::close();
    return false;
  }

  try {
    if (!openFrame(ptr, background)) {
      // The host's window cannot be reached (no display): nothing to show.
      bitmaps.release();
      close();
      return false;
    }

    const CPoint origin(0, 0);
    auto value = [&](int32_t index) { return plugin->getParameter(index); };

    // setParameter addresses the rockers by slot (0 for 52, 1 for 53, 2 for 62), so the order of
    // kRockers counts.
    for (int32_t r = 0; r < 3; ++r) {
      const RockerPlace& p = kRockers[r];
      rockers[r] = new CMovieButton(CRect(p.left, kRockerTop, p.left + kRockerWidth, kRockerBottom),
                                    this, p.tag, kRockerFrame, bitmaps.get(p.bitmap), origin);
      rockers[r]->setValue(isOn(value(p.tag)) ? 1.0f : 0.0f);
      frame->addView(rockers[r]);
    }
    for (int32_t k = 0; k < 3; ++k) {
      const KnobPlace& p = kDriveKnobs[k];
      driveKnobs[k] = new CKnob(knobRect(p), this, p.tag, background, bitmaps.get(kKnobHandle),
                                CPoint(p.left, p.top));
      driveKnobs[k]->setValue(value(p.tag));
      frame->addView(driveKnobs[k]);
    }
    motorSwitch = new CMovieButton(rectOf(kMotorSwitchBox), this, 35, kMotorSwitchFrame,
                                   bitmaps.get(kMotorSwitch), origin);
    motorSwitch->setValue(isOn(value(35)) ? 1.0f : 0.0f);
    frame->addView(motorSwitch);
    motorLamp = new CMovieBitmap(rectOf(kMotorLampBox), this, 36, 2, kLampFrame,
                                 bitmaps.get(kMotorLamp), origin);
    // The lamp shows whether the motor runs.
    motorLamp->setValue(isOn(value(35)) ? 1.0f : 0.0f);
    // The lamp carries tag 36 but follows parameter 35, so it takes no clicks of its own;
    // setParameter moves nothing for index 36.
    motorLamp->setMouseEnabled(false);
    frame->addView(motorLamp);
    volumeKnob = new CKnob(knobRect(kVolumeKnob), this, 0, background, bitmaps.get(kKnobHandle),
                           CPoint(kVolumeKnob.left, kVolumeKnob.top));
    volumeKnob->setValue(value(0));
    frame->addView(volumeKnob);
    expressionPedal =
        new CVerticalSwitch(rectOf(kExpressionBox), this, 1, kPedalFrames, kPedalFrame,
                            kPedalFrames, bitmaps.get(kExpressionPedal), origin);
    expressionPedal->setValue(1.0f - value(1));
    frame->addView(expressionPedal);

    // Slots matter for the presets: setParameter presses tabs[2] or tabs[3] for parameter 22 and
    // one of tabs[4] to tabs[7] for 23, whatever kTabs holds there. A tab is in at 0 and out at 1.
    for (int32_t t = 0; t < kNumTabs; ++t) {
      const TabPlace& p = kTabs[t];
      tabs[t] = new CMovieButton(CRect(p.left, kTabTop, p.left + kTabWidth, kTabBottom), this,
                                 p.tag, kTabFrame, bitmaps.get(p.bitmap), origin);
      // Preset tabs start out; the program applied below presses one.
      tabs[t]->setValue(p.tag >= kLowerPresetTag ? 1.0f : (isOn(value(p.tag)) ? 0.0f : 1.0f));
      frame->addView(tabs[t]);
    }
    for (int32_t d = 0; d < kNumDrawbars; ++d) {
      const DrawbarPlace& p = kDrawbars[d];
      drawbars[d] = new CVerticalSwitch(
          CRect(p.left, kDrawbarTop, p.left + kDrawbarWidth, kDrawbarBottom), this, p.tag,
          kDrawbarFrames, kDrawbarFrame, kDrawbarFrames, bitmaps.get(p.bitmap), origin);
      drawbars[d]->setValue(value(p.tag));
      frame->addView(drawbars[d]);
    }

    // Keys: each group's naturals, then its sharps, so that the sharps lie on
    // top; the top C last.
    auto addManual = [&](CKickButton** keys, const Origin& o, int32_t firstTag) {
      for (int32_t i = 0; i < kManualKeys; ++i) {
        const bool sharp = manualKeyIsSharp(i) && i != kManualKeys - 1;
        keys[i] = new CKickButton(rectOf(manualKeyBox(o, i)), this, firstTag + i,
                                  sharp ? kBlackKeyFrame : kWhiteKeyFrame,
                                  bitmaps.get(manualKeyBitmap(i)), origin);
        keys[i]->setValue(0.0f);
      }
      // The last group is short: F to B, the top C comes after it.
      const int32_t top = kManualKeys - 1;
      for (int32_t first = 0; first < top; first += 12) {
        // With 44 keys top is 43, so the groups are 0-11, 12-23, 24-35 and 36-42; the cut at top
        // keeps the loop inside the array and key 43 from being added twice.
        const int32_t end = first + 12 < top ? first + 12 : top;
        for (int32_t i = first; i < end; ++i)
          if (!manualKeyIsSharp(i)) frame->addView(keys[i]);
        for (int32_t i = first; i < end; ++i)
          if (manualKeyIsSharp(i)) frame->addView(keys[i]);
      }
      frame->addView(keys[top]);
    };
    addManual(upperKeys, kUpperOrigin, kUpperKeyTag);
    addManual(lowerKeys, kLowerOrigin, kLowerKeyTag);
    for (int32_t i = 0; i < kPedalKeys; ++i) {
      const bool sharp = pedalKeyIsSharp(i);
      pedalKeys[i] = new CKickButton(rectOf(pedalKeyBox(i)), this, kPedalKeyTag + i,
                                     sharp ? kPedalSharpFrame : kPedalNaturalFrame,
                                     bitmaps.get(sharp ? kPedalSharp : kPedalNatural), origin);
      pedalKeys[i]->setValue(0.0f);
      frame->addView(pedalKeys[i]);
    }

    // Buttons stand in the order miscellaneous, rotary, MIDI, while pages are numbered
    // miscellaneous 0, MIDI 1, rotary 2; valueChanged translates between them by tag.
    constexpr int32_t kPageButtonTags[3] = {kMiscPageButtonTag, kRotaryPageButtonTag,
                                            kMidiPageButtonTag};
    constexpr int32_t kPageButtonBitmaps[3] = {kMiscPageButton, kRotaryPageButton, kMidiPageButton};
    for (int32_t b = 0; b < 3; ++b) {
      pageButtons[b] =
          new CMovieButton(rectOf(kPageButtons[b]), this, kPageButtonTags[b], kPageButtonFrame,
                           bitmaps.get(kPageButtonBitmaps[b]), origin);
      pageButtons[b]->setValue(b == 0 ? 1.0f : 0.0f);
      frame->addView(pageButtons[b]);
    }

    // Page-bound views: panels 2005 (page 0), 2004 (page 2), 2003 (page 1),
    // stored by page.
    constexpr int32_t kPanelTags[3] = {kMiscPanelTag, kMidiPanelTag, kRotaryPanelTag};
    constexpr int32_t kPanelBitmaps[3] = {kMiscPanel, kMidiPanel, kRotaryPanel};
    // The panels and the page controls made below are not added to the frame here; addPageViews
    // does that one page at a time. A panel is only a picture beneath its controls, hence no
    // mouse.
    for (int32_t page : {0, 2, 1}) {
      panels[page] = new CKickButton(rectOf(kPanelBox), this, kPanelTags[page], kPanelBox.height(),
                                     bitmaps.get(kPanelBitmaps[page]), origin);
      panels[page]->setMouseEnabled(false);
    }
    const CPoint panelOrigin(kPanelBox.left, kPanelBox.top);
    // The offset is counted from the panel's corner, not the window's: a knob 10 pixels right of
    // the panel's edge uses 10. setParameter relies on the slots: 68 and 69 in 0 and 1, then 2, 3
    // and 4 in the slots of the same number.
    for (int32_t k = 0; k < 5; ++k) {
      const KnobPlace& p = kMiscKnobs[k];
      miscKnobs[k] =
          new CKnob(knobRect(p), this, p.tag, bitmaps.get(kMiscPanel), bitmaps.get(kKnobHandle),
                    CPoint(p.left - panelOrigin.h, p.top - panelOrigin.v));
      miscKnobs[k]->setValue(value(p.tag));
    }
    for (int32_t k = 0; k < 8; ++k) {
      const KnobPlace& p = kRotaryKnobs[k];
      rotaryKnobs[k] =
          new CKnob(knobRect(p), this, p.tag, bitmaps.get(kRotaryPanel), bitmaps.get(kKnobHandle),
                    CPoint(p.left - panelOrigin.h, p.top - panelOrigin.v));
      rotaryKnobs[k]->setValue(value(p.tag));
    }
    auto styleMenu = [](COptionMenu* m) {
      m->setFont(kNormalFontSmaller);
      m->setFontColor(kMenuTextColor);
      m->setBackColor(kMenuBackColor);
      m->setFrameColor(kMenuFrameColor);
      m->setHoriAlign(kCenterText);
      // Note names such as "A#-2" are wider than the key-limit menus.
      m->setFitText(true);
    };
    char text[16];
    for (int32_t manual = 0; manual < 3; ++manual) {
      for (int32_t column = 0; column < 3; ++column) {
        const MenuColumn& c = kMenuColumns[column];
        const int32_t top = kMenuRowTop[manual];
        COptionMenu* m = new COptionMenu(CRect(c.left, top, c.left + c.width, top + kMenuHeight),
                                         this, c.firstTag + manual, nullptr, nullptr, 0);
        // Stored manual by manual, whereas the tags run column by column; menuFor converts from
        // tag to slot, so the two must change together.
        manualMenus[manual * 3 + column] = m;
        styleMenu(m);
        // One entry more than the step count used for the value: 16 channels make 15 steps, 12
        // semitones 11, 7 octaves 6. The value is the entry's position from 0, not its label.
        const int32_t entries = column == 0 ? 16 : (column == 1 ? 12 : 7);
        for (int32_t i = 0; i < entries; ++i) {
          std::snprintf(text, sizeof text, "%d", column == 2 ? i - 3 : (column == 0 ? i + 1 : i));
          m->addEntry(text);
        }
      }
    }
    for (int32_t column = 3; column < 5; ++column) {
      for (int32_t manual = 0; manual < 3; ++manual) {
        const MenuColumn& c = kMenuColumns[column];
        const int32_t top = kMenuRowTop[manual];
        auto* m = new NoteOptionMenu(CRect(c.left, top, c.left + c.width, top + kMenuHeight), this,
                                     c.firstTag + manual, plugin, this);
        // Here the slot follows the column first, all low limits and then all high limits, so
        // parameters 46 to 51 map to slots 0 to 5.
        keyLimitMenus[(column - 3) * 3 + manual] = m;
        styleMenu(m);
        m->setNbItemsPerColumn(32);
        for (int32_t i = 0; i < 128; ++i) {
          // The name table starts at A while note 0 is a C, hence the 3: note 0 reads noteNames[3]
          // and 0 / 12 - 2, giving C-2; note 60 gives C3 and note 127 gives G8.
          std::snprintf(text, sizeof text, "%s%d", noteNames[(i + 3) % 12], i / 12 - 2);
          m->addEntry(text);
        }
      }
    }
    for (int32_t m = 0; m < 9; ++m) {
      const int32_t tag = manualMenus[m]->getTag();
      const float count = tag <= 39 ? 15.0f : (tag <= 42 ? 11.0f : 6.0f);
      manualMenus[m]->setValue(static_cast<float>(stepOf(value(tag), count)));
    }
    for (NoteOptionMenu* m : keyLimitMenus)
      m->setValue(static_cast<float>(stepOf(value(m->getTag()), 127.0f)));
    // Only page 0 enters the frame; until they are shown, the controls of pages 1 and 2 have no
    // owner but the editor.
    addPageViews(0);
  } catch (const std::bad_alloc&) {
    // Out of memory: no editor, but the plug-in plays on.
    bitmaps.release();
    // close() copes with a half-built window: pointers still null are skipped, views in the frame
    // go with it, and the others are released one by one.
    close();
    return false;
  }

  bitmaps.release();
  // The release store pairs with the acquire load in setParameter: a thread that sees true also
  // sees the finished control pointers. It must come before setProgram, because setParameter
  // returns at once while the flag is false.
  opened.store(true, std::memory_order_release);
  // Every control, the preset tabs too, takes the current program's values
  // through setParameter.
  plugin->setProgram(plugin->getProgram());
  return true;
}

// The panel goes in first so that the page's controls lie on top of it. A page outside 0 to 2 adds
// nothing.
void OrganEditor::addPageViews(int32_t page) {
  if (frame == nullptr || page < 0 || page > 2) return;
  frame->addView(panels[page]);
  if (page == 0) {
    for (CKnob* k : miscKnobs) frame->addView(k);
  } else if (page == 1) {
    for (int32_t manual = 0; manual < 3; ++manual) {
      for (int32_t column = 0; column < 3; ++column)
        frame->addView(manualMenus[manual * 3 + column]);
      frame->addView(keyLimitMenus[manual]);
      frame->addView(keyLimitMenus[3 + manual]);
    }
  } else {
    for (CKnob* k : rotaryKnobs) frame->addView(k);
  }
}

// Takes out the views of all three pages, so it need not know which one was up, then adds the new
// page and redraws the settings area once. A number outside 0 to 2 leaves the area without page
// views.
void OrganEditor::showPage(CDrawContext* context, int32_t page) {
  if (frame == nullptr) return;
  // Off the frame without being released: the editor keeps them.
  auto take = [&](CView* v) {
    if (v) frame->removeView(v, false);
  };
  for (CKickButton* p : panels) take(p);
  for (CKnob* k : miscKnobs) take(k);
  for (COptionMenu* m : manualMenus) take(m);
  for (NoteOptionMenu* m : keyLimitMenus) take(m);
  for (CKnob* k : rotaryKnobs) take(k);
  addPageViews(page);
  frame->drawRect(context, rectOf(kPanelArea));
}

// Has to run while the frame still exists, because isChild decides who owns a view. Called after
// the frame is gone, it would release views the frame had already deleted.
void OrganEditor::releaseControls() {
  // The frame releases the views it holds; the views of the pages not shown
  // (and, after a failed open, any control it never took) belong to the
  // editor alone.
  auto release = [&](auto*& v) {
    if (v && !(frame && frame->isChild(v))) v->forget();
    v = nullptr;
  };
  for (auto*& p : panels) release(p);
  for (auto*& k : miscKnobs) release(k);
  for (auto*& m : manualMenus) release(m);
  for (auto*& m : keyLimitMenus) release(m);
  for (auto*& k : rotaryKnobs) release(k);
  for (auto*& t : tabs) release(t);
  release(volumeKnob);
  release(expressionPedal);
  release(motorSwitch);
  release(motorLamp);
  for (auto*& d : drawbars) release(d);
  for (auto*& r : rockers) release(r);
  for (auto*& k : driveKnobs) release(k);
  for (auto*& b : pageButtons) release(b);
  for (auto*& k : upperKeys) release(k);
  for (auto*& k : lowerKeys) release(k);
  for (auto*& k : pedalKeys) release(k);
}

void OrganEditor::close() {
  closeFrame(true);
}

// Shared by close() and the destructor. The order is fixed: lower the flag so that setParameter
// turns away new changes, let go of the mouse, release the editor's own views, then delete the
// frame.
void OrganEditor::closeFrame(bool releaseHeldKey) {
  opened.store(false, std::memory_order_release);
  // A key held when the window goes would never hear its release.
  if (releaseHeldKey && frame != nullptr) frame->releaseMouse();
  releaseControls();
  AEffGUIEditor::close();  // deletes the frame and every view in it
}

// Searches the editor's own lists rather than the frame, so controls on hidden pages are found
// too. Empty slots are skipped, and the first match in the order below wins.
CControl* OrganEditor::control(int32_t tag) const {
  if (frame == nullptr) return nullptr;
  auto find = [tag](auto* const* list, int32_t n) -> CControl* {
    for (int32_t i = 0; i < n; ++i)
      if (list[i] && list[i]->getTag() == tag) return list[i];
    return nullptr;
  };
  CControl* single[4] = {volumeKnob, expressionPedal, motorSwitch, motorLamp};
  if (CControl* c = find(single, 4)) return c;
  if (CControl* c = find(tabs, kNumTabs)) return c;
  if (CControl* c = find(drawbars, kNumDrawbars)) return c;
  if (CControl* c = find(rockers, 3)) return c;
  if (CControl* c = find(driveKnobs, 3)) return c;
  if (CControl* c = find(pageButtons, 3)) return c;
  if (CControl* c = find(panels, 3)) return c;
  if (CControl* c = find(miscKnobs, 5)) return c;
  if (CControl* c = find(rotaryKnobs, 8)) return c;
  if (CControl* c = find(manualMenus, 9)) return c;
  if (CControl* c = find(keyLimitMenus, 6)) return c;
  if (CControl* c = find(upperKeys, kManualKeys)) return c;
  if (CControl* c = find(lowerKeys, kManualKeys)) return c;
  return find(pedalKeys, kPedalKeys);
}

COptionMenu* OrganEditor::menuFor(int32_t index) const {
  if (index >= 37 && index <= 45) {
    // Index 44 gives 7 / 3 = 2, the octave column, and remainder 1, the lower manual, hence slot 1
    // x 3 + 2 = 5.
    const int32_t column = (index - 37) / 3, manual = (index - 37) % 3;
    return manualMenus[manual * 3 + column];
  }
  if (index >= 46 && index <= 51) return keyLimitMenus[index - 46];
  return nullptr;
}

void OrganEditor::markKeyLimitMenu(NoteOptionMenu* armed) {
  // Clearing all the menus first keeps at most one of them red; a null argument just clears.
  for (NoteOptionMenu* m : keyLimitMenus) {
    if (m == nullptr) continue;
    m->setFontColor(kMenuTextColor);
    m->redraw();
  }
  if (armed) {
    armed->setFontColor(kArmedMenuTextColor);
    armed->redraw();
  }
}

void OrganEditor::setParameter(int32_t index, float value) {
  // The order of these checks matters: a closed editor ignores the change, since open() reads the
  // values afresh; a call from another thread is handed over before any control is touched; only
  // then are the frame and controls used.
  if (!opened.load(std::memory_order_acquire)) return;
  if (deferredFromOtherThread(index, value)) return;
  if (frame == nullptr) return;
  if (index < 0 || index >= OrganPlugin::kNumParams) {
    // Pseudo-parameters (learning, on-screen keys) move nothing.
    postUpdate();
    return;
  }
  // The controls show the value the plug-in holds and plays: a value it
  // refused or clamped shows as what it kept.
  const float v = plugin->getParameter(index);
  const float shownSwitch = isOn(v) ? 1.0f : 0.0f;
  auto set = [](CControl* c, float x) {
    if (c) c->setValue(x);
  };
  switch (index) {
    case 0:
      set(volumeKnob, v);
      break;
    case 1:
      set(expressionPedal, 1.0f - v);
      break;
    case 22: {
      // The lower manual plays its ensemble above 0.5.
      const int32_t t = isOn(plugin->getParameter(22)) ? 1 : 0;
      for (int32_t k = 0; k < 2; ++k) set(tabs[2 + k], t == k ? 0.0f : 1.0f);
      break;
    }
    case 23: {
      // Registrations 3 and 4 are both the full organ.
      int32_t t = stepOf(plugin->getParameter(23), 4.0f);
      // Step 4 is reached from about 0.975 upwards, which is where the last preset's 1.0 falls,
      // and has no tab of its own.
      if (t > 3) t = 3;
      for (int32_t k = 0; k < 4; ++k) set(tabs[4 + k], t == k ? 0.0f : 1.0f);
      break;
    }
    case 35:
      set(motorSwitch, shownSwitch);
      set(motorLamp, shownSwitch);
      break;
    case 36:
      break;
    case 52:
      set(rockers[0], shownSwitch);
      break;
    case 53:
      set(rockers[1], shownSwitch);
      break;
    case 62:
      set(rockers[2], shownSwitch);
      break;
    default:
      if (index >= 2 && index <= 4) {
        set(miscKnobs[index], v);  // 2, 3, 4 are the third to fifth knobs
      } else if (index >= 5 && index <= 21) {
        for (CVerticalSwitch* d : drawbars)
          if (d && d->getTag() == index) d->setValue(v);
      } else if ((index >= 24 && index <= 34) || index == 66 || index == 67) {
        for (CMovieButton* t : tabs)
          if (t && t->getTag() == index) t->setValue(1.0f - shownSwitch);
      } else if (index >= 37 && index <= 45) {
        // The same step counts as in open(), matching the factors in valueChanged; a count changed
        // in one place would make a menu show another entry than the one chosen.
        const float count = index <= 39 ? 15.0f : (index <= 42 ? 11.0f : 6.0f);
        if (COptionMenu* m = menuFor(index)) m->setValue(static_cast<float>(stepOf(v, count)));
      } else if (index >= 46 && index <= 51) {
        if (COptionMenu* m = menuFor(index)) {
          m->setValue(static_cast<float>(stepOf(v, 127.0f)));
          m->setFontColor(kMenuTextColor);
        }
      } else if ((index >= 54 && index <= 61) || (index >= 63 && index <= 65)) {
        for (CKnob* k : rotaryKnobs)
          if (k && k->getTag() == index) k->setValue(v);
        for (CKnob* k : driveKnobs)
          if (k && k->getTag() == index) k->setValue(v);
      } else if (index == 68 || index == 69) {
        set(miscKnobs[index - 68], v);
      }
      break;
  }
  postUpdate();
}

// Turns a control's value into a parameter change. Key, page-button, motor and unknown tags return
// early; the other branches run on to the end, which updates the control only if it is still in
// the frame.
void OrganEditor::valueChanged(CDrawContext* context, CControl* control) {
  const int32_t t = control->getTag();
  const float v = control->getValue();
  if (isKeyTag(t)) {
    // 1 while pressed, 0 when released: the plug-in plays the note or sets
    // the limit being learned.
    plugin->setParameterAutomated(t, v);
    return;
  }
  if (t == kLowerPresetTag || t == kLowerPresetTag + 1) {
    const float n = static_cast<float>(t - kLowerPresetTag);
    // Tab 0 sends 0.1 and tab 1 sends 1.1 cut to 1.0, on either side of the 0.5 that setParameter
    // tests.
    const float w = n + 0.1f;
    plugin->setParameterAutomated(22, w > 1.0f ? 1.0f : w);
  } else if (t >= kUpperPresetTag && t <= kUpperPresetTag + 3) {
    const float n = static_cast<float>(t - kUpperPresetTag);
    // Tabs 0 to 3 become about 0.033, 0.367, 0.7 and 1.033, the last cut to 1.0; setParameter
    // reads these back as steps 0, 1, 2 and 4.
    const float w = (n + 0.1f) * 0.33333334f;
    plugin->setParameterAutomated(23, w > 1.0f ? 1.0f : w);
  } else if (t >= kMidiPageButtonTag && t <= kMiscPageButtonTag) {
    // The button clicked is on, the others off, also when it was on already.
    for (CMovieButton* b : pageButtons)
      if (b) b->setValue(b->getTag() == t ? 1.0f : 0.0f);
    showPage(context, t == kMiscPageButtonTag ? 0 : (t == kMidiPageButtonTag ? 1 : 2));
    return;
  } else if (t == 35) {
    plugin->setParameterAutomated(35, v);
    if (motorLamp) {
      // The switch is read again instead of using v, since the call above may have come back
      // through setParameter and moved it.
      motorLamp->setValue(motorSwitch ? motorSwitch->getValue() : v);
      motorLamp->redraw();
    }
    return;
  } else if (t >= 37 && t <= 51) {
    // Brings the entry's position back to 0 to 1, the reverse of stepOf: key 60 is sent as 60 x
    // 0.007874016 = 0.4724, and 0.4724 x 127 + 0.1 is about 60.1, so entry 60 shows.
    const float k =
        t <= 39 ? kOneOver15 : (t <= 42 ? kOneOver11 : (t <= 45 ? kOneOver6 : kOneOver127));
    plugin->setParameterAutomated(t, v * k);
  } else if (isInvertedTag(t)) {
    plugin->setParameterAutomated(t, 1.0f - v);
  } else if (t >= 0 && t < OrganPlugin::kNumParams) {
    plugin->setParameterAutomated(t, v);
  } else {
    return;
  }
  // The control may have been set again on the way; draw it if it changed.
  if (frame != nullptr && frame->isChild(control)) control->update(context);
}
