// Standard MIDI files through the import into a container.
#include <stdint.h>

#include "fuzzsupport.h"
#include "rixamidi.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  rixafuzz::Run run;
  const char *path = rixafuzz::asFile(data, size);
  RixaContainerSt *c = rixaContainer_new();
  if (!c) return 0;
  rixaContainer_lockExclusive(c);
  rixaContainer_importMIDI(c, 0, "m", path, nullptr);
  rixaContainer_unlock(c);
  rixaContainer_delete(c);
  return 0;
}
