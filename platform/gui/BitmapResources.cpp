/*
 * Keeps a fixed list of resource tables in registration order and searches it newest first. Only
 * pointers are stored, and a lookup returns a pointer into the caller's own table.
 */
#include "BitmapResources.h"

namespace qnl::gui {
namespace {

struct Table {
  const BitmapResource* entries = nullptr;
  std::size_t count = 0;
};

// Filled while the library loads (static registrations) or by tests on the
// user-interface thread.
Table tables[kMaxTables];
// Set before dynamic initialisation, so registrations from static constructors in other files find
// a valid count whatever their order.
std::size_t tableCount = 0;

}  // namespace

bool registerBitmapResources(const BitmapResource* table, std::size_t count) {
  if (table == nullptr || tableCount >= kMaxTables) return false;
  tables[tableCount++] = {table, count};
  return true;
}

void unregisterBitmapResources(const BitmapResource* table) {
  std::size_t out = 0;
  // Closes the gap while keeping the order, which decides which table wins.
  for (std::size_t i = 0; i < tableCount; ++i)
    if (tables[i].entries != table) tables[out++] = tables[i];
  for (std::size_t i = out; i < tableCount; ++i) tables[i] = {};
  tableCount = out;
}

const BitmapResource* findBitmapResource(int32_t id) {
  for (std::size_t t = tableCount; t-- > 0;)
    for (std::size_t i = 0; i < tables[t].count; ++i)
      if (tables[t].entries[i].id == id) return &tables[t].entries[i];
  return nullptr;
}

}  // namespace qnl::gui
