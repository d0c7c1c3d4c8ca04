// The search path, the default folder, file lookup and the headless open and save dialogs.
#include <signal.h>
#include <sys/stat.h>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "object_internal.h"

namespace {

// As a host application does from its start: a write past the file-size limit fails with EFBIG,
// which the writers report, instead of ending the process with SIGXFSZ.
[[maybe_unused]] const bool gFileSizeSignalIgnored = signal(SIGXFSZ, SIG_IGN) != SIG_ERR;

// Folders by path id (id = index + 1), the search order, the default folder and dialog answers.
// Guarded by lock.
struct Files {
  // Not recursive: a function that holds it must not call another that takes it, such as
  // path_fromfolder.
  std::mutex lock;
  std::vector<std::string> folders;
  std::vector<short> searchPath;
  short defaultPath = 0;
  std::string openPrompt, savePrompt, lastPrompt;
  std::deque<std::pair<bool, std::string>> answers;  // (answered, full path)
};

// Never deleted, so the state stays usable while other static objects are destroyed at exit.
Files &files() {
  static Files *f = new Files;
  return *f;
}

bool isFile(const std::string &p) {
  struct stat st;
  return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Gives one spelling per folder for folderId to compare: "/a/b//" becomes "/a/b", while "/" is
// kept by the size test.
std::string trimFolder(std::string f) {
  while (f.size() > 1 && f.back() == '/') f.pop_back();
  return f;
}

// Path id of a folder, registered when new; the caller holds the lock.
short folderId(Files &f, const std::string &folder) {
  std::string t = trimFolder(folder);
  // Compared as text only, so "/a" and "/a/../a" get separate ids. Folders are only ever appended,
  // which keeps earlier ids valid.
  for (size_t i = 0; i < f.folders.size(); ++i)
    if (f.folders[i] == t) return short(i + 1);
  // Keeps ids within the range of a short; 0 tells the caller that the folder was not registered.
  if (f.folders.size() >= 32000) return 0;
  f.folders.push_back(t);
  return short(f.folders.size());
}

// The pointer leads into the vector, where a later push_back may move the strings, so use it only
// while the lock is held.
const std::string *folderOf(Files &f, short id) {
  return id >= 1 && size_t(id) <= f.folders.size() ? &f.folders[size_t(id - 1)] : nullptr;
}

bool copyOut(const std::string &s, char *out, size_t size) {
  if (!out || s.size() + 1 > size) return false;  // a cut path would name another file
  std::memcpy(out, s.c_str(), s.size() + 1);
  return true;
}

std::string join(const std::string &folder, const char *name) {
  std::string full = folder;
  // The root is the one stored folder that ends in a slash; without this test it would give
  // "//name".
  if (full != "/") full += '/';
  full += name;
  return full;
}

// Shows the dialog with its prompt (which is for one dialog only) and takes the next answer: the
// file name into name, its folder's id into *vol.
short answerDialog(std::string Files::*prompt, char *name, short *vol) {
  Files &f = files();
  std::lock_guard<std::mutex> g(f.lock);
  // Recorded before the answer is looked at, so lastDialogPrompt also reports a cancelled dialog.
  f.lastPrompt = f.*prompt;
  (f.*prompt).clear();
  // With no answer queued the dialog counts as cancelled instead of waiting.
  if (f.answers.empty()) return 1;
  auto answer = f.answers.front();
  f.answers.pop_front();
  if (!answer.first) return 1;
  std::string path = answer.second;
  size_t slash = path.find_last_of('/');
  // "/a/b.txt" splits into "/a" and "b.txt", "/b.txt" into "/" and "b.txt", and a bare "b.txt"
  // gets the folder ".".
  std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
  std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
  if (file.empty() || !copyOut(file, name, MAX_FILENAME_CHARS)) return 1;
  short id = folderId(f, folder);
  if (!id) return 1;
  if (vol) *vol = id;
  return 0;
}

}  // namespace

short path_addsearchfolder(const char *folder) {
  if (!folder || !*folder) return 0;
  Files &f = files();
  std::lock_guard<std::mutex> g(f.lock);
  short id = folderId(f, folder);
  // Adding a folder again returns its id but keeps its first place in the order.
  if (id && std::find(f.searchPath.begin(), f.searchPath.end(), id) == f.searchPath.end())
    f.searchPath.push_back(id);
  return id;
}

void path_clearsearchpath(void) {
  Files &f = files();
  std::lock_guard<std::mutex> g(f.lock);
  // The folders stay registered, so ids handed out before still resolve.
  f.searchPath.clear();
}

short path_getdefault(void) {
  Files &f = files();
  std::lock_guard<std::mutex> g(f.lock);
  return f.defaultPath;
}

void path_setdefault(short path, short recursive) {
  Files &f = files();
  std::lock_guard<std::mutex> g(f.lock);
  // 0 clears the default; an id that folderOf cannot resolve leaves the old one in place.
  if (path == 0 || folderOf(f, path)) f.defaultPath = path;
}

// Registers the folder if needed without adding it to the search path.
short path_fromfolder(const char *folder) {
  if (!folder || !*folder) return 0;
  Files &f = files();
  std::lock_guard<std::mutex> g(f.lock);
  return folderId(f, folder);
}

short path_frompathname(const char *pathname, short *path, char *filename) {
  if (!pathname || pathname[0] != '/') return 1;
  std::string p = pathname;
  size_t slash = p.find_last_of('/');
  std::string file = p.substr(slash + 1);
  if (file.empty() || file.size() >= MAX_FILENAME_CHARS) return 1;
  short id = path_fromfolder(slash == 0 ? "/" : p.substr(0, slash).c_str());
  if (!id) return 1;
  if (path) *path = id;
  if (filename) std::memcpy(filename, file.c_str(), file.size() + 1);
  return 0;
}

short locatefile_extended(char *name, short *outvol, t_fourcc *outtype, const t_fourcc *filetypelist,
                          short numtypes) {
  if (!name || !*name) return 1;
  if (outtype) *outtype = 0;
  if (name[0] == '/') {
    if (!isFile(name)) return 1;
    char file[MAX_FILENAME_CHARS];
    short id = 0;
    if (path_frompathname(name, &id, file)) return 1;
    if (outvol) *outvol = id;
    // Shortens the caller's absolute path in place to its last part, which always fits.
    std::memcpy(name, file, std::strlen(file) + 1);
    return 0;
  }
  // Taken only after the absolute case, as path_frompathname reaches the same lock through
  // path_fromfolder.
  Files &f = files();
  std::lock_guard<std::mutex> g(f.lock);
  std::vector<short> order;
  // The default folder goes first, so its file hides one of the same name on the search path.
  if (f.defaultPath) order.push_back(f.defaultPath);
  order.insert(order.end(), f.searchPath.begin(), f.searchPath.end());
  for (short id : order)
    if (const std::string *folder = folderOf(f, id)) {
      if (isFile(join(*folder, name))) {
        if (outvol) *outvol = id;
        return 0;
      }
    }
  return 1;
}

// With check zero the file need not exist, so a name for a file still to be written can be built;
// an absolute filename ignores path.
short path_topotentialname(short path, const char *filename, char *outpath, short check) {
  if (!filename || !outpath) return 1;
  std::string full;
  if (filename[0] == '/') {
    full = filename;
  } else {
    Files &f = files();
    std::lock_guard<std::mutex> g(f.lock);
    const std::string *folder = folderOf(f, path);
    if (!folder) return 1;
    full = join(*folder, filename);
  }
  if (check && !isFile(full)) return 1;
  return copyOut(full, outpath, MAX_PATH_CHARS) ? 0 : 1;
}

short path_toabsolutesystempath(short path, const char *filename, char *outpath) {
  return path_topotentialname(path, filename, outpath, 1);
}

void open_promptset(const char *prompt) {
  Files &f = files();
  std::lock_guard<std::mutex> g(f.lock);
  f.openPrompt = prompt ? prompt : "";
}

void saveas_promptset(const char *prompt) {
  Files &f = files();
  std::lock_guard<std::mutex> g(f.lock);
  f.savePrompt = prompt ? prompt : "";
}

short open_dialog(char *name, short *volptr, t_fourcc *typeptr, t_fourcc *types, short ntypes) {
  if (typeptr) *typeptr = 0;
  return answerDialog(&Files::openPrompt, name, volptr);
}

short saveasdialog_extended(char *name, short *volptr, t_fourcc *typeptr, t_fourcc *types, short ntypes) {
  if (typeptr) *typeptr = 0;
  return answerDialog(&Files::savePrompt, name, volptr);
}

namespace hosttest {

// Answers are taken in the order queued, by open and save dialogs alike.
void answerNextDialog(const std::string &path) {
  Files &f = files();
  std::lock_guard<std::mutex> g(f.lock);
  f.answers.emplace_back(true, path);
}

void cancelNextDialog() {
  Files &f = files();
  std::lock_guard<std::mutex> g(f.lock);
  // The path is never read: answerDialog returns at the false flag.
  f.answers.emplace_back(false, std::string());
}

std::string lastDialogPrompt() {
  Files &f = files();
  std::lock_guard<std::mutex> g(f.lock);
  return f.lastPrompt;
}

}  // namespace hosttest
