// File-path helpers: extensions, absolute paths, volume paths, and paths refused when they do not fit.
#include "hostaux.h"

#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include <functional>
#include <string>

#include "host/testing.h"

// Checks how file names are classified, rewritten and resolved. The first tests need nothing but
// strings: extension, absoluteness and the change from volume to POSIX form. The HostFiles tests
// then build real folders, register them as the host's search path and default folder, and run
// lookups and scripted dialogs against them. Throughout, a result is either the caller's own
// buffer or null, and a path that does not fit is refused with a console error instead of being
// shortened.
TEST(Extension, TakenFromTheLastComponentOnly) {
  struct Case {
    const char *path;
    const char *extension;  // null: none
  } cases[] = {
      {"a.rixa", "rixa"},
      {"/tmp/x.y.sdif", "sdif"},
      // the dot belongs to a folder, not to the file
      {"a.b/c", nullptr},
      {"a.b/c.txt", "txt"},
      {"a.", nullptr},
      {"a", nullptr},
      {"", nullptr},
      {"dir.d/", nullptr},  // no file component at all
      {"Data:/s/a.mid", "mid"},
  };
  for (const Case &c : cases) {
    // gensym gives one pointer for equal text, so the comparison below is of addresses and also
    // proves that the extension was interned.
    t_symbol *ext = hxFile_getExtension(c.path);
    if (c.extension)
      EXPECT_EQ(ext, gensym(c.extension)) << "extension of '" << c.path << "' must be the interned symbol";
    else
      EXPECT_EQ(ext, nullptr) << "'" << c.path << "' has no extension";
  }
  EXPECT_EQ(hxFile_getExtension(nullptr), nullptr) << "a missing path has no extension";
}

// A colon counts just when a slash follows it: "x:/" is absolute, "a:b" is not.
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

// The first colon is removed and nothing is put in its place, so "a:b:c" becomes "/Volumes/a"
// followed by "b:c". An empty volume name leaves two slashes, and a path without a colon is copied
// unchanged.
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

TEST(Volume, RewriteThatDoesNotFitIsRefused) {
  // Empties the console, so that the count of one below covers this call's message alone.
  hosttest::takeConsole();
  std::string longPath = "Vol:/" + std::string(2000, 'x');
  char out[64];
  memset(out, '#', sizeof out);
  // The size passed is 16 although the array holds 64. One byte goes to the terminator, hence the
  // 15 characters in the message.
  EXPECT_EQ(hxFile_volumeToPosix(longPath.c_str(), out, 16), nullptr)
      << "never cut: it would name another file";
  EXPECT_EQ(out[0], '#') << "and nothing is written";
  auto console = hosttest::takeConsole();
  ASSERT_EQ(console.size(), 1u);
  EXPECT_NE(console[0].text.find("file path too long (at most 15 characters)"), std::string::npos)
      << console[0].text;
  // "/Volumes/" is 9 characters, "a" 1 and "/b" 2, so 12 and the terminator need exactly 13 bytes.
  EXPECT_EQ(hxFile_volumeToPosix("a:/b", out, 13), out) << "exactly fitting";
  EXPECT_STREQ(out, "/Volumes/a/b");
  EXPECT_EQ(hxFile_volumeToPosix("a:/b", out, 0), nullptr) << "no room means no result";
}

TEST(Volume, FixLeavesHostPathsOfThisSystemAlone) {
  // The rewrite happens in place and can lengthen the text, here from 12 to 20 characters, so the
  // array must be larger than its initial string.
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
  // The paths of the temporary tree. Everything lies under root, so removing root removes the
  // rest.
  std::string root, first, second, fallback;

  void SetUp() override {
    // mkdtemp replaces the X's in place, so this must be a writable array and not a pointer to a
    // literal. Each test gets a new folder.
    char pattern[] = "/tmp/hostaux-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root = pattern;
    first = root + "/first";
    second = root + "/second";
    fallback = root + "/default";
    for (const std::string &d : {first, second, fallback}) ASSERT_EQ(mkdir(d.c_str(), 0700), 0);
    touch(second + "/found.sdif");
    // Folders left on the path from elsewhere could answer a lookup, so it is cleared first. The
    // file exists in the second folder alone, so finding it proves that the search goes on past a
    // folder without it.
    path_clearsearchpath();
    path_addsearchfolder(first.c_str());
    path_addsearchfolder(second.c_str());
    path_setdefault(path_fromfolder(fallback.c_str()), 0);
  }
  // The search path and default folder belong to the host, not to this object, so they would
  // outlast the test and point at deleted folders unless reset.
  void TearDown() override {
    path_clearsearchpath();
    path_setdefault(0, 0);
    std::string command = "rm -rf '" + root + "'";
    EXPECT_EQ(system(command.c_str()), 0);
  }
  // Makes an empty file, since the lookups need it to exist and not to have content. A failed
  // ASSERT returns from this function alone, not from its caller.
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
}

// In the found-file and default-folder cases the given name would fit in 16 bytes, but the full
// path does not: the temporary root alone has 19 characters. The check must therefore be on the
// finished path.
TEST_F(HostFiles, PathsThatDoNotFitAreRefusedNeverCut) {
  char small[24];
  std::string longName = "/" + std::string(100, 'x');
  // Five characters more than HXFILE_PATH_MAX, so it cannot fit even a buffer of full path size.
  // It must be reported as too long, not passed over as a file that was not found.
  std::string longRelative = std::string(HXFILE_PATH_MAX, 'y') + ".rixa";
  hosttest::takeConsole();
  struct Case {
    const char *what;
    // The calls capture the locals by reference and run in the loop below, while those are still
    // alive.
    std::function<char *()> call;
  } cases[] = {
      {"absolute name to find", [&] { return hxFile_findInMaxPath(longName.c_str(), small, 16); }},
      {"absolute name to write", [&] { return hxFile_extendNameWithMaxPath(longName.c_str(), small, 16); }},
      {"found file's full path", [&] { return hxFile_findInMaxPath("found.sdif", small, 16); }},
      {"name in the default folder", [&] { return hxFile_extendNameWithMaxPath("out.txt", small, 16); }},
      {"relative name longer than any path, to find",
       [&] { return hxFile_findInMaxPath(longRelative.c_str(), small, sizeof small); }},
      {"relative name longer than any path, to write",
       [&] { return hxFile_extendNameWithMaxPath(longRelative.c_str(), small, sizeof small); }},
      {"saved-to path from the dialog",
       [&] {
         // Queued inside the call, so the answer is waiting when the panel opens.
         hosttest::answerNextDialog(first + "/chosen.sdif");
         return hxFile_getPathFromSavePanel(small, 16);
       }},
  };
  for (const Case &c : cases) {
    // Refilled for each case, so that a write by an earlier call cannot hide or imitate one by
    // this call.
    memset(small, '#', sizeof small);
    EXPECT_EQ(c.call(), nullptr) << c.what;
    EXPECT_EQ(small[0], '#') << c.what << ": the buffer is left alone";
    auto console = hosttest::takeConsole();
    ASSERT_EQ(console.size(), 1u) << c.what;
    EXPECT_EQ(console[0].kind, hosttest::ConsoleKind::Error);
    EXPECT_NE(console[0].text.find("file path too long"), std::string::npos)
        << c.what << ": " << console[0].text;
  }
  EXPECT_EQ(hxFile_findInMaxPath("/x", small, 0), nullptr) << "no room, no result";
  EXPECT_EQ(hxFile_findInMaxPath("missing.sdif", small, sizeof small), nullptr);
  // Covers both calls above: a size of 0 and a missing file each give null without a message.
  EXPECT_TRUE(hosttest::takeConsole().empty()) << "a file that is not there is not a path too long";
}

TEST_F(HostFiles, ExtendPlacesNamesInTheDefaultFolder) {
  char buffer[HXFILE_PATH_MAX];
  EXPECT_EQ(hxFile_extendNameWithMaxPath("new.rixa", buffer, sizeof buffer), buffer);
  EXPECT_EQ(std::string(buffer), fallback + "/new.rixa") << "the file need not exist";
  EXPECT_EQ(hxFile_extendNameWithMaxPath("/tmp/abs.rixa", buffer, sizeof buffer), buffer);
  EXPECT_STREQ(buffer, "/tmp/abs.rixa");
  // With no default folder a relative name has nowhere to go. The folders still on the search path
  // are not used for a file to be written.
  path_setdefault(0, 0);
  EXPECT_EQ(hxFile_extendNameWithMaxPath("new.rixa", buffer, sizeof buffer), nullptr) << "no default folder";
}

// An answer or a cancel is set before the panel call that uses it, and serves one dialog: the last
// call finds none left. The open and save panels differ on a path that does not exist, which is
// refused for reading and accepted for writing.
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

// googletest falls back to "/tmp/" on Linux when the environment names no other folder, so this
// also checks how the tests are launched.
TEST(TestFolder, EveryRunWritesIntoAFolderOfItsOwn) {
  std::string dir = ::testing::TempDir();
  EXPECT_NE(dir, "/tmp/") << "not the folder every run shares";
  struct stat st;
  // Fatal, because st holds nothing usable when stat fails.
  ASSERT_EQ(stat(dir.c_str(), &st), 0) << dir;
  EXPECT_TRUE(S_ISDIR(st.st_mode));
}
