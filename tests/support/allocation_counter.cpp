/*
 * Keeps one running count of heap allocations and lets tests read it. In an AddressSanitizer build
 * the runtime's malloc hook adds to the count; otherwise the malloc family is defined here, counts
 * the call and forwards to glibc. Readers compare two counts, as the self-check does, because
 * start-up code allocates too.
 */
#include "tests/support/allocation_counter.h"

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <string>

namespace {
// Constant-initialized, so it is ready for allocations made before main by other static
// initializers.
std::atomic<long> g_allocations{0};
}  // namespace

#if defined(__SANITIZE_ADDRESS__)
#define BELLFIRE_COUNT_WITH_HOOKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BELLFIRE_COUNT_WITH_HOOKS 1
#endif
#endif

#ifdef BELLFIRE_COUNT_WITH_HOOKS
extern "C" int __sanitizer_install_malloc_and_free_hooks(
    void (*malloc_hook)(const volatile void*, std::size_t), void (*free_hook)(const volatile void*));

namespace {
void CountMalloc(const volatile void*, std::size_t) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
}
void IgnoreFree(const volatile void*) {}
const bool g_hooked = __sanitizer_install_malloc_and_free_hooks(CountMalloc, IgnoreFree) != 0;
}  // namespace
#else
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* p, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);

void* malloc(std::size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  return __libc_malloc(size);
}
void* calloc(std::size_t count, std::size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  return __libc_calloc(count, size);
}
void* realloc(void* p, std::size_t size) {
  // Counts one per call, even when the block only grows in place.
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  return __libc_realloc(p, size);
}
void* aligned_alloc(std::size_t alignment, std::size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  return __libc_memalign(alignment, size);
}
int posix_memalign(void** out, std::size_t alignment, std::size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  *out = __libc_memalign(alignment, size);
  return *out != nullptr ? 0 : 12;  // ENOMEM
}
}
namespace {
const bool g_hooked = true;
}  // namespace
#endif

namespace bellfire::testing {

long AllocationCount() { return g_allocations.load(); }

bool AllocationCounterWorks() {
  if (!g_hooked) return false;
  // The volatile pointer keeps the compiler from dropping the malloc and free pair as unused.
  void* (*volatile allocate)(std::size_t) = std::malloc;
  const long before = AllocationCount();
  std::free(allocate(24));
  delete new std::string(100, 'x');
  // One for the 24 bytes, one for the string object, one for its 100 characters, which don't fit
  // inside the object.
  return AllocationCount() - before == 3;
}

}  // namespace bellfire::testing
