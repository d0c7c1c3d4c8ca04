// SDIF binary files through the library: the whole-file reader with every callback, and the
// query tree counted over the same file.
#include <stdint.h>

#include "fuzzsupport.h"
#include "sdif/SdifLib.h"

namespace {

int onMatrixData(SdifFileP file, int, void *user) {
  // Every value once, so that a matrix whose buffer is shorter than its header says is caught.
  SdifMatrixDataP data = SdifFCurrMatrixData(file);
  if (!data) return 1;
  double *sum = static_cast<double *>(user);
  SdifUInt4 rows = SdifFCurrNbRow(file), cols = SdifFCurrNbCol(file);
  for (SdifUInt4 r = 1; r <= rows && r <= 1024; r++)
    for (SdifUInt4 c = 1; c <= cols && c <= 1024; c++) *sum += SdifMatrixDataGetValue(data, r, c);
  return 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  rixafuzz::quietSdif();
  rixafuzz::Run run;
  const char *path = rixafuzz::asFile(data, size);
  double sum = 0;
  SdifReadFile(path, nullptr, nullptr, nullptr, onMatrixData, nullptr, &sum);
  SdifQueryTree *tree = SdifCreateQueryTree(64);
  if (tree) {
    SdifQuery(path, nullptr, tree);
    SdifFreeQueryTree(tree);
  }
  return 0;
}
