/*
 * Keeps a process-wide list of registered components and turns calls on an open instance into
 * selectors sent to the component's entry routine. Registration yields a handle, opening it
 * creates an instance record and sends the open selector, and closing sends the close selector and
 * frees the record. In between, the typed calls pack pointers to their arguments and go through
 * CallComponentDispatch, which hands the routine the instance's storage. One mutex guards the
 * component list and the set of open instances; it is not held while an entry routine runs.
 */
#include "Components.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <new>
#include <set>
#include <vector>

struct ComponentRecord {
  ComponentDescription desc;
  ComponentRoutine entry;
  std::string name;
  UInt32 version;
  CFBundleRef bundle;
};

struct ComponentInstanceRecord {
  ComponentRecord component;  // a copy: the instance outlives an unregistration
  // The handle the instance was opened from, kept as an identity. After an unregistration it
  // points to a freed record, so compare it with the list before following it, as GetComponentInfo
  // and GetComponentBundle do.
  Component registered;
  // Null until the component sets it while handling the open selector; CallComponentDispatch
  // refuses the instance as long as it is null.
  void* storage = nullptr;
};

namespace {

struct Registry {
  std::mutex mutex;
  // Held by pointer because a Component handle is the record's address, which must not move when
  // the vector grows.
  std::vector<std::unique_ptr<ComponentRecord>> components;
  std::set<ComponentInstance> open;
};

Registry& registry() {
  // Allocated once and not deleted, so the registry can still be used by code that runs during
  // static destruction.
  static auto* r = new Registry();
  return *r;
}

bool matches(OSType want, OSType have) {
  return want == 0 || want == have;
}

}  // namespace

bool QnlComponentInstanceIsOpen(ComponentInstance instance) {
  Registry& r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  return r.open.count(instance) != 0;
}

Component RegisterComponentRoutine(const ComponentDescription& desc, ComponentRoutine entry,
                                   const char* name, UInt32 version, CFBundleRef bundle) {
  if (entry == nullptr) return nullptr;
  Registry& r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  // The key is the routine plus type, subtype and manufacturer. A repeated registration gets the
  // existing handle, and its name, version and bundle are ignored.
  for (const auto& c : r.components) {
    if (c->entry == entry && c->desc.componentType == desc.componentType &&
        c->desc.componentSubType == desc.componentSubType &&
        c->desc.componentManufacturer == desc.componentManufacturer)
      return c.get();
  }
  r.components.push_back(std::make_unique<ComponentRecord>(
      ComponentRecord{desc, entry, name != nullptr ? name : "", version, bundle}));
  return r.components.back().get();
}

void UnregisterComponent(Component component) {
  Registry& r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  std::erase_if(r.components, [component](const auto& c) { return c.get() == component; });
}

Component FindNextComponent(Component after, const ComponentDescription* desc) {
  Registry& r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  // The search starts right behind the record equal to `after`. If `after` is no longer
  // registered, nothing sets `started` and the result is null.
  bool started = after == nullptr;
  for (const auto& c : r.components) {
    if (!started) {
      started = c.get() == after;
      continue;
    }
    if (desc == nullptr || (matches(desc->componentType, c->desc.componentType) &&
                            matches(desc->componentSubType, c->desc.componentSubType) &&
                            matches(desc->componentManufacturer, c->desc.componentManufacturer)))
      return c.get();
  }
  return nullptr;
}

ComponentResult GetComponentInfo(Component component, ComponentDescription* desc, std::string* name,
                                 UInt32* version) {
  Registry& r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  const auto it = std::find_if(r.components.begin(), r.components.end(),
                               [component](const auto& c) { return c.get() == component; });
  if (it == r.components.end()) return badComponentInstance;
  // Each output is optional. The values are copied under the lock, so they stay valid if the
  // component is unregistered later.
  if (desc != nullptr) *desc = (*it)->desc;
  if (name != nullptr) *name = (*it)->name;
  if (version != nullptr) *version = (*it)->version;
  return noErr;
}

// Null means either an unknown component or one registered without a bundle.
CFBundleRef GetComponentBundle(Component component) {
  Registry& r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  for (const auto& c : r.components)
    if (c.get() == component) return c->bundle;
  return nullptr;
}

ComponentResult OpenAComponent(Component component, ComponentInstance* out) {
  if (out == nullptr) return paramErr;
  *out = nullptr;
  ComponentRecord copy;
  {
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    const auto it = std::find_if(r.components.begin(), r.components.end(),
                                 [component](const auto& c) { return c.get() == component; });
    if (it == r.components.end()) return badComponentInstance;
    // Copying the record lets the lock go before the entry routine runs. The mutex is not
    // recursive, so a routine that used the registry while it was held would deadlock, and the
    // copy survives an unregistration in the meantime.
    copy = **it;
  }
  auto* instance = new (std::nothrow) ComponentInstanceRecord{copy, component, nullptr};
  if (instance == nullptr) return memFullErr;
  ComponentInstance ci = instance;
  void* args[1] = {&ci};
  // The second field holds the number of arguments, not their size in bytes. The one argument is
  // the address of the handle, which the routine reads to learn its instance.
  ComponentParameters p{0, 1, kComponentOpenSelect, {}};
  p.params[0] = args[0];
  const ComponentResult result = copy.entry(&p, nullptr);
  if (result != noErr) {
    delete instance;
    return result;
  }
  {
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    // Added only after the open selector succeeded, so QnlComponentInstanceIsOpen answers false
    // while the component is still being constructed.
    r.open.insert(instance);
  }
  *out = instance;
  return noErr;
}

ComponentResult CloseComponent(ComponentInstance instance) {
  if (instance == nullptr) return badComponentInstance;
  {
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    // Erasing first claims the instance: of two closes, even from different threads, one goes on
    // and the other gets the error without touching the record.
    if (r.open.erase(instance) == 0) return badComponentInstance;
  }
  ComponentInstance ci = instance;
  ComponentParameters p{0, 1, kComponentCloseSelect, {}};
  p.params[0] = &ci;
  const ComponentResult result = instance->component.entry(&p, instance->storage);
  // Deleted only after the routine returns, since the routine may still write the instance's
  // storage while closing. The record goes even when the close selector reports an error.
  delete instance;
  return result;
}

void* GetComponentInstanceStorage(ComponentInstance instance) {
  return instance != nullptr ? instance->storage : nullptr;
}

void SetComponentInstanceStorage(ComponentInstance instance, void* storage) {
  if (instance != nullptr) instance->storage = storage;
}

Component GetComponentFromInstance(ComponentInstance instance) {
  return instance != nullptr ? instance->registered : nullptr;
}

ComponentResult CallComponentDispatch(ComponentInstance instance, SInt16 selector, int count,
                                      void* const* args) {
  // Only null is caught here; the open set is not consulted, so the caller must not pass an
  // instance already closed.
  if (instance == nullptr || instance->storage == nullptr) return badComponentInstance;
  if (count < 0 || count > ComponentParameters::kMaxParams) return paramErr;
  ComponentParameters p{0, static_cast<UInt8>(count), selector, {}};
  for (int i = 0; i < count; ++i) p.params[i] = args[i];
  return instance->component.entry(&p, instance->storage);
}

namespace {
template <class... A>
ComponentResult call(ComponentInstance ci, SInt16 selector, A*... args) {
  void* const list[] = {static_cast<void*>(args)..., nullptr};
  return CallComponentDispatch(ci, selector, static_cast<int>(sizeof...(A)), list);
}
}  // namespace

ComponentResult AudioUnitInitialize(AudioUnit u) {
  return call(u, kAudioUnitInitializeSelect);
}

ComponentResult AudioUnitUninitialize(AudioUnit u) {
  return call(u, kAudioUnitUninitializeSelect);
}

ComponentResult AudioUnitGetPropertyInfo(AudioUnit u, AudioUnitPropertyID id, AudioUnitScope scope,
                                         AudioUnitElement element, UInt32* size,
                                         Boolean* writable) {
  return call(u, kAudioUnitGetPropertyInfoSelect, &id, &scope, &element, &size, &writable);
}

ComponentResult AudioUnitGetProperty(AudioUnit u, AudioUnitPropertyID id, AudioUnitScope scope,
                                     AudioUnitElement element, void* data, UInt32* size) {
  return call(u, kAudioUnitGetPropertySelect, &id, &scope, &element, &data, &size);
}

ComponentResult AudioUnitSetProperty(AudioUnit u, AudioUnitPropertyID id, AudioUnitScope scope,
                                     AudioUnitElement element, const void* data, UInt32 size) {
  // Here `size` is a value, so the routine gets a UInt32*, whereas AudioUnitGetProperty passes a
  // UInt32** in the same position.
  return call(u, kAudioUnitSetPropertySelect, &id, &scope, &element, &data, &size);
}

ComponentResult AudioUnitGetParameter(AudioUnit u, AudioUnitParameterID id, AudioUnitScope scope,
                                      AudioUnitElement element, AudioUnitParameterValue* value) {
  return call(u, kAudioUnitGetParameterSelect, &id, &scope, &element, &value);
}

ComponentResult AudioUnitSetParameter(AudioUnit u, AudioUnitParameterID id, AudioUnitScope scope,
                                      AudioUnitElement element, AudioUnitParameterValue value,
                                      UInt32 offset) {
  return call(u, kAudioUnitSetParameterSelect, &id, &scope, &element, &value, &offset);
}

ComponentResult AudioUnitReset(AudioUnit u, AudioUnitScope scope, AudioUnitElement element) {
  return call(u, kAudioUnitResetSelect, &scope, &element);
}

ComponentResult AudioUnitRender(AudioUnit u, AudioUnitRenderActionFlags* flags,
                                const AudioTimeStamp* time, UInt32 bus, UInt32 frames,
                                AudioBufferList* data) {
  return call(u, kAudioUnitRenderSelect, &flags, &time, &bus, &frames, &data);
}

ComponentResult MusicDeviceMIDIEvent(AudioUnit u, UInt32 status, UInt32 data1, UInt32 data2,
                                     UInt32 offset) {
  return call(u, kMusicDeviceMIDIEventSelect, &status, &data1, &data2, &offset);
}

ComponentResult GetComponentVersion(ComponentInstance u) {
  return call(u, kComponentVersionSelect);
}
