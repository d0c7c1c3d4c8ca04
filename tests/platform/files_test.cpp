// The search path, file lookup, full paths and the headless dialogs.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include "host/host.h"
#include "host/testing.h"

namespace {

// Two temporary folders, each with one file; removed afterwards.
struct Folders : ::testing::Test {
  // Full paths of the two folders. "both.txt" exists in each, so the path found tells which folder
  // was searched first.
  std::string a, b;
  void SetUp() override {
    // mkdtemp writes the chosen name over the X characters, so these must be writable arrays and
    // not string literals.
    char ta[] = "/tmp/hostfilesAXXXXXX", tb[] = "/tmp/hostfilesBXXXXXX";
    a = mkdtemp(ta);
    b = mkdtemp(tb);
    touch(a + "/both.txt");
    touch(b + "/both.txt");
    touch(b + "/only-b.txt");
    // The search path and the default folder belong to the process, so they are reset both before
    // and after each test.
    path_clearsearchpath();
    path_setdefault(0, 0);
  }
  void TearDown() override {
    // The files have to go first, since rmdir removes only empty folders.
    std::remove((a + "/both.txt").c_str());
    std::remove((b + "/both.txt").c_str());
    std::remove((b + "/only-b.txt").c_str());
    rmdir(a.c_str());
    rmdir(b.c_str());
    path_clearsearchpath();
    path_setdefault(0, 0);
  }
  static void touch(const std::string &p) { std::fclose(std::fopen(p.c_str(), "w")); }

  // Looks a name up and turns the resulting folder and file name back into one full path, so a
  // test can compare plain strings. The lookup gets a copy in a buffer because it may rewrite the
  // name. Nonzero results mean failure, and the two markers tell which step failed.
  std::string locate(const char *name) {
    char buf[MAX_PATH_CHARS];
    std::snprintf(buf, sizeof buf, "%s", name);
    short vol = 0;
    t_fourcc type = 1;
    if (locatefile_extended(buf, &vol, &type, nullptr, 0)) return "<not found>";
    char full[MAX_PATH_CHARS];
    if (path_toabsolutesystempath(vol, buf, full)) return "<no path>";
    return full;
  }
};

}  // namespace

TEST_F(Folders, LookupFollowsDefaultFolderThenSearchPath) {
  EXPECT_EQ(locate("both.txt"), "<not found>") << "an empty search path finds nothing";
  // b is added before a, the reverse of their creation, so finding b's copy proves that the order
  // of adding counts.
  path_addsearchfolder(b.c_str());
  path_addsearchfolder(a.c_str());
  EXPECT_EQ(locate("both.txt"), b + "/both.txt") << "search path order";
  path_setdefault(path_fromfolder(a.c_str()), 0);
  EXPECT_EQ(locate("both.txt"), a + "/both.txt") << "the default folder comes first";
  EXPECT_EQ(locate("only-b.txt"), b + "/only-b.txt");
  EXPECT_EQ(locate((b + "/only-b.txt").c_str()), b + "/only-b.txt") << "an absolute path is taken as it is";
  EXPECT_EQ(locate("missing.txt"), "<not found>");
  EXPECT_EQ(locate((a + "/missing.txt").c_str()), "<not found>");

  char out[MAX_PATH_CHARS];
  EXPECT_EQ(path_topotentialname(path_getdefault(), "new.rixa", out, 0), 0) << "a file to write need not exist";
  EXPECT_EQ(std::string(out), a + "/new.rixa");
  EXPECT_NE(path_toabsolutesystempath(path_getdefault(), "new.rixa", out), 0) << "but one to read must";
  // This name alone fills the whole buffer and leaves no room for the folder or the terminating
  // zero.
  std::string longName(MAX_PATH_CHARS, 'x');
  EXPECT_NE(path_topotentialname(path_getdefault(), longName.c_str(), out, 0), 0) << "too long a path is refused, never cut";
}

TEST_F(Folders, DialogsTakeQueuedAnswersOrCancel) {
  char name[MAX_FILENAME_CHARS] = "";
  short vol = 0;
  t_fourcc type = 0;
  open_promptset("Import Data File");
  EXPECT_NE(open_dialog(name, &vol, &type, nullptr, 0), 0) << "no answer waiting: cancelled";
  EXPECT_EQ(hosttest::lastDialogPrompt(), "Import Data File");

  // Answers wait in a queue: the open dialog takes the file, and the save dialog further down gets
  // the cancel.
  hosttest::answerNextDialog(b + "/only-b.txt");
  hosttest::cancelNextDialog();
  ASSERT_EQ(open_dialog(name, &vol, &type, nullptr, 0), 0);
  EXPECT_STREQ(name, "only-b.txt");
  char full[MAX_PATH_CHARS];
  // The dialog returns the folder and the bare file name separately; only joined do they give the
  // chosen path again.
  ASSERT_EQ(path_toabsolutesystempath(vol, name, full), 0);
  EXPECT_EQ(std::string(full), b + "/only-b.txt");
  EXPECT_NE(saveasdialog_extended(name, &vol, &type, nullptr, 0), 0) << "the second answer was a cancel";
  EXPECT_EQ(hosttest::lastDialogPrompt(), "") << "a prompt is for one dialog";
}
