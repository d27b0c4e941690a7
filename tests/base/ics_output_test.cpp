// Chess-server lines and the GUI thinking line of SendKibitz.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/ics_output.h"
#include "records/globals.h"
#include "records/shared.h"
#include "test_support.h"

namespace {

// One SendKibitz call, its fields in the order of the parameters so that a table row reads like
// the call.
struct KibitzCall {
  int kind, wtm, depth, time, value;
  uint64_t nodes;
  int egtb;
  const char* text;
};

// Makes the call and returns what it printed on standard output, empty when it stayed silent.
std::string Send(const KibitzCall& c) {
  testing::internal::CaptureStdout();
  SendKibitz(c.kind, c.wtm, c.depth, c.time, c.value, c.nodes, c.egtb, c.text);
  return testing::internal::GetCapturedStdout();
}

struct KibitzSettings {
  int level, ics, post, channel;
  const char* title;
};

// Sets all five globals, so no setting of one row leaks into the next.
void Apply(const KibitzSettings& s) {
  kibitz_level = s.level;
  ics_mode = s.ics;
  post = s.post;
  tell_channel = s.channel;
  std::strcpy(tell_title, s.title);
}

TEST(SendKibitz, LinesFollowLevelModePrefixAndNodeCounts) {
  InitTestEnvironment();
  struct Case {
    KibitzSettings settings;
    KibitzCall call;
    const char* expected;
  };
  // Scores are in hundredths and times in centiseconds: 35 prints as +0.35, and 300000 nodes in
  // 150 as 200K per second. With wtm 0 the kibitz lines turn the sign, so 50 becomes -0.50. The
  // 5000 and 5001 rows pin the node count above which kind 3 speaks. Adding 16 to the level turns
  // "kibitz" into "whisper", while a channel number gives "tell". For kind 1 the sign of the value
  // picks "mate" or "mated", and 0 prints nothing.
  const Case cases[] = {
      {{0, 0, 1, 0, ""}, {2, 1, 9, 150, 35, 300000, 0, "e4 e5"}, "\t 9     35     150 300000 e4 e5\n"},
      // The thinking line keeps the score of the side to move: the engine's.
      {{0, 0, 1, 0, ""}, {2, 0, 9, 150, 35, 300000, 0, "e5"}, "\t 9     35     150 300000 e5\n"},
      {{0, 0, 1, 0, ""}, {5, 0, 3, 20, -120, 900, 0, "Nf6"}, "\t 3   -120      20    900 Nf6\n"},
      {{2, 1, 0, 0, ""},
       {2, 1, 9, 150, 35, 300000, 0, "e4 e5"},
       "*kibitz ply=9; eval=+0.35; nps=200K; time=1.50; egtb=0\n"},
      {{3, 0, 0, 0, ""},
       {2, 1, 9, 0, 35, 4000, 2, "e4 e5"},
       "kibitz ply=9; eval=+0.35; nps=4K; time=0.00; egtb=2\nkibitz e4 e5\n"},
      {{3, 0, 0, 0, ""}, {3, 1, 9, 100, 0, 5000, 0, "x"}, ""},
      {{3, 0, 0, 0, ""}, {3, 1, 9, 100, 0, 5001, 0, "x"}, "kibitz x\n"},
      {{0x13, 0, 0, 7, "Bots"}, {2, 0, 5, 100, 50, 1000, 0, "d5"},
       "tell 7 (Bots)  ply=5; eval=-0.50; nps=1K; time=1.00; egtb=0\ntell 7 (Bots)  d5\n"},
      {{1, 0, 0, 7, ""}, {1, 1, 0, 0, 3, 10, 0, " "}, "tell 7 mate in 3 moves.\n\n"},
      {{1, 0, 1, 0, ""}, {1, 1, 0, 0, -2, 10, 0, " "}, "kibitz mated in 2 moves.\n\n"},
      {{1, 0, 0, 0, ""}, {1, 1, 0, 0, 0, 10, 0, " "}, ""},
      {{5, 0, 0, 0, ""}, {5, 1, 4, 100, 10, 6000, 0, "Nf3"}, "kibitz d4-> 6K/s 1.00 +0.10 Nf3 \n"},
      {{5, 0, 0, 0, ""}, {5, 1, 4, 100, 10, 6000, 3, "Nf3"}, "kibitz d4-> 6K/s 1.00 +0.10 Nf3 egtb=3\n"},
      {{6, 0, 0, 0, ""}, {6, 0, 4, 100, 10, 6000, 0, "Nf3"}, "kibitz d4+ 6K/s 1.00 <(-0.10) Nf3 <re-searching>\n"},
      {{16 + 4, 0, 0, 0, ""}, {4, 1, 0, 0, 0, 0, 0, "book moves (e4 50%)"}, "whisper book moves (e4 50%)\n"},
      {{0, 0, 1, 0, ""}, {4, 1, 0, 0, 0, 0, 0, "book moves (e4 50%)"}, "\t 0      0       0      0  (e4 50%)\n"},
  };
  for (const Case& c : cases) {
    Apply(c.settings);
    // The message names kind and level, since the rows share one assertion.
    EXPECT_EQ(Send(c.call), c.expected) << c.call.kind << " level " << c.settings.level;
  }
  // The settings are globals, so they are cleared for the tests that follow.
  Apply({0, 0, 0, 0, ""});
}

TEST(SendKibitz, SilentWhilePickingAPonderMove) {
  InitTestEnvironment();
  // Level, server mode and post are all on, so only the puzzling flag can account for the silence.
  Apply({6, 1, 1, 0, ""});
  shared->puzzling = 1;
  EXPECT_EQ(Send({2, 1, 9, 150, 35, 300000, 0, "e4"}), "");
  shared->puzzling = 0;
  Apply({0, 0, 0, 0, ""});
}

}  // namespace
