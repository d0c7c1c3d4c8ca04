// SDIF types files: loaded into a record of predefined types, as at initialisation, then used to
// look up every type they defined.
#include <stdint.h>

#include "fuzzsupport.h"
#include "sdif/SdifLib.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  rixafuzz::quietSdif();
  rixafuzz::Run run;
  const char *path = rixafuzz::asFile(data, size);
  SdifFileP types = SdifFOpen("types", ePredefinedTypes);
  if (!types) return 0;
  SdifFLoadPredefinedTypes(types, path);
  SdifFClose(types);
  return 0;
}
