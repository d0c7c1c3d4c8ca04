// rixahost: the headless runner. Loads the modules into the stand-in host, plays a patch script
// statement by statement, and prints the console and every message out of an unconnected outlet.
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "host/host.h"
#include "host/jbox.h"
#include "host/patcher.h"
#include "host/testing.h"

namespace {

// Main turns the options into folders and a module list, sets the host's clock and output hooks,
// loads the modules and then feeds the script to one Runner, line by line. Runner parses a line
// into atoms, picks a handler by the first word and drains the main queue before the next line, so
// deferred work belongs to the line that caused it. Objects live in a map by script name, which
// the statements look up and the output hook searches backwards to label messages. A failed
// statement sets a flag and the script plays on; the flag surfaces in the exit status. Teardown
// runs in order: audio, recordings, objects, queue, console hook.
const char *const kModules[] = {"tovel", "rixa.javascript", "rixa.track", "rixa.concat"};

// True for anything stat can reach, folders included; a path that cannot be examined counts as
// absent.
bool exists(const std::string &p) {
  struct stat st;
  return ::stat(p.c_str(), &st) == 0;
}

// The result can be joined with "/" and a name: "a/b.txt" gives "a", "b.txt" gives ".", and
// "/b.txt" gives "/" because cutting at slash 0 would leave an empty string.
std::string folderOf(const std::string &path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The part after the last slash: "a/b.txt" gives "b.txt", and a path without a slash comes back
// whole.
std::string baseName(const std::string &path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Asks Linux for the running program's own path, so the default module folder does not depend on
// the current folder. readlink writes no terminator, which is why one byte of the buffer is held
// back for it. Falls back to "." when the link cannot be read.
std::string exeFolder() {
  char buf[PATH_MAX];
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return ".";
  buf[n] = '\0';
  return folderOf(buf);
}

// One run of a script: the objects it named, where it is, and whether a line failed.
class Runner {
 public:
  Runner(std::string scriptName, std::string scriptFolder, std::string outFolder)
      : script_(std::move(scriptName)), folder_(std::move(scriptFolder)), out_(std::move(outFolder)) {}

  bool failed() const { return failed_; }
  const std::string &script() const { return script_; }
  // The line of the statement that is running, 0 between statements; read from any thread that
  // posts to the console.
  int runningLine() const { return running_.load(std::memory_order_relaxed); }
  // Counts the error lines the console printed, from any thread.
  void noteError() { errors_.fetch_add(1, std::memory_order_relaxed); }

  // Plays one line of the script.
  void line(int number, const std::string &text) {
    // line_ is what fail() prints and is touched by the script's own thread; running_ carries the
    // same number to the console hook, which may be called from another thread.
    line_ = number;
    // Clears running_ on every way out of this function, early returns included, so a console line
    // posted between statements is not blamed on the last one. It goes out of scope after
    // runMainQueue, so errors from deferred work still carry this line's number.
    struct Running {
      std::atomic<int> &line;
      ~Running() { line.store(0, std::memory_order_relaxed); }
    } running{running_};
    running_.store(number, std::memory_order_relaxed);
    // Blank lines and lines whose first visible character is '#' do nothing. Counting '\r' as
    // blank lets files with CRLF line ends pass.
    size_t start = text.find_first_not_of(" \t\r");
    if (start == std::string::npos || text[start] == '#') return;
    long ac = 0;
    t_atom *av = nullptr;
    // A line that does not parse, or parses to no atoms, is passed over without an error. The
    // parser's array is ours to free on both paths.
    if (atom_setparse(&ac, &av, text.c_str()) != MAX_ERR_NONE || ac < 1) {
      sysmem_freeptr(av);
      return;
    }
    // Copied so that the parser's memory can go at once and no return inside a statement has to
    // free it; the copy is also what the placeholder words below are replaced in.
    std::vector<t_atom> atoms(av, av + ac);
    sysmem_freeptr(av);
    // The host reads "nan" and "inf" as words; a script names the floats that no message box can.
    for (t_atom &a : atoms)
      if (a.a_type == A_SYM) {
        const std::string word = a.a_w.w_sym->s_name;
        if (word == "<nan>") atom_setfloat(&a, std::numeric_limits<double>::quiet_NaN());
        if (word == "<inf>") atom_setfloat(&a, std::numeric_limits<double>::infinity());
        if (word == "<-inf>") atom_setfloat(&a, -std::numeric_limits<double>::infinity());
      }
    statement(atoms);
    hosttest::runMainQueue();
  }

  // Name of an object made by the script, for printing its outlets' messages.
  std::string nameOf(t_object *x) const {
    // A linear search by pointer, as the map is keyed by name. An object the script did not name,
    // such as one made inside another object, shows as its class in angle brackets.
    for (auto &entry : objects_)
      if (entry.second == x) return entry.first;
    t_symbol *c = object_classname(x);
    return c ? std::string("<") + c->s_name + ">" : "<object>";
  }

  // Frees the named objects before the script's window and empties every container that held their
  // pointers. Nulling patcher_ and view_ lets view() make a new window if the script goes on after
  // "close".
  void freeAll() {
    for (auto &entry : objects_) object_free(entry.second);
    objects_.clear();
    painted_.clear();
    if (patcher_) object_free(patcher_);
    patcher_ = view_ = nullptr;
  }

 private:
  // Prints one error under the script's name and line and marks the run as failed; it does not
  // stop the script. The format may use up to two %s, and surplus arguments are ignored by printf.
  // Text from outside, such as a reason from the host, must be passed as an argument and not as
  // the format, or a percent sign in it would be read as a conversion.
  void fail(const char *fmt, const std::string &a = "", const std::string &b = "") {
    std::printf("%s:%d: error: ", script_.c_str(), line_);
    std::printf(fmt, a.c_str(), b.c_str());
    std::printf("\n");
    std::fflush(stdout);
    failed_ = true;
  }

  // A path of the script: a relative one is taken from the script's folder.
  std::string inScriptFolder(const std::string &path) const {
    return path[0] == '/' ? path : folder_ + "/" + path;
  }
  // A file the script writes: a relative one goes to the output folder.
  std::string inOutFolder(const std::string &path) const { return path[0] == '/' ? path : out_ + "/" + path; }
  // A file the script reads that it may have written: the output folder first, then the script's.
  std::string written(const std::string &path) const {
    // Lets "save p" followed by "open p" find the file just written, even when the script's folder
    // holds another file of that name.
    std::string out = inOutFolder(path);
    return exists(out) ? out : inScriptFolder(path);
  }

  static bool isSym(const t_atom &a) { return a.a_type == A_SYM; }
  static bool isNum(const t_atom &a) { return a.a_type == A_LONG || a.a_type == A_FLOAT; }

  // Looks up an object by the name in the atom. On null the error has already been printed, so
  // callers just return. The validity test covers an object that the host has freed while its name
  // is still in the map.
  t_object *object(const t_atom &a) {
    if (!isSym(a)) {
      fail("an object name is needed here");
      return nullptr;
    }
    auto it = objects_.find(a.a_w.w_sym->s_name);
    if (it == objects_.end() || !object_isvalid(it->second)) {
      fail("unknown object '%s'", a.a_w.w_sym->s_name);
      return nullptr;
    }
    return it->second;
  }

  // Runs one parsed statement. Each branch checks the atom count and types before it reads them,
  // since a[i] beyond the end is undefined; a[0] exists because line() passes on only non-empty
  // lines. "return fail(...)" is a plain return from a void function.
  void statement(std::vector<t_atom> &a) {
    if (!isSym(a[0])) return fail("a statement begins with a keyword");
    std::string kw = a[0].a_w.w_sym->s_name;
    size_t n = a.size();
    if (kw == "new" || kw == "nobox") {
      if (n < 3 || !isSym(a[1]) || !isSym(a[2])) return fail("usage: %s <name> <class> [arguments...]", kw);
      std::string name = a[1].a_w.w_sym->s_name;
      // Names are unique: overwriting an entry would lose the only pointer through which the
      // earlier object is freed.
      if (objects_.count(name)) return fail("object name '%s' is taken", name);
      // Three atoms are keyword, name and class, the rest are arguments: "new a b 5" has n = 4 and
      // passes one, starting at a[3]. With none, null is passed, as a[3] does not exist.
      void *x = hostpatch::newObject(kw == "new" ? CLASS_BOX : CLASS_NOBOX, a[2].a_w.w_sym, long(n - 3),
                                     n > 3 ? &a[3] : nullptr);
      if (!x) return fail("cannot create '%s' of class '%s'", name, a[2].a_w.w_sym->s_name);
      objects_[name] = static_cast<t_object *>(x);
    } else if (kw == "connect") {
      if (n != 5 || !isNum(a[2]) || !isNum(a[4]))
        return fail("usage: connect <name> <outlet> <name> <inlet>");
      // The second name is looked up only when the first was found, so a statement with two
      // unknown names reports one error.
      t_object *src = object(a[1]), *dst = src ? object(a[3]) : nullptr;
      if (!src || !dst) return;
      long o = long(atom_getlong(&a[2])), i = long(atom_getlong(&a[4]));
      if (o < 0 || o >= object_getnumoutlets(src))
        return fail("'%s' has no outlet %s", nameOf(src), std::to_string(o));
      if (i < 0 || i >= object_getnuminlets(dst))
        return fail("'%s' has no inlet %s", nameOf(dst), std::to_string(i));
      if (object_connect(src, o, dst, i) != MAX_ERR_NONE)
        return fail("cannot connect '%s' to '%s'", nameOf(src), nameOf(dst));
    } else if (kw == "send") {
      if (n < 3 || !isSym(a[1])) return fail("usage: send <name>[:<inlet>] <message> [atoms...]");
      std::string target = a[1].a_w.w_sym->s_name;
      long inlet = 0;
      size_t colon = target.find(':');
      // An inlet may follow the name after a colon: "m:1" gives inlet 1 and shortens the target to
      // "m". Anything left after the number, as in "m:1x", is refused, and so is a negative inlet.
      if (colon != std::string::npos) {
        char *end = nullptr;
        inlet = std::strtol(target.c_str() + colon + 1, &end, 10);
        if (!end || *end || inlet < 0) return fail("bad inlet in '%s'", target);
        target.resize(colon);
      }
      // Wrapped in an atom again so that object() does the lookup with its usual errors, now
      // without the inlet suffix.
      t_atom name;
      atom_setsym(&name, gensym(target.c_str()));
      t_object *x = object(name);
      if (!x) return;
      if (inlet >= object_getnuminlets(x)) return fail("'%s' has no inlet %s", target, std::to_string(inlet));
      t_symbol *sel;
      long first;
      if (isSym(a[2])) {
        sel = a[2].a_w.w_sym, first = 3;
      } else {
        // Numbers first make an int, a float or a list, as in a message box.
        sel = n > 3 ? gensym("list") : gensym(a[2].a_type == A_LONG ? "int" : "float"), first = 2;
      }
      // The atoms after the selector. "send m set 5" has n = 4 and first = 3, so one atom goes
      // with "set"; "send m 1 2" has n = 4 and first = 2, so both numbers go with "list".
      long count = long(n) - first;
      // The console hook raises this counter through noteError while the message runs. Comparing
      // it afterwards tells whether the host has already explained the failure; the difference
      // counts, not the total, since earlier errors are in it too.
      const long before = errors_.load(std::memory_order_relaxed);
      if (inlet_typedmess(x, inlet, sel, count, count > 0 ? &a[size_t(first)] : nullptr) != MAX_ERR_NONE) {
        // The host's own line has said why: the run fails without a second line for one refusal.
        if (errors_.load(std::memory_order_relaxed) != before)
          failed_ = true;
        else
          fail("message '%s' to '%s' failed", sel->s_name, target);
      }
    } else if (kw == "free") {
      if (n != 2) return fail("usage: free <name>");
      t_object *x = object(a[1]);
      if (!x) return;
      // The name and the painted mark go before the object does, so neither container keeps a dead
      // pointer. A stale entry in painted_ could also match a later object at the same address,
      // which would then miss its first painting.
      objects_.erase(a[1].a_w.w_sym->s_name);
      painted_.erase(x);
      object_free(x);
    } else if (kw == "advance") {
      if (n != 2 || !isNum(a[1]) || atom_getfloat(&a[1]) < 0) return fail("usage: advance <milliseconds>");
      double ms = atom_getfloat(&a[1]);
      // The main queue is drained after each clock, so deferred work takes effect before the next
      // clock runs.
      hosttest::advanceTime(ms, true);
      // The system timer is frozen, so it has to be moved by hand. The total is kept here:
      // "advance 10" and then "advance 5" leave it at 15 ms.
      systemTime_ += ms;
      hosttest::setSystemTime(systemTime_);
    } else if (kw == "dialog") {
      if (n != 2 || !isSym(a[1])) return fail("usage: dialog <path> | dialog cancel");
      std::string path = a[1].a_w.w_sym->s_name;
      // "cancel" is a reserved word here; a file of that name can be given as "./cancel".
      if (path == "cancel") return hosttest::cancelNextDialog();
      hosttest::answerNextDialog(inScriptFolder(path));
    } else if (kw == "path") {
      if (n != 2 || !isSym(a[1])) return fail("usage: path <folder>");
      std::string f = inScriptFolder(a[1].a_w.w_sym->s_name);
      if (!path_addsearchfolder(f.c_str())) fail("bad folder '%s'", f);
    } else if (kw == "get") {
      if ((n != 3 && n != 4) || !isSym(a[2]) || (n == 4 && !isSym(a[3])))
        return fail("usage: get <name> <attribute> [<attribute of the attribute>]");
      t_object *x = object(a[1]);
      if (!x) return;
      std::string text, what = a[2].a_w.w_sym->s_name;
      if (n == 4) {
        // What the object's inspector would show of the attribute: its enumeration, its state.
        long ac = 0;
        t_atom *av = nullptr;
        // The atom array is freed on the failing path as well as after use, since the call may
        // have set it before it failed.
        if (object_attr_attr_getvalueof(x, a[2].a_w.w_sym, a[3].a_w.w_sym, &ac, &av) != MAX_ERR_NONE) {
          sysmem_freeptr(av);
          return fail("'%s' has no such attribute of '%s'", nameOf(x), what);
        }
        long size = 0;
        char *line = nullptr;
        // Without atoms no text is made and line stays null, so an empty value prints as nothing
        // after the colon.
        if (ac > 0) atom_gettext(ac, av, &size, &line, 0);
        text = line ? line : "";
        sysmem_freeptr(line);
        sysmem_freeptr(av);
        what += std::string(" ") + a[3].a_w.w_sym->s_name;
      } else if (!hostpatch::attributeText(x, a[2].a_w.w_sym, &text)) {
        return fail("'%s' has no attribute '%s'", nameOf(x), what);
      }
      std::printf("%s %s: %s\n", nameOf(x).c_str(), what.c_str(), text.c_str());
      std::fflush(stdout);
    } else if (kw == "print") {
      // Words as they are, without the quotes that grouped them.
      std::string line;
      for (size_t i = 1; i < n; ++i) {
        if (i > 1) line += ' ';
        if (isSym(a[i])) {
          line += a[i].a_w.w_sym->s_name;
          continue;
        }
        // Numbers go through the host's own formatting, one atom at a time, so they look as they
        // do in its other text.
        long size = 0;
        char *text = nullptr;
        atom_gettext(1, &a[i], &size, &text, 0);
        line += text ? text : "";
        sysmem_freeptr(text);
      }
      std::printf("%s\n", line.c_str());
      std::fflush(stdout);
    } else if (kw == "save" || kw == "open") {
      if (n != 2 || !isSym(a[1])) return fail("usage: %s <patch file>", kw);
      std::string name = a[1].a_w.w_sym->s_name, why;
      std::string file = kw == "save" ? inOutFolder(name) : written(name);
      std::vector<hostpatch::NamedObject> named, made;
      std::vector<std::string> taken;
      // The map is walked in name order, so a saved patch lists its objects sorted by name and not
      // in the order the script made them.
      for (auto &entry : objects_) named.push_back({entry.first, entry.second}), taken.push_back(entry.first);
      bool ok = kw == "save" ? hostpatch::savePatch(file, named, &why)
                             : hostpatch::openPatch(file, taken, &made, &why);
      // Done even when opening failed, because the objects made before the failure exist: the
      // script can still reach them, and freeAll must free them.
      for (auto &m : made) objects_[m.name] = m.object;
      if (!ok) fail("%s", why);
    } else if (kw == "close") {
      if (n != 1) return fail("usage: close");
      freeAll();
    } else if (kw == "drop") {
      if (n != 3 || !isSym(a[2])) return fail("usage: drop <name> <file>");
      t_object *x = object(a[1]);
      if (!x) return;
      std::string file = inScriptFolder(a[2].a_w.w_sym->s_name);
      if (!hostpatch::dropFile(x, file)) fail("'%s' does not take the file '%s'", nameOf(x), file);
    } else if (kw == "windows" || kw == "closewindow") {
      windowStatement(kw, a);
    } else if (kw == "draw" || kw == "mouse" || kw == "wheel" || kw == "key" || kw == "resize" ||
               kw == "window") {
      boxStatement(kw, a);
    } else if (kw == "dsp") {
      audioStatement(a);
    } else if (kw == "record") {
      recordStatement(a);
    } else {
      fail("unknown statement '%s'", kw);
    }
  }

  // The view of the script's own patcher window, in which its boxes are shown; made at the first
  // box statement.
  t_object *view() {
    // The window is made on demand, so a script without box statements never opens one. After
    // "close" the next box statement makes a new one of the default size, and an earlier "window"
    // size no longer holds.
    if (!patcher_) {
      patcher_ = hostpatch::newWindow(0, 0, kViewWidth, kViewHeight, "script");
      view_ = jpatcher_get_firstview(patcher_);
    }
    return view_;
  }

  // The windows that objects opened (the script's own left out), in the order they were made.
  std::vector<t_object *> openWindows() const {
    std::vector<t_object *> out;
    for (t_object *w : hostpatch::windows())
      if (w != patcher_) out.push_back(w);
    return out;
  }

  // windows | closewindow <number>
  void windowStatement(const std::string &kw, const std::vector<t_atom> &a) {
    // Read anew for each statement, so window numbers are positions in the present list and not
    // lasting ids: with three windows open, closing number 1 turns the former number 2 into number
    // 1.
    std::vector<t_object *> open = openWindows();
    if (kw == "closewindow") {
      if (a.size() != 2 || a[1].a_type != A_LONG) return fail("usage: closewindow <number>");
      t_atom_long k = atom_getlong(&a[1]);
      if (k < 1 || size_t(k) > open.size()) return fail("no window %s", std::to_string(k));
      hostpatch::closeWindow(open[size_t(k - 1)]);
      return;
    }
    if (a.size() != 1) return fail("usage: windows");
    if (open.empty()) std::printf("no windows\n");
    for (size_t i = 0; i < open.size(); ++i) {
      hostpatch::Window w;
      if (!hostpatch::windowState(open[i], &w)) continue;
      std::string boxes;
      for (t_object *b : w.boxes)
        boxes += std::string(" ") + (object_classname(b) ? object_classname(b)->s_name : "?");
      // Finds the highest front value among the visible windows. Hidden ones are left out: with a
      // hidden window at 3 and a shown one at 2, the shown one is reported as in front.
      long front = 0;
      for (t_object *other : open) {
        hostpatch::Window o;
        if (hostpatch::windowState(other, &o) && o.visible && o.front > front) front = o.front;
      }
      std::printf("window %zu: \"%s\" %g %g %g %g %s%s, boxes:%s\n", i + 1, w.title.c_str(), w.rect[0],
                  w.rect[1], w.rect[2], w.rect[3], w.visible ? "shown" : "hidden",
                  w.visible && w.front == front ? " in front" : "", boxes.empty() ? " none" : boxes.c_str());
    }
    std::fflush(stdout);
  }

  // A box is painted in the view before the user can reach it.
  void shown(t_object *x) {
    // Paints once per object; later events find it in painted_. The result is not checked on
    // purpose of flow: an object that does not draw itself may still have a mouse method, and the
    // event call that follows reports when it has none.
    if (!painted_.count(x)) hostpatch::paintBox(x, view());
    painted_.insert(x);
  }

  // The modifier words from atom `from` on into host bits; false (reported) for an unknown word.
  bool modifiers(const std::vector<t_atom> &a, size_t from, long *bits) {
    *bits = 0;
    // Bits are gathered with "or", so order and repeats do not matter. An atom that is no symbol
    // yields 0 and is reported like an unknown word; the caller must then give up the statement,
    // as the bits are incomplete.
    for (size_t i = from; i < a.size(); ++i) {
      long bit = isSym(a[i]) ? hostpatch::modifierByName(a[i].a_w.w_sym->s_name) : 0;
      if (!bit) {
        fail("modifiers are command, shift, control, option, left, right, middle and popup");
        return false;
      }
      *bits |= bit;
    }
    return true;
  }

  // draw <name> <png file> | mouse <name> <kind> <x> <y> [<modifier>...] |
  // wheel <name> <x> <y> <dx> <dy> [<modifier>...] | key <name> <key> [<modifier>...] |
  // resize <name> <width> <height> | window <width> <height>
  void boxStatement(const std::string &kw, const std::vector<t_atom> &a) {
    // Handles the statements that need a view. "window" comes first because it names no object;
    // for the others a[1] is looked up once here.
    size_t n = a.size();
    if (kw == "window") {
      if (n != 3 || a[1].a_type != A_LONG || a[2].a_type != A_LONG || atom_getlong(&a[1]) < 1 ||
          atom_getlong(&a[2]) < 1)
        return fail("usage: window <width> <height>");
      hostpatch::setViewSize(view(), long(atom_getlong(&a[1])), long(atom_getlong(&a[2])));
      return;
    }
    if (n < 2) return fail("usage: %s <name> ...", kw);
    t_object *x = object(a[1]);
    if (!x) return;
    if (kw == "draw") {
      if (n != 3 || !isSym(a[2])) return fail("usage: draw <name> <png file>");
      // Paints each time, unlike shown(), so the picture has the box's present state. Marking it
      // as painted afterwards spares a following mouse or key statement a second painting.
      if (!hostpatch::paintBox(x, view())) return fail("'%s' is not a box that draws itself", nameOf(x));
      painted_.insert(x);
      std::string why;
      if (!hostpatch::writeBoxPicture(x, view(), inOutFolder(a[2].a_w.w_sym->s_name), &why)) fail("%s", why);
    } else if (kw == "resize") {
      if (n != 4 || !isNum(a[2]) || !isNum(a[3]) || atom_getfloat(&a[2]) < 1 || atom_getfloat(&a[3]) < 1)
        return fail("usage: resize <name> <width> <height>");
      t_rect r;
      // Fills in the present rectangle first, so the box keeps its position and only width and
      // height change.
      if (jbox_get_rect_for_view(x, view(), &r) != MAX_ERR_NONE) return fail("'%s' is not a box", nameOf(x));
      r.width = atom_getfloat(&a[2]);
      r.height = atom_getfloat(&a[3]);
      jbox_set_patching_rect(x, &r);
    } else if (kw == "mouse") {
      static const std::map<std::string, hostpatch::Mouse> kinds = {
          {"down", hostpatch::Mouse::Down},
          {"drag", hostpatch::Mouse::Drag},
          {"up", hostpatch::Mouse::Up},
          {"move", hostpatch::Mouse::Move},
          {"enter", hostpatch::Mouse::Enter},
          {"exit", hostpatch::Mouse::Leave},
          {"doubleclick", hostpatch::Mouse::DoubleClick}};
      // With too few atoms or a kind that is no word, this becomes end(), and the test below stops
      // there before it reads a[3] or a[4].
      auto kind = n >= 5 && isSym(a[2]) ? kinds.find(a[2].a_w.w_sym->s_name) : kinds.end();
      if (kind == kinds.end() || !isNum(a[3]) || !isNum(a[4]))
        return fail("usage: mouse <name> down|drag|up|move|enter|exit|doubleclick <x> <y> [<modifier>...]");
      long bits;
      if (!modifiers(a, 5, &bits)) return;
      // A press, drag or double click is made with the left button unless another is named.
      bool pressing = kind->second == hostpatch::Mouse::Down || kind->second == hostpatch::Mouse::Drag ||
                      kind->second == hostpatch::Mouse::DoubleClick;
      // "mouse b down 5 5 shift" gets shift and the left button, while "mouse b down 5 5 right"
      // keeps the right button alone. Up, move, enter and exit carry just the buttons the script
      // names.
      if (pressing && !(bits & (eLeftButton | eRightButton | eMiddleButton))) bits |= eLeftButton;
      shown(x);
      if (!hostpatch::mouseEvent(x, view(), kind->second, atom_getfloat(&a[3]), atom_getfloat(&a[4]), bits))
        fail("'%s' takes no mouse %s", nameOf(x), a[2].a_w.w_sym->s_name);
    } else if (kw == "wheel") {
      if (n < 6 || !isNum(a[2]) || !isNum(a[3]) || !isNum(a[4]) || !isNum(a[5]))
        return fail("usage: wheel <name> <x> <y> <dx> <dy> [<modifier>...]");
      long bits;
      if (!modifiers(a, 6, &bits)) return;
      shown(x);
      if (!hostpatch::mouseWheel(x, view(), atom_getfloat(&a[2]), atom_getfloat(&a[3]), bits,
                                 atom_getfloat(&a[4]), atom_getfloat(&a[5])))
        fail("'%s' takes no mouse wheel", nameOf(x));
    } else if (kw == "key") {
      // A named key, a single character (its code and its text), or a key code as a number.
      long code = 0, text = 0;
      // A number is a code and not a character: "key b 49" sends code and text 49, the character
      // "1", while "key b 1" sends code 1. "key b a" sends 97 for both. A key name and a negative
      // code send no text.
      if (n >= 3 && a[2].a_type == A_LONG) {
        code = long(atom_getlong(&a[2]));
        text = code > 0 ? code : 0;
      } else if (n >= 3 && isSym(a[2])) {
        std::string k = a[2].a_w.w_sym->s_name;
        if (k.size() == 1)
          code = text = static_cast<unsigned char>(k[0]);
        else
          code = hostpatch::keyCodeByName(k);
      }
      // Zero stands for a missing key, an unknown name, a float and the number 0 alike.
      if (!code) return fail("usage: key <name> <character>|<key name>|<code> [<modifier>...]");
      long bits;
      if (!modifiers(a, 3, &bits)) return;
      shown(x);
      if (!hostpatch::keyEvent(x, view(), code, bits, text)) fail("'%s' takes no keys", nameOf(x));
    }
  }

  // dsp start [<sample rate> [<vector size>]] [free] | dsp stop
  void audioStatement(std::vector<t_atom> a) {
    const char *usage = "usage: dsp start [<sample rate> [<vector size>]] [free] | dsp stop";
    if (a.size() < 2 || !isSym(a[1])) return fail(usage);
    std::string what = a[1].a_w.w_sym->s_name;
    if (what == "stop" && a.size() == 2) return hosttest::stopAudio();
    // "free" is taken off the end first, so the optional numbers keep fixed places: "dsp start
    // 48000 128 free" shrinks from five atoms to four and gives rate 48000 and size 128; "dsp
    // start free" leaves two and uses the defaults. The atoms are passed by value because of this
    // removal.
    bool freeRunning = a.size() > 2 && isSym(a.back()) && std::string(a.back().a_w.w_sym->s_name) == "free";
    if (freeRunning) a.pop_back();
    size_t n = a.size();
    if (what != "start" || n > 4 || (n > 2 && !isNum(a[2])) || (n > 3 && a[3].a_type != A_LONG))
      return fail(usage);
    std::string why;
    double sr = n > 2 ? atom_getfloat(&a[2]) : 44100;
    long vs = n > 3 ? long(atom_getlong(&a[3])) : 64;
    if (!hosttest::startAudio(sr, vs, &why, freeRunning)) fail("%s", why);
  }

  // record <name> <sound file> [<outlet>...] | record stop
  void recordStatement(const std::vector<t_atom> &a) {
    size_t n = a.size();
    if (n == 2 && isSym(a[1]) && std::string(a[1].a_w.w_sym->s_name) == "stop") {
      std::string why;
      if (!hosttest::stopRecording(&why)) fail("%s", why);
      return;
    }
    if (n < 3 || !isSym(a[2])) return fail("usage: record <name> <sound file> [<outlet>...] | record stop");
    t_object *x = object(a[1]);
    if (!x) return;
    std::vector<long> outlets;
    for (size_t i = 3; i < n; ++i) {
      if (a[i].a_type != A_LONG) return fail("outlets are numbers (0 is the leftmost)");
      outlets.push_back(long(atom_getlong(&a[i])));
    }
    // Without outlets named, the leftmost one is recorded. Whether an outlet exists and carries a
    // signal is left to recordSignals, whose reason is printed.
    if (outlets.empty()) outlets.push_back(0);
    std::string why;
    if (!hosttest::recordSignals(x, outlets, inOutFolder(a[2].a_w.w_sym->s_name), &why))
      fail("cannot record '%s': %s", nameOf(x), why);
  }

  std::string script_, folder_, out_;
  // Keeps the last line's number after the line has ended, unlike running_, which returns to 0.
  int line_ = 0;
  std::atomic<int> running_{0};
  bool failed_ = false;
  std::atomic<long> errors_{0};
  double systemTime_ = 0;
  // Owns the objects: each is freed by "free" or by freeAll. Names are the keys, so iteration is
  // sorted by name.
  std::map<std::string, t_object *> objects_;
  static constexpr long kViewWidth = 1024, kViewHeight = 768;
  // Both null until view() makes them. Only patcher_ is freed here; view_ is obtained from it and
  // is dropped together with it.
  t_object *patcher_ = nullptr, *view_ = nullptr;
  std::set<t_object *> painted_;
};

// Status 2 means that the run never began, because of bad options, an unreadable script or a
// missing output folder; a script that played with failures gives 1.
int usage() {
  std::fprintf(stderr,
               "usage: rixahost [--modules <folder>] [--module <file>]... [--no-modules] [--out <folder>]\n"
               "                [--strict] <patch script>\n"
               "  Loads tovel, rixa.javascript, rixa.track and rixa.concat from <folder> (by default the\n"
               "  runner's own folder) and plays the script. Files the script writes by a relative name go\n"
               "  to the --out folder (by default the script's own folder). With --strict, any error line\n"
               "  makes the exit status 1. See README.md for the format.\n");
  return 2;
}

}  // namespace

int main(int argc, char **argv) {
  std::string moduleFolder = exeFolder(), scriptPath, outFolder;
  std::vector<std::string> extra;
  bool standard = true, strict = false;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    // An option that needs a value but stands last fails its own test, falls through to the '-'
    // test and ends in the usage text. A second script path ends there too.
    if (arg == "--modules" && i + 1 < argc)
      moduleFolder = argv[++i];
    else if (arg == "--module" && i + 1 < argc)
      extra.push_back(argv[++i]);
    else if (arg == "--no-modules")
      standard = false;
    else if (arg == "--strict")
      strict = true;
    else if (arg == "--out" && i + 1 < argc)
      outFolder = argv[++i];
    else if (arg.size() > 1 && arg[0] == '-')
      return usage();
    else if (scriptPath.empty())
      scriptPath = arg;
    else
      return usage();
  }
  if (scriptPath.empty()) return usage();
  std::ifstream in(scriptPath);
  if (!in) {
    std::fprintf(stderr, "rixahost: cannot open patch script '%s'\n", scriptPath.c_str());
    return 2;
  }

  // Repeatable output: logical time and the system timer both start at 0.
  hosttest::setMainThread();
  hosttest::setSystemTime(0);
  hosttest::takeConsole();
  std::string scriptFolder = folderOf(scriptPath);
  if (outFolder.empty()) outFolder = scriptFolder;
  struct stat st;
  if (::stat(outFolder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    std::fprintf(stderr, "rixahost: output folder '%s' is not a folder\n", outFolder.c_str());
    return 2;
  }
  Runner runner(baseName(scriptPath), scriptFolder, outFolder);
  // Console lines as they come; an error or warning posted while a statement runs says which line
  // it was.
  std::atomic<bool> consoleError{false};
  // Set before the modules load, so their messages are printed as well. The function can be called
  // from any thread, which is why it touches atomics alone and leaves the Runner's other state
  // untouched.
  hosttest::setConsoleHook([&runner, &consoleError](const hosttest::ConsoleLine &l) {
    std::string where;
    if (l.kind == hosttest::ConsoleKind::Error) {
      consoleError.store(true, std::memory_order_relaxed);
      runner.noteError();
    }
    if (l.kind != hosttest::ConsoleKind::Post)
      if (int number = runner.runningLine()) where = runner.script() + ":" + std::to_string(number) + ": ";
    std::printf("%s%s\n", where.c_str(), hosttest::consoleText(l).c_str());
    std::fflush(stdout);
  });
  hosttest::setOutputHook([&runner](const hosttest::OutletMessage &m) {
    std::printf("%s outlet %ld: %s\n", runner.nameOf(m.object).c_str(), m.outlet, m.text.c_str());
    std::fflush(stdout);
  });
  // Written files go to the default folder; the script's own files are found on the search path.
  path_setdefault(path_fromfolder(outFolder.c_str()), 0);
  if (outFolder != scriptFolder) path_addsearchfolder(scriptFolder.c_str());
  // Without the four, none is loaded later for a class a script names either.
  if (standard) module_setfolder(moduleFolder.c_str());

  bool failed = false;
  // Loads one module and reports it. A missing or failing one marks the run as failed, but the
  // remaining modules and the script still run.
  auto load = [&](const std::string &file, const std::string &name) {
    if (!exists(file)) {
      std::printf("rixahost: error: missing module '%s' (%s)\n", name.c_str(), file.c_str());
      failed = true;
    } else {
      // Taken before loading, since the host gives only the full list of classes; the new ones are
      // found by comparing with it afterwards.
      std::vector<std::string> box = hosttest::registeredClasses("box"),
                               nobox = hosttest::registeredClasses("nobox");
      if (module_load(file.c_str()) != MAX_ERR_NONE) {
        failed = true;
      } else {
        // What the module registered: the classes that were not there before it.
        std::string added;
        auto diff = [&](const std::vector<std::string> &before, const char *ns) {
          for (const std::string &c : hosttest::registeredClasses(ns))
            if (std::find(before.begin(), before.end(), c) == before.end()) {
              added += ' ';
              added += ns;
              added += ':';
              added += c;
            }
        };
        diff(box, "box");
        diff(nobox, "nobox");
        std::printf("rixahost: loaded module '%s' (%s%s)\n", name.c_str(),
                    added.empty() ? "no classes" : "classes", added.c_str());
      }
    }
    std::fflush(stdout);
    // Work that a module deferred while loading is finished before the next module or the first
    // script line.
    hosttest::runMainQueue();
  };
  if (standard)
    for (const char *m : kModules) load(moduleFolder + "/" + m + ".so", m);
  for (const std::string &m : extra) {
    std::string name = baseName(m);
    // "x.so" is reported as "x"; a file named just ".so" keeps its name, since nothing would be
    // left.
    if (name.size() > 3 && name.compare(name.size() - 3, 3, ".so") == 0) name.resize(name.size() - 3);
    load(m, name);
  }

  std::string text;
  // Every line is counted, blank ones and comments too, so the numbers in messages match a text
  // editor's.
  for (int number = 1; std::getline(in, text); ++number) runner.line(number, text);
  // Audio stops before the objects go; recordings still open are written.
  hosttest::stopAudio();
  std::string why;
  if (!hosttest::stopRecording(&why)) {
    std::printf("rixahost: error: %s\n", why.c_str());
    failed = true;
  }
  runner.freeAll();
  // Freeing objects can leave deferred work behind; it runs while the console hook is still in
  // place, so its messages are printed.
  hosttest::runMainQueue();
  // The hook refers to runner and consoleError, which are locals of main, so it is removed before
  // they go out of scope.
  hosttest::setConsoleHook(nullptr);
  // A console error counts only with --strict, except where a "send" was refused, which fails the
  // run by itself.
  return failed || runner.failed() || (strict && consoleError.load()) ? 1 : 0;
}
