// The shared pieces of the fuzz targets: memory-file input, the heap bound, quiet consoles and the
// atom parsers.
#include "fuzzsupport.h"

#include <sanitizer/allocator_interface.h>
#include <sanitizer/common_interface_defs.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>

#include "host/testing.h"
#include "sdif/SdifLib.h"

namespace rixafuzz {
namespace {

// Live heap bytes as the allocator's hooks see them; only differences count, so allocations made
// before the hooks were installed and freed later merely make the count lower.
std::atomic<int64_t> gLive{0};
std::atomic<int64_t> gStart{0};
std::atomic<int64_t> gBound{kHeapBoundBytes};
std::atomic<bool> gArmed{false};

void overBound(int64_t held) {
  gArmed = false;  // what follows allocates
  fprintf(
      stderr,
      "==%d== ERROR: rixa fuzz: one input holds %lld MB of heap at once, more than the bound of %lld MB\n",
      int(getpid()), (long long)(held >> 20), (long long)(kHeapBoundBytes >> 20));
  __sanitizer_print_stack_trace();
  // libFuzzer saves the input as a crash when the process aborts.
  abort();
}

void mallocHook(const volatile void *, size_t size) {
  int64_t now = gLive.fetch_add(int64_t(size), std::memory_order_relaxed) + int64_t(size);
  if (!gArmed.load(std::memory_order_relaxed)) return;
  int64_t held = now - gStart.load(std::memory_order_relaxed);
  if (held > gBound.load(std::memory_order_relaxed)) overBound(held);
}

void freeHook(const volatile void *p) {
  // Free hooks run before the memory is released, while its size is still known.
  gLive.fetch_sub(int64_t(__sanitizer_get_allocated_size(const_cast<const void *>(p))),
                  std::memory_order_relaxed);
}

void installHooksOnce() {
  static bool installed = [] {
    __sanitizer_install_malloc_and_free_hooks(mallocHook, freeHook);
    hosttest::setMainThread();
    // Set RIXA_FUZZ_CONSOLE to see what the readers post while looking into one input.
    if (getenv("RIXA_FUZZ_CONSOLE")) hosttest::setConsoleEcho(true);
    return true;
  }();
  (void)installed;
}

}  // namespace

Run::Run(int64_t heapBound) {
  installHooksOnce();
  gBound = heapBound;
  gStart = gLive.load();
  gArmed = true;
}

Run::~Run() {
  gArmed = false;
  hosttest::takeConsole();
  hosttest::takeOutput();
}

const char *asFile(const uint8_t *data, size_t size) {
  static int fd = -1;
  static char path[64];
  if (fd < 0) {
    fd = memfd_create("rixafuzz", 0);
    if (fd < 0) {
      perror("rixa fuzz: memfd_create");
      abort();
    }
    snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
  }
  if (ftruncate(fd, 0) != 0) abort();
  size_t done = 0;
  while (done < size) {
    ssize_t n = pwrite(fd, data + done, size - done, off_t(done));
    if (n <= 0) abort();
    done += size_t(n);
  }
  return path;
}

Split splitFirstLine(const uint8_t *data, size_t size) {
  size_t end = 0;
  while (end < size && data[end] != '\n') ++end;
  Split s{std::string(reinterpret_cast<const char *>(data), end), data + end, size - end};
  if (s.restSize > 0) ++s.rest, --s.restSize;
  return s;
}

void quietSdif() {
  static bool done = [] {
    SdifStdErr = fopen("/dev/null", "w");
    SdifSetExitFunc(nullptr);
    SdifGenInitCond(nullptr);
    return true;
  }();
  (void)done;
}

std::vector<t_atom> parseAtoms(const std::string &text) {
  long ac = 0;
  t_atom *av = nullptr;
  atom_setparse(&ac, &av, text.c_str());
  std::vector<t_atom> atoms(av, av + (av ? ac : 0));
  sysmem_freeptr(av);
  return atoms;
}

NestedAtoms::NestedAtoms(const std::string &text) {
  size_t pos = 0;
  top_ = parseLevel(text, &pos, 0);
}

NestedAtoms::~NestedAtoms() {
  for (t_atomarray *a : arrays_) object_free(a);
}

std::vector<t_atom> NestedAtoms::parseLevel(const std::string &text, size_t *pos, int depth) {
  // Deeper nesting than saved content ever has is cut off rather than followed down the stack.
  constexpr int kMaxDepth = 16;
  std::vector<t_atom> atoms;
  std::string words;
  auto flush = [&] {
    for (const t_atom &a : parseAtoms(words)) atoms.push_back(a);
    words.clear();
  };
  while (*pos < text.size()) {
    char c = text[(*pos)++];
    if (c == ']' && depth > 0) break;
    if (c == '[' && depth < kMaxDepth) {
      flush();
      std::vector<t_atom> inner = parseLevel(text, pos, depth + 1);
      t_atomarray *array = atomarray_new(long(inner.size()), inner.empty() ? nullptr : inner.data());
      if (!array) continue;
      arrays_.push_back(array);
      t_atom a;
      atom_setobj(&a, array);
      atoms.push_back(a);
    } else if (c == '[' || c == ']' || c == '\0') {
      words += ' ';
    } else {
      words += c;
    }
  }
  flush();
  return atoms;
}

}  // namespace rixafuzz
