// The break-point views' selection rules.
#include "BpfSelection.h"

#include <algorithm>

juce::Array<int> BpfSelection::fromIndexes(const juce::Array<int> &indexes, bool asRange, int count) {
  std::vector<int> picked;
  if (asRange) {
    for (int k = 0; k + 1 < indexes.size(); k += 2) {
      const int first = indexes[k], last = indexes[k + 1];
      if (last < first) continue;
      // Only the part inside the points is visited, so a huge range costs no more than the track.
      for (int i = std::max(0, first); i <= std::min(last, count - 1); ++i) picked.push_back(i);
    }
  } else {
    for (int i : indexes)
      if (i >= 0 && i < count) picked.push_back(i);
  }
  std::sort(picked.begin(), picked.end());
  picked.erase(std::unique(picked.begin(), picked.end()), picked.end());
  juce::Array<int> result;
  result.ensureStorageAllocated(int(picked.size()));
  for (int i : picked) result.add(i);
  return result;
}

void BpfSelection::dropFrom(juce::Array<int> &selection, int count) {
  selection.removeIf([count](int i) { return i < 0 || i >= count; });
}
