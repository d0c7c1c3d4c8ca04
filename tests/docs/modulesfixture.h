// The docs tests' fixture: every module loaded into the host once per suite, as a patch loads them,
// with the console they print while loading taken away.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "host/host.h"
#include "host/testing.h"

class ModulesLoaded : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    hosttest::setMainThread();
    for (const char *m : {"tovel", "rixa.javascript", "rixa.track", "rixa.concat"})
      ASSERT_EQ(module_load((std::string(RIXA_MODULE_DIR) + "/" + m + ".so").c_str()), MAX_ERR_NONE) << m;
    hosttest::runMainQueue();
    hosttest::takeConsole();
  }
};
