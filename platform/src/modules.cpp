// Loading modules: each shared library is opened once and its entry point called once.
#include <dlfcn.h>
#include <sys/stat.h>

#include <set>
#include <string>

#include "object_internal.h"

namespace {

// Files already loaded and the folder for loading on demand; guarded by lock.
struct Modules {
  std::mutex lock;
  std::set<std::string> loaded;
  std::string folder;
};

Modules &modules() {
  static Modules *m = new Modules;
  return *m;
}

}  // namespace

t_max_err module_load(const char *path) {
  if (!path || !*path) return MAX_ERR_GENERIC;
  char resolved[PATH_MAX];
  std::string key = ::realpath(path, resolved) ? resolved : path;
  {
    Modules &m = modules();
    std::lock_guard<std::mutex> g(m.lock);
    if (m.loaded.count(key)) return MAX_ERR_NONE;
    m.loaded.insert(key);  // before the entry point runs: it may create objects of its own classes
  }
  // Never closed: classes and objects of a module live as long as the process.
  void *handle = dlopen(key.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char *why = dlerror();
    error("cannot load module '%s': %s", path, why ? why : "unknown error");
    std::lock_guard<std::mutex> g(modules().lock);
    modules().loaded.erase(key);
    return MAX_ERR_GENERIC;
  }
  auto entry = reinterpret_cast<host_ext_main>(dlsym(handle, "ext_main"));
  if (!entry) {
    error("module '%s' has no entry point 'ext_main'", path);
    std::lock_guard<std::mutex> g(modules().lock);
    modules().loaded.erase(key);  // loading it again fails again rather than passing as done
    return MAX_ERR_GENERIC;
  }
  entry(nullptr);
  return MAX_ERR_NONE;
}

void module_setfolder(const char *folder) {
  Modules &m = modules();
  std::lock_guard<std::mutex> g(m.lock);
  m.folder = folder ? folder : "";
}

// Loads "<folder>/<class name>.so" (without a trailing '~') when it exists; true when it was loaded.
bool hostLoadModuleForClass(t_symbol *classname) {
  std::string folder;
  {
    Modules &m = modules();
    std::lock_guard<std::mutex> g(m.lock);
    folder = m.folder;
  }
  if (folder.empty() || !classname) return false;
  std::string name = classname->s_name;
  if (name.empty() || name.find('/') != std::string::npos) return false;
  if (name.back() == '~') name.pop_back();
  std::string path = folder + "/" + name + ".so";
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return false;
  return module_load(path.c_str()) == MAX_ERR_NONE;
}
