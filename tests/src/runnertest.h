// Shared by the tests that play scripts with the runner: a command's output and exit status.
#pragma once

#include <cstdio>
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

}  // namespace runnertest
