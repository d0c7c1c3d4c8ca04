// Shared by the tests that play scripts with the runner: a command's output and exit status.
#pragma once

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace runnertest {

// Runs a shell command; its standard output, with its status (as pclose gives it) in *status.
inline std::string run(const std::string &command, int *status) {
  FILE *pipe = popen(command.c_str(), "r");
  std::string output;
  if (!pipe) return output;
  char buf[4096];
  for (size_t n; (n = fread(buf, 1, sizeof buf, pipe)) > 0;) output.append(buf, n);
  *status = pclose(pipe);
  return output;
}

#ifdef RIXAHOST_PATH
// Copies the script <name>.patch of the test data into folder and plays it there with the runner,
// loading only this module: the run's standard output and error, with its status in *status.
inline std::string playScript(const std::string &folder, const std::string &name, const std::string &module,
                              int *status) {
  std::ifstream script(std::string(RIXA_TEST_DATA_DIR) + "/" + name + ".patch");
  std::ofstream(folder + "/" + name + ".patch") << script.rdbuf();
  return run(std::string(RIXAHOST_PATH) + " --no-modules --module " + module + " " + folder + "/" + name +
                 ".patch 2>&1",
             status);
}
#endif

// A run's output without the lines of loading: the banner and the classes each module registered.
inline std::string withoutLoading(const std::string &output) {
  std::string kept;
  size_t start = 0;
  while (start < output.size()) {
    size_t end = output.find('\n', start);
    end = end == std::string::npos ? output.size() : end + 1;
    const std::string line = output.substr(start, end - start);
    if (line.rfind("Rixa, version ", 0) != 0 && line.rfind("rixahost: loaded module ", 0) != 0) kept += line;
    start = end;
  }
  return kept;
}

// The expected output of a script: <name>.golden of the test data.
inline std::string golden(const std::string &name) {
  std::ifstream file(std::string(RIXA_TEST_DATA_DIR) + "/" + name + ".golden");
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

}  // namespace runnertest
