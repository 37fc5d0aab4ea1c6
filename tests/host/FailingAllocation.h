#pragma once

// Allocations that can be made to fail, for the tests that check that a
// plug-in survives running out of memory. An executable linked with
// qnl_test_failing_allocation replaces the global allocation functions with
// these; a module it loads resolves its allocations to them too (the
// executable exports its symbols), so a chosen allocation fails.
//
//   qnl::test::failAllocationsAfter(n);   // the (n+1)th allocation on throws
//   ... code under test ...
//   qnl::test::stopFailingAllocations();
//   qnl::test::failedAllocations();       // how many failed meanwhile

namespace qnl::test {

// From now on the first `allowed` allocations succeed and every later one
// fails with std::bad_alloc (null for the nothrow forms); resets the count
// of failures.
void failAllocationsAfter(long allowed);
// Every allocation succeeds again (as far as memory allows).
void stopFailingAllocations();
// The allocations made to fail since the last failAllocationsAfter.
long failedAllocations();

}  // namespace qnl::test
