// The host console: single lines from any thread, captured for tests and echoed by the runner.
#include <cstdarg>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "host/host.h"
#include "host/testing.h"
#include "object_internal.h"

namespace {

// Lines not yet taken by a test, and the echo switch; guarded by the mutex.
struct Console {
  std::mutex lock;
  std::vector<hosttest::ConsoleLine> lines;
  bool echo = false;
  std::function<void(const hosttest::ConsoleLine &)> hook;
};

Console &console() {
  static Console *c = new Console;
  return *c;
}

std::string format(const char *fmt, va_list ap) {
  char small[512];
  va_list copy;
  va_copy(copy, ap);
  int n = std::vsnprintf(small, sizeof small, fmt, copy);
  va_end(copy);
  if (n < 0) return std::string();
  if (size_t(n) < sizeof small) return std::string(small, size_t(n));
  std::string big(size_t(n) + 1, '\0');
  std::vsnprintf(big.data(), big.size(), fmt, ap);
  big.resize(size_t(n));
  return big;
}

}  // namespace

namespace hostimpl {

void consoleWrite(hosttest::ConsoleKind kind, const char *source, const std::string &text) {
  Console &c = console();
  std::lock_guard<std::mutex> guard(c.lock);
  // A line is one line: embedded line breaks would split it on the console.
  std::string line = text;
  for (char &ch : line)
    if (ch == '\n' || ch == '\r') ch = ' ';
  hosttest::ConsoleLine l{kind, source ? source : "", line};
  if (c.hook) {
    c.hook(l);
    return;
  }
  if (c.echo) {
    std::fprintf(stdout, "%s\n", hosttest::consoleText(l).c_str());
    std::fflush(stdout);
    return;  // an echoing console is the runner's: nothing takes the lines, so none are kept
  }
  c.lines.push_back(std::move(l));
}

}  // namespace hostimpl

namespace hosttest {

std::vector<ConsoleLine> takeConsole() {
  Console &c = console();
  std::lock_guard<std::mutex> guard(c.lock);
  std::vector<ConsoleLine> out;
  out.swap(c.lines);
  return out;
}

void setConsoleEcho(bool on) {
  Console &c = console();
  std::lock_guard<std::mutex> guard(c.lock);
  c.echo = on;
}

std::string consoleText(const ConsoleLine &line) {
  const char *mark = line.kind == ConsoleKind::Error     ? "error: "
                     : line.kind == ConsoleKind::Warning ? "warning: "
                                                         : "";
  return line.source.empty() ? mark + line.text : line.source + ": " + mark + line.text;
}

void setConsoleHook(std::function<void(const ConsoleLine &)> hook) {
  Console &c = console();
  std::lock_guard<std::mutex> guard(c.lock);
  c.hook = std::move(hook);
}

}  // namespace hosttest

#define HOST_CONSOLE_BODY(kind, source) \
  va_list ap;                           \
  va_start(ap, fmt);                    \
  std::string text = format(fmt, ap);   \
  va_end(ap);                           \
  hostimpl::consoleWrite(kind, source, text);

void post(const char *fmt, ...) { HOST_CONSOLE_BODY(hosttest::ConsoleKind::Post, nullptr) }
void error(const char *fmt, ...) { HOST_CONSOLE_BODY(hosttest::ConsoleKind::Error, nullptr) }
void warning(const char *fmt, ...) { HOST_CONSOLE_BODY(hosttest::ConsoleKind::Warning, nullptr) }
void object_post(t_object *x, const char *fmt, ...) {
  HOST_CONSOLE_BODY(hosttest::ConsoleKind::Post, hostimpl::objectClassName(x))
}
void object_error(t_object *x, const char *fmt, ...) {
  HOST_CONSOLE_BODY(hosttest::ConsoleKind::Error, hostimpl::objectClassName(x))
}
void object_warn(t_object *x, const char *fmt, ...) {
  HOST_CONSOLE_BODY(hosttest::ConsoleKind::Warning, hostimpl::objectClassName(x))
}
