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

TEST(KestrinVstConstruction, EveryFailedAllocationGivesNoPlugin) {
  ModuleEntry module(KESTRIN_VST_MODULE);
  ASSERT_NE(module.library(), nullptr) << module.error();
  ASSERT_NE(module.entry(), nullptr);

  // Fail the first, second, ... allocation of the construction until one
  // construction needs no more than were allowed.
  const long allowed = constructWithEachAllocationFailing(module.entry());
  // The construction allocates (engine, programs, hand-over), so the first
  // attempts must have failed.
  EXPECT_GT(allowed, 3);
  EXPECT_GT(automationNotices.load(), 0);
}
