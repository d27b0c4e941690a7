// A person's console session and a GUI's start seen from outside: settings
// typed wrongly, files that cannot be written, a working directory that
// cannot be written, help found from anywhere, hints and tiny clocks.
#include <gtest/gtest.h>

#include <string>

#include "blackbox_support.h"

namespace {

TEST(SessionBlackBox, SettingsTypedWronglyAreAnsweredWithTheirUsageAndChangeNothing) {
  BlackBoxDir dir;
  const std::string long_event(200, 'e');
  TolvarRun run = dir.Run("level -40 5 0\ntime 40 five\nst -1\nsd deep\nmt -2\n"
                          "pgn Event " + long_event + "\ntags\ninfo\nquit\n");
  EXPECT_NE(run.output.find("usage:  level <nmoves> <stime> <inc>\n"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("usage:  time [sd|<moves> <minutes>"), std::string::npos);
  EXPECT_NE(run.output.find("usage:  st <time>\n"), std::string::npos);
  EXPECT_NE(run.output.find("usage:  sd <depth>\n"), std::string::npos);
  EXPECT_NE(run.output.find("usage:  smpmt=<threads>\n"), std::string::npos);
  // A value over the tag's 127 characters is cut, not lost.
  EXPECT_NE(run.output.find("[Event \"" + long_event.substr(0, 127) + "\"]\n"), std::string::npos);
  // The control is still the start-up one.
  EXPECT_NE(run.output.find("60 moves/30 minutes 0 seconds primary time control\n"), std::string::npos);
  EXPECT_EQ(run.exit_code, 0);
}

TEST(SessionBlackBox, SavingToAFullDiskSaysSoAndNeverReportsSuccess) {
  BlackBoxDir dir;
  TolvarRun run = dir.Run("e4\nsavegame /dev/full\nsavegame saved.pgn\nquit\n");
  EXPECT_NE(run.output.find("ERROR.  unable to write /dev/full: No space left on device\n"), std::string::npos)
      << run.output;
  // Only the save that worked is reported complete.
  EXPECT_EQ(CountOccurrences(run.output, "PGN save complete."), 1);
  EXPECT_NE(dir.Read("saved.pgn").find("1. e4 "), std::string::npos);
}

}  // namespace
