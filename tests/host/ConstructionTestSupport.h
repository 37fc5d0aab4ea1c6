#pragma once

// The construction tests of the plug-in modules: the module opened by
// dlopen, a host callback that counts automation notices, and the entry
// point called with the first, second, ... allocation failing until one
// construction gets all it needs. The executable links
// qnl_test_failing_allocation.

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <atomic>
#include <string>

#include "FailingAllocation.h"
#include "VstInterface.h"

namespace qnl::test {

// A module opened with dlopen and its entry point; closed at the end.
class ModuleEntry {
 public:
  explicit ModuleEntry(const char* path) : library_(dlopen(path, RTLD_NOW | RTLD_LOCAL)) {
    if (library_ == nullptr) {
      error_ = dlerror();
      return;
    }
    entry_ = reinterpret_cast<VstPluginMainProc>(dlsym(library_, "VSTPluginMain"));
    if (entry_ == nullptr) error_ = "no VSTPluginMain";
  }
  ~ModuleEntry() {
    if (library_ != nullptr) dlclose(library_);
  }
  ModuleEntry(const ModuleEntry&) = delete;
  ModuleEntry& operator=(const ModuleEntry&) = delete;

  void* library() const { return library_; }
  VstPluginMainProc entry() const { return entry_; }
  const std::string& error() const { return error_; }

 private:
  void* library_ = nullptr;
  VstPluginMainProc entry_ = nullptr;
  std::string error_;
};

// The automation notices countingHostCallback has had.
inline std::atomic<int> automationNotices{0};

// Answers the version query (2.4) and counts automation notices.
inline intptr_t countingHostCallback(AEffect*, int32_t opcode, int32_t, intptr_t, void*, float) {
  if (opcode == audioMasterVersion) return 2400;
  if (opcode == audioMasterAutomate) automationNotices.fetch_add(1);
  return 0;
}

// Calls `entry` with the first, second, ... allocation failing until a
// construction needs no more than were allowed (at most `limit` tries): a
// construction that met a failure gives no plug-in, one that met none gives
// a plug-in, which is closed again. The number of allocations allowed in
// the end.
inline long constructWithEachAllocationFailing(VstPluginMainProc entry, long limit = 10000) {
  bool built = false;
  long allowed = 0;
  for (; allowed < limit && !built; ++allowed) {
    failAllocationsAfter(allowed);
    AEffect* effect = entry(countingHostCallback);
    stopFailingAllocations();
    if (effect != nullptr) {
      EXPECT_EQ(failedAllocations(), 0) << allowed;
      EXPECT_EQ(effect->magic, kEffectMagic);
      effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
      built = true;
    } else {
      EXPECT_GT(failedAllocations(), 0) << "no plug-in although nothing failed, " << allowed;
    }
  }
  EXPECT_TRUE(built);
  return allowed;
}

}  // namespace qnl::test
