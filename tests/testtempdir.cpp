// Linked into every test binary: the process gets a temporary folder of its own, made before the
// tests run and removed with its files when they end, and ::testing::TempDir() names it (through
// TEST_TMPDIR). Two runs of the suite at once never meet in a shared folder.
#include <stdlib.h>

#include <filesystem>
#include <string>

namespace {

struct ProcessTempFolder {
  std::string path;
  ProcessTempFolder() {
    const char *base = getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/rixa-test-XXXXXX";
    if (!mkdtemp(pattern.data())) return;  // TempDir() then falls back to the shared folder
    path = pattern;
    setenv("TEST_TMPDIR", path.c_str(), 1);
  }
  ~ProcessTempFolder() {
    std::error_code ignored;
    if (!path.empty()) std::filesystem::remove_all(path, ignored);
  }
};

ProcessTempFolder folder;

}  // namespace
