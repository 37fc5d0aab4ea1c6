#include "PianoEditor.h"

#include "BitmapSet.h"
#include "CBitmap.h"
#include "CFrame.h"
#include "Controls.h"
#include "PianoParameters.h"
#include "PianoPlugin.h"

using namespace piano_layout;

namespace {

CRect rectOf(const Box& b) {
  return CRect(b.left, b.top, b.right, b.bottom);
}

// The size the library's resource must have; false when it is not ours.
bool hasExpectedSize(const CBitmap* b) {
  return hasListedSize(kBitmapSizes, b);
}

// The effect switches show 1 - the parameter: lit while the effect is on.
bool isInverted(int32_t index) {
  return index == piano::kChorus || index == piano::kPhaser || index == piano::kReverb;
}

bool isSwitch(int32_t index) {
  return (index >= 0 && index < kNumVoicingSwitches) || isInverted(index);
}

// What the control of parameter `index` shows for its value v. A switch
// shows whether it sounds, as the plug-in decodes v, so that a value from a
// MIDI controller between off and on shows the setting in force.
float shown(int32_t index, float v) {
  if (!isSwitch(index)) return v;
  const bool on = piano::switchOn(v);
  return on != isInverted(index) ? 1.0f : 0.0f;
}

// Bitmaps in the order open() loads them.
constexpr int32_t kLoadOrder[] = {129, 130, 131, 132, 133, 134, 135, 136,   137,
                                  145, 146, 147, 148, 138, 139, 140, 141,   142,
                                  143, 144, 150, 151, 152, 153, 154, kKnob, kPage1Background};
constexpr int kNumLoaded = static_cast<int>(sizeof(kLoadOrder) / sizeof(kLoadOrder[0]));

}  // namespace

PianoEditor::PianoEditor(PianoPlugin* plugin) : AEffGUIEditor(plugin), plugin(plugin) {
  background = new CBitmap(kBackground);
  if (background->isLoaded()) {
    rect.top = 0;
    rect.left = 0;
    rect.bottom = static_cast<int16_t>(background->getHeight());
    rect.right = static_cast<int16_t>(background->getWidth());
  }
}

PianoEditor::~PianoEditor() {
  // The plug-in is going (its base deletes the editor last): tell it nothing.
  closeFrame(false);
  if (background) background->forget();
}

template <class F>
void PianoEditor::forEachControl(F f) const {
  auto each = [&](CControl* c) {
    if (c) f(c);
  };
  each(page1Background);
  for (int32_t i = 0; i < kNumKeys; ++i) each(keys[keyAddOrder(i)]);
  each(bassSlider);
  each(volSlider);
  for (CMovieButton* s : voicingSwitches) each(s);
  each(toPage1);
  each(toPage0);
  each(reverbSwitch);
  each(phaserSwitch);
  each(chorusSwitch);
  for (CAnimKnob* k : reverbKnobs) each(k);
  for (CAnimKnob* k : phaserKnobs) each(k);
  for (CAnimKnob* k : chorusKnobs) each(k);
}

bool PianoEditor::open(void* ptr) {
  if (frame != nullptr) close();
  AEffGUIEditor::open(ptr);

  BitmapSet bitmaps(hasExpectedSize);
  if (!bitmaps.usable(background) || !bitmaps.load(kLoadOrder, kNumLoaded)) {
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

  auto value = [&](int32_t index) { return plugin->getParameter(index); };
  const CPoint origin(0, 0);

  // Page 0, added as built: the sliders and the voicing switches.
  bassSlider =
      new CVerticalSlider(rectOf(kBassSliderBox), this, piano::kBass, kSliderMinPos, kSliderMaxPos,
                          bitmaps.get(kBassHandle), bitmaps.get(kBassSliderBack), origin, kBottom);
  bassSlider->setOffsetHandle(origin);
  bassSlider->setValue(value(piano::kBass));
  frame->addView(bassSlider);
  volSlider =
      new CVerticalSlider(rectOf(kVolSliderBox), this, piano::kVolume, kSliderMinPos, kSliderMaxPos,
                          bitmaps.get(kVolHandle), bitmaps.get(kVolSliderBack), origin, kBottom);
  volSlider->setOffsetHandle(origin);
  volSlider->setValue(value(piano::kVolume));
  frame->addView(volSlider);
  for (int32_t k = 0; k < kNumVoicingSwitches; ++k) {
    voicingSwitches[k] = new CMovieButton(rectOf(voicingSwitchBox(k)), this, k, kVoicingFrameHeight,
                                          bitmaps.get(kVoicingSwitch + k), origin);
    voicingSwitches[k]->setValue(shown(k, value(k)));
    frame->addView(voicingSwitches[k]);
  }

  // The keys, built in tag order and added naturals first, group by group.
  for (int32_t k = 0; k < kNumKeys; ++k)
    keys[k] = new CKickButton(rectOf(keyBox(k)), this, kFirstKeyTag + k, keyFrameHeight(k),
                              bitmaps.get(keyBitmap(k)), origin);
  for (int32_t i = 0; i < kNumKeys; ++i) {
    CKickButton* key = keys[keyAddOrder(i)];
    key->setValue(0.0f);
    frame->addView(key);
  }

  auto effectSwitch = [&](const Box& box, int32_t tag, int32_t id) {
    auto* s = new CMovieButton(rectOf(box), this, tag, kSmallFrameHeight, bitmaps.get(id), origin);
    s->setValue(shown(tag, value(tag)));
    frame->addView(s);
    return s;
  };
  reverbSwitch = effectSwitch(kReverbSwitchBox, piano::kReverb, kReverbSwitch);
  phaserSwitch = effectSwitch(kPhaserSwitchBox, piano::kPhaser, kPhaserSwitch);
  chorusSwitch = effectSwitch(kChorusSwitchBox, piano::kChorus, kChorusSwitch);
  toPage1 = new CKickButton(rectOf(kPageButtonBox), this, kToPage1Tag, kSmallFrameHeight,
                            bitmaps.get(kToPage1Button), origin);
  toPage1->setValue(0.0f);
  frame->addView(toPage1);

  // Page 1, kept off the frame until it is shown.
  toPage0 = new CKickButton(rectOf(kPageButtonBox), this, kToPage0Tag, kSmallFrameHeight,
                            bitmaps.get(kToPage0Button), origin);
  toPage0->setValue(0.0f);
  page1Background =
      new CKickButton(CRect(0, 0, kEditorWidth, kEditorHeight), this, kPage1BackgroundTag,
                      kEditorHeight, bitmaps.get(kPage1Background), origin);
  page1Background->setMouseEnabled(false);
  for (const KnobPlace& place : kKnobs) {
    auto* knob = new CAnimKnob(rectOf(knobBox(place)), this, place.tag, kKnobFrames, kKnobSize,
                               bitmaps.get(kKnob), origin);
    knob->setValue(value(place.tag));
    switch (place.tag) {
      case piano::kPhaserSpeed:
      case piano::kPhaserDepth:
        phaserKnobs[place.tag - piano::kPhaserSpeed] = knob;
        break;
      case piano::kChorusSpeed:
      case piano::kChorusDepth:
        chorusKnobs[place.tag - piano::kChorusSpeed] = knob;
        break;
      default:
        reverbKnobs[place.tag - piano::kReverbDepth] = knob;
        break;
    }
  }

  bitmaps.release();
  opened.store(true, std::memory_order_release);
  // Every control takes the current program's value through setParameter.
  plugin->setProgram(plugin->getProgram());
  return true;
}

void PianoEditor::close() {
  closeFrame(true);
}

void PianoEditor::closeFrame(bool releaseHeldKeys) {
  opened.store(false, std::memory_order_release);
  if (frame != nullptr) {
    // A key held when the window goes would never hear its release.
    if (releaseHeldKeys) frame->releaseMouse();
    // The controls of the hidden page belong to the editor, the others to
    // the frame, which forgets them when it goes.
    forEachControl([this](CControl* c) {
      if (!frame->isChild(c)) c->forget();
    });
  }
  AEffGUIEditor::close();
  bassSlider = volSlider = nullptr;
  for (auto*& s : voicingSwitches) s = nullptr;
  for (auto*& k : keys) k = nullptr;
  phaserSwitch = chorusSwitch = reverbSwitch = nullptr;
  for (auto*& k : phaserKnobs) k = nullptr;
  for (auto*& k : chorusKnobs) k = nullptr;
  for (auto*& k : reverbKnobs) k = nullptr;
  toPage1 = toPage0 = page1Background = nullptr;
}

CControl* PianoEditor::controlOf(int32_t index) const {
  switch (index) {
    case piano::kVolume:
      return volSlider;
    case piano::kBass:
      return bassSlider;
    case piano::kChorus:
      return chorusSwitch;
    case piano::kChorusSpeed:
    case piano::kChorusDepth:
      return chorusKnobs[index - piano::kChorusSpeed];
    case piano::kPhaser:
      return phaserSwitch;
    case piano::kPhaserSpeed:
    case piano::kPhaserDepth:
      return phaserKnobs[index - piano::kPhaserSpeed];
    case piano::kReverb:
      return reverbSwitch;
    default:
      if (index >= 0 && index < kNumVoicingSwitches) return voicingSwitches[index];
      if (index >= piano::kReverbDepth && index < piano::kNumParams)
        return reverbKnobs[index - piano::kReverbDepth];
      return nullptr;
  }
}

void PianoEditor::setParameter(int32_t index, float value) {
  if (!opened.load(std::memory_order_acquire)) return;
  if (deferredFromOtherThread(index, value)) return;
  if (CControl* c = controlOf(index)) {
    // The plug-in's live value, not the one handed over: a value from the
    // audio thread applied at idle must not undo a newer change made here
    // in the meantime. For a change made on this thread the two are equal.
    const float live = plugin->getParameter(index);
    c->setValue(shown(index, live));
  }
  postUpdate();
}

void PianoEditor::valueChanged(CDrawContext* context, CControl* control) {
  const int32_t tag = control->getTag();
  const float v = control->getValue();
  if (tag >= kFirstKeyTag && tag <= kLastKeyTag) {
    plugin->setParameterAutomated(tag, v);
    return;
  }
  if (tag == kToPage0Tag || tag == kToPage1Tag) {
    // The page changes when the button is let go.
    if (v == 0.0f) showPage(context, tag == kToPage1Tag ? 1 : 0);
    return;
  }
  if (tag < 0 || tag >= piano::kNumParams) return;
  plugin->setParameterAutomated(tag, isInverted(tag) ? 1.0f - v : v);
  control->update(context);
}

void PianoEditor::showPage(CDrawContext* context, int32_t page) {
  if (frame == nullptr) return;
  forEachControl([this](CControl* c) { frame->removeView(c, false); });
  auto add = [this](CControl* c) {
    if (c) frame->addView(c);
  };
  if (page == 0) {
    for (int32_t i = 0; i < kNumKeys; ++i) add(keys[keyAddOrder(i)]);
    add(bassSlider);
    add(volSlider);
    for (CMovieButton* s : voicingSwitches) add(s);
    add(reverbSwitch);
    add(phaserSwitch);
    add(chorusSwitch);
    add(toPage1);
  } else if (page == 1) {
    add(page1Background);
    add(phaserKnobs[0]);
    add(phaserKnobs[1]);
    add(chorusKnobs[0]);
    add(chorusKnobs[1]);
    add(reverbKnobs[0]);
    add(reverbKnobs[1]);
    add(reverbKnobs[2]);
    add(toPage0);
    add(reverbKnobs[3]);
    add(reverbKnobs[4]);
  }
  frame->drawRect(context, CRect(0, 0, kEditorWidth, kEditorHeight));
}
