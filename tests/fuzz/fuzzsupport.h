// What every fuzz target shares: the input as a file the readers can open, a bound on the heap
// one input may take, and a console that does not fill up over millions of runs.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "host/host.h"
#include "rixacontainer.h"

namespace rixafuzz {

// Most heap one input may hold at once beyond what was held before it. Every honest reading of
// an input of a few kilobytes takes a few megabytes at most; a reader that reserves by counts a
// file claims rather than by what it holds goes far past this at once.
constexpr int64_t kHeapBoundBytes = int64_t(256) << 20;

// One input's run: arms the heap bound (kHeapBoundBytes unless a reader documents a larger one)
// when made; drops the console lines when it goes. Make one at the top of LLVMFuzzerTestOneInput.
class Run {
 public:
  explicit Run(int64_t heapBound = kHeapBoundBytes);
  ~Run();
  Run(const Run &) = delete;
  Run &operator=(const Run &) = delete;
};

// The path of a file holding exactly these bytes (a memory file, rewritten at every call), so that
// readers that take a path read the input as they would a file on disk. Valid until the next call.
const char *asFile(const uint8_t *data, size_t size);

// The input's first line (up to the first line feed, or all of it) and the bytes after it.
struct Split {
  std::string head;
  const uint8_t *rest;
  size_t restSize;
};
Split splitFirstLine(const uint8_t *data, size_t size);

// Runs an import into a fresh container under its exclusive lock, as a holder reads a file, then
// frees the container with what the import made.
template <class Import>
void intoNewContainer(Import import) {
  RixaContainerSt *c = rixaContainer_new();
  if (!c) return;
  rixaContainer_lockExclusive(c);
  import(c);
  rixaContainer_unlock(c);
  rixaContainer_delete(c);
}

// Sends the SDIF library's own notices to nowhere and lets no fatal report end the process, as
// the importers do; initialises the library once.
void quietSdif();

// Atoms of a text as the host parses a message line. Symbols are interned for good, as the host
// does with every symbol it sees.
std::vector<t_atom> parseAtoms(const std::string &text);

// Nested atoms from text where "[ ... ]" is an atom array, as a patch file gives saved content
// back. Owns the arrays it made; frees them when it goes.
class NestedAtoms {
 public:
  explicit NestedAtoms(const std::string &text);
  ~NestedAtoms();
  NestedAtoms(const NestedAtoms &) = delete;
  NestedAtoms &operator=(const NestedAtoms &) = delete;
  long count() const { return long(top_.size()); }
  t_atom *atoms() { return top_.empty() ? nullptr : top_.data(); }

 private:
  std::vector<t_atom> parseLevel(const std::string &text, size_t *pos, int depth);
  std::vector<t_atom> top_;
  std::vector<t_atomarray *> arrays_;
};

}  // namespace rixafuzz
