#pragma once

// The bitmap resources of a plug-in library: PNG images by resource number,
// embedded in the library and found by CBitmap.
//
// A product's resources are generated at build time and compiled into its
// library by the CMake function qnl_add_bitmap_resources (cmake/Resources.cmake):
//
//   qnl_add_bitmap_resources(MyPlugin          # the library that embeds them
//     GENERATOR my-artwork                     # executable: my-artwork OUTDIR
//     IDS 128 129 130)                         # writes OUTDIR/128.png ...
//
// The generated source holds one BitmapResource per number and registers
// its table when the library is loaded, through a static
// BitmapResourceRegistration. Tests may register tables of their own the
// same way. Each library has its own registry (the kit is linked into every
// plug-in and its symbols are hidden), so two plug-ins never see each
// other's bitmaps.

#include <cstddef>
#include <cstdint>

namespace qnl::gui {

struct BitmapResource {
  int32_t id;
  const unsigned char* png;
  std::size_t size;
};

// Adds a table (which must outlive every lookup). Tables registered later
// win over earlier ones for the same number. At most kMaxTables tables;
// further ones are ignored (false).
bool registerBitmapResources(const BitmapResource* table, std::size_t count);
// Removes a table registered before (tests).
void unregisterBitmapResources(const BitmapResource* table);
// The resource with this number, or null.
const BitmapResource* findBitmapResource(int32_t id);

constexpr std::size_t kMaxTables = 16;

struct BitmapResourceRegistration {
  BitmapResourceRegistration(const BitmapResource* table, std::size_t count) {
    registerBitmapResources(table, count);
  }
};

}  // namespace qnl::gui
