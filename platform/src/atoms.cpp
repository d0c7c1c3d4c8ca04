// Atom setters, converting getters, and the host's text form of atoms.
#include "host/host.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "object_internal.h"

// Writes values into atoms, reads them back with conversion between number types, and turns atom
// lists into text and back. A setter writes the type tag together with the matching union member,
// because the getters test the tag before they touch the union. Parsing splits and unescapes
// words, tries them as numbers and otherwise makes symbols. Writing text uses that same number
// test to decide which symbols need quotes, so both directions must change together.
t_max_err atom_setlong(t_atom *a, t_atom_long b) {
  if (!a) return MAX_ERR_INVALID_PTR;
  a->a_type = A_LONG;
  a->a_w.w_long = b;
  return MAX_ERR_NONE;
}

t_max_err atom_setfloat(t_atom *a, double b) {
  if (!a) return MAX_ERR_INVALID_PTR;
  a->a_type = A_FLOAT;
  a->a_w.w_float = b;
  return MAX_ERR_NONE;
}

t_max_err atom_setsym(t_atom *a, t_symbol *b) {
  if (!a) return MAX_ERR_INVALID_PTR;
  a->a_type = A_SYM;
  a->a_w.w_sym = b;
  return MAX_ERR_NONE;
}

t_max_err atom_setobj(t_atom *a, void *b) {
  if (!a) return MAX_ERR_INVALID_PTR;
  a->a_type = A_OBJ;
  a->a_w.w_obj = static_cast<t_object *>(b);
  return MAX_ERR_NONE;
}

long atom_gettype(const t_atom *a) { return a ? long(a->a_type) : long(A_NOTHING); }

t_atom_long atom_getlong(const t_atom *a) {
  if (!a) return 0;
  if (a->a_type == A_LONG) return a->a_w.w_long;
  if (a->a_type == A_FLOAT) {
    double f = a->a_w.w_float;
    if (!(f == f)) return 0;  // NaN
    // Casting a double outside the 64-bit range is undefined in C++, so both ends saturate. The
    // limit is 2^63 because INT64_MAX has no exact double.
    if (f >= 9.2233720368547758e18) return INT64_MAX;
    if (f <= -9.2233720368547758e18) return INT64_MIN;
    return t_atom_long(f);
  }
  return 0;
}

t_atom_float atom_getfloat(const t_atom *a) {
  if (!a) return 0;
  if (a->a_type == A_FLOAT) return a->a_w.w_float;
  if (a->a_type == A_LONG) return double(a->a_w.w_long);
  return 0;
}

t_symbol *atom_getsym(const t_atom *a) {
  if (a && a->a_type == A_SYM && a->a_w.w_sym) return a->a_w.w_sym;
  return gensym("");
}

void *atom_getobj(const t_atom *a) { return (a && a->a_type == A_OBJ) ? a->a_w.w_obj : nullptr; }

// ---- text ------------------------------------------------------------------------------------


namespace {

// A word is a number when all of it parses as one: ints as 64-bit longs, others as doubles.
bool parseNumber(const std::string &w, t_atom *out) {
  if (w.empty()) return false;
  const char *s = w.c_str();
  char *end = nullptr;
  errno = 0;
  long long l = std::strtoll(s, &end, 10);
  // Overflow sets errno, so 9223372036854775808 fails here and goes on to strtod as a float. "1.5"
  // fails because parsing stops at the point.
  if (end && *end == '\0' && errno == 0) {
    atom_setlong(out, l);
    return true;
  }
  // strtod also accepts words such as inf and nan, which this test leaves as symbols. A lone "-"
  // has no second character and stays a symbol too.
  bool looksNumeric = std::isdigit((unsigned char)s[0]) || ((s[0] == '-' || s[0] == '+' || s[0] == '.') && s[1]);
  if (!looksNumeric) return false;
  errno = 0;
  double d = std::strtod(s, &end);
  if (end && *end == '\0' && std::isfinite(d)) {
    atom_setfloat(out, d);
    return true;
  }
  return false;
}

std::string floatText(double f) {
  char buf[64];
  // Precision rises until the text reads back as the same double, so 0.1 prints as 0.1 and not
  // with 17 digits. NaN equals nothing and runs through to 17.
  for (int precision = 6; precision <= 17; ++precision) {
    std::snprintf(buf, sizeof buf, "%.*g", precision, f);
    if (std::strtod(buf, nullptr) == f) break;
  }
  std::string s = buf;
  // A float keeps a point so that it reads back as a float.
  if (s.find_first_of(".eEn") == std::string::npos) s += ".";
  return s;
}

}  // namespace

t_max_err atom_setparse(long *ac, t_atom **av, const char *text) {
  if (!ac || !av) return MAX_ERR_INVALID_PTR;
  std::vector<t_atom> atoms;
  const char *p = text ? text : "";
  while (*p) {
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r') ++p;
    if (!*p) break;
    std::string word;
    bool quoted = false;
    if (*p == '"') {
      quoted = true;
      ++p;
      while (*p && *p != '"') {
        // Inside quotes a backslash escapes just a quote or another backslash; before other
        // characters it is kept as text.
        if (*p == '\\' && (p[1] == '"' || p[1] == '\\')) ++p;
        word += *p++;
      }
      if (*p == '"') ++p;
    } else {
      while (*p && *p != ' ' && *p != '\t' && *p != '\n' && *p != '\r') {
        if (*p == '\\' && p[1]) ++p;
        word += *p++;
      }
    }
    t_atom a;
    // Quotes force a symbol, so "12" in quotes does not become a number and an empty pair gives
    // the empty symbol.
    if (quoted || !parseNumber(word, &a)) atom_setsym(&a, gensym(word.c_str()));
    atoms.push_back(a);
  }
  long n = long(atoms.size());
  if (!*av) {
    *av = static_cast<t_atom *>(sysmem_newptr(long(sizeof(t_atom)) * (n > 0 ? n : 1)));
    if (!*av) return MAX_ERR_GENERIC;
  } else if (*ac < n) {
    // A caller's own array holds *ac atoms; words beyond that are parsed but dropped.
    n = *ac;
  }
  for (long i = 0; i < n; ++i) (*av)[i] = atoms[size_t(i)];
  *ac = n;
  return MAX_ERR_NONE;
}

namespace hostimpl {

bool fourNumbers(long ac, const t_atom *av, double out[4]) {
  if (ac < 4 || !av) return false;
  for (int i = 0; i < 4; ++i)
    if (!isNumber(av[i])) return false;
  for (int i = 0; i < 4; ++i) out[i] = atom_getfloat(&av[i]);
  return true;
}

void setFourFloats(t_atom av[4], double a, double b, double c, double d) {
  atom_setfloat(&av[0], a);
  atom_setfloat(&av[1], b);
  atom_setfloat(&av[2], c);
  atom_setfloat(&av[3], d);
}

std::string atomsToText(long ac, const t_atom *av) {
  std::string out;
  for (long i = 0; i < ac; ++i) {
    if (i) out += ' ';
    const t_atom &a = av[i];
    switch (a.a_type) {
      case A_LONG: out += std::to_string(a.a_w.w_long); break;
      case A_FLOAT: out += floatText(a.a_w.w_float); break;
      case A_SYM: {
        const char *s = a.a_w.w_sym ? a.a_w.w_sym->s_name : "";
        t_atom probe;
        // A bare symbol must survive atom_setparse unchanged. The symbol 12 would return as a
        // long, and a b as two atoms, so both get quotes.
        bool plain = *s && !std::strpbrk(s, " \t\n\r\"\\") && !parseNumber(s, &probe);
        if (plain) {
          out += s;
        } else {
          out += '"';
          for (const char *c = s; *c; ++c) {
            if (*c == '"' || *c == '\\') out += '\\';
            out += *c;
          }
          out += '"';
        }
        break;
      }
      case A_OBJ: {
        const char *name = objectClassName(a.a_w.w_obj);
        out += "<object ";
        out += name ? name : "?";
        out += ">";
        break;
      }
      default: out += "<none>"; break;
    }
  }
  return out;
}

}  // namespace hostimpl

t_max_err atom_gettext(long ac, const t_atom *av, long *textsize, char **text, long flags) {
  if (!textsize || !text || (ac > 0 && !av)) return MAX_ERR_INVALID_PTR;
  std::string s = hostimpl::atomsToText(ac, av);
  if (!*text) {
    *text = static_cast<char *>(sysmem_newptr(long(s.size()) + 1));
    if (!*text) return MAX_ERR_GENERIC;
    *textsize = long(s.size()) + 1;
  } else if (*textsize < long(s.size()) + 1) {
    if (*textsize < 1) return MAX_ERR_GENERIC;
    // Leaves room for the terminator: with *textsize 4, "12 foo" is cut to three characters and
    // four bytes are copied.
    s.resize(size_t(*textsize - 1));
  }
  std::memcpy(*text, s.c_str(), s.size() + 1);
  return MAX_ERR_NONE;
}
