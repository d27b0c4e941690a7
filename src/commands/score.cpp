/*
 * Runs the full evaluation once for the total, then calls the stage scorers again one at a time to
 * get a row for each. Both passes work on the same root record at ply 1, so the second builds on
 * what the first left there. Only then is the table printed.
 */
#include "commands/score.h"

#include "base/output.h"
#include "base/text_forms.h"
#include "eval/development.h"
#include "eval/evaluate.h"
#include "eval/king_safety.h"
#include "eval/majors.h"
#include "eval/material.h"
#include "eval/minors.h"
#include "eval/mobility.h"
#include "eval/passed.h"
#include "eval/pawns.h"
#include "eval/terms.h"
#include "records/search_record.h"
#include "records/shared.h"
#include "search/trans_table.h"

namespace {

// The stage rows, each White's part minus Black's, unscaled.
struct ScoreRows {
  int material, development, passed, race;
  int knights, bishops, rooks, queens, king, mobility, combined;
};

// Call after StaticEval: when there are pawns, the pawn entry is read as found and not computed
// here.
ScoreRows ComputeRows(SearchRecord* root) {
  constexpr int ply = 1;
  ScoreRows rows{};
  // Takes the side-to-move bonus back out: subtracted with White to move, added with Black to
  // move.
  rows.material = ScoreMaterial(root, game_wtm) - (game_wtm ? wtm_bonus : -wtm_bonus);
  rows.development = DevelopmentOf(root, ply, kWhite) - DevelopmentOf(root, ply, kBlack);
  // A pawnless ending ends the full evaluation before the pawn stage; the
  // rows that read the pawn entry get the entry of these (absent) pawns.
  if (root->pawn_set_both == 0) ComputePawnEntry(root, &root->pawn_entry);
  const PawnHashEntry& entry = root->pawn_entry;
  const bool passers = entry.passed_files[kBlack] || entry.passed_files[kWhite] || entry.candidate_files[kBlack] ||
                       entry.candidate_files[kWhite];
  // Without pawns, or without passed or candidate files, both rows keep the zero from the
  // initializer.
  if (root->pawn_set_both != 0 && passers) {
    rows.passed = ScorePassedPawnsUnscaled(root);
    rows.race = PawnRaceApplies(root) ? ScorePawnRace(root, game_wtm) : 0;
  }
  rows.mobility = ScoreMobility(root);
  rows.combined = ScoreUndevelopedPieces(root);
  // StaticEval has already used these sums; they restart at zero before the piece stages run
  // again.
  root->tropism[kBlack] = root->tropism[kWhite] = 0;
  rows.knights = ScoreKnights(root);
  rows.bishops = ScoreBishops(root);
  rows.rooks = ScoreRooks(root);
  rows.queens = ScoreQueens(root);
  rows.king = ScoreKings(root, ply);
  return rows;
}

void PrintRow(const char* label, int value) { PrintMasked(DISPLAY_GENERAL, "%s%s\n", label, FormatScoreWide(value, 1)); }

}  // namespace

int ScoreCommand(SearchRecord* root) {
  shared->root_side = game_wtm ^ 1;
  // The evaluation reads ply 1, so the game position's status must be copied there first.
  root->ply_status[1] = root->ply_status[0];
  CheckTrojanAndClearHash(root);
  int total = StaticEval(root, game_wtm, -kFullWindow, kFullWindow, 1);
  // Turns the side to move's score into White's.
  if (!game_wtm) total = -total;
  const ScoreRows rows = ComputeRows(root);

  int units = root->pos.piece_count[kWhite][0] + root->pos.piece_count[kBlack][0];
  if (units > 42) units = 42;
  // Fewer units give passed pawns more weight: a raw 86 prints as 20 at 42 units and as 52 at 10.
  // The cap keeps the factor at 20/86 or more.
  const int passed_scaled = (rows.passed * (62 - units)) / 86;

  PrintMasked(DISPLAY_GENERAL, "note: scores are for the white side\n");
  PrintRow("material evaluation.................", rows.material);
  PrintRow("development.........................", rows.development);
  PrintMasked(DISPLAY_GENERAL, "passed pawn evaluation..............%s", FormatScoreWide(passed_scaled, 1));
  // The raw value follows in brackets, in pawns.
  PrintMasked(DISPLAY_GENERAL, " (%.2f)\n", rows.passed / 100.0);
  PrintRow("passed pawn race evaluation.........", rows.race);
  PrintRow("knight evaluation...................", rows.knights);
  PrintRow("bishop evaluation...................", rows.bishops);
  PrintRow("rook evaluation.....................", rows.rooks);
  PrintRow("queen evaluation....................", rows.queens);
  PrintRow("king evaluation.....................", rows.king);
  PrintRow("mobility evaluation.................", rows.mobility);
  PrintRow("combined evaluation.................", rows.combined);
  // Comes from StaticEval, not from adding the rows, which are unscaled and need not sum to it.
  PrintRow("total evaluation....................", total);
  return CommandDone;
}
