// Fixture of the rixa.concat~ tests: the module loaded as a patch loads it, holders, buffer~ and
// polybuffer boxes, sound files in a folder of their own, and rendering with audio on.
#pragma once

#include <gtest/gtest.h>
#include <sndfile.h>

#include <string>
#include <vector>

#include "../../platform/soundfiles.h"
#include "holderfixture.h"
#include "rixaondrel.h"

namespace concattest {

using holdertest::console;
using holdertest::parse;
using holdertest::send;

class ConcatTest : public holdertest::HolderTest {
 protected:
  static void SetUpTestSuite() {
    hosttest::setMainThread();
    ASSERT_EQ(module_load(RIXA_CONCAT_MODULE), MAX_ERR_NONE) << "the module loads into the host";
  }
  void TearDown() override {
    hosttest::stopAudio();
    hosttest::stopRecording();
    for (auto it = boxes_.rbegin(); it != boxes_.rend(); ++it) object_free(*it);
    boxes_.clear();
    HolderTest::TearDown();
  }

  t_object *box(const char *className, const std::string &args) {
    std::vector<t_atom> a = parse(args);
    t_object *x =
        hostpatch::newObject(CLASS_BOX, gensym(className), long(a.size()), a.empty() ? nullptr : a.data());
    EXPECT_NE(x, nullptr) << className << " " << args;
    if (x) boxes_.push_back(x);
    return x;
  }
  t_object *concat(const std::string &args) { return box("rixa.concat~", args); }
  static RixaOndrelSt *glue(t_object *x) { return reinterpret_cast<RixaOndrelSt *>(x); }

  // A buffer~ of the name holding the samples (mono, 44100 Hz unless given).
  t_object *buffer(const char *name, const std::vector<float> &samples, int rate = 44100) {
    t_object *b = box("buffer~", name);
    send(b, "read " + sounds_.write(std::string(name) + ".wav", samples, 1, rate));
    return b;
  }
  // Frees a box made by box() before the end of the test.
  void freeBox(t_object *x) {
    std::erase(boxes_, x);
    object_free(x);
  }

  // Renders ms of audio and returns what outlet 0 of x played.
  std::vector<float> render(t_object *x, double ms) {
    const std::string path = sounds_.path() + "/rendered.wav";
    std::string why;
    EXPECT_TRUE(hosttest::recordSignals(x, {0}, path, &why)) << why;
    hosttest::advanceTime(ms, true);
    EXPECT_TRUE(hosttest::stopRecording(&why)) << why;
    SF_INFO info{};
    SNDFILE *f = sf_open(path.c_str(), SFM_READ, &info);
    std::vector<float> out(size_t(info.frames));
    if (f) {
      sf_readf_float(f, out.data(), info.frames);
      sf_close(f);
    }
    return out;
  }

  // The lists x sent out of its list outlet since the last call.
  static std::vector<std::string> lists(t_object *x) {
    std::vector<std::string> out;
    for (const hosttest::OutletMessage &m : hosttest::takeOutput())
      if (m.object == x && m.selector == "list") out.push_back(m.text.substr(5));
    return out;
  }

  static std::string attr(t_object *x, const char *name) {
    long ac = 0;
    t_atom *av = nullptr;
    object_attr_getvalueof(x, gensym(name), &ac, &av);
    long size = 0;
    char *text = nullptr;
    atom_gettext(ac, av, &size, &text, 0);
    std::string s = text ? text : "";
    sysmem_freeptr(text);
    sysmem_freeptr(av);
    return s;
  }

  soundtest::SoundFolder sounds_;
  std::vector<t_object *> boxes_;
};

}  // namespace concattest
