// Signal objects, the DSP chain and the audio thread. The chain is rebuilt on the thread that
// starts audio or changes a signal connection. By default the audio thread runs it block by block
// when the runner or a test asks for blocks, so audio time and logical time advance in step; free
// running, it runs block after block at the pace of a sound card, beside whatever the main thread
// does, as a real host's audio does.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdarg>
#include <cstring>
#include <map>
#include <memory>
#include <thread>

#include "object_internal.h"
#include "soundfile.h"

using namespace hostimpl;

namespace {

// One recording: chosen signal outlets of an object, collected block by block.
struct Tap {
  t_object *object;  // null once the object is gone
  std::vector<long> outlets;
  std::string path;
  std::vector<const t_signal *> signals;  // of the current chain, one per outlet (null: silence)
  std::vector<float> frames;              // interleaved, one channel per outlet
};

// The built chain: a program of [n, routine, n arguments] entries and the memory it points into.
struct Chain {
  std::vector<t_int> program;
  std::vector<std::unique_ptr<float[]>> vectors;
  std::vector<std::unique_ptr<t_signal>> signals;
  std::map<std::pair<t_object *, long>, const t_signal *> outletSignals;  // (object, outlet) -> signal
};

// The audio state. `lock` guards everything but the request fields and is held by the audio thread
// for a whole block, so a rebuild (and every dsp method) waits for the block in progress to end.
// `request` guards pending, freeRunning and quit.
struct Audio {
  std::mutex lock;
  std::vector<t_pxobject *> objects;  // signal objects in creation order
  bool on = false;
  bool dirty = false;  // a signal object was made since the last build
  double sr = 44100;
  long vs = 64;
  Chain chain;
  std::vector<Tap> taps;
  int64_t samples = 0;   // samples computed since audio started
  double startTime = 0;  // logical time when audio started

  std::mutex request;
  std::condition_variable wake, done;
  long pending = 0;
  bool freeRunning = false;
  bool quit = false;
  std::thread thread;
};

Audio &audio() {
  static Audio *a = new Audio;  // never destroyed: objects may be freed from static destructors
  return *a;
}

thread_local bool tAudioThread = false;
thread_local Chain *tBuilding = nullptr;  // the chain a dsp method on this thread adds to

t_symbol *s_dsp() {
  static t_symbol *s = gensym("dsp");
  return s;
}

// Host routines of the chain.
t_int *zeroPerform(t_int *w) {
  std::memset(reinterpret_cast<float *>(w[1]), 0, size_t(w[2]) * sizeof(float));
  return w + 3;
}

t_int *sumPerform(t_int *w) {  // out, in, n: out += in
  auto *out = reinterpret_cast<float *>(w[1]);
  auto *in = reinterpret_cast<const float *>(w[2]);
  for (t_int i = 0; i < w[3]; ++i) out[i] += in[i];
  return w + 4;
}

t_int *copyPerform(t_int *w) {  // out, in, n
  std::memcpy(reinterpret_cast<float *>(w[1]), reinterpret_cast<const float *>(w[2]),
              size_t(w[3]) * sizeof(float));
  return w + 4;
}

void addRoutine(Chain &c, t_perfroutine f, int n, const t_int *args) {
  c.program.push_back(n);
  c.program.push_back(reinterpret_cast<t_int>(f));
  c.program.insert(c.program.end(), args, args + n);
}

t_signal *newSignal(Chain &c, const Audio &a) {
  c.vectors.emplace_back(new float[size_t(a.vs)]());
  c.signals.emplace_back(new t_signal{a.vs, c.vectors.back().get(), a.sr});
  return c.signals.back().get();
}

// A signal edge of the graph: outlet of src into signal inlet of dst.
struct Edge {
  t_pxobject *src;
  long outlet;
  t_pxobject *dst;
  long inlet;
};

// Builds a chain of every signal object in the order of the signal connections (creation order
// among equals); an object in a loop is taken in creation order with an error. Audio lock held.
void build(Audio &a) {
  Chain c;
  std::vector<Edge> edges;
  std::map<t_pxobject *, std::vector<long>> signalOutlets;  // outlet indexes that are signals
  {
    Registry &r = registry();
    std::lock_guard<std::recursive_mutex> guard(r.lock);
    for (t_pxobject *x : a.objects) {
      auto &outs = x->z_ob.o_host->outlets;
      for (size_t i = 0; i < outs.size(); ++i) {
        if (!outs[i]->signal) continue;
        signalOutlets[x].push_back(long(i));
        for (const HostConnection &conn : outs[i]->connections) {
          auto *dst = reinterpret_cast<t_pxobject *>(conn.dst);
          if (std::find(a.objects.begin(), a.objects.end(), dst) != a.objects.end() && conn.inlet < dst->z_in)
            edges.push_back({x, long(i), dst, conn.inlet});
        }
      }
    }
  }
  // Kahn's order over the objects.
  std::vector<t_pxobject *> order, left = a.objects;
  while (!left.empty()) {
    auto ready = std::find_if(left.begin(), left.end(), [&](t_pxobject *x) {
      return std::none_of(edges.begin(), edges.end(), [&](const Edge &e) {
        return e.dst == x && std::find(left.begin(), left.end(), e.src) != left.end() && e.src != x;
      });
    });
    if (ready == left.end()) {
      object_error(&left.front()->z_ob, "signal loop: object taken out of order");
      ready = left.begin();
    }
    order.push_back(*ready);
    left.erase(ready);
  }
  // Each object's "dsp" method with its inputs and outputs.
  tBuilding = &c;
  for (t_pxobject *x : order) {
    const std::vector<long> &outs = signalOutlets[x];
    std::vector<t_signal *> sp;
    std::vector<short> count;
    for (long in = 0; in < x->z_in; ++in) {
      std::vector<const t_signal *> sources;
      for (const Edge &e : edges)
        if (e.dst == x && e.inlet == in) {
          auto found = c.outletSignals.find({&e.src->z_ob, e.outlet});
          if (found != c.outletSignals.end()) sources.push_back(found->second);
        }
      // Each input has its own vector, refilled every block, so that an object writing into its
      // input does not disturb the output it came from or next block's silence.
      t_signal *s = newSignal(c, a);
      if (sources.empty()) {
        t_int args[] = {reinterpret_cast<t_int>(s->s_vec), a.vs};
        addRoutine(c, zeroPerform, 2, args);
      }
      for (size_t k = 0; k < sources.size(); ++k) {
        t_int args[] = {reinterpret_cast<t_int>(s->s_vec), reinterpret_cast<t_int>(sources[k]->s_vec), a.vs};
        addRoutine(c, k == 0 ? copyPerform : sumPerform, 3, args);
      }
      sp.push_back(s);
      count.push_back(sources.empty() ? 0 : 1);
    }
    {
      std::lock_guard<std::recursive_mutex> guard(registry().lock);
      for (long o : outs) {
        t_signal *s = newSignal(c, a);
        c.outletSignals[{&x->z_ob, o}] = s;
        sp.push_back(s);
        count.push_back(x->z_ob.o_host->outlets[size_t(o)]->connections.empty() ? 0 : 1);
      }
    }
    method m = object_getmethod(x, s_dsp());
    if (m)
      reinterpret_cast<void (*)(t_object *, t_signal **, short *)>(m)(&x->z_ob, sp.data(), count.data());
    else
      for (size_t k = size_t(x->z_in); k < sp.size(); ++k) {
        t_int args[] = {reinterpret_cast<t_int>(sp[k]->s_vec), a.vs};
        addRoutine(c, zeroPerform, 2, args);
      }
  }
  tBuilding = nullptr;
  a.chain = std::move(c);
  a.dirty = false;
  for (Tap &t : a.taps) {
    t.signals.clear();
    for (long o : t.outlets) {
      auto found = a.chain.outletSignals.find({t.object, o});
      t.signals.push_back(found == a.chain.outletSignals.end() ? nullptr : found->second);
    }
  }
}

void rebuildIfOn(Audio &a) {
  if (a.on) build(a);
}

// A new signal object joins the chain before the next block, on the thread that asks for blocks
// (its constructor has not made its outlets when it registers).
void rebuildIfDirty(Audio &a) {
  std::lock_guard<std::mutex> g(a.lock);
  if (a.on && a.dirty) build(a);
}

// One block on the audio thread: the chain, then the recordings.
// `asked`: a block runBlocks asked for; otherwise a free-running one, which runs only if audio
// still runs free now that the block may begin: a switch to waiting made while this thread was on
// its way here has returned, and no block may follow it unasked.
void runBlock(Audio &a, bool asked) {
  std::lock_guard<std::mutex> g(a.lock);
  if (!a.on) return;
  if (!asked) {
    std::lock_guard<std::mutex> r(a.request);
    if (!a.freeRunning || a.quit) return;
  }
  const std::vector<t_int> &p = a.chain.program;
  for (size_t i = 0; i < p.size(); i += size_t(p[i]) + 2) {
    auto f = reinterpret_cast<t_perfroutine>(p[i + 1]);
    f(const_cast<t_int *>(&p[i + 1]));
  }
  for (Tap &t : a.taps) {
    if (!t.object) continue;
    size_t base = t.frames.size();
    t.frames.resize(base + size_t(a.vs) * t.outlets.size());
    for (long n = 0; n < a.vs; ++n)
      for (size_t k = 0; k < t.signals.size(); ++k)
        t.frames[base + size_t(n) * t.outlets.size() + k] = t.signals[k] ? t.signals[k]->s_vec[n] : 0.0f;
  }
  a.samples += a.vs;
}

// Runs the blocks asked for; free running, also one block per block duration of real time (at
// once while behind by less than a second, as a sound card's buffer would let it catch up).
void audioThread() {
  tAudioThread = true;
  Audio &a = audio();
  using Clock = std::chrono::steady_clock;
  Clock::time_point next = Clock::now();
  std::unique_lock<std::mutex> r(a.request);
  for (;;) {
    a.wake.wait(r, [&] { return a.quit || a.pending > 0 || a.freeRunning; });
    if (a.quit) break;
    if (a.pending == 0 && a.freeRunning) {
      Clock::time_point now = Clock::now();
      if (next < now - std::chrono::seconds(1)) next = now;
      if (next > now && a.wake.wait_until(r, next, [&] { return a.quit || a.pending > 0 || !a.freeRunning; }))
        continue;
      next += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(double(a.vs) / a.sr));
    }
    const bool asked = a.pending > 0;
    r.unlock();
    runBlock(a, asked);
    r.lock();
    if (asked && a.pending > 0) --a.pending;
    a.done.notify_all();
  }
}

// Asks the audio thread for n blocks and waits for them.
void runBlocks(Audio &a, long n) {
  rebuildIfDirty(a);
  std::unique_lock<std::mutex> r(a.request);
  if (!a.thread.joinable()) return;
  a.pending += n;
  a.wake.notify_one();
  a.done.wait(r, [&] { return a.pending == 0; });
}

}  // namespace

// ---- signal classes and objects -------------------------------------------------------------

void class_dspinit(t_class *c) {
  // The chain finds signal objects by dsp_setup; the class needs no mark beyond its "dsp" method.
  (void)c;
}

void dsp_setup(t_pxobject *x, long nsignals) {
  if (!x || !isLive(x)) return;
  x->z_in = nsignals < 0 ? 0 : nsignals;
  for (long i = 1; i < x->z_in; ++i) inlet_new(x, "signal");
  Audio &a = audio();
  std::lock_guard<std::mutex> g(a.lock);
  if (std::find(a.objects.begin(), a.objects.end(), x) == a.objects.end()) a.objects.push_back(x);
  a.dirty = true;
}

void dsp_free(t_pxobject *x) {
  Audio &a = audio();
  std::lock_guard<std::mutex> g(a.lock);
  auto it = std::find(a.objects.begin(), a.objects.end(), x);
  if (it == a.objects.end()) return;
  a.objects.erase(it);
  for (Tap &t : a.taps)
    if (t.object == &x->z_ob) t.object = nullptr;
  rebuildIfOn(a);
}

void dsp_addv(t_perfroutine f, int n, t_int *args) {
  if (!tBuilding) {
    error("dsp_add outside a dsp method: routine not added");
    return;
  }
  if (!f || n < 0) return;
  addRoutine(*tBuilding, f, n, args);
}

void dsp_add(t_perfroutine f, int n, ...) {
  std::vector<t_int> args(size_t(n > 0 ? n : 0));
  va_list ap;
  va_start(ap, n);
  for (t_int &v : args) v = va_arg(ap, t_int);
  va_end(ap);
  dsp_addv(f, n, args.data());
}

double sys_getsr(void) {
  Audio &a = audio();
  std::lock_guard<std::mutex> g(a.request);  // settings change under both locks; either reads them
  return a.sr;
}

long sys_getblksize(void) {
  Audio &a = audio();
  std::lock_guard<std::mutex> g(a.request);
  return a.vs;
}

long sys_getdspstate(void) {
  Audio &a = audio();
  std::lock_guard<std::mutex> g(a.request);
  return a.on ? 1 : 0;
}

long systhread_isaudiothread(void) { return tAudioThread ? 1 : 0; }

namespace hostimpl {

void signalGraphChanged() {
  Audio &a = audio();
  std::lock_guard<std::mutex> g(a.lock);
  rebuildIfOn(a);
}

void audioBarrier() {
  if (tAudioThread) return;
  Audio &a = audio();
  std::lock_guard<std::mutex> g(a.lock);
}

}  // namespace hostimpl

// ---- driving audio ---------------------------------------------------------------------------

namespace hosttest {

bool startAudio(double sampleRate, long vectorSize, std::string *why, bool freeRunning) {
  if (!(sampleRate >= 1 && sampleRate <= 1536000) || vectorSize < 1 || vectorSize > 8192) {
    if (why) *why = "sample rate must be 1 to 1536000 Hz and vector size 1 to 8192";
    return false;
  }
  Audio &a = audio();
  {
    std::lock_guard<std::mutex> g(a.lock);
    // A sound file has one rate: a recording that has begun keeps the rate it began with.
    for (const Tap &t : a.taps)
      if (!t.frames.empty() && sampleRate != a.sr) {
        if (why) *why = "cannot change the sample rate while recording: stop the recording first";
        return false;
      }
    {
      std::lock_guard<std::mutex> r(a.request);
      a.sr = sampleRate;
      a.vs = vectorSize;
      a.on = true;
      a.freeRunning = freeRunning;
      if (!a.thread.joinable()) {
        a.quit = false;
        a.thread = std::thread(audioThread);
      }
    }
    a.samples = 0;
    a.startTime = gettime_forobject(nullptr);
    build(a);
  }
  a.wake.notify_all();  // free running begins, or a free-running thread waits for requests again
  return true;
}

void stopAudio() {
  Audio &a = audio();
  std::thread t;
  {
    std::lock_guard<std::mutex> g(a.lock);
    std::lock_guard<std::mutex> r(a.request);
    a.on = false;
    a.freeRunning = false;
    a.quit = true;
    a.chain = Chain();
    for (Tap &tap : a.taps) tap.signals.assign(tap.outlets.size(), nullptr);
    t = std::move(a.thread);
    a.wake.notify_all();
  }
  if (t.joinable()) t.join();
}

long runAudioBlocks(long n) {
  Audio &a = audio();
  if (n <= 0 || !sys_getdspstate()) return 0;
  runBlocks(a, n);
  return n;
}

bool audioRunsFree() {
  Audio &a = audio();
  std::lock_guard<std::mutex> r(a.request);
  return a.on && a.freeRunning;
}

void advanceTime(double ms, bool runMain) {
  Audio &a = audio();
  if (!sys_getdspstate()) return advanceClock(ms, runMain);
  if (audioRunsFree()) {
    // The blocks keep their own pace; objects made since the last build join the chain.
    rebuildIfDirty(a);
    return advanceClock(ms, runMain);
  }
  double now = gettime_forobject(nullptr), target = now + (ms > 0 ? ms : 0);
  for (;;) {
    double start, end;
    {
      std::lock_guard<std::mutex> g(a.lock);
      if (!a.on) break;
      start = a.startTime + double(a.samples) * 1000.0 / a.sr;
      end = a.startTime + double(a.samples + a.vs) * 1000.0 / a.sr;
    }
    if (end > target + 1e-9) break;
    // The clocks due before a block run first, as a scheduler in the audio interrupt would.
    now = gettime_forobject(nullptr);
    if (start > now) advanceClock(start - now, runMain);
    runBlocks(a, 1);
  }
  now = gettime_forobject(nullptr);
  advanceClock(target > now ? target - now : 0, runMain);
}

bool recordSignals(t_object *x, const std::vector<long> &outlets, const std::string &path, std::string *why) {
  if (!isLive(x) || outlets.empty()) {
    if (why) *why = "nothing to record";
    return false;
  }
  Audio &a = audio();
  std::lock_guard<std::mutex> g(a.lock);
  if (std::find(a.objects.begin(), a.objects.end(), reinterpret_cast<t_pxobject *>(x)) == a.objects.end()) {
    if (why) *why = "not a signal object";
    return false;
  }
  {
    std::lock_guard<std::recursive_mutex> guard(registry().lock);
    auto &outs = x->o_host->outlets;
    for (long o : outlets)
      if (o < 0 || size_t(o) >= outs.size() || !outs[size_t(o)]->signal) {
        if (why) *why = "outlet " + std::to_string(o) + " is not a signal outlet";
        return false;
      }
  }
  if (a.on && a.dirty) build(a);
  a.taps.push_back({x, outlets, path, {}, {}});
  Tap &t = a.taps.back();
  for (long o : t.outlets) {
    auto found = a.chain.outletSignals.find({x, o});
    t.signals.push_back(found == a.chain.outletSignals.end() ? nullptr : found->second);
  }
  return true;
}

bool stopRecording(std::string *why) {
  std::vector<Tap> taps;
  double sr;
  {
    Audio &a = audio();
    std::lock_guard<std::mutex> g(a.lock);
    taps.swap(a.taps);
    sr = a.sr;
  }
  bool ok = true;
  for (const Tap &t : taps) {
    long channels = long(t.outlets.size());
    std::string reason;
    if (!writeSoundFile(t.path, t.frames.data(), long(t.frames.size()) / channels, channels, sr, &reason)) {
      if (why && ok) *why = reason;
      ok = false;
    }
  }
  return ok;
}

}  // namespace hosttest
