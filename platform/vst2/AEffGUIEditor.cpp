/*
 * Ties the life of one CFrame to opening and closing the editor, and applies parameter changes to
 * it on the user-interface thread. Values set on other threads wait in deferred_ with
 * updatePending_ raised; idle() replays them through the virtual setParameter, then lets the frame
 * draw. vendorSpecific() gives a caller the picture, mouse input and control values, and its
 * capture request runs idle() first so that the picture is current.
 */
#include "AEffGUIEditor.h"

#include <cairo.h>

#include <algorithm>
#include <cstring>

#include "CBitmap.h"
#include "CFrame.h"
#include "CView.h"
#include "Controls.h"
#include "EditorExtension.h"

AEffGUIEditor::AEffGUIEditor(AudioEffect* effect) : AEffEditor(effect) {}

AEffGUIEditor::~AEffGUIEditor() {
  delete frame;
  frame = nullptr;
}

bool AEffGUIEditor::getRect(ERect** r) {
  if (r == nullptr) return false;
  *r = &rect;
  return true;
}

bool AEffGUIEditor::open(void* ptr) {
  // Must run before a derived open() relies on deferredFromOtherThread(), which compares the
  // calling thread with this id.
  uiThread_.store(std::this_thread::get_id(), std::memory_order_relaxed);
  // Values handed over while the editor was closed are stale.
  deferred_.drain([](int32_t, float) {});
  return AEffEditor::open(ptr);
}

void AEffGUIEditor::close() {
  // The null matters as much as the delete: isOpen() and idle() test the pointer, and the
  // destructor deletes it again, which does nothing on null.
  delete frame;
  frame = nullptr;
  AEffEditor::close();
}

void AEffGUIEditor::postUpdate() {
  updatePending_.store(true, std::memory_order_relaxed);
}

bool AEffGUIEditor::deferredFromOtherThread(int32_t index, float value) {
  if (std::this_thread::get_id() == uiThread_.load(std::memory_order_relaxed)) return false;
  // The value is stored before the flag is raised, since idle() drains the slots only when it
  // finds the flag set.
  deferred_.set(index, value);
  postUpdate();
  return true;
}

void AEffGUIEditor::idle() {
  if (frame == nullptr) {
    deferred_.drain([](int32_t, float) {});
    return;
  }
  // The flag is cleared before the drain. Clearing it afterwards could wipe the mark of a value
  // that arrived during the drain.
  const bool pending = updatePending_.exchange(false, std::memory_order_relaxed);
  if (pending) deferred_.drain([this](int32_t index, float value) { setParameter(index, value); });
  // Tested again because the replayed setParameter is virtual and may have closed the editor.
  if (frame) frame->idle();
}

namespace {

// With duplicate tags the lowest view index wins; views that are not controls are skipped.
CControl* findControl(CFrame& frame, int32_t tag) {
  for (int32_t i = 0; i < frame.getNbViews(); ++i)
    if (auto* c = dynamic_cast<CControl*>(frame.getView(i)); c && c->getTag() == tag) return c;
  return nullptr;
}

}  // namespace

intptr_t AEffGUIEditor::vendorSpecific(int32_t index, intptr_t value, void* ptr, float /*opt*/) {
  if (index != kQnlEditorExtension || ptr == nullptr || frame == nullptr) return 0;
  switch (value) {
    case kQnlEditorCapture: {
      auto* image = static_cast<QnlEditorImage*>(ptr);
      idle();
      if (frame == nullptr) return 0;
      cairo_surface_t* s = frame->getSurface();
      cairo_surface_flush(s);
      const int32_t w = cairo_image_surface_get_width(s);
      const int32_t h = cairo_image_surface_get_height(s);
      // A request without a usable pixel buffer copies nothing but still gets the size below, so a
      // caller can ask for the size first and allocate afterwards. An 800 x 600 frame captured
      // into a 640 x 480 image copies the top left 640 x 480 and reports 800 x 600.
      if (image->pixels && image->width > 0 && image->height > 0 &&
          image->stride >= image->width * 4) {
        const unsigned char* src = cairo_image_surface_get_data(s);
        const int32_t srcStride = cairo_image_surface_get_stride(s);
        const int32_t cw = std::min(w, image->width);
        const int32_t ch = std::min(h, image->height);
        for (int32_t y = 0; y < ch; ++y) {
          const auto* row = reinterpret_cast<const uint32_t*>(src + y * srcStride);
          auto* out = reinterpret_cast<uint32_t*>(reinterpret_cast<unsigned char*>(image->pixels) +
                                                  static_cast<std::ptrdiff_t>(y) * image->stride);
          // Drops the top byte, alpha in cairo's ARGB32 and unused in RGB24: 0xFF102030 goes out
          // as 0x00102030.
          for (int32_t x = 0; x < cw; ++x) out[x] = row[x] & 0x00FFFFFFu;
        }
      }
      image->width = w;
      image->height = h;
      return 1;
    }
    case kQnlEditorMouse: {
      const auto* m = static_cast<const QnlEditorMouse*>(ptr);
      const CPoint where(m->x, m->y);
      if (m->type == kQnlMouseDown)
        frame->onMouseDown(where, m->buttons);
      else if (m->type == kQnlMouseMove)
        frame->onMouseMove(where, m->buttons);
      else if (m->type == kQnlMouseUp)
        frame->onMouseUp(where, m->buttons);
      else
        return 0;
      return 1;
    }
    case kQnlEditorControlValue: {
      auto* c = static_cast<QnlEditorControl*>(ptr);
      CControl* control = findControl(*frame, c->tag);
      if (control == nullptr) return 0;
      c->value = control->getValue();
      return 1;
    }
    default:
      return 0;
  }
}

bool AEffGUIEditor::openFrame(void* ptr, CBitmap* background) {
  frame = new CFrame(CRect(0, 0, background->getWidth(), background->getHeight()), ptr, this);
  if (ptr != nullptr && !frame->hasWindow()) return false;
  frame->setBackground(background);
  return true;
}
