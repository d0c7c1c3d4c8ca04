// Standard MIDI files through the import into a container.
#include <stdint.h>

#include "fuzzsupport.h"
#include "rixamidi.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  rixafuzz::Run run;
  const char *path = rixafuzz::asFile(data, size);
  rixafuzz::intoNewContainer([&](RixaContainerSt *c) { rixaContainer_importMIDI(c, 0, "m", path, nullptr); });
  return 0;
}
