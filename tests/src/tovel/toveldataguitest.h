// Test support for the data-access tables: real tracks in a real container, buffer~ objects of the
// stand-in, edit brackets, and a track listener that records what was announced and whether the
// container's lock was free when it was.
#pragma once

#include <gtest/gtest.h>
#include <pthread.h>

#include <string>
#include <vector>

#include "host/host.h"
#include "host/testing.h"
#include "rixa.h"
#include "toveldatagui.h"

namespace tovelgui {

template <typename Table>
Table *table(const char *name) {
  return reinterpret_cast<Table *>(tovel_get_gui_interface(gensym(name)));
}

// One frame: time tag (ignored on sampled tracks), values row-major, label (labels tracks).
struct Frame {
  double time;
  std::vector<float> values;
  const char *label = nullptr;
};

// An announcement as a listener heard it.
struct Heard {
  int code;
  std::string subject;  // "" without one
  bool lockFree;        // the container's lock could be taken exclusively at that moment
  bool operator==(const Heard &) const = default;
};

inline std::ostream &operator<<(std::ostream &out, const Heard &h) {
  return out << "{" << h.code << " '" << h.subject << "' " << (h.lockFree ? "free" : "held") << "}";
}

// Owns a container and the tracks it made; every test case starts with the tables installed.
class TablesTest : public ::testing::Test {
 protected:
  // Installed before the fixtures' members look their tables up.
  TablesTest() { tovel_install_interfaces(); }

  void SetUp() override {
    hosttest::setMainThread();
    hosttest::takeConsole();
    ASSERT_TRUE(tovel_install_interfaces());
    container_ = rixaContainer_new();
    ASSERT_NE(container_, nullptr);
  }

  void TearDown() override {
    for (auto &[track, listener] : listened_) {
      pthread_rwlock_wrlock(&track->listenersLock);
      rixaTrack_removeListener(track, listener);
      pthread_rwlock_unlock(&track->listenersLock);
      rixaTrack_release(track);
    }
    for (t_object *b : buffers_) object_free(b);
    rixaContainer_delete(container_);
    for (const auto &line : hosttest::takeConsole())
      ADD_FAILURE() << "unexpected console line: " << line.source << ": " << line.text;
  }

  // A track of the shape with the frames, added to the container (which holds it) under the name.
  RixaTrackSt *track(int capacity, int rows, int cols, bool tagged, const std::vector<Frame> &frames,
                     int nonNum = 0, bool varRows = false, const char *name = "t") {
    RixaTrackSt *t = rixaTrack_createEmpty(capacity, rows, cols, nonNum, tagged, varRows);
    EXPECT_NE(t, nullptr);
    if (!t) return nullptr;
    rixaTrack_append(t, int32_t(frames.size()), 1, 1);
    for (size_t f = 0; f < frames.size() && int32_t(f) < t->size; ++f) {
      if (t->timeTags) t->timeTags[f] = frames[f].time;
      for (size_t i = 0; i < frames[f].values.size() && t->mxData; ++i)
        t->mxData[f * size_t(rows) * size_t(cols) + i] = frames[f].values[i];
      if (frames[f].label && t->nonNumData) t->nonNumData[f] = gensym(frames[f].label);
    }
    rixaContainer_lockExclusive(container_);
    rixaContainer_addTrackSilently(container_, 0, t, gensym(name));
    rixaContainer_unlock(container_);
    return t;
  }

  void name(RixaTrackSt *t, int col, const char *name) { rixaTrack_setMxColName(t, col, gensym(name)); }

  // Records every announcement on the track from now on.
  std::vector<Heard> &listen(RixaTrackSt *t) {
    auto *l = new Listener{container_, {}};
    listeners_.emplace_back(l);
    rixaTrack_retain(t);
    listened_.emplace_back(t, l);
    pthread_rwlock_wrlock(&t->listenersLock);
    rixaTrack_addListener(t, l, [](void *user, RixaTrackSt *, int32_t code, t_atom *subject) {
      auto *self = static_cast<Listener *>(user);
      bool free = pthread_rwlock_trywrlock(&self->container->lock) == 0;
      if (free) pthread_rwlock_unlock(&self->container->lock);
      self->heard.push_back(
          {code, subject && subject->a_type == A_SYM ? subject->a_w.w_sym->s_name : "", free});
    });
    pthread_rwlock_unlock(&t->listenersLock);
    return l->heard;
  }

  // A buffer~ of the stand-in with frames x channels samples 0, 1, 2... in storage order.
  t_buffer *buffer(long frames, long channels, bool withSamples = true) {
    t_atom a = hosttest::longAtom(channels);
    auto *b = static_cast<t_buffer *>(object_new_typed(CLASS_BOX, gensym("buffer~"), 1, &a));
    EXPECT_NE(b, nullptr);
    buffers_.push_back(&b->b_obj);
    if (withSamples) {
      long n = frames * channels;
      b->b_samples = static_cast<float *>(sysmem_newptrclear((n > 0 ? n : 1) * long(sizeof(float))));
      for (long i = 0; i < n; ++i) b->b_samples[i] = float(i);
      b->b_frames = frames;
    }
    return b;
  }

  // The console lines since the last call, as "kind: text".
  static std::vector<std::string> console() {
    std::vector<std::string> out;
    for (const auto &line : hosttest::takeConsole())
      out.push_back(std::string(line.kind == hosttest::ConsoleKind::Error ? "error: " : "") + line.text);
    return out;
  }

  static std::vector<float> frameValues(const RixaTrackSt *t, int frame) {
    const float *f = rixaTrack_getFrameData(t, frame);
    return std::vector<float>(f, f + t->mxRows * t->mxCols);
  }

  RixaContainerSt *container_ = nullptr;

 private:
  struct Listener {
    RixaContainerSt *container;
    std::vector<Heard> heard;
  };
  std::vector<std::unique_ptr<Listener>> listeners_;
  std::vector<std::pair<RixaTrackSt *, Listener *>> listened_;
  std::vector<t_object *> buffers_;
};

// An edit bracket of a table's head for the life of the object.
class Edit {
 public:
  Edit(const _zenk_guiInterface *head, void *object, void *data) : head_(head), object_(object), data_(data) {
    head_->begin_edit(object_, data_);
  }
  ~Edit() { end(); }
  void end() {
    if (head_) head_->end_edit(object_, data_);
    head_ = nullptr;
  }

 private:
  const _zenk_guiInterface *head_;
  void *object_;
  void *data_;
};

// A read bracket likewise.
class Read {
 public:
  Read(const _zenk_guiInterface *head, void *object, void *data) : head_(head), object_(object), data_(data) {
    head_->lock_data(object_, data_);
  }
  ~Read() { head_->unlock_data(object_, data_); }

 private:
  const _zenk_guiInterface *head_;
  void *object_;
  void *data_;
};

}  // namespace tovelgui
