// Plays a batch of random scripts with the runner and fails on any report of the sanitizer the
// runner was built with, a crash or a hang. Each failure names the seed and how to replay it.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "runnertest.h"
#include "scriptgen.h"

namespace randombatch {

// What a sanitizer, the C++ runtime or the kernel leaves in the output of a faulty run.
inline std::string faultIn(const std::string &output, int status) {
  const char *marks[] = {
      "ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:", "WARNING: ThreadSanitizer",
      "ThreadSanitizer: ",       "terminate called",     "Assertion"};
  for (const char *m : marks) {
    size_t at = output.find(m);
    if (at != std::string::npos) {
      size_t from = output.rfind('\n', at);
      return output.substr(from == std::string::npos ? 0 : from + 1, 3000);
    }
  }
  // The set-up writes the SDIF file that the reads into a played track read back.
  if (output.find("cannot find file 'pmarkers.sdif'") != std::string::npos)
    return "the set-up did not write the played track's SDIF file";
  if (!WIFEXITED(status)) return "the run ended by a signal";
  if (WEXITSTATUS(status) == 124) return "the run hung (no end within the time allowed)";
  if (WEXITSTATUS(status) > 1) return "the run ended with status " + std::to_string(WEXITSTATUS(status));
  return "";
}

// Plays the scripts of seeds first..first+count-1 in a folder of their own.
inline void play(uint32_t first, int count, scriptgen::Options o, const char *generatorFlags) {
  char folderTemplate[] = "/tmp/rixa-random-XXXXXX";
  ASSERT_NE(mkdtemp(folderTemplate), nullptr);
  std::string folder = folderTemplate;
  o.examples = RIXA_EXAMPLES_DIR;
  bool kept = false;
  for (uint32_t seed = first; seed < first + uint32_t(count); ++seed) {
    o.seed = seed;
    std::string script = folder + "/random-" + std::to_string(seed) + ".patch";
    std::ofstream(script) << scriptgen::generate(o);
    int status = -1;
    std::string output =
        runnertest::run("timeout -k 10 240 " + std::string(RIXAHOST_PATH) + " " + script + " 2>&1", &status);
    std::string fault = faultIn(output, status);
    if (!fault.empty()) {
      kept = true;
      ADD_FAILURE() << "seed " << seed << ": replay with rixa-scriptgen --seed " << seed << " --statements "
                    << o.statements << " " << generatorFlags << " (script kept in " << script << ")\n"
                    << fault;
    }
    if (fault.empty()) std::remove(script.c_str());
  }
  if (!kept) std::system(("rm -rf " + folder).c_str());
}

}  // namespace randombatch
