// Container files: read into an empty container (replacing) and after a track (appending).
#include <stdint.h>

#include "fuzzsupport.h"
#include "rixasdif.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  rixafuzz::Run run;
  const char *path = rixafuzz::asFile(data, size);
  for (int append = 0; append <= 1; append++) {
    rixafuzz::intoNewContainer([&](RixaContainerSt *c) {
      if (append) {
        RixaTrackSt *t = rixaTrack_createEmpty(4, 1, 2, 0, 1, 0);
        if (t && rixaContainer_addTrack(c, 0, t, gensym("present")) < 0) rixaTrack_delete(t);
      }
      rixaContainer_import(c, append, path);
    });
  }
  return 0;
}
