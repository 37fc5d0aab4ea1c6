#include "MonoSynthEditor.h"

#include "BitmapSet.h"
#include "CBitmap.h"
#include "CFrame.h"
#include "Controls.h"
#include "MonoSynthEditorLayout.h"
#include "MonoSynthParameters.h"
#include "MonoSynthPlugin.h"

using namespace kestrin_layout;

namespace {

CRect rectOf(const Box& b) {
  return CRect(b.left, b.top, b.right, b.bottom);
}

CRect buttonRect(int32_t left) {
  return CRect(left, kButtonTop, left + kButtonWidth, kButtonBottom);
}

// The size the library's resource must have; false when it is not ours.
bool hasExpectedSize(const CBitmap* b) {
  return hasListedSize(kBitmapSizes, b);
}

// What a switch or effect button shows for value v: the position that sounds,
// as the plug-in decodes v, turned upside down (the first position at the
// bottom, "On" lit as frame 0), so that a value between positions, as a MIDI
// controller sends, shows the setting in force.
float shownPosition(int32_t index, float v) {
  const vst2::Choices& choices = kMonoSynthParameters.find(index)->choices;
  const int last = choices.count - 1;
  return 1.0f - static_cast<float>(choices.position(v)) / static_cast<float>(last);
}

}  // namespace

MonoSynthEditor::MonoSynthEditor(MonoSynthPlugin* plugin) : AEffGUIEditor(plugin), plugin(plugin) {
  background = new CBitmap(kBackground);
  rect.top = 0;
  rect.left = 0;
  rect.bottom = static_cast<int16_t>(background->getHeight());
  rect.right = static_cast<int16_t>(background->getWidth());
}

MonoSynthEditor::~MonoSynthEditor() {
  opened.store(false, std::memory_order_release);
  AEffGUIEditor::close();
  if (background) background->forget();
}

bool MonoSynthEditor::open(void* ptr) {
  if (frame != nullptr) close();
  AEffGUIEditor::open(ptr);

  // Loaded in this order; the controls keep their own references.
  constexpr int32_t kLoadOrder[17] = {
      kSliderGroove, kSliderHandle, kEffectButton, kVoiceButton, kOctaveSwitch, kNotePrioritySwitch,
      kLegatoSwitch, kBlackKey,     137,           138,          139,           140,
      141,           142,           143,           kTopKey,      kKnob};
  BitmapSet bitmaps(hasExpectedSize);
  if (!bitmaps.usable(background) || !bitmaps.load(kLoadOrder, 17)) {
    bitmaps.release();
    AEffGUIEditor::close();
    return false;
  }

  if (!openFrame(ptr, background)) {
    // The host's window cannot be reached (no display): nothing to show.
    bitmaps.release();
    AEffGUIEditor::close();
    return false;
  }

  const CPoint origin(0, 0);
  for (int s = 0; s < 4; ++s) {
    const int32_t left = kSliderLeft[s];
    sliders[s] = new CVerticalSlider(CRect(left, kSliderTop, left + kSliderWidth, kSliderBottom),
                                     this, kSliderTags[s], kSliderMinPos, kSliderMaxPos,
                                     bitmaps.get(kSliderHandle), bitmaps.get(kSliderGroove), origin,
                                     kBottom);
    sliders[s]->setOffsetHandle(CPoint(kSliderHandleOffsetX, 0));
    frame->addView(sliders[s]);
  }
  knob = new CAnimKnob(rectOf(kKnobBox), this, 5, kKnobFrames, kKnobFrameHeight, bitmaps.get(kKnob),
                       origin);
  frame->addView(knob);
  octaveSwitch = new CVerticalSwitch(rectOf(kOctaveBox), this, 16, 3, kSwitch3FrameHeight, 3,
                                     bitmaps.get(kOctaveSwitch), origin);
  frame->addView(octaveSwitch);
  notePrioritySwitch =
      new CVerticalSwitch(rectOf(kNotePriorityBox), this, 15, 3, kSwitch3FrameHeight, 3,
                          bitmaps.get(kNotePrioritySwitch), origin);
  frame->addView(notePrioritySwitch);
  legatoSwitch = new CVerticalSwitch(rectOf(kLegatoBox), this, 14, 2, kSwitch2FrameHeight, 2,
                                     bitmaps.get(kLegatoSwitch), origin);
  frame->addView(legatoSwitch);
  for (int i = 0; i < 8; ++i) {
    effectButtons[i] = new CMovieButton(buttonRect(kEffectLeft[i]), this, 6 + i, kButtonFrameHeight,
                                        bitmaps.get(kEffectButton), origin);
    frame->addView(effectButtons[i]);
  }
  for (int i = 0; i < 15; ++i) {
    voiceButtons[i] = new CMovieButton(buttonRect(kVoiceLeft[i]), this, 17 + i, kButtonFrameHeight,
                                       bitmaps.get(kVoiceButton), origin);
    frame->addView(voiceButtons[i]);
  }
  bankButton = new CMovieButton(buttonRect(kBankLeft), this, kBankTag, kButtonFrameHeight,
                                bitmaps.get(kVoiceButton), origin);
  frame->addView(bankButton);

  // Keys in key order; added per octave, white keys first, so that the
  // black keys lie over them; the top key last.
  for (int32_t k = 0; k < kNumKeys; ++k) {
    const int32_t frameHeight = isBlackKey(k) ? kBlackKeyFrameHeight : kWhiteKeyFrameHeight;
    keys[k] = new CKickButton(rectOf(keyBox(k)), this, kFirstKeyTag + k, frameHeight,
                              bitmaps.get(keyBitmap(k)), origin);
  }
  for (int32_t octave = 0; octave < 3; ++octave) {
    for (int32_t i = 0; i < 12; ++i)
      if (!isBlackKey(i)) frame->addView(keys[octave * 12 + i]);
    for (int32_t i = 0; i < 12; ++i)
      if (isBlackKey(i)) frame->addView(keys[octave * 12 + i]);
  }
  frame->addView(keys[kNumKeys - 1]);

  bitmaps.release();
  opened.store(true, std::memory_order_release);
  // Every control takes the current program's value through setParameter.
  plugin->setProgram(plugin->getProgram());
  return true;
}

void MonoSynthEditor::forgetControls() {
  for (auto*& s : sliders) s = nullptr;
  knob = nullptr;
  for (auto*& b : effectButtons) b = nullptr;
  for (auto*& b : voiceButtons) b = nullptr;
  bankButton = nullptr;
  octaveSwitch = nullptr;
  for (auto*& k : keys) k = nullptr;
  notePrioritySwitch = nullptr;
  legatoSwitch = nullptr;
}

void MonoSynthEditor::close() {
  opened.store(false, std::memory_order_release);
  // A key held when the window goes would never hear its release.
  if (frame != nullptr) frame->releaseMouse();
  AEffGUIEditor::close();  // deletes the frame and every control in it
  forgetControls();
}

void MonoSynthEditor::setParameter(int32_t index, float value) {
  if (!opened.load(std::memory_order_acquire)) return;
  if (deferredFromOtherThread(index, value)) return;
  switch (index) {
    case 0:
      sliders[0]->setValue(value);
      break;
    case 3:
      sliders[1]->setValue(value);
      break;
    case 2:
      sliders[2]->setValue(value);
      break;
    case 4:
      sliders[3]->setValue(value);
      break;
    case 5:
      knob->setValue(value);
      break;
    case 14:
      legatoSwitch->setValue(shownPosition(14, value));
      break;
    case 15:
      notePrioritySwitch->setValue(shownPosition(15, value));
      break;
    case 16:
      octaveSwitch->setValue(shownPosition(16, value));
      break;
    case 17: {
      int32_t n = static_cast<int32_t>(plugin->getParameter(17) * 29.0f);
      n = n < 0 ? 0 : (n > 29 ? 29 : n);
      for (CMovieButton* b : voiceButtons) b->setValue(1.0f);
      bank = n < 15 ? 0 : 1;
      button = n - 15 * bank;
      bankButton->setValue(bank == 0 ? 1.0f : 0.0f);
      voiceButtons[button]->setValue(0.0f);
      break;
    }
    default:
      if (index >= 6 && index <= 13)
        effectButtons[index - 6]->setValue(shownPosition(index, value));
      else if (index >= kFirstKeyTag && index <= kLastKeyTag)
        keys[index - kFirstKeyTag]->setValue(value);
      break;
  }
  postUpdate();
}

void MonoSynthEditor::valueChanged(CDrawContext* context, CControl* control) {
  const int32_t t = control->getTag();
  const float x = control->getValue();
  if (t == 0 || t == 2 || t == 3 || t == 4 || t == 5) {
    plugin->setParameterAutomated(t, x);
  } else if (t >= 6 && t <= 16) {
    plugin->setParameterAutomated(t, 1.0f - x);
  } else if (t >= 17 && t <= kBankTag) {
    if (t == kBankTag)
      bank = 1 - static_cast<int32_t>(x);
    else
      button = t - 17;
    float w = (static_cast<float>(bank * 15 + button) + 0.5f) * 0.03448276f;
    if (w >= 1.0f) w = 1.0f;
    plugin->setParameterAutomated(17, w);
  } else if (t >= kFirstKeyTag && t <= kLastKeyTag) {
    const float note = static_cast<float>(t - 952) * 0.0078125f;
    plugin->setParameterAutomated(x != 0.0f ? MonoSynthPlugin::kKeyDown : MonoSynthPlugin::kKeyUp,
                                  note);
    return;
  } else {
    return;
  }
  // The control may have been set again on the way; draw it if it changed.
  if (frame != nullptr && frame->isChild(control)) control->update(context);
}
