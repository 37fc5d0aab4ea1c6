#pragma once

// Our stand-in for the system's component registry and the typed calls a
// host makes into an Audio Unit or its view. A component is registered with
// its description and entry routine (a host does this for each component a
// bundle's property list declares); OpenAComponent creates an instance and
// sends the open selector; every other call is one selector through the
// entry routine. The registry is process-wide and may be used from any
// thread; the calls into an instance are the instance's business.

#include <string>

#include "AudioUnitTypes.h"

struct ComponentRecord;
using Component = ComponentRecord*;

// Registers a component; returns it (or the one already registered with the
// same description and routine).
Component RegisterComponentRoutine(const ComponentDescription& desc, ComponentRoutine entry,
                                   const char* name, UInt32 version, CFBundleRef bundle);
// Removes a component; instances still open keep working.
void UnregisterComponent(Component component);
// The next component after `after` (null: from the start) matching `desc`;
// zero fields of the description match anything.
Component FindNextComponent(Component after, const ComponentDescription* desc);
ComponentResult GetComponentInfo(Component component, ComponentDescription* desc, std::string* name,
                                 UInt32* version);
CFBundleRef GetComponentBundle(Component component);

// Opens an instance; on failure returns the open's error and leaves nothing
// allocated.
ComponentResult OpenAComponent(Component component, ComponentInstance* instance);
ComponentResult CloseComponent(ComponentInstance instance);

// Inside a component: the storage the dispatcher keeps for the instance.
void* GetComponentInstanceStorage(ComponentInstance instance);
void SetComponentInstanceStorage(ComponentInstance instance, void* storage);
Component GetComponentFromInstance(ComponentInstance instance);
// Whether the instance is open (not yet closed).
bool QnlComponentInstanceIsOpen(ComponentInstance instance);

// Sends one selector with its arguments (pointers to the values).
ComponentResult CallComponentDispatch(ComponentInstance instance, SInt16 selector, int count,
                                      void* const* args);

// Typed calls.
ComponentResult AudioUnitInitialize(AudioUnit unit);
ComponentResult AudioUnitUninitialize(AudioUnit unit);
ComponentResult AudioUnitGetPropertyInfo(AudioUnit unit, AudioUnitPropertyID id,
                                         AudioUnitScope scope, AudioUnitElement element,
                                         UInt32* size, Boolean* writable);
ComponentResult AudioUnitGetProperty(AudioUnit unit, AudioUnitPropertyID id, AudioUnitScope scope,
                                     AudioUnitElement element, void* data, UInt32* size);
ComponentResult AudioUnitSetProperty(AudioUnit unit, AudioUnitPropertyID id, AudioUnitScope scope,
                                     AudioUnitElement element, const void* data, UInt32 size);
ComponentResult AudioUnitGetParameter(AudioUnit unit, AudioUnitParameterID id, AudioUnitScope scope,
                                      AudioUnitElement element, AudioUnitParameterValue* value);
ComponentResult AudioUnitSetParameter(AudioUnit unit, AudioUnitParameterID id, AudioUnitScope scope,
                                      AudioUnitElement element, AudioUnitParameterValue value,
                                      UInt32 bufferOffset);
ComponentResult AudioUnitReset(AudioUnit unit, AudioUnitScope scope, AudioUnitElement element);
ComponentResult AudioUnitRender(AudioUnit unit, AudioUnitRenderActionFlags* flags,
                                const AudioTimeStamp* time, UInt32 bus, UInt32 frames,
                                AudioBufferList* data);
ComponentResult MusicDeviceMIDIEvent(AudioUnit unit, UInt32 status, UInt32 data1, UInt32 data2,
                                     UInt32 offsetSampleFrame);
ComponentResult GetComponentVersion(ComponentInstance instance);
