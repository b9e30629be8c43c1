// Counts heap allocations at malloc (operator new goes through it): through the sanitizers'
// allocator hooks in a sanitizer build, by taking the place of glibc's malloc family otherwise.
// Linked into a test program as one of its own sources, so that its malloc is the program's.
#pragma once

namespace bellfire::testing {

// Allocations made so far by the whole program.
long AllocationCount();
// True when the counter sees both malloc and operator new (checked with one of each).
bool AllocationCounterWorks();

}  // namespace bellfire::testing
