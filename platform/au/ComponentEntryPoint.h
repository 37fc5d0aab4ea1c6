#pragma once

// The dispatcher behind a component's exported entry: the open selector
// constructs a T with the instance and keeps it as the instance's storage
// (a failure while constructing is the open's error, and nothing stays
// allocated), the close selector deletes it, and every other selector goes
// to T::ComponentEntryDispatch.

#include <new>

#include "AudioUnitTypes.h"
#include "Components.h"

template <class T>
class ComponentEntryPoint {
 public:
  static ComponentResult Dispatch(ComponentParameters* params, void* storage) {
    if (params == nullptr) return paramErr;
    T* object = static_cast<T*>(storage);
    switch (params->what) {
      case kComponentOpenSelect: {
        if (params->paramSize < 1 || params->params[0] == nullptr) return paramErr;
        ComponentInstance instance = *static_cast<ComponentInstance*>(params->params[0]);
        if (GetComponentInstanceStorage(instance) != nullptr) return noErr;  // open already
        T* made = nullptr;
        try {
          made = new T(instance);
        } catch (const std::bad_alloc&) {
          return memFullErr;
        }
        SetComponentInstanceStorage(instance, made);
        made->PostConstructor();
        return noErr;
      }
      case kComponentCloseSelect: {
        if (object == nullptr) return noErr;
        ComponentInstance instance = params->paramSize >= 1 && params->params[0] != nullptr
                                         ? *static_cast<ComponentInstance*>(params->params[0])
                                         : nullptr;
        object->PreDestructor();
        delete object;
        SetComponentInstanceStorage(instance, nullptr);
        return noErr;
      }
      default:
        if (object == nullptr) return badComponentInstance;
        return T::ComponentEntryDispatch(params, object);
    }
  }
};
