#pragma once

// The base of an Audio Unit's editor view. A host opens the view component,
// then creates the view for one unit; our hosts have no window system of
// the Mac kind, so the view draws offscreen into a cairo context the host
// gives it, takes mouse events in view pixels and delivers parameter
// changes to its controls when the host idles it.

#include <cairo.h>

#include "AudioUnitTypes.h"

enum QnlViewMouse : SInt32 { kQnlMouseDown = 0, kQnlMouseDrag = 1, kQnlMouseUp = 2 };

class AUCarbonViewBase {
 public:
  explicit AUCarbonViewBase(ComponentInstance instance) : mInstance(instance) {}
  virtual ~AUCarbonViewBase() = default;
  AUCarbonViewBase(const AUCarbonViewBase&) = delete;
  AUCarbonViewBase& operator=(const AUCarbonViewBase&) = delete;

  virtual void PostConstructor() {}
  virtual void PreDestructor() {}

  // Builds the view for `unit`; gives its size. An error leaves no view.
  virtual OSStatus CreateCarbonView(AudioUnit unit, Float32& width, Float32& height) = 0;
  // Draws the whole view at (0, 0) in view pixels.
  virtual void Draw(cairo_t* cr) = 0;
  virtual void Mouse(QnlViewMouse kind, Float32 x, Float32 y) = 0;
  // Delivers pending parameter changes to the controls.
  virtual void Idle() = 0;

  AudioUnit GetEditAudioUnit() const { return mEditAudioUnit; }
  ComponentInstance GetComponentInstance() const { return mInstance; }

  static ComponentResult ComponentEntryDispatch(ComponentParameters* params,
                                                AUCarbonViewBase* view);

 protected:
  ComponentInstance mInstance;
  AudioUnit mEditAudioUnit = nullptr;
};
