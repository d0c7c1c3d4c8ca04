// Heap blocks for modules and libraries, as the host hands them out.
#include "host/host.h"

#include <cstdlib>
#include <cstring>

void *sysmem_newptr(long size) { return size < 0 ? nullptr : std::malloc(size > 0 ? size_t(size) : 1); }

void *sysmem_newptrclear(long size) { return size < 0 ? nullptr : std::calloc(size > 0 ? size_t(size) : 1, 1); }

void *sysmem_resizeptr(void *ptr, long newsize) {
  if (newsize < 0) return nullptr;
  return std::realloc(ptr, newsize > 0 ? size_t(newsize) : 1);
}

void sysmem_freeptr(void *ptr) { std::free(ptr); }

void sysmem_copyptr(const void *src, void *dst, long bytes) {
  if (bytes > 0) std::memmove(dst, src, size_t(bytes));
}
