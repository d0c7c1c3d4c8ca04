// The process-wide symbol table: interned names that live as long as the process.
#include "host/host.h"

#include <cstring>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace {

// Owns every symbol record and its text; guarded by its mutex. Records never move or die.
struct SymbolTable {
  std::mutex lock;
  std::unordered_map<std::string_view, t_symbol *> byName;
};

SymbolTable &table() {
  static SymbolTable *t = new SymbolTable;  // never destroyed: symbols outlive static destructors
  return *t;
}

}  // namespace

t_symbol *gensym(const char *s) {
  if (!s) s = "";
  SymbolTable &t = table();
  std::lock_guard<std::mutex> guard(t.lock);
  auto found = t.byName.find(std::string_view(s));
  if (found != t.byName.end()) return found->second;
  // The text is owned by the symbol record, so both stay reachable for the life of the process.
  size_t length = std::strlen(s);
  char *text = new char[length + 1];
  std::memcpy(text, s, length + 1);
  t_symbol *sym = new t_symbol{text, nullptr};
  t.byName.emplace(std::string_view(text, length), sym);
  return sym;
}
