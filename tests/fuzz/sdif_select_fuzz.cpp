// SDIF binary files read with a selection: the input's first line is the selection, the rest the
// file. Read through the library (selection in the file name) and through the plain import.
#include <stdint.h>

#include <string>

#include "fuzzsupport.h"
#include "rixasdif.h"
#include "sdif/SdifLib.h"

namespace {

int onMatrixData(SdifFileP file, int, void *user) {
  SdifMatrixDataP data = SdifFCurrMatrixData(file);
  if (data && SdifFCurrNbRow(file) > 0 && SdifFCurrNbCol(file) > 0)
    *static_cast<double *>(user) += SdifMatrixDataGetValue(data, 1, 1);
  return 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  rixafuzz::quietSdif();
  rixafuzz::Run run;
  rixafuzz::Split in = rixafuzz::splitFirstLine(data, size);
  std::string path = rixafuzz::asFile(in.rest, in.restSize);
  double sum = 0;
  SdifReadFile((path + "::" + in.head).c_str(), nullptr, nullptr, nullptr, onMatrixData, nullptr, &sum);

  rixafuzz::intoNewContainer([&](RixaContainerSt *c) {
    rixaContainer_importSDIF(c, 0, nullptr, path.c_str(), in.head.c_str(), nullptr);
  });
  return 0;
}
