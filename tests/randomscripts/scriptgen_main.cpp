// rixa-scriptgen: writes one random patch script to standard output, to replay a run of the batch.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "scriptgen.h"

// Arguments overwrite the defaults held in Options, so a run without arguments writes the script
// of seed 1 with 300 statements; the first argument not understood ends the parsing and no script
// is written.
int main(int argc, char **argv) {
  scriptgen::Options o;
  o.examples = RIXA_EXAMPLES_DIR;
  bool ok = true;
  for (int i = 1; i < argc && ok; ++i) {
    std::string a = argv[i];
    // An option given last, without its value, fails this test and falls through to the usage
    // text.
    if (a == "--seed" && i + 1 < argc)
      o.seed = uint32_t(std::strtoul(argv[++i], nullptr, 10));
    else if (a == "--statements" && i + 1 < argc)
      o.statements = std::atoi(argv[++i]);
    else if (a == "--examples" && i + 1 < argc)
      o.examples = argv[++i];
    else if (a == "--waiting")
      o.freeAudio = false;
    else
      ok = false;
  }
  if (!ok) {
    std::fprintf(stderr,
                 "usage: rixa-scriptgen [--seed <n>] [--statements <n>] [--examples <folder>] [--waiting]\n");
    return 2;
  }
  std::fputs(scriptgen::generate(o).c_str(), stdout);
  return 0;
}
