// Every writer of track data (a holder's write and writeall, a track's write through the holder and
// through rixa.track, in every format each writes) against every kind of thing that can stand at
// the path it is given and every way a write can fail: what stood there survives a failure with its
// mode and links, one error line says why, no temporary file stays, and success is said only of a
// file that holds what a plain write holds.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <new>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "rixasdif.h"
#include "rixatext.h"
#include "rixatrackfixture.h"

// ---- Allocation failure: the n-th allocation of this thread, counted while armed, fails once.

namespace {
thread_local long tAllocations = 0;  // counted while tCounting
thread_local bool tCounting = false;
thread_local long tFailAt = 0;  // 0: none fails

void *allocate(std::size_t size) {
  if (tCounting && ++tAllocations == tFailAt) return nullptr;
  return std::malloc(size ? size : 1);
}
}  // namespace

void *operator new(std::size_t size) {
  if (void *p = allocate(size)) return p;
  throw std::bad_alloc();
}
void *operator new[](std::size_t size) {
  if (void *p = allocate(size)) return p;
  throw std::bad_alloc();
}
void *operator new(std::size_t size, const std::nothrow_t &) noexcept { return allocate(size); }
void *operator new[](std::size_t size, const std::nothrow_t &) noexcept { return allocate(size); }
void operator delete(void *p) noexcept { std::free(p); }
void operator delete[](void *p) noexcept { std::free(p); }
void operator delete(void *p, std::size_t) noexcept { std::free(p); }
void operator delete[](void *p, std::size_t) noexcept { std::free(p); }
void operator delete(void *p, const std::nothrow_t &) noexcept { std::free(p); }
void operator delete[](void *p, const std::nothrow_t &) noexcept { std::free(p); }

namespace {

using holdertest::send;
using rixatracktest::RixaTrackTest;

// ---- What stands in a folder, to compare before and after

struct Entry {
  mode_t mode;
  ino_t inode;
  nlink_t links;
  uid_t owner;
  std::string content;  // a regular file's bytes, a link's text
  bool operator==(const Entry &o) const {
    return mode == o.mode && inode == o.inode && links == o.links && owner == o.owner && content == o.content;
  }
};
using Listing = std::map<std::string, Entry>;

std::string readAll(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Every name under the folder (one level of sub-folders), without following links or opening
// pipes and devices.
Listing listing(const std::string &folder, int depth = 1) {
  Listing out;
  DIR *d = opendir(folder.c_str());
  if (!d) return out;
  while (dirent *e = readdir(d)) {
    std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    std::string path = folder + "/" + name;
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) continue;
    Entry entry{st.st_mode, st.st_ino, st.st_nlink, st.st_uid, ""};
    if (S_ISREG(st.st_mode)) entry.content = readAll(path);
    if (S_ISLNK(st.st_mode)) {
      char link[4096];
      ssize_t n = readlink(path.c_str(), link, sizeof link);
      entry.content.assign(link, n > 0 ? (size_t)n : 0);
    }
    out[name] = entry;
    if (S_ISDIR(st.st_mode) && depth > 0)
      for (auto &[sub, subEntry] : listing(path, depth - 1)) out[name + "/" + sub] = subEntry;
  }
  closedir(d);
  return out;
}

std::string describe(const Listing &l) {
  std::string s;
  for (const auto &[name, e] : l) {
    char line[128];
    std::snprintf(line, sizeof line, " %o/%lu links/%zu bytes\n", (unsigned)e.mode, (unsigned long)e.links,
                  e.content.size());
    s += (name.size() > 60 ? name.substr(0, 30) + "..." + name.substr(name.size() - 20) : name) + line;
  }
  return s;
}

// ---- The writers: each message that writes, with the formats it writes

struct Writer {
  std::string what;
  std::string extension;
  std::function<void(RixaHolderSt *, t_object *, const std::string &)> send;
  // The library call the message comes to, for the allocation sweep.
  std::function<int(RixaContainerSt *, const std::string &)> library;
};

std::vector<Writer> writers() {
  struct Message {
    const char *what;
    std::vector<const char *> extensions;
    std::function<void(RixaHolderSt *, t_object *, const std::string &, const std::string &)> send;
  };
  const Message messages[] = {
      {"holder write",
       {"rixa", "sdif"},
       [](RixaHolderSt *h, t_object *, const std::string &, const std::string &path) {
         send(h, "write " + path);
       }},
      {"holder writeall",
       {"rixa"},
       [](RixaHolderSt *h, t_object *, const std::string &, const std::string &path) {
         send(h, "writeall " + path);
       }},
      {"track write",
       {"txt", "sdif"},
       [](RixaHolderSt *h, t_object *, const std::string &, const std::string &path) {
         send(h, "track t write " + path);
       }},
      {"rixa.track write",
       {"txt", "sdif"},
       [](RixaHolderSt *, t_object *box, const std::string &, const std::string &path) {
         send(box, "write " + path);
       }},
  };
  std::vector<Writer> out;
  for (const Message &m : messages)
    for (const char *extension : m.extensions) {
      std::string ext = extension, what = m.what;
      bool all = what == "holder writeall", track = what != "holder write" && !all;
      out.push_back({what + " ." + ext, ext,
                     [send = m.send, ext](RixaHolderSt *h, t_object *box, const std::string &path) {
                       send(h, box, ext, path);
                     },
                     [ext, all, track](RixaContainerSt *c, const std::string &path) -> int {
                       if (track)
                         return ext == "txt" ? rixaTrack_exportPlainText(c->buffers[0][0], path.c_str())
                                             : rixaTrack_exportSDIF(c->buffers[0][0], path.c_str());
                       if (ext == "sdif") return rixaContainer_exportSDIF(c, 0, path.c_str());
                       return rixaContainer_export(c, all ? -1 : 0, path.c_str()) >= 0;
                     }});
    }
  return out;
}

// ---- The target kinds

// A folder of its own for one case, removed with everything in it at the end.
struct Folder {
  std::string path;
  bool mounted = false;
  explicit Folder(const std::string &parent) {
    std::string pattern = parent + "/caseXXXXXX";
    path = mkdtemp(pattern.data()) ? pattern : "";
  }
  ~Folder() {
    if (mounted) umount2(path.c_str(), MNT_DETACH);
    std::system(("chmod -R u+rwx '" + path + "' 2>/dev/null; rm -rf '" + path + "'").c_str());
  }
};

struct Kind {
  std::string what;
  // Makes what stands at the path in the folder; returns the path to write, or "" when this machine
  // cannot make it (why in *skip).
  std::function<std::string(Folder &, const std::string &ext, std::string *skip)> make;
  const char *says;  // what the one error line says; null: the write succeeds
  // After a success: the file that holds the new content (relative to the folder), and the names
  // that must still be symbolic links or share its inode.
  std::string holder = "";
  bool limitSize = false;
};

const std::string kOld = "the old content\n";

std::string put(const std::string &path, mode_t mode) {
  std::ofstream(path, std::ios::binary) << kOld;
  chmod(path.c_str(), mode);
  return path;
}

std::vector<Kind> kinds() {
  return {
      {"a new file", [](Folder &f, const std::string &ext, std::string *) { return f.path + "/new." + ext; },
       nullptr, "new"},
      {"an old file",
       [](Folder &f, const std::string &ext, std::string *) { return put(f.path + "/old." + ext, 0640); },
       nullptr, "old"},
      {"a private file",
       [](Folder &f, const std::string &ext, std::string *) { return put(f.path + "/private." + ext, 0600); },
       nullptr, "private"},
      {"a name of 255 bytes",
       [](Folder &f, const std::string &ext, std::string *) {
         return f.path + "/" + std::string(255 - ext.size() - 1, 'n') + "." + ext;
       },
       nullptr, std::string(255, '-')},
      {"a symbolic link to a file",
       [](Folder &f, const std::string &ext, std::string *) {
         put(f.path + "/real." + ext, 0644);
         symlink(("real." + ext).c_str(), (f.path + "/link." + ext).c_str());
         return f.path + "/link." + ext;
       },
       nullptr, "real"},
      {"a symbolic link to no file yet",
       [](Folder &f, const std::string &ext, std::string *) {
         symlink(("real." + ext).c_str(), (f.path + "/link." + ext).c_str());
         return f.path + "/link." + ext;
       },
       nullptr, "real"},
      {"a hard link",
       [](Folder &f, const std::string &ext, std::string *) {
         put(f.path + "/first." + ext, 0644);
         link((f.path + "/first." + ext).c_str(), (f.path + "/second." + ext).c_str());
         return f.path + "/second." + ext;
       },
       nullptr, "second"},
      {"a read-only file",
       [](Folder &f, const std::string &ext, std::string *) { return put(f.path + "/ro." + ext, 0444); },
       "the file is read-only"},
      {"a symbolic link to a read-only file",
       [](Folder &f, const std::string &ext, std::string *) {
         put(f.path + "/ro." + ext, 0444);
         symlink(("ro." + ext).c_str(), (f.path + "/link." + ext).c_str());
         return f.path + "/link." + ext;
       },
       "the file is read-only"},
      {"a file in a read-only folder",
       [](Folder &f, const std::string &ext, std::string *) {
         mkdir((f.path + "/locked").c_str(), 0755);
         put(f.path + "/locked/old." + ext, 0644);
         chmod((f.path + "/locked").c_str(), 0555);
         return f.path + "/locked/old." + ext;
       },
       "the folder is read-only"},
      {"a new file in a read-only folder",
       [](Folder &f, const std::string &ext, std::string *) {
         mkdir((f.path + "/locked").c_str(), 0555);
         return f.path + "/locked/new." + ext;
       },
       "the folder is read-only"},
      {"a missing folder",
       [](Folder &f, const std::string &ext, std::string *) { return f.path + "/missing/new." + ext; },
       "no such folder"},
      {"a folder",
       [](Folder &f, const std::string &ext, std::string *) {
         mkdir((f.path + "/sub." + ext).c_str(), 0755);
         return f.path + "/sub." + ext;
       },
       "not a regular file (a folder)"},
      {"a pipe",
       [](Folder &f, const std::string &ext, std::string *) {
         mkfifo((f.path + "/pipe." + ext).c_str(), 0644);
         return f.path + "/pipe." + ext;
       },
       "not a regular file (a pipe)"},
      {"a device",
       [](Folder &f, const std::string &ext, std::string *skip) -> std::string {
         std::string path = f.path + "/null." + ext;
         if (mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) {
           *skip = "making a device node needs root";
           return "";
         }
         return path;
       },
       "not a regular file (a device)"},
      {"a full disk",
       [](Folder &f, const std::string &ext, std::string *skip) -> std::string {
         if (mount("tmpfs", f.path.c_str(), "tmpfs", 0, "size=256k") != 0) {
           *skip = "mounting a small file system needs root";
           return "";
         }
         f.mounted = true;
         return put(f.path + "/old." + ext, 0644);
       },
       "the write failed: no space left on the device"},
      {"a hard link on a full disk",
       [](Folder &f, const std::string &ext, std::string *skip) -> std::string {
         if (mount("tmpfs", f.path.c_str(), "tmpfs", 0, "size=256k") != 0) {
           *skip = "mounting a small file system needs root";
           return "";
         }
         f.mounted = true;
         put(f.path + "/first." + ext, 0644);
         link((f.path + "/first." + ext).c_str(), (f.path + "/second." + ext).c_str());
         return f.path + "/second." + ext;
       },
       "the write failed: no space left on the device"},
      {"a file-size limit",
       [](Folder &f, const std::string &ext, std::string *) { return put(f.path + "/old." + ext, 0644); },
       "the write failed: the file would be larger than the file-size limit allows", "", true},
      {"a hard link under a file-size limit",
       [](Folder &f, const std::string &ext, std::string *) {
         put(f.path + "/first." + ext, 0644);
         link((f.path + "/first." + ext).c_str(), (f.path + "/second." + ext).c_str());
         return f.path + "/second." + ext;
       },
       "the write failed: the file would be larger than the file-size limit allows", "", true},
  };
}

class FileWriters : public RixaTrackTest {
 protected:
  // A holder named "w" with one time-tagged track "t" large enough to fill the small disk and pass
  // the size limit, and a rixa.track bound to it.
  void SetUp() override {
    RixaTrackTest::SetUp();
    h_ = holder("@name w");
    send(h_, "addtrack t 20000 8 @timetagged yes @extradata label @info SDIF.FrameSignature XTRK");
    RixaTrackSt *t = container(h_)->buffers[0][0];
    ASSERT_EQ(rixaTrack_append(t, 20000, 1, 1), 20000);
    for (int32_t f = 0; f < t->size; f++) {
      t->timeTags[f] = f * 10.1;
      t->nonNumData[f] = gensym(("l" + std::to_string(f % 7)).c_str());
      for (int32_t c = 0; c < t->mxCols; c++) rixaTrack_setMatrixElement(t, f, 0, c, (float)(f * 0.5 + c));
    }
    box_ = trackBox("w t");
    char pattern[] = "/tmp/rixawritersXXXXXX";
    base_ = mkdtemp(pattern) ? pattern : "/tmp";
    // SIGXFSZ is left as the host sets it: the file-size rows end the test if the host does not
    // ignore it, as a host application does.
    hosttest::takeConsole();
  }
  void TearDown() override {
    std::system(("rm -rf '" + base_ + "'").c_str());
    RixaTrackTest::TearDown();
  }
  // What a plain write to a new file holds.
  std::string reference(const Writer &w) {
    std::string path = base_ + "/reference." + w.extension;
    std::remove(path.c_str());
    w.send(h_, box_, path);
    hosttest::runMainQueue();
    std::string bytes = readAll(path);
    std::remove(path.c_str());
    return bytes;
  }
  RixaHolderSt *h_ = nullptr;
  t_object *box_ = nullptr;
  std::string base_;
};

TEST_F(FileWriters, WhatStandsAtThePathSurvivesAndEveryFailureSaysWhy) {
  std::vector<std::string> skipped;
  for (const Writer &w : writers()) {
    std::string wanted = reference(w);
    ASSERT_GT(wanted.size(), 256u * 1024) << w.what << ": the content passes the small disk and the limit";
    ASSERT_TRUE(hosttest::takeConsole().empty()) << w.what;
    for (const Kind &k : kinds())
      [&] {  // a failed assertion ends its row only
        SCOPED_TRACE(w.what + " into " + k.what);
        Folder folder(base_);
        std::string skip;
        std::string path = k.make(folder, w.extension, &skip);
        if (path.empty()) {
          skipped.push_back(w.what + " into " + k.what + ": " + skip);
          return;
        }
        Listing before = listing(folder.path);
        struct rlimit old;
        getrlimit(RLIMIT_FSIZE, &old);
        if (k.limitSize) {
          struct rlimit small = old;
          small.rlim_cur = 128 * 1024;
          setrlimit(RLIMIT_FSIZE, &small);
        }
        w.send(h_, box_, path);
        hosttest::runMainQueue();
        if (k.limitSize) setrlimit(RLIMIT_FSIZE, &old);
        std::vector<hosttest::ConsoleLine> lines = hosttest::takeConsole();
        Listing after = listing(folder.path);

        if (k.says) {
          ASSERT_EQ(lines.size(), 1u) << "one line says why";
          EXPECT_EQ(lines[0].kind, hosttest::ConsoleKind::Error) << lines[0].text;
          EXPECT_NE(lines[0].text.find(k.says), std::string::npos) << lines[0].text;
          EXPECT_NE(lines[0].text.find("'" + path + "'"), std::string::npos) << "the line names the path";
          EXPECT_EQ(describe(after), describe(before)) << "nothing is added, nothing changes";
          EXPECT_TRUE(after == before) << "the old file, its mode and its links are as they were";
          return;
        }
        for (const hosttest::ConsoleLine &l : lines) ADD_FAILURE() << "a success says nothing: " << l.text;
        // The file that holds the content: the one the links name.
        std::string holder =
            k.holder.size() == 255 ? path.substr(folder.path.size() + 1) : k.holder + "." + w.extension;
        ASSERT_TRUE(after.count(holder)) << holder << "\n" << describe(after);
        EXPECT_TRUE(after[holder].content == wanted) << "what a plain write holds";
        EXPECT_TRUE(S_ISREG(after[holder].mode));
        for (const auto &[name, entry] : before) {
          SCOPED_TRACE(name);
          ASSERT_TRUE(after.count(name)) << "no name is lost";
          EXPECT_EQ(after[name].mode, entry.mode) << "modes stay, links stay links";
          EXPECT_EQ(after[name].owner, entry.owner);
          if (S_ISLNK(entry.mode))
            EXPECT_EQ(after[name].content, entry.content) << "the link names the same file";
          if (S_ISREG(entry.mode) && entry.links > 1) {
            EXPECT_EQ(after[name].inode, entry.inode) << "hard links are not split";
            EXPECT_EQ(after[name].links, entry.links);
            EXPECT_TRUE(after[name].content == wanted) << "every link sees the new content";
          }
        }
        for (const auto &[name, entry] : after)
          EXPECT_TRUE(before.count(name) || name == holder) << name << ": no other file stays";
      }();
  }
  // Cases this machine cannot make (without root): said, not silently passed.
  for (const std::string &s : skipped) std::printf("not run: %s\n", s.c_str());
}

// While a file is written, the file beside it that will take its place is never open to more than
// the file is: every file seen in the folder as it is written (watched from another thread) has no
// permission the target lacks, for a private target and a group-readable one.
TEST_F(FileWriters, TheFileBesideIsNeverMoreOpenThanTheTarget) {
  long seen = 0;
  for (const Writer &w : writers())
    for (mode_t mode : {mode_t(0600), mode_t(0640)}) {
      SCOPED_TRACE(w.what + " into a file of mode " + std::to_string(mode));
      Folder folder(base_);
      std::string name = "target." + w.extension, path = put(folder.path + "/" + name, mode);
      int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
      ASSERT_GE(watch, 0);
      ASSERT_GE(inotify_add_watch(watch, folder.path.c_str(), IN_CREATE | IN_MODIFY | IN_ATTRIB), 0);
      std::atomic<bool> done{false};
      std::vector<std::string> wider;
      long observed = 0;
      std::thread watcher([&] {
        alignas(inotify_event) char buffer[8192];
        while (!done) {
          pollfd p{watch, POLLIN, 0};
          if (poll(&p, 1, 5) <= 0) continue;
          ssize_t n = read(watch, buffer, sizeof buffer);
          for (ssize_t at = 0; at < n;) {
            auto *e = reinterpret_cast<inotify_event *>(buffer + at);
            at += (ssize_t)sizeof(inotify_event) + e->len;
            if (!e->len || name == e->name) continue;
            struct stat st;
            if (lstat((folder.path + "/" + e->name).c_str(), &st) != 0) continue;  // already in place
            observed++;
            if (st.st_mode & 0777 & ~mode)
              wider.push_back(std::string(e->name) + " " + std::to_string(st.st_mode & 0777));
          }
        }
      });
      w.send(h_, box_, path);
      hosttest::runMainQueue();
      done = true;
      watcher.join();
      close(watch);
      EXPECT_TRUE(hosttest::takeConsole().empty());
      EXPECT_EQ(wider, std::vector<std::string>{});
      struct stat st;
      ASSERT_EQ(stat(path.c_str(), &st), 0);
      EXPECT_EQ(st.st_mode & 07777, mode) << "the file keeps its mode";
      seen += observed;
    }
  EXPECT_GT(seen, 0) << "the files beside were seen while written";
}

// Memory that runs out at any allocation of a write: the write says "out of memory" in one line and
// leaves the old file, or it completes; it never ends the host. Every allocation of each writer's
// write is made to fail in turn, on a small track.
TEST_F(FileWriters, MemoryRunningOutAnywhereInAWriteLeavesTheOldFile) {
  RixaContainerSt *c = container(h_);
  RixaTrackSt *t = c->buffers[0][0];
  rixaTrack_clear(t);
  rixaTrack_append(t, 3, 1, 1);
  for (const Writer &w : writers()) {
    SCOPED_TRACE(w.what);
    std::string path = base_ + "/small." + w.extension;
    std::remove(path.c_str());
    tCounting = true;
    tAllocations = 0;
    ASSERT_GT(w.library(c, path), 0);
    tCounting = false;
    long count = tAllocations;
    std::string wanted = readAll(path);
    ASSERT_TRUE(hosttest::takeConsole().empty());
    int failures = 0;
    for (long k = 1; k <= count; k++) {
      SCOPED_TRACE("allocation " + std::to_string(k) + " of " + std::to_string(count));
      put(path, 0644);
      Listing before = listing(base_);
      tAllocations = 0;
      tFailAt = k;
      tCounting = true;
      int result = w.library(c, path);
      tCounting = false;
      tFailAt = 0;
      std::vector<hosttest::ConsoleLine> lines = hosttest::takeConsole();
      Listing after = listing(base_);
      if (result > 0) {
        for (const hosttest::ConsoleLine &l : lines) ADD_FAILURE() << "a success says nothing: " << l.text;
        std::string got = readAll(path);
        EXPECT_TRUE(got == wanted) << "a success wrote the whole file: " << got.size() << " bytes of "
                                   << wanted.size();
        EXPECT_EQ(after.size(), before.size()) << describe(after);
      } else {
        failures++;
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].text.find("out of memory"), std::string::npos) << lines[0].text;
        EXPECT_TRUE(after == before) << "the old file stays, no temporary file\n"
                                     << describe(before) << "now\n"
                                     << describe(after) << lines[0].text;
      }
    }
    EXPECT_GT(failures, 0) << "some allocation mattered";
  }
}

// A file with other hard links whose old content passes the file-size limit still takes new
// content that fits it: what waits beside it while the copy runs is no larger than the new content.
TEST_F(FileWriters, AHardLinkLargerThanTheLimitTakesSmallContent) {
  RixaContainerSt *c = container(h_);
  RixaTrackSt *t = c->buffers[0][0];
  rixaTrack_clear(t);
  rixaTrack_append(t, 3, 1, 1);
  const std::string large(256 * 1024, 'o');
  for (const Writer &w : writers()) {
    SCOPED_TRACE(w.what);
    std::string wanted = reference(w);
    ASSERT_LT(wanted.size(), 64u * 1024);
    hosttest::takeConsole();
    Folder folder(base_);
    std::string first = folder.path + "/first." + w.extension,
                second = folder.path + "/second." + w.extension;
    std::ofstream(first, std::ios::binary) << large;
    ASSERT_EQ(link(first.c_str(), second.c_str()), 0);
    struct rlimit old, small;
    getrlimit(RLIMIT_FSIZE, &old);
    small = old;
    small.rlim_cur = 128 * 1024;
    setrlimit(RLIMIT_FSIZE, &small);
    w.send(h_, box_, second);
    hosttest::runMainQueue();
    setrlimit(RLIMIT_FSIZE, &old);
    for (const hosttest::ConsoleLine &l : hosttest::takeConsole()) ADD_FAILURE() << l.text;
    Listing after = listing(folder.path);
    EXPECT_EQ(after.size(), 2u) << describe(after);
    EXPECT_TRUE(after["first." + w.extension].content == wanted) << "every link sees the new content";
    EXPECT_EQ(after["second." + w.extension].inode, after["first." + w.extension].inode);
  }
}

// An SDIF write with nothing it can write leaves the old file and says why in one error line that
// names the missing key or the want, after a warning for each track a holder's write leaves out;
// one that writes some tracks warns of each track left out, and of each SDIF.StreamId that names
// no stream, and writes what a write without that key writes. Every SDIF writer, for every case.
TEST_F(FileWriters, SdifWritesSayWhatTheyLeaveOut) {
  struct Case {
    std::string what;
    std::vector<std::string> messages;  // to a new holder; track "t" is the one written
    int32_t frames;                     // given to track "t"
    std::string trackSays;  // the one line of a track's write: its error, or its warning when written
    std::vector<std::string> holderSays;  // the lines of the holder's write (the last: its error)
    std::vector<std::string> plain = {};  // a holder whose write holds what this one writes; none: fails
  };
  const std::string keyed = " @timetagged yes @info SDIF.FrameSignature XTRK";
  const std::string noKey = "its info has no SDIF.FrameSignature";
  const std::string noneWritten = "container has no valid SDIF tracks: no track can be written";
  std::vector<Case> cases = {
      {"frames but no SDIF.FrameSignature",
       {"addtrack t 4 1 @timetagged yes"},
       2,
       "the track names no SDIF frame type in its info (set SDIF.FrameSignature",
       {"error: Rixa SDIF export: container has no valid SDIF tracks: no track names an SDIF frame type "
        "in its info (set SDIF.FrameSignature"}},
      {"no columns",
       {"addtrack t 4 0 @info SDIF.FrameSignature XTRK"},
       4,
       "track 't' is not written: it has no values, labels or times",
       {"warning: Rixa SDIF export: track 't' is not written: it has no values, labels or times",
        "error: Rixa SDIF export: " + noneWritten}},
      {"a keyed track without frames",
       {"addtrack t 4 1" + keyed},
       0,
       "the track has no frames",
       {"warning: Rixa SDIF export: track 't' is not written: it has no frames",
        "error: Rixa SDIF export: " + noneWritten}},
      {"frames and no key beside a keyed track without frames",
       {"addtrack t 4 1 @timetagged yes", "addtrack v 4 1" + keyed},
       2,
       "the track names no SDIF frame type in its info (set SDIF.FrameSignature",
       {"warning: Rixa SDIF export: track 't' is not written: " + noKey,
        "warning: Rixa SDIF export: track 'v' is not written: it has no frames",
        "error: Rixa SDIF export: " + noneWritten}},
      {"a keyed track without frames beside one written",
       {"addtrack t 4 1" + keyed, "addtrack v 4 1" + keyed},
       2,
       "",
       {"warning: Rixa SDIF export: track 'v' is not written: it has no frames"},
       {"addtrack t 4 1" + keyed}},
  };
  // Every SDIF.StreamId that names no stream: negative, past the ids streams may take, no number.
  for (const char *id : {"-1", "-5", "4294967292", "4294967295", "4294967296", "1.5", "abc"}) {
    std::string line = "warning: Rixa SDIF export: track 't' has SDIF.StreamId " + std::string(id) +
                       ", which is no stream id (a whole number from 0 to 4294967291): it is written to "
                       "a stream of its own";
    cases.push_back({std::string("SDIF.StreamId ") + id,
                     {"addtrack t 4 1" + keyed + " @info SDIF.StreamId " + id},
                     2,
                     line.substr(std::string("warning: ").size()),
                     {line},
                     {"addtrack t 4 1" + keyed}});
  }
  int made = 0;
  auto make = [&](const std::vector<std::string> &messages, int32_t frames, t_object **box) {
    std::string name = "sdifcase" + std::to_string(made++);
    RixaHolderSt *h = holder("@name " + name);
    for (const std::string &m : messages) send(h, m);
    RixaTrackSt *t = container(h)->buffers[0][0];
    rixaTrack_append(t, frames, 1, 1);
    for (int32_t f = 0; f < frames && t->timeTags; f++) t->timeTags[f] = f * 2.5;
    *box = trackBox(name + " t");
    hosttest::takeConsole();
    return h;
  };
  for (const Writer &w : writers()) {
    if (w.extension != "sdif") continue;
    bool holderWrite = w.what.rfind("holder", 0) == 0;
    for (const Case &c : cases) {
      SCOPED_TRACE(w.what + ", " + c.what);
      // A track's write writes when there is a plain write to compare with, warning of what it
      // passes over; else it fails with its one line.
      bool written = !c.plain.empty();
      std::vector<std::string> says = holderWrite ? c.holderSays
                                      : !written  ? std::vector<std::string>{"error: " + c.trackSays}
                                      : c.trackSays.empty()
                                          ? std::vector<std::string>{}
                                          : std::vector<std::string>{"warning: " + c.trackSays};
      std::string wanted;
      if (written) {
        t_object *plainBox = nullptr;
        RixaHolderSt *plain = make(c.plain, c.frames, &plainBox);
        std::string path = base_ + "/plain.sdif";
        std::remove(path.c_str());
        w.send(plain, plainBox, path);
        hosttest::runMainQueue();
        ASSERT_TRUE(hosttest::takeConsole().empty());
        wanted = readAll(path);
        ASSERT_FALSE(wanted.empty());
      }
      t_object *box = nullptr;
      RixaHolderSt *h = make(c.messages, c.frames, &box);
      Folder folder(base_);
      std::string path = put(folder.path + "/old.sdif", 0644);
      Listing before = listing(folder.path);
      w.send(h, box, path);
      hosttest::runMainQueue();
      std::vector<hosttest::ConsoleLine> lines = hosttest::takeConsole();
      Listing after = listing(folder.path);
      ASSERT_EQ(lines.size(), says.size()) << (lines.empty() ? "" : lines.back().text);
      for (size_t i = 0; i < lines.size(); i++) {
        const hosttest::ConsoleLine &l = lines[i];
        std::string text = std::string(l.kind == hosttest::ConsoleKind::Error     ? "error: "
                                       : l.kind == hosttest::ConsoleKind::Warning ? "warning: "
                                                                                  : "") +
                           l.text;
        size_t kind = says[i].find(": ") + 2;
        EXPECT_EQ(text.rfind(says[i].substr(0, kind), 0), 0u) << text << "\nwanted: " << says[i];
        EXPECT_NE(text.find(says[i].substr(kind)), std::string::npos) << text << "\nwanted: " << says[i];
        EXPECT_FALSE(l.source.empty()) << "the line names its object: " << text;
        if (l.kind == hosttest::ConsoleKind::Error) {
          EXPECT_NE(text.find("'" + path + "'"), std::string::npos) << "the error names the path: " << text;
        }
      }
      if (written) {
        EXPECT_TRUE(after["old.sdif"].content == wanted) << "what a write without the track or key holds";
        EXPECT_EQ(after.size(), 1u) << describe(after);
      } else {
        EXPECT_TRUE(after == before) << "the old file stays, no file beside it\n" << describe(after);
      }
    }
  }
}

}  // namespace
