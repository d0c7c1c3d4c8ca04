// File-path helpers: extensions, absolute paths, volume paths and bounded copies.
#include "hostaux.h"

#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include <string>

#include "host/testing.h"

TEST(Extension, TakenFromTheLastComponentOnly) {
  struct Case {
    const char *path;
    const char *extension;  // null: none
  } cases[] = {
      {"a.rixa", "rixa"},       {"/tmp/x.y.sdif", "sdif"}, {"a.b/c", nullptr},  // the dot belongs to a
                                                                                // folder, not to the file
      {"a.b/c.txt", "txt"},     {"a.", nullptr},           {"a", nullptr},     {"", nullptr},
      {"dir.d/", nullptr},  // no file component at all
      {"Data:/s/a.mid", "mid"},
  };
  for (const Case &c : cases) {
    t_symbol *ext = hxFile_getExtension(c.path);
    if (c.extension)
      EXPECT_EQ(ext, gensym(c.extension)) << "extension of '" << c.path << "' must be the interned symbol";
    else
      EXPECT_EQ(ext, nullptr) << "'" << c.path << "' has no extension";
  }
  EXPECT_EQ(hxFile_getExtension(nullptr), nullptr) << "a missing path has no extension";
}

TEST(Absolute, SlashOrVolume) {
  struct Case {
    const char *path;
    int absolute;
  } cases[] = {
      {"/tmp/x.rixa", 1}, {"Data:/x.rixa", 1}, {"x.rixa", 0}, {"dir/x.rixa", 0}, {"a:b", 0}, {"", 0},
      {"x:/", 1},
  };
  for (const Case &c : cases)
    EXPECT_EQ(hxFile_pathIsAbsolute(c.path), c.absolute) << "absoluteness of '" << c.path << "'";
  EXPECT_EQ(hxFile_pathIsAbsolute(nullptr), 0) << "a missing path is not absolute";
}

TEST(Volume, RewriteTakesTheTextBeforeTheFirstColon) {
  struct Case {
    const char *path;
    const char *posix;
  } cases[] = {
      {"Data:/sounds/a.sdif", "/Volumes/Data/sounds/a.sdif"},
      {"/tmp/x.rixa", "/tmp/x.rixa"},
      {"a:b:c", "/Volumes/ab:c"},
      {":/x", "/Volumes//x"},
  };
  for (const Case &c : cases) {
    char out[HXFILE_PATH_MAX];
    ASSERT_EQ(hxFile_volumeToPosix(c.path, out, sizeof out), out) << "the rewrite writes into out";
    EXPECT_STREQ(out, c.posix) << "rewrite of '" << c.path << "'";
  }
}

TEST(Volume, RewriteStaysInsideTheBuffer) {
  std::string longPath = "Vol:/" + std::string(2000, 'x');
  char out[64];
  memset(out, '#', sizeof out);
  hxFile_volumeToPosix(longPath.c_str(), out, 16);
  EXPECT_EQ(std::string(out), std::string("/Volumes/Vol/xx")) << "cut to size - 1 characters and terminated";
  EXPECT_EQ(out[16], '#') << "nothing is written beyond the given size";
  EXPECT_EQ(hxFile_volumeToPosix("a:/b", out, 0), nullptr) << "no room means no result";
}

TEST(Volume, FixLeavesHostPathsOfThisSystemAlone) {
  char path[HXFILE_PATH_MAX] = "Data:/x.rixa";
  EXPECT_EQ(hxFile_fixMacosxVolume(path, sizeof path), path);
#if defined(__APPLE__)
  EXPECT_STREQ(path, "/Volumes/Data/x.rixa") << "macOS host paths carry the volume before a colon";
#else
  EXPECT_STREQ(path, "Data:/x.rixa") << "host paths here are already POSIX paths";
#endif
}

// ---- search path, default folder and dialogs -------------------------------------------------

namespace {

// Two folders on the search path with a file in the second, and a default folder of its own.
class HostFiles : public ::testing::Test {
 protected:
  std::string root, first, second, fallback;

  void SetUp() override {
    char pattern[] = "/tmp/hostaux-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root = pattern;
    first = root + "/first";
    second = root + "/second";
    fallback = root + "/default";
    for (const std::string &d : {first, second, fallback}) ASSERT_EQ(mkdir(d.c_str(), 0700), 0);
    touch(second + "/found.sdif");
    path_clearsearchpath();
    path_addsearchfolder(first.c_str());
    path_addsearchfolder(second.c_str());
    path_setdefault(path_fromfolder(fallback.c_str()), 0);
  }
  void TearDown() override {
    path_clearsearchpath();
    path_setdefault(0, 0);
    std::string command = "rm -rf '" + root + "'";
    EXPECT_EQ(system(command.c_str()), 0);
  }
  static void touch(const std::string &path) {
    FILE *f = fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    fclose(f);
  }
};

}  // namespace

TEST_F(HostFiles, FindLooksOnTheSearchPathAndCopiesAbsoluteNames) {
  char buffer[HXFILE_PATH_MAX];
  EXPECT_EQ(hxFile_findInMaxPath("found.sdif", buffer, sizeof buffer), buffer);
  EXPECT_EQ(std::string(buffer), second + "/found.sdif") << "the full path of the file in the second folder";
  EXPECT_EQ(hxFile_findInMaxPath("missing.sdif", buffer, sizeof buffer), nullptr) << "not on the search path";
  EXPECT_EQ(hxFile_findInMaxPath("/no/such/dir/x.rixa", buffer, sizeof buffer), buffer)
      << "absolute names are taken as they are, found or not";
  EXPECT_STREQ(buffer, "/no/such/dir/x.rixa");
  EXPECT_EQ(hxFile_findInMaxPath("Data:/x.rixa", buffer, sizeof buffer), buffer);
  EXPECT_STREQ(buffer, "Data:/x.rixa") << "a volume path is absolute too";
  EXPECT_EQ(hxFile_findInMaxPath(std::string(3000, 'a').c_str(), buffer, sizeof buffer), nullptr)
      << "a name longer than any path is not found";
}

TEST_F(HostFiles, ResultsStayInsideTheCallersBuffer) {
  char small[24];
  memset(small, '#', sizeof small);
  std::string longName = "/" + std::string(100, 'x');
  EXPECT_EQ(hxFile_findInMaxPath(longName.c_str(), small, 16), small);
  EXPECT_EQ(strlen(small), 15u) << "an absolute name is cut to size - 1 and terminated";
  EXPECT_EQ(small[16], '#') << "nothing written beyond the size";

  memset(small, '#', sizeof small);
  EXPECT_EQ(hxFile_findInMaxPath("found.sdif", small, 16), nullptr)
      << "a found path that does not fit is no path";
  EXPECT_EQ(small[0], '#') << "and the buffer is left alone";
  EXPECT_EQ(hxFile_extendNameWithMaxPath("out.txt", small, 16), nullptr);
  EXPECT_EQ(hxFile_findInMaxPath("/x", small, 0), nullptr) << "no room, no result";
}

TEST_F(HostFiles, ExtendPlacesNamesInTheDefaultFolder) {
  char buffer[HXFILE_PATH_MAX];
  EXPECT_EQ(hxFile_extendNameWithMaxPath("new.rixa", buffer, sizeof buffer), buffer);
  EXPECT_EQ(std::string(buffer), fallback + "/new.rixa") << "the file need not exist";
  EXPECT_EQ(hxFile_extendNameWithMaxPath("/tmp/abs.rixa", buffer, sizeof buffer), buffer);
  EXPECT_STREQ(buffer, "/tmp/abs.rixa");
  path_setdefault(0, 0);
  EXPECT_EQ(hxFile_extendNameWithMaxPath("new.rixa", buffer, sizeof buffer), nullptr) << "no default folder";
}

TEST_F(HostFiles, DialogsGiveTheChosenPathOrNothing) {
  char buffer[HXFILE_PATH_MAX];
  hosttest::answerNextDialog(second + "/found.sdif");
  EXPECT_EQ(hxFile_getPathFromOpenPanel(buffer, sizeof buffer), buffer);
  EXPECT_EQ(std::string(buffer), second + "/found.sdif");
  EXPECT_EQ(hosttest::lastDialogPrompt(), "Import Data File");

  hosttest::answerNextDialog(first + "/to-be-written.sdif");
  EXPECT_EQ(hxFile_getPathFromSavePanel(buffer, sizeof buffer), buffer);
  EXPECT_EQ(std::string(buffer), first + "/to-be-written.sdif") << "a file to write need not exist yet";
  EXPECT_EQ(hosttest::lastDialogPrompt(), "Export Data File");

  hosttest::answerNextDialog(first + "/not-there.sdif");
  EXPECT_EQ(hxFile_getPathFromOpenPanel(buffer, sizeof buffer), nullptr) << "a file to read must exist";

  hosttest::cancelNextDialog();
  EXPECT_EQ(hxFile_getPathFromOpenPanel(buffer, sizeof buffer), nullptr) << "cancelled";
  hosttest::cancelNextDialog();
  EXPECT_EQ(hxFile_getPathFromSavePanel(buffer, sizeof buffer), nullptr) << "cancelled";
  EXPECT_EQ(hxFile_getPathFromSavePanel(buffer, sizeof buffer), nullptr)
      << "no answer waiting counts as cancelled";
}
