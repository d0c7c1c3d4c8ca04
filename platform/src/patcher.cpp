// Patches in the stand-in: boxes made from saved dictionaries, patch files saved and opened, and
// files dropped on boxes.
//
// A patch file is text, one statement per line:
//   rixapatch 1                                      first line
//   object "<name>" "<namespace>" "<class>" <args>   an object and its arguments before any "@name"
//   attr "<name>" "<attribute>" <values>             a saved attribute of the object above
//   connect "<name>" <outlet> "<name>" <inlet>
// Values are typed: integers are longs; numbers with '.', 'e', "inf" or "nan" are floats; symbols
// are always double-quoted (\" \\ \n escaped); [ values ] is an atom array.
#include "host/patcher.h"

#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>

#include "host/testing.h"
#include "object_internal.h"

namespace {

// ---------------------------------------------------------------------------------------------
// Construction records
// ---------------------------------------------------------------------------------------------

// How each object made through newObject was made; guarded by lock. Entries of freed objects stay
// until their address is reused; a save checks that the object still is of the recorded class.
struct Made {
  t_symbol *nameSpace;
  t_symbol *className;
  std::vector<t_atom> args;
};

struct Records {
  std::mutex lock;
  std::map<t_object *, Made> made;
};

Records &records() {
  static Records *r = new Records;
  return *r;
}

// The dictionary of the box being made from a patch, and whether its constructor took it.
thread_local t_dictionary *tPending = nullptr;
thread_local bool tPendingTaken = false;

bool isDictionary(const t_atom &a) {
  return a.a_type == A_OBJ && a.a_w.w_obj && object_classname_compare(a.a_w.w_obj, gensym("dictionary"));
}

bool isAtomArray(const t_atom &a) {
  return a.a_type == A_OBJ && a.a_w.w_obj && object_classname_compare(a.a_w.w_obj, gensym("atomarray"));
}

// ---------------------------------------------------------------------------------------------
// Values: atoms with nested arrays, as written to and read from the file
// ---------------------------------------------------------------------------------------------

struct Value {
  t_atom atom{};  // for a plain value
  bool isArray = false;
  std::vector<Value> items;
};

// Takes the atoms a getter gave: nested atom arrays become values and are freed (the getter
// handed them to the host).
Value valueOf(const t_atom &a) {
  Value v;
  if (isAtomArray(a)) {
    v.isArray = true;
    auto *array = reinterpret_cast<t_atomarray *>(a.a_w.w_obj);
    long ac = 0;
    t_atom *av = nullptr;
    if (atomarray_getatoms(array, &ac, &av) == MAX_ERR_NONE)
      for (long i = 0; i < ac; ++i) v.items.push_back(valueOf(av[i]));
    object_free(array);
  } else if (a.a_type == A_LONG || a.a_type == A_FLOAT || a.a_type == A_SYM) {
    v.atom = a;
  } else {
    atom_setlong(&v.atom, 0);  // an object pointer means nothing in another run
  }
  return v;
}

// Text of a value as the console shows atoms, arrays in brackets.
void appendText(std::string *out, const Value &v) {
  if (!v.isArray) {
    *out += hostimpl::atomsToText(1, &v.atom);
    return;
  }
  *out += '[';
  for (const Value &item : v.items) {
    *out += ' ';
    appendText(out, item);
  }
  *out += " ]";
}

void writeSymbol(std::ostream &out, const char *s) {
  out << '"';
  for (; *s; ++s) {
    if (*s == '"' || *s == '\\')
      out << '\\' << *s;
    else if (*s == '\n')
      out << "\\n";
    else
      out << *s;
  }
  out << '"';
}

void writeValue(std::ostream &out, const Value &v) {
  if (v.isArray) {
    out << '[';
    for (const Value &item : v.items) {
      out << ' ';
      writeValue(out, item);
    }
    out << " ]";
    return;
  }
  const t_atom &a = v.atom;
  if (a.a_type == A_LONG) {
    out << a.a_w.w_long;
  } else if (a.a_type == A_FLOAT) {
    char text[64];
    std::snprintf(text, sizeof text, "%.17g", a.a_w.w_float);
    out << text;
    if (!std::strpbrk(text, ".eEn")) out << ".0";  // still a float when read back
  } else if (a.a_type == A_SYM) {
    writeSymbol(out, a.a_w.w_sym->s_name);
  } else {
    out << 0;
  }
}

// Reads one line's tokens; words (unquoted letters) are kept apart from symbols.
class Tokens {
 public:
  explicit Tokens(const std::string &line) : s_(line) {}

  enum Kind { End, Word, Number, Symbol, Open, Close, Bad };

  Kind next(std::string *text) {
    while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\t' || s_[pos_] == '\r')) ++pos_;
    if (pos_ >= s_.size()) return End;
    char c = s_[pos_];
    if (c == '[' || c == ']') {
      ++pos_;
      return c == '[' ? Open : Close;
    }
    if (c == '"') {
      text->clear();
      for (++pos_; pos_ < s_.size(); ++pos_) {
        char d = s_[pos_];
        if (d == '"') {
          ++pos_;
          return Symbol;
        }
        if (d == '\\' && pos_ + 1 < s_.size()) {
          d = s_[++pos_];
          if (d == 'n') d = '\n';
        }
        *text += d;
      }
      return Bad;  // unterminated
    }
    size_t end = s_.find_first_of(" \t\r[]\"", pos_);
    *text = s_.substr(pos_, end == std::string::npos ? std::string::npos : end - pos_);
    pos_ = end == std::string::npos ? s_.size() : end;
    char f = (*text)[0];
    // A float saved as infinite or not a number is written "inf" or "nan" and reads back as one.
    if (*text == "inf" || *text == "nan") return Number;
    return (f >= '0' && f <= '9') || f == '-' || f == '+' || f == '.' ? Number : Word;
  }

 private:
  std::string s_;
  size_t pos_ = 0;
};

bool numberAtom(const std::string &text, t_atom *a) {
  errno = 0;
  char *end = nullptr;
  if (text.find_first_of(".eEn") == std::string::npos) {
    long long v = std::strtoll(text.c_str(), &end, 10);
    if (errno || !end || *end) return false;
    atom_setlong(a, v);
  } else {
    double v = std::strtod(text.c_str(), &end);
    if (!end || *end) return false;
    atom_setfloat(a, v);
  }
  return true;
}

// Reads values up to the end of the line (or the closing bracket when nested).
bool readValues(Tokens &t, std::vector<Value> *out, bool nested, int depth) {
  if (depth > 64) return false;
  for (;;) {
    std::string text;
    Tokens::Kind k = t.next(&text);
    Value v;
    switch (k) {
      case Tokens::End:
        return !nested;
      case Tokens::Close:
        return nested;
      case Tokens::Open:
        v.isArray = true;
        if (!readValues(t, &v.items, true, depth + 1)) return false;
        break;
      case Tokens::Number:
        if (!numberAtom(text, &v.atom)) return false;
        break;
      case Tokens::Symbol:
        atom_setsym(&v.atom, gensym(text.c_str()));
        break;
      default:
        return false;
    }
    out->push_back(std::move(v));
  }
}

// Atoms of values: nested arrays become atom-array objects kept in arrays (the caller frees them).
std::vector<t_atom> atomsOf(const std::vector<Value> &values, std::vector<t_atomarray *> *arrays) {
  std::vector<t_atom> out;
  for (const Value &v : values) {
    if (!v.isArray) {
      out.push_back(v.atom);
      continue;
    }
    std::vector<t_atom> inner = atomsOf(v.items, arrays);
    t_atomarray *a = atomarray_new(long(inner.size()), inner.empty() ? nullptr : inner.data());
    t_atom atom;
    atom_setlong(&atom, 0);
    if (a) {
      arrays->push_back(a);
      atom_setobj(&atom, a);
    }
    out.push_back(atom);
  }
  return out;
}

bool savedWithPatch(t_class *c, t_symbol *attr) {
  long ac = 0;
  t_atom *av = nullptr;
  bool save = class_attr_attr_getvalueof(c, attr, gensym("save"), &ac, &av) == MAX_ERR_NONE && ac > 0 &&
              atom_getlong(av) != 0;
  sysmem_freeptr(av);
  return save;
}

// One object of a patch file with its saved attributes.
struct SavedObject {
  std::string name, nameSpace, className;
  std::vector<Value> args;
  std::vector<std::pair<std::string, std::vector<Value>>> attrs;
};

struct SavedConnection {
  std::string from, to;
  long outlet, inlet;
};

// ---------------------------------------------------------------------------------------------
// Drag and drop
// ---------------------------------------------------------------------------------------------

// A drag in progress: one item with its role, and the message a box registered for it.
struct Drag {
  t_symbol *role;
  std::string item;
  t_object *target = nullptr;
  t_symbol *message = nullptr;
};

thread_local Drag *tDrag = nullptr;

}  // namespace

t_dictionary *object_dictionaryarg(long ac, t_atom *av) {
  if (ac > 0 && av && isDictionary(av[ac - 1])) return reinterpret_cast<t_dictionary *>(av[ac - 1].a_w.w_obj);
  if (!tPending || tPendingTaken) return nullptr;
  tPendingTaken = true;
  return tPending;
}

long jdrag_matchdragrole(t_object *drag, t_symbol *role, long) {
  return drag && reinterpret_cast<Drag *>(drag) == tDrag && tDrag->role == role ? 1 : 0;
}

void jdrag_object_add(t_object *drag, t_object *x, t_symbol *msg) {
  if (!drag || reinterpret_cast<Drag *>(drag) != tDrag) return;
  tDrag->target = x;
  tDrag->message = msg;
}

namespace hostimpl {

t_object *newObjectWithDictionary(t_symbol *nameSpace, t_symbol *className, long ac, t_atom *av,
                                  t_dictionary *d) {
  t_dictionary *outer = tPending;
  bool outerTaken = tPendingTaken;
  tPending = d;
  tPendingTaken = false;
  t_object *x = hostpatch::newObject(nameSpace, className, ac, av);
  bool tookDictionary = tPendingTaken;
  tPending = outer;
  tPendingTaken = outerTaken;
  // A constructor that did not take its dictionary gets its attributes applied here.
  if (x && d && !tookDictionary) attr_dictionary_process(x, d);
  return x;
}

}  // namespace hostimpl

namespace hostpatch {

t_object *newObject(t_symbol *nameSpace, t_symbol *className, long ac, t_atom *av) {
  void *x = object_new_typed(nameSpace, className, ac, av);
  if (!x) return nullptr;
  Made m{nameSpace, className, {}};
  long plain = ac > 0 && av ? attr_args_offset(short(ac > 32767 ? 32767 : ac), av) : 0;
  // Arguments before the first "@name": what follows is kept by the saved attributes.
  for (long i = 0; i < plain; ++i)
    if (av[i].a_type == A_LONG || av[i].a_type == A_FLOAT || av[i].a_type == A_SYM) m.args.push_back(av[i]);
  Records &r = records();
  std::lock_guard<std::mutex> g(r.lock);
  r.made[static_cast<t_object *>(x)] = std::move(m);
  return static_cast<t_object *>(x);
}

bool savePatch(const std::string &path, const std::vector<NamedObject> &objects, std::string *why) {
  std::ostringstream out;
  out << "rixapatch 1\n";
  std::map<t_object *, std::string> names;
  for (const NamedObject &o : objects) {
    if (!object_isvalid(o.object)) continue;
    names[o.object] = o.name;
    t_class *c = object_class(o.object);
    Made m{nullptr, object_classname(o.object), {}};
    {
      Records &r = records();
      std::lock_guard<std::mutex> g(r.lock);
      auto it = r.made.find(o.object);
      if (it != r.made.end() && it->second.className == m.className) m = it->second;
    }
    host_class *hc = hostimpl::classOf(o.object);
    const char *nameSpace = m.nameSpace           ? m.nameSpace->s_name
                            : hc && hc->nameSpace ? hc->nameSpace->s_name
                                                  : "box";
    out << "object ";
    writeSymbol(out, o.name.c_str());
    out << ' ';
    writeSymbol(out, nameSpace);
    out << ' ';
    writeSymbol(out, m.className->s_name);
    for (const t_atom &a : m.args) {
      out << ' ';
      Value v;
      v.atom = a;
      writeValue(out, v);
    }
    out << '\n';
    long count = 0;
    t_symbol **attrs = nullptr;
    if (class_attr_getnames(c, &count, &attrs) != MAX_ERR_NONE) continue;
    for (long i = 0; i < count; ++i) {
      if (!savedWithPatch(c, attrs[i])) continue;
      long ac = 0;
      t_atom *av = nullptr;
      if (object_attr_getvalueof(o.object, attrs[i], &ac, &av) == MAX_ERR_NONE && ac > 0 && av) {
        out << "attr ";
        writeSymbol(out, o.name.c_str());
        out << ' ';
        writeSymbol(out, attrs[i]->s_name);
        for (long k = 0; k < ac; ++k) {
          out << ' ';
          writeValue(out, valueOf(av[k]));
        }
        out << '\n';
      }
      sysmem_freeptr(av);
    }
    sysmem_freeptr(attrs);
  }
  {
    hostimpl::Registry &reg = hostimpl::registry();
    std::lock_guard<std::recursive_mutex> g(reg.lock);
    for (const NamedObject &o : objects) {
      if (!names.count(o.object)) continue;
      const std::vector<host_outlet *> &outlets = o.object->o_host->outlets;
      for (size_t n = 0; n < outlets.size(); ++n)
        for (const HostConnection &k : outlets[n]->connections) {
          auto to = names.find(k.dst);
          if (to == names.end()) continue;
          out << "connect ";
          writeSymbol(out, o.name.c_str());
          out << ' ' << n << ' ';
          writeSymbol(out, to->second.c_str());
          out << ' ' << k.inlet << '\n';
        }
    }
  }
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  if (!file || !(file << out.str()) || !file.flush()) {
    if (why) *why = "cannot write patch file '" + path + "'";
    return false;
  }
  return true;
}

bool openPatch(const std::string &path, const std::vector<std::string> &taken, std::vector<NamedObject> *made,
               std::string *why) {
  std::ifstream in(path);
  auto fail = [&](const std::string &reason) {
    if (why) *why = reason;
    return false;
  };
  if (!in) return fail("cannot open patch file '" + path + "'");
  std::vector<SavedObject> objects;
  std::vector<SavedConnection> connections;
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    Tokens t(line);
    std::string word;
    Tokens::Kind k = t.next(&word);
    if (k == Tokens::End) continue;
    std::string where = path + ":" + std::to_string(number) + ": ";
    if (number == 1) {
      std::string version;
      if (k != Tokens::Word || word != "rixapatch" || t.next(&version) != Tokens::Number || version != "1")
        return fail(where + "not a patch file");
      continue;
    }
    std::vector<Value> values;
    if (k != Tokens::Word || !readValues(t, &values, false, 0)) return fail(where + "bad line");
    auto sym = [&](size_t i) {
      return i < values.size() && !values[i].isArray && values[i].atom.a_type == A_SYM;
    };
    auto num = [&](size_t i) {
      return i < values.size() && !values[i].isArray && values[i].atom.a_type == A_LONG;
    };
    if (word == "object" && sym(0) && sym(1) && sym(2)) {
      SavedObject o;
      o.name = values[0].atom.a_w.w_sym->s_name;
      o.nameSpace = values[1].atom.a_w.w_sym->s_name;
      o.className = values[2].atom.a_w.w_sym->s_name;
      for (size_t i = 3; i < values.size(); ++i)
        if (values[i].isArray) return fail(where + "an argument cannot be an array");
      o.args.assign(values.begin() + 3, values.end());
      objects.push_back(std::move(o));
    } else if (word == "attr" && sym(0) && sym(1) && !objects.empty() &&
               objects.back().name == values[0].atom.a_w.w_sym->s_name) {
      objects.back().attrs.emplace_back(values[1].atom.a_w.w_sym->s_name,
                                        std::vector<Value>(values.begin() + 2, values.end()));
    } else if (word == "connect" && values.size() == 4 && sym(0) && num(1) && sym(2) && num(3)) {
      connections.push_back({values[0].atom.a_w.w_sym->s_name, values[2].atom.a_w.w_sym->s_name,
                             long(values[1].atom.a_w.w_long), long(values[3].atom.a_w.w_long)});
    } else {
      return fail(where + "bad line");
    }
  }

  bool ok = true;
  std::string problems;
  auto problem = [&](const std::string &p) {
    ok = false;
    problems += (problems.empty() ? "" : "; ") + p;
  };
  std::set<std::string> names(taken.begin(), taken.end());
  std::map<std::string, t_object *> byName;
  std::vector<t_atomarray *> arrays;
  std::vector<t_dictionary *> dictionaries;
  for (const SavedObject &o : objects) {
    if (names.count(o.name)) {
      problem("object name '" + o.name + "' is taken");
      continue;
    }
    t_dictionary *d = dictionary_new();
    t_dictionary *saved = dictionary_new();
    if (!d || !saved) {
      if (d) object_free(d);
      if (saved) object_free(saved);
      problem("out of memory making '" + o.name + "'");
      continue;
    }
    for (const auto &attr : o.attrs) {
      std::vector<t_atom> atoms = atomsOf(attr.second, &arrays);
      dictionary_appendatoms(saved, gensym(attr.first.c_str()), long(atoms.size()), atoms.data());
    }
    dictionary_appenddictionary(d, gensym("saved_object_attributes"), reinterpret_cast<t_object *>(saved));
    dictionaries.push_back(d);
    std::vector<t_atom> args = atomsOf(o.args, &arrays);
    t_object *x =
        hostimpl::newObjectWithDictionary(gensym(o.nameSpace.c_str()), gensym(o.className.c_str()),
                                          long(args.size()), args.empty() ? nullptr : args.data(), d);
    if (!x) {
      problem("cannot create '" + o.name + "' of class '" + o.className + "'");
      continue;
    }
    names.insert(o.name);
    byName[o.name] = x;
    made->push_back({o.name, x});
  }
  for (const SavedConnection &k : connections) {
    auto from = byName.find(k.from), to = byName.find(k.to);
    if (from == byName.end() || to == byName.end() ||
        object_connect(from->second, k.outlet, to->second, k.inlet) != MAX_ERR_NONE)
      problem("cannot connect '" + k.from + "' to '" + k.to + "'");
  }
  // Settings deferred by the objects land before the arrays they point into go.
  hosttest::runMainQueue();
  for (t_dictionary *d : dictionaries) object_free(d);
  for (t_atomarray *a : arrays) object_free(a);
  if (!ok && why) *why = problems;
  return ok;
}

bool attributeText(t_object *x, t_symbol *attr, std::string *text) {
  long ac = 0;
  t_atom *av = nullptr;
  if (!object_isvalid(x) || !attr || object_attr_getvalueof(x, attr, &ac, &av) != MAX_ERR_NONE) {
    sysmem_freeptr(av);
    return false;
  }
  std::string line;
  for (long i = 0; i < ac && av; ++i) {
    if (i) line += ' ';
    if (av[i].a_type == A_OBJ && !isAtomArray(av[i]))
      line += hostimpl::atomsToText(1, &av[i]);  // shown for what it is, though never saved
    else
      appendText(&line, valueOf(av[i]));
  }
  sysmem_freeptr(av);
  if (text) *text = std::move(line);
  return true;
}

bool dropFile(t_object *x, const std::string &path) {
  method m = object_isvalid(x) ? object_getmethod(x, gensym("acceptsdrag_unlocked")) : nullptr;
  if (!m) return false;
  // The host hands a dropped file over by its full path.
  std::string full = path;
  if (!full.empty() && full[0] != '/') {
    char cwd[MAX_PATH_CHARS];
    if (getcwd(cwd, sizeof cwd)) full = std::string(cwd) + "/" + full;
  }
  Drag drag{gensym("file"), full};
  Drag *outer = tDrag;
  tDrag = &drag;
  long accepted = reinterpret_cast<long (*)(t_object *, t_object *, t_object *)>(m)(
      x, reinterpret_cast<t_object *>(&drag), nullptr);
  tDrag = outer;
  if (!accepted || !drag.message || !object_isvalid(drag.target)) return false;
  t_atom file;
  atom_setsym(&file, gensym(drag.item.c_str()));
  object_method_typed(drag.target, drag.message, 1, &file, nullptr);
  return true;
}

}  // namespace hostpatch
