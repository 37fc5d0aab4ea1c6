#pragma once

// Drives a loaded plug-in's editor without a window: open it in memory, idle
// it, send it mouse events, read its control values and take its picture
// (the editor requests of EditorExtension.h), and save a picture as PNG.
//
//   qnl::host::EditorDriver editor(*plugin);
//   if (!editor.open()) ...;             // effEditOpen with no window
//   editor.click(301, 200);              // press and release
//   editor.drag(55, 215, 55, 190);       // press, moves, release
//   auto v = editor.controlValue(1012);  // nullopt: no such control
//   editor.savePng("editor.png", error);
//
// Everything runs on the calling thread, which counts as the host's
// user-interface thread. The driver closes the editor it opened when it is
// destroyed.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "PluginHost.h"

namespace qnl::host {

struct EditorImage {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint32_t> pixels;  // 0x00RRGGBB, row by row
  uint32_t at(int32_t x, int32_t y) const {
    return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                  static_cast<std::size_t>(x)];
  }
};

class EditorDriver {
 public:
  explicit EditorDriver(LoadedPlugin& plugin) : plugin_(plugin) {}
  ~EditorDriver();
  EditorDriver(const EditorDriver&) = delete;
  EditorDriver& operator=(const EditorDriver&) = delete;

  bool hasEditor() const;
  // The editor rectangle (effEditGetRect): width and height, or nullopt.
  std::optional<std::pair<int32_t, int32_t>> size();
  // effEditOpen with `window` (null: in memory); true when the editor opened.
  bool open(void* window = nullptr);
  void close();
  bool isOpen() const { return open_; }
  void idle();

  // Mouse at editor pixels; `modifiers` adds Shift (8), Control (16), Alt (32).
  bool press(int32_t x, int32_t y, int32_t modifiers = 0);
  bool move(int32_t x, int32_t y, int32_t modifiers = 0);
  bool release(int32_t x, int32_t y, int32_t modifiers = 0);
  bool click(int32_t x, int32_t y, int32_t modifiers = 0);
  // Press at (x0, y0), moves one pixel step at a time to (x1, y1), release.
  bool drag(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t modifiers = 0);

  std::optional<float> controlValue(int32_t tag);
  std::optional<EditorImage> capture();
  // Writes the editor's picture; false with `error` on failure.
  bool savePng(const std::string& path, std::string& error);

  static bool writePng(const EditorImage& image, const std::string& path, std::string& error);

 private:
  bool mouse(int32_t type, int32_t x, int32_t y, int32_t buttons);

  LoadedPlugin& plugin_;
  bool open_ = false;
};

}  // namespace qnl::host
