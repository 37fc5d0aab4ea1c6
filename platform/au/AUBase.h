#pragma once

// The base of every Audio Unit of this project: scopes and elements with
// their parameters, initialisation, properties, parameter info and value
// strings, the class-info state, custom views and the render entry.
//
// Threads: parameters may be set and read from any thread (AUElement).
// Initialize, Uninitialize, properties and state belong to the host's
// control thread; Render to its render thread. A host does not render while
// it initialises or uninitialises the unit.

#include <memory>
#include <vector>

#include "AUElement.h"
#include "AudioUnitTypes.h"

class AUBase {
 public:
  static constexpr UInt32 kDefaultMaxFramesPerSlice = 1156;
  static constexpr UInt32 kLargestMaxFramesPerSlice = 1u << 16;
  static constexpr Float64 kDefaultSampleRate = 44100.0;
  static constexpr Float64 kLowestSampleRate = 1000.0;
  static constexpr Float64 kHighestSampleRate = 768000.0;

  AUBase(ComponentInstance instance, UInt32 numInputs, UInt32 numOutputs, UInt32 numGroups = 0,
         UInt32 numParts = 0);
  virtual ~AUBase();
  AUBase(const AUBase&) = delete;
  AUBase& operator=(const AUBase&) = delete;

  // Run by the component dispatcher right after construction and before
  // deletion.
  virtual void PostConstructor() {}
  virtual void PreDestructor() {}

  // Creates the elements of every scope (once; later calls do nothing).
  void CreateElements();
  // Null for a scope or element that does not exist.
  AUElement* GetElement(AudioUnitScope scope, AudioUnitElement element) const;
  AUElement* Globals() const { return GetElement(kAudioUnitScope_Global, 0); }
  UInt32 GetNumberOfElements(AudioUnitScope scope) const;
  ComponentInstance GetComponentInstance() const { return instance_; }

  // Initialisation.
  ComponentResult DoInitialize();
  void DoCleanup();
  bool IsInitialized() const { return initialized_; }
  virtual ComponentResult Initialize();
  virtual void Cleanup() {}
  virtual ComponentResult Reset(AudioUnitScope scope, AudioUnitElement element);
  virtual ComponentResult Version() { return 0; }

  // Properties. `data` of GetProperty has the size GetPropertyInfo gives.
  virtual ComponentResult GetPropertyInfo(AudioUnitPropertyID id, AudioUnitScope scope,
                                          AudioUnitElement element, UInt32& size,
                                          Boolean& writable);
  virtual ComponentResult GetProperty(AudioUnitPropertyID id, AudioUnitScope scope,
                                      AudioUnitElement element, void* data);
  virtual ComponentResult SetProperty(AudioUnitPropertyID id, AudioUnitScope scope,
                                      AudioUnitElement element, const void* data, UInt32 size);

  // Parameters. In the global scope only the ids whose info the unit gives
  // are parameters: GetParameter and SetParameter refuse the others.
  virtual ComponentResult GetParameter(AudioUnitParameterID id, AudioUnitScope scope,
                                       AudioUnitElement element, AudioUnitParameterValue& value);
  virtual ComponentResult SetParameter(AudioUnitParameterID id, AudioUnitScope scope,
                                       AudioUnitElement element, AudioUnitParameterValue value,
                                       UInt32 bufferOffset);
  virtual ComponentResult GetParameterInfo(AudioUnitScope scope, AudioUnitParameterID id,
                                           AudioUnitParameterInfo& info);
  // A null `out` asks only whether the unit has value strings.
  virtual ComponentResult GetParameterValueStrings(AudioUnitScope scope, AudioUnitParameterID id,
                                                   CFArrayRef* out);
  // The global parameters: every id of the global element whose info the
  // unit gives, in id order.
  std::vector<AudioUnitParameterID> GetGlobalParameterList();
  // Whether the unit gives the info of global parameter `id`.
  bool IsGlobalParameter(AudioUnitParameterID id);

  // Sets the info's CFString name and its flag, and copies the name as UTF-8
  // into the info's text name (cut to fit, always terminated).
  static void FillInParameterName(AudioUnitParameterInfo& info, CFStringRef name);

  // Views.
  virtual int GetNumCustomUIComponents() { return 0; }
  virtual void GetUIComponentDescs(ComponentDescription* /*descs*/) {}

  virtual bool SupportsTail() { return false; }
  virtual Float64 GetTailTime() { return 0.0; }

  // State: a dictionary with the unit's description and every global
  // parameter value. RestoreState checks the whole dictionary before it
  // changes anything, writes the values straight into the global element
  // (never through SetParameter) and notifies each restored parameter.
  virtual ComponentResult SaveState(CFPropertyListRef* out);
  virtual ComponentResult RestoreState(CFPropertyListRef state);

  // Render entry: checks the call, then Render.
  ComponentResult DoRender(AudioUnitRenderActionFlags& flags, const AudioTimeStamp& time,
                           UInt32 bus, UInt32 frames, AudioBufferList* data);
  virtual ComponentResult Render(AudioUnitRenderActionFlags& flags, const AudioTimeStamp& time,
                                 UInt32 frames, AudioBufferList& data);

  Float64 GetSampleRate() const { return sampleRate_.load(std::memory_order_relaxed); }
  UInt32 GetMaxFramesPerSlice() const { return maxFrames_; }

  // The description the unit was registered with (zeros when unknown).
  ComponentDescription GetComponentDescription() const;

  // Selector dispatch for the Audio Unit selectors.
  static ComponentResult ComponentEntryDispatch(ComponentParameters* params, AUBase* unit);

 protected:
  // Makes the element of a scope; the instrument base makes its groups.
  virtual std::unique_ptr<AUElement> CreateElement(AudioUnitScope scope, AudioUnitElement index);

 private:
  struct Scope {
    std::vector<std::unique_ptr<AUElement>> elements;
  };
  Scope* GetScope(AudioUnitScope scope);
  const Scope* GetScope(AudioUnitScope scope) const;

  ComponentInstance instance_;
  UInt32 counts_[5];
  Scope scopes_[5];
  bool elementsCreated_ = false;
  bool initialized_ = false;
  std::atomic<Float64> sampleRate_{kDefaultSampleRate};
  UInt32 maxFrames_ = kDefaultMaxFramesPerSlice;
};
