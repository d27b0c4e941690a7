// A pass keeps the game-record file in step with the side to move; a pass
// right after a pass takes it back.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "commands/pass_move.h"
#include "game/game_files.h"
#include "records/globals.h"
#include "records/shared.h"
#include "test_support.h"

namespace {

std::string Bytes(FILE* file, int from, int count) {
  std::string text(static_cast<size_t>(count), '\0');
  std::fseek(file, from, SEEK_SET);
  size_t got = std::fread(text.data(), 1, static_cast<size_t>(count), file);
  text.resize(got);
  return text;
}

TEST(RecordPassMove, WritesAPassAndTakesItBackOnTheNextCall) {
  InitTestEnvironment();
  history_file = std::tmpfile();
  struct Case {
    int move_number, wtm;
    int record;  // where the pass goes
    int after_number, after_wtm;
  };
  const Case cases[] = {{1, 1, 0, 1, 0}, {5, 0, 9, 6, 1}};
  for (const Case& c : cases) {
    if (c.record > 0) WriteGameRecord(c.record - 1, "e4");
    shared->move_number = c.move_number;
    game_wtm = c.wtm;
    RecordPassMove();
    EXPECT_EQ(Bytes(history_file, 10 * c.record, 10), "     pass\n");
    EXPECT_EQ(shared->move_number, c.after_number);
    EXPECT_EQ(game_wtm, c.after_wtm);
    RecordPassMove();
    EXPECT_EQ(shared->move_number, c.move_number);
    EXPECT_EQ(game_wtm, c.wtm);
  }
  std::fclose(history_file);
  history_file = nullptr;
  shared->move_number = 1;
  game_wtm = 1;
}

}  // namespace
