#include "AEffEditor.h"

#include "AudioEffect.h"

AEffEditor::AEffEditor(AudioEffect* effect) : effect(effect) {
  if (effect) effect->setEditor(this);
}

AEffEditor::~AEffEditor() {
  // An editor deleted before its plug-in (a derived constructor that failed,
  // say) detaches itself, so the plug-in does not delete it a second time.
  if (effect && effect->getEditor() == this) effect->setEditor(nullptr);
}

bool AEffEditor::getRect(ERect** rect) {
  if (rect) *rect = nullptr;
  return false;
}

bool AEffEditor::open(void* ptr) {
  systemWindow = ptr;
  return true;
}

void AEffEditor::close() {
  systemWindow = nullptr;
}
