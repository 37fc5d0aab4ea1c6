#pragma once

// Requests our editors answer beyond the VST 2.x editor opcodes, so that a
// host without a window (tests, the qnl-host tool) can look at an editor and
// use its mouse. They arrive as effVendorSpecific with index
// kQnlEditorExtension, value one of QnlEditorCommand and ptr the command's
// record; the dispatcher returns 1 when the editor did what was asked, 0
// otherwise (no editor, editor not open, unknown command). User-interface
// thread only, like the other editor opcodes.

#include <cstdint>

#include "VstInterface.h"

constexpr int32_t kQnlEditorExtension = vstFourCC('Q', 'n', 'E', 'd');

enum QnlEditorCommand : intptr_t {
  // ptr: QnlEditorImage. Draws what is pending, then copies the editor's
  // image into `pixels` (when not null) and sets width and height to the
  // editor's size.
  kQnlEditorCapture = 1,
  // ptr: QnlEditorMouse. A press, move or release at an editor pixel.
  kQnlEditorMouse = 2,
  // ptr: QnlEditorControl. The value of the first control in the editor's
  // frame with that tag (result 0 when there is none).
  kQnlEditorControlValue = 3,
};

// Pixels are 32-bit 0x00RRGGBB, `stride` bytes per row; the host's buffer
// holds `height` rows of `width` pixels at most. The editor writes at most
// that much and then sets width and height to its own size.
struct QnlEditorImage {
  int32_t width;
  int32_t height;
  int32_t stride;
  uint32_t* pixels;
};

enum QnlEditorMouseType : int32_t { kQnlMouseDown = 0, kQnlMouseMove = 1, kQnlMouseUp = 2 };

// buttons: 1 left, 2 middle, 4 right, 8 Shift, 16 Control, 32 Alt.
struct QnlEditorMouse {
  int32_t type;
  int32_t x;
  int32_t y;
  int32_t buttons;
};

struct QnlEditorControl {
  int32_t tag;
  float value;
};
