// Shared by the tests of rixa.track: the module loaded into the host as a patch loads it, beside
// the tests' own holders, and rixa.track boxes made by class name and freed after each test.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "holderfixture.h"

namespace rixatracktest {

using holdertest::HolderTest;
using holdertest::parse;

class RixaTrackTest : public HolderTest {
 protected:
  static void SetUpTestSuite() {
    hosttest::setMainThread();
    ASSERT_EQ(module_load(RIXA_TRACK_MODULE), MAX_ERR_NONE) << "the module loads into the host";
  }
  void TearDown() override {
    for (t_object *x : boxes_) object_free(x);
    boxes_.clear();
    HolderTest::TearDown();
  }
  t_object *trackBox(const std::string &args) {
    std::vector<t_atom> a = parse(args);
    auto *x =
        hostpatch::newObject(CLASS_BOX, gensym("rixa.track"), long(a.size()), a.empty() ? nullptr : a.data());
    EXPECT_NE(x, nullptr) << args;
    if (x) boxes_.push_back(x);
    return x;
  }
  // What the box sent since the last call, as "outlet n: message".
  static std::vector<std::string> sent(t_object *box) {
    std::vector<std::string> out;
    for (const hosttest::OutletMessage &m : hosttest::takeOutput())
      if (m.object == box) out.push_back(std::to_string(m.outlet) + ": " + m.text);
    return out;
  }
  std::vector<t_object *> boxes_;
};

}  // namespace rixatracktest
