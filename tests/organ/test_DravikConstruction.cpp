// A failed allocation anywhere while the plug-in is built makes the entry
// point return null and free what it had built (the sanitizer build checks
// that nothing leaks).
//
// This executable replaces the global allocation functions; the module's
// allocations resolve to them too, so a chosen allocation during the entry
// call can be made to fail.

#include <gtest/gtest.h>

#include "ConstructionTestSupport.h"

using namespace qnl::test;

TEST(DravikConstruction, EveryFailedAllocationGivesNoPlugin) {
  ModuleEntry module(DRAVIK_MODULE);
  ASSERT_NE(module.library(), nullptr) << module.error();
  ASSERT_NE(module.entry(), nullptr);

  // Fail the first, second, ... allocation of the construction until one
  // construction needs no more than were allowed.
  const long allowed = constructWithEachAllocationFailing(module.entry());
  // The construction allocates (list nodes, effects, programs, hand-over),
  // so the first attempts must have failed.
  EXPECT_GT(allowed, 100);
  EXPECT_GT(automationNotices.load(), 0);
}

TEST(DravikConstruction, EveryFailedAllocationInTheEditorsOpenLeavesItClosed) {
  ModuleEntry module(DRAVIK_MODULE);
  ASSERT_NE(module.library(), nullptr) << module.error();
  ASSERT_NE(module.entry(), nullptr);
  AEffect* effect = module.entry()(countingHostCallback);
  ASSERT_NE(effect, nullptr);
  auto dispatch = [&](int32_t opcode) {
    return effect->dispatcher(effect, opcode, 0, 0, nullptr, 0.0f);
  };
  bool opened = false;
  long allowed = 0;
  for (; allowed < 20000 && !opened; ++allowed) {
    failAllocationsAfter(allowed);
    const intptr_t result = dispatch(effEditOpen);  // in memory, no window
    stopFailingAllocations();
    if (result != 0) {
      EXPECT_EQ(failedAllocations(), 0) << allowed;
      opened = true;
    } else {
      EXPECT_GT(failedAllocations(), 0) << "the editor did not open although nothing failed";
      // The plug-in plays on; the editor closed again.
      dispatch(effEditIdle);
      dispatch(effEditClose);
    }
  }
  EXPECT_TRUE(opened);
  EXPECT_GT(allowed, 100);
  dispatch(effEditIdle);
  dispatch(effEditClose);
  dispatch(effClose);
}
