// The runner plays scripts in which a buffer~ that tovel boxes and a rixa.concat~ use gives its
// name to another buffer~ or a polybuffer and is freed: with audio running, without it, and across
// a patch closed and reopened. No box may read the freed buffer (in the sanitizer's tree the run
// would stop with a report), and each script prints what it should.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "runnertest.h"

namespace {

struct Script {
  const char *what;
  const char *lines;
  const char *output;  // without the banner and the modules' lines
};

const Script kScripts[] = {
    {"a second buffer~ takes the name while audio runs",
     "new tones tovel @name tones\n"
     "send tones addtrack notes 8 1 @timetagged yes\n"
     "send tones track notes append 0 0 500 0 1000 0 1500 0\n"
     "new first buffer~ tones\n"
     "send first read rixa-tones.wav\n"
     "new synth rixa.concat~ 1 tones notes\n"
     "dsp start 22050 64\n"
     "advance 401\n"
     "new second buffer~ tones\n"
     "free first\n"
     "advance 300\n"
     "send second read rixa-tones.wav\n"
     "advance 300\n"
     "dsp stop\n",
     "tones outlet 0: foremost ~\n"},
    {"a tovel box made after the swap",
     "new b1 buffer~ cA\n"
     "new A tovel @name cA\n"
     "new b2 buffer~ cA\n"
     "free b1\n"
     "new C tovel @name cA\n",
     ""},
    {"the synthesiser's DSP set-up after the swap",
     "new s1 buffer~ cS\n"
     "send s1 read rixa-tones.wav\n"
     "new T tovel @name cS\n"
     "new S rixa.concat~ 1 cS\n"
     "new s2 buffer~ cS\n"
     "free s1\n"
     "dsp start\n"
     "advance 10\n"
     "dsp stop\n",
     ""},
    {"a polybuffer takes the name",
     "new p1 buffer~ cP\n"
     "new P tovel @name cP\n"
     "new PS rixa.concat~ 1 cP\n"
     "new poly polybuffer cP\n"
     "send poly append rixa-tones.wav\n"
     "free p1\n"
     "new Q tovel @name cP\n"
     "dsp start 22050 64\n"
     "advance 10\n"
     "dsp stop\n",
     ""},
    {"a patch closed and reopened",
     "new first buffer~ cR\n"
     "send first read rixa-tones.wav\n"
     "new A tovel @name cR\n"
     "new c rixa.concat~ 1 cR\n"
     "new second buffer~ cR\n"
     "save reopened.patch\n"
     "close\n"
     "open reopened.patch\n"
     "dsp start 22050 64\n"
     "advance 10\n"
     "dsp stop\n",
     "<tovel> outlet 0: region 0. 0.\n"},
    {"the shown buffer freed, then a patch closed with the buffer going before the box",
     "new z tovel @name cF\n"
     "new a buffer~ cF\n"
     "send a read rixa-tones.wav\n"
     "draw z shown.png\n"
     "free a\n"
     "draw z gone.png\n"
     "new b buffer~ cF\n"
     "new y tovel @name cF\n"
     "close\n"
     "new z tovel @name cG\n"
     "new a buffer~ cG\n"
     "send a read rixa-tones.wav\n"
     "close\n",
     ""},
};

}  // namespace

TEST(AudioBufferRunner, FreedBufferIsNeverReadAfterItsNameMoves) {
  char folderTemplate[] = "/tmp/rixa-abuf-XXXXXX";
  ASSERT_NE(mkdtemp(folderTemplate), nullptr);
  const std::string folder = folderTemplate;
  std::filesystem::copy_file(std::string(RIXA_EXAMPLES_DIR) + "/rixa-tones.wav", folder + "/rixa-tones.wav");
  for (const Script &s : kScripts) {
    SCOPED_TRACE(s.what);
    const std::string script = folder + "/script.patch";
    std::ofstream(script) << s.lines;
    int status = -1;
    std::string output =
        runnertest::run(std::string(RIXAHOST_PATH) + " --no-modules --module " + TOVEL_MODULE_PATH +
                            " --module " + CONCAT_MODULE_PATH + " " + script + " 2>&1",
                        &status);
    EXPECT_EQ(runnertest::withoutLoading(output), s.output);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }
  std::filesystem::remove_all(folder);
}
