#pragma once

// Test host for Audio Unit bundles built on our layer (platform/au).
//
// AuBundle opens a bundle folder (Contents/Info.plist, Contents/Linux/<exe>,
// Contents/Resources), loads its module and registers each component its
// property list declares with the component registry. AuInstance opens an
// instrument component and drives it: sample rate, slice size, initialise,
// parameters with their info and value strings, MIDI with sample offsets,
// renders into one or two (or more) buffers it owns, and the class-info
// state. AuView opens a view component for an instance, draws it offscreen
// with cairo, takes mouse clicks and saves PNGs.

#include <cairo.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "AudioUnitTypes.h"
#include "Components.h"

namespace qnl::host {

class AuBundle {
 public:
  static std::unique_ptr<AuBundle> open(const std::string& path, std::string& error);
  ~AuBundle();
  AuBundle(const AuBundle&) = delete;
  AuBundle& operator=(const AuBundle&) = delete;

  const std::string& identifier() const { return identifier_; }
  CFBundleRef bundle() const { return bundle_; }
  // The components the property list declares, in its order. They stay
  // registered, and the module loaded, for the life of the process (opening
  // the bundle again finds the same ones).
  const std::vector<Component>& components() const { return components_; }
  // The first component of this type (and subtype and maker, when not 0).
  Component find(const ComponentDescription& desc) const;
  Component instrument() const;

 private:
  AuBundle() = default;
  void* module_ = nullptr;
  CFBundleRef bundle_ = nullptr;
  std::string identifier_;
  std::vector<Component> components_;
};

class AuInstance {
 public:
  // Opens the component; nullptr with `error` (and `status`) on failure.
  static std::unique_ptr<AuInstance> open(Component component, std::string& error,
                                          OSStatus* status = nullptr);
  ~AuInstance();
  AuInstance(const AuInstance&) = delete;
  AuInstance& operator=(const AuInstance&) = delete;

  AudioUnit unit() const { return unit_; }
  Component component() const { return component_; }

  OSStatus setSampleRate(double rate);
  OSStatus setMaximumFramesPerSlice(UInt32 frames);
  OSStatus initialize();
  OSStatus uninitialize();
  OSStatus reset();
  // Sample rate, slice size (buffers are sized for it), then initialise.
  OSStatus start(double rate, UInt32 maxFrames);
  UInt32 version() const;

  OSStatus setParameter(AudioUnitParameterID id, float value,
                        AudioUnitScope scope = kAudioUnitScope_Global, UInt32 element = 0);
  std::optional<float> parameter(AudioUnitParameterID id,
                                 AudioUnitScope scope = kAudioUnitScope_Global) const;
  std::vector<AudioUnitParameterID> parameterList() const;
  OSStatus parameterInfo(AudioUnitParameterID id, AudioUnitParameterInfo& info,
                         AudioUnitScope scope = kAudioUnitScope_Global) const;
  // The value strings, or the status when there are none.
  OSStatus valueStrings(AudioUnitParameterID id, std::vector<std::string>& out,
                        AudioUnitScope scope = kAudioUnitScope_Global) const;
  // The parameter's value as its value string (for indexed parameters that
  // have them) or as a number.
  std::string valueText(AudioUnitParameterID id) const;

  OSStatus midi(uint8_t status, uint8_t data1, uint8_t data2, UInt32 offset = 0);
  // Renders `frames` frames into `buffers` buffers the instance owns (they
  // hold at least the slice size given to start; more frames are refused by
  // the unit). Buffers are filled with a marker first, so a test sees what
  // the unit wrote.
  OSStatus render(UInt32 frames, UInt32 buffers = 2);
  const float* output(UInt32 buffer) const;
  UInt32 bufferFrames() const { return bufferFrames_; }

  // Class-info state; the caller releases the result.
  CFPropertyListRef saveState(OSStatus* status = nullptr) const;
  OSStatus restoreState(CFPropertyListRef state);

  std::vector<ComponentDescription> viewDescriptions() const;

 private:
  AuInstance() = default;
  Component component_ = nullptr;
  AudioUnit unit_ = nullptr;
  UInt32 bufferFrames_ = 0;
  std::vector<std::vector<float>> buffers_;
  double sampleTime_ = 0.0;
};

class AuView {
 public:
  // Opens the view component and creates the view for `unit`.
  static std::unique_ptr<AuView> open(Component viewComponent, AudioUnit unit, std::string& error,
                                      OSStatus* status = nullptr);
  ~AuView();
  AuView(const AuView&) = delete;
  AuView& operator=(const AuView&) = delete;

  int width() const { return width_; }
  int height() const { return height_; }
  // Delivers pending parameter changes to the controls.
  void idle();
  void mouseDown(float x, float y);
  void mouseDrag(float x, float y);
  void mouseUp(float x, float y);
  void click(float x, float y);
  // The view drawn into a new image surface (caller destroys it).
  cairo_surface_t* draw();
  bool savePng(const std::string& path, std::string& error);

 private:
  AuView() = default;
  ComponentInstance view_ = nullptr;
  int width_ = 0;
  int height_ = 0;
};

// "aumu" for a four-character code.
std::string osTypeToString(OSType t);
// The code of a four-character text; nullopt for any other length.
std::optional<OSType> osTypeFromString(const std::string& text);

}  // namespace qnl::host
