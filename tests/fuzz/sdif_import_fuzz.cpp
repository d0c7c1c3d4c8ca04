// SDIF binary files through the plain import: into new tracks of a container, and into one track.
#include <stdint.h>

#include "fuzzsupport.h"
#include "rixasdif.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  rixafuzz::Run run;
  const char *path = rixafuzz::asFile(data, size);
  rixafuzz::intoNewContainer(
      [&](RixaContainerSt *c) { rixaContainer_importSDIF(c, 0, "in", path, nullptr, nullptr); });

  RixaTrackSt *t = rixaTrack_createEmpty(4, 1, 1, 0, 1, 0);
  if (t) {
    rixaTrack_importSDIF(t, path, nullptr, nullptr);
    rixaTrack_delete(t);
  }
  return 0;
}
