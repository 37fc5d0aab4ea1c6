#pragma once

// A plug-in as the host loads it, with its editor: the plug-in is built
// first, then the editor, which attaches itself to it. Every parameter
// change, pseudo-parameters included, reaches the editor after the plug-in,
// so that its controls follow.
//
//   class MyPluginGui final : public vst2::PluginWithEditor<MyPlugin, MyEditor> {
//    public:
//     explicit MyPluginGui(audioMasterCallback m) : PluginWithEditor(m) {}
//   };
//
// Editor's constructor takes a Plugin*. setParameter runs on any thread
// (the audio thread too, for MIDI controllers and program changes): off the
// editor's own thread its setParameter only hands the value over
// (AEffGUIEditor).

#include <cmath>
#include <cstdint>
#include <new>

#include "AEffEditor.h"
#include "VstInterface.h"

namespace vst2 {

template <class Plugin, class Editor>
class PluginWithEditor : public Plugin {
 public:
  explicit PluginWithEditor(audioMasterCallback audioMaster) : Plugin(audioMaster) {
    if (this->hasConstructionFailed()) return;
    // Without memory for the editor the plug-in is not built at all.
    try {
      new Editor(this);
    } catch (const std::bad_alloc&) {
      this->setConstructionFailed();
    }
  }

  // The editor gets the value the plug-in kept: nothing for a value that is
  // not a number, the nearest end for one out of range.
  void setParameter(int32_t index, float value) override {
    Plugin::setParameter(index, value);
    if (!std::isfinite(value)) return;
    if (index >= 0 && index < this->getNumParams()) value = this->getParameter(index);
    if (AEffEditor* e = this->getEditor()) e->setParameter(index, value);
  }
};

}  // namespace vst2
