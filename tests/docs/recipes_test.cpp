// Every recipe in docs/recipes/ runs as written: the runner plays it strictly (any error line fails
// it) into a folder of its own, what it prints is the output kept beside it (<name>.out), and the
// recipes page shows the script as it is.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "runnertest.h"

namespace fs = std::filesystem;

namespace {

std::string readFile(const fs::path &path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

TEST(Recipes, EachRunsWithoutErrorsAndPrintsItsOutput) {
  fs::path recipes = fs::path(RIXA_DOCS_DIR) / "recipes";
  std::string page = readFile(fs::path(RIXA_DOCS_DIR) / "recipes.md");
  int played = 0;
  for (const auto &entry : fs::directory_iterator(recipes)) {
    if (entry.path().extension() != ".patch") continue;
    ++played;
    SCOPED_TRACE(entry.path().filename().string());
    char pattern[] = "/tmp/rixarecipeXXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    std::string command =
        std::string(RIXAHOST_PATH) + " --strict --out " + pattern + " " + entry.path().string() + " 2>&1";
    int status = -1;
    const std::string output = runnertest::run(command, &status);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
    fs::path expectedPath = entry.path();
    expectedPath.replace_extension(".out");
    EXPECT_EQ(output, readFile(expectedPath)) << "output differs from " << expectedPath.filename()
                                              << " (docs/recipes.md says how to write it again)";
    EXPECT_NE(page.find("```\n" + readFile(entry.path()) + "```"), std::string::npos)
        << "recipes.md does not show the script as it is";
    fs::remove_all(pattern);
  }
  EXPECT_GT(played, 0) << "no recipes in " << recipes;
}
