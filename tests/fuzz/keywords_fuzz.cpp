// Track-parameter keywords: a message line parsed into atoms as the host does, then into one
// parameter set.
#include <stdint.h>

#include <string>
#include <vector>

#include "fuzzsupport.h"
#include "rixaparams.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  rixafuzz::Run run;
  std::string text(reinterpret_cast<const char *>(data), size);
  text = text.substr(0, text.find('\0'));
  std::vector<t_atom> atoms = rixafuzz::parseAtoms(text);
  RixaTrackParamsSt params;
  if (!maxrixaTrackParams_init(&params)) return 0;
  maxrixaTrackParams_parse(&params, long(atoms.size()), atoms.empty() ? nullptr : atoms.data(), nullptr);
  maxrixaTrackParams_deinit(&params);
  return 0;
}
