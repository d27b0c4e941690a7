// Shared set-up for the piece-stage tests: a FEN position on the root record
// with the per-call flags, pawn entry and pawn set that a full evaluation
// leaves behind, and the tropism counters cleared as the frame clears them
// before the piece stages.
#pragma once

#include <string>

#include "eval/development.h"
#include "eval/evaluate.h"
#include "eval/king_safety.h"
#include "eval/majors.h"
#include "eval/minors.h"
#include "eval/mobility.h"
#include "eval/terms.h"
#include "eval_fixture.h"

inline SearchRecord* PreparedStage(const std::string& fen) {
  SearchRecord* record = SetupFen(fen);
  FullEval(record, game_wtm);
  record->tropism[kBlack] = record->tropism[kWhite] = 0;
  return record;
}

// A FEN position and the amount a stage is expected to give it.
struct StageCase {
  const char* fen;
  int expected;
  const char* why;
};
