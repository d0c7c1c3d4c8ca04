// Runs of consecutive indexes and the renumbering of a selection after a pasted run.
#include "IndexRuns.h"

std::vector<IndexRun> IndexRuns::highestFirst(const int *ascending, int count) {
  std::vector<IndexRun> runs;
  int k = count - 1;
  while (k >= 0) {
    int start = k;
    while (start > 0 && ascending[start - 1] == ascending[start] - 1) --start;
    runs.push_back({ascending[start], k - start + 1});
    k = start - 1;
  }
  return runs;
}

juce::Array<int> IndexRuns::afterInserts(const juce::Array<int> &selection, const std::vector<int> &inserted,
                                         bool select) {
  // Old item e moves past every inserted item whose final index lies at or before its new one.
  juce::Array<int> out;
  out.ensureStorageAllocated(selection.size() + (select ? int(inserted.size()) : 0));
  size_t k = 0;
  for (int e : selection) {
    while (k < inserted.size() && inserted[k] <= e + int(k)) {
      if (select) out.add(inserted[k]);
      ++k;
    }
    out.add(e + int(k));
  }
  if (select)
    for (; k < inserted.size(); ++k) out.add(inserted[k]);
  return out;
}
