#pragma once

// A view built from its bundle's resources: the layout file "gui.xml", the
// background "AUBackground.png", the image "about.png" and whatever images
// the layout names, all in the bundle's resources folder, found through the
// bundle identifier the subclass gives. Each control of the layout is bound
// to the unit's parameter of the id it names: moving the control sets the
// parameter (and tells the other listeners), and parameter changes move the
// control through the parameter listeners. A missing or malformed resource
// makes the view's creation fail; the unit is not affected.
//
// Layout ("gui.xml"):
//
//   <gui width="W" height="H">
//     <slider param="ID" x= y= w= h= label="TEXT"/>   vertical fader
//     <knob   param="ID" x= y= w= h= label="TEXT"/>   round knob, dragged up/down
//     <toggle param="ID" x= y= w= h= label="TEXT"/>   click: minimum <-> maximum
//     <radio  param="ID" x= y= w= h= label="TEXT"/>   click: maximum (a group's member)
//     <menu   param="ID" x= y= w= h= label="TEXT"/>   click: next value string
//     <key    param="ID" x= y= w= h= black="0|1"/>     held: maximum, released: minimum
//     <image  file="NAME.png" x= y=/>
//   </gui>
//
// The view draws through the editor kit (platform/gui): its images are kit
// bitmaps read from the bundle's files, its controls drawn with the kit's
// drawing context.
//
// Threads: everything runs on the host's user-interface thread.

#include <memory>
#include <string>
#include <vector>

#include "AUCarbonViewBase.h"
#include "ParameterListeners.h"

class CBitmap;

class CAUCarbonViewNib : public AUCarbonViewBase {
 public:
  explicit CAUCarbonViewNib(ComponentInstance instance);
  ~CAUCarbonViewNib() override;

  // Identifier of the bundle that holds the view's resources.
  virtual CFStringRef GetBundleID() = 0;
  // Reads the bundle's resources and builds the controls.
  virtual void InitWindow(CFBundleRef bundle);

  OSStatus CreateCarbonView(AudioUnit unit, Float32& width, Float32& height) override;
  void Draw(cairo_t* cr) override;
  void Mouse(QnlViewMouse kind, Float32 x, Float32 y) override;
  void Idle() override;

  // The text a menu shows: the value string whose index is the value's
  // whole steps above the minimum, else the value itself as a number (also
  // for values that are not finite or lie beyond the integers).
  static std::string MenuText(float value, float minValue, const std::vector<std::string>& strings);

  // What went wrong when the view could not be built.
  const std::string& GetError() const { return mError; }

  struct Control;

 private:
  static void ParameterChanged(void* refCon, void* object, const AudioUnitParameter* parameter,
                               AudioUnitParameterValue value);
  void SetFromControl(Control& c, float value);
  Control* Hit(float x, float y);
  void Clear();

  std::vector<std::unique_ptr<Control>> mControls;
  CBitmap* mBackground = nullptr;
  std::vector<std::pair<CBitmap*, std::pair<int, int>>> mImages;
  double mWidth = 0.0;
  double mHeight = 0.0;
  bool mReady = false;
  std::string mError;
  AUParameterListenerRef mListener = nullptr;
  Control* mTracking = nullptr;
  float mTrackStartY = 0.0f;
  float mTrackStartValue = 0.0f;
};
