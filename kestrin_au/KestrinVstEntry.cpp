// The bundle's component entries: the instrument and its view.

#include "ComponentEntryPoint.h"
#include "KestrinVst.h"
#include "KestrinVstView.h"

extern "C" __attribute__((visibility("default"))) ComponentResult KestrinVstEntry(
    ComponentParameters* params, void* storage) {
  return ComponentEntryPoint<KestrinVst>::Dispatch(params, storage);
}

extern "C" __attribute__((visibility("default"))) ComponentResult KestrinVstViewEntry(
    ComponentParameters* params, void* storage) {
  return ComponentEntryPoint<KestrinVstView>::Dispatch(params, storage);
}
