#pragma once

// Base of the editors drawn with our editor kit (platform/gui): the editor
// rectangle, the frame, idle drawing and the hand-over of parameter values
// that arrive on other threads.
//
// A derived editor loads its background in its constructor and sets `rect`
// from its size; open() calls AEffGUIEditor::open, loads its bitmaps, builds
// `frame` (CFrame with the host's window and this editor) and its controls,
// and returns true; close() deletes the frame through AEffGUIEditor::close.
//
// Threads. The host opens, idles and closes the editor on its user-interface
// thread (the thread that called open). setParameter may also come from the
// audio thread or an automation thread; a derived setParameter starts with
//
//   if (!opened) return;                                  // std::atomic<bool>
//   if (deferredFromOtherThread(index, value)) return;
//
// so that calls from other threads only store the value (lock-free, without
// allocating) and mark an update; idle() then calls setParameter again with
// the latest value of each index, on the user-interface thread, where the
// controls may be touched. No control is touched by any other thread.

#include <atomic>
#include <thread>

#include "AEffEditor.h"
#include "ParameterSlots.h"

class CBitmap;
class CFrame;

class AEffGUIEditor : public AEffEditor {
 public:
  // Parameter indices 0 .. kDeferredIndices - 1 can be handed over from other
  // threads; others from those threads are dropped.
  static constexpr int32_t kDeferredIndices = 2048;

  explicit AEffGUIEditor(AudioEffect* effect);
  ~AEffGUIEditor() override;

  bool getRect(ERect** rect) override;
  bool open(void* ptr) override;
  // Deletes the frame, if there still is one.
  void close() override;
  bool isOpen() override { return frame != nullptr; }
  // Applies values handed over from other threads, reads the window's events
  // and draws what changed.
  void idle() override;
  // Any thread: the next idle() draws the controls that changed.
  virtual void postUpdate();
  bool updatePending() const { return updatePending_.load(std::memory_order_relaxed); }

  CFrame* getFrame() const { return frame; }
  // The requests of EditorExtension.h.
  intptr_t vendorSpecific(int32_t index, intptr_t value, void* ptr, float opt) override;

 protected:
  // True (and the value kept for the next idle) when called on a thread
  // other than the one that opened the editor.
  bool deferredFromOtherThread(int32_t index, float value);
  // For open(): builds `frame` the size of `background` in the host's window
  // `ptr` (null: a frame in memory only), with `background` behind the
  // controls. False when the window cannot be reached (no display): the
  // frame exists but shows nothing, and the editor should close.
  bool openFrame(void* ptr, CBitmap* background);

  ERect rect{};
  CFrame* frame = nullptr;

 private:
  std::atomic<bool> updatePending_{false};
  std::atomic<std::thread::id> uiThread_{};
  rt::ParameterSlots deferred_{kDeferredIndices};
};
