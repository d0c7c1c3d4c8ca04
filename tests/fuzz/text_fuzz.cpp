// Plain-text track files through the import into a container.
#include <stdint.h>

#include "fuzzsupport.h"
#include "rixatext.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  rixafuzz::Run run;
  const char *path = rixafuzz::asFile(data, size);
  rixafuzz::intoNewContainer(
      [&](RixaContainerSt *c) { rixaContainer_importPlainText(c, 0, "t", path, nullptr, nullptr); });
  return 0;
}
