#include "eval/evaluate.h"

#include "board/keys.h"
#include "eval/development.h"
#include "eval/king_safety.h"
#include "eval/majors.h"
#include "eval/masks.h"
#include "eval/material.h"
#include "eval/minors.h"
#include "eval/mobility.h"
#include "eval/passed.h"
#include "eval/pawns.h"
#include "eval/win_chance.h"
#include "records/globals.h"
#include "records/search_record.h"
#include "records/shared.h"

namespace {

inline int FromMover(int score, int wtm) { return wtm ? score : -score; }

// The piece stages, with the lazy cut-offs only while both sides can win.
int ScorePieces(SearchRecord* record, int wtm, int alpha, int beta, int ply, int win_chance, int score) {
  const bool lazy = win_chance == (kWhiteCanWin | kBlackCanWin);
  if (lazy) {
    const int margin = LazyEvalMargin(record);
    const int v = FromMover(score, wtm);
    if (v - margin >= beta || v + margin <= alpha) return score;
  }
  score += ScoreUndevelopedPieces(record);
  score += ScoreKnights(record);
  score += ScoreBishops(record);
  score += ScoreRooks(record);
  score += ScoreQueens(record);
  score += ScoreKings(record, ply);
  if (lazy) {
    const int margin = MobilityLazyMargin(record);
    if (margin == kSkipMobility) return score;
    const int v = FromMover(score, wtm);
    if (v - margin >= beta || v + margin <= alpha) return score;
  }
  return score + ScoreMobility(record);
}

// Below full strength a random part replaces some of the score.
int BlendSkill(int score) {
  const uint32_t r = NextRandom32();  // drawn on every evaluation that gets here
  const int strength = skill;
  const uint64_t noise = (uint64_t{r} * 100u * static_cast<uint64_t>(100 - strength)) >> 32;
  return (score * strength) / 100 + static_cast<int>(noise / 100);
}

}  // namespace

int ScaleOppositeBishops(const PositionRecord& pos, int score) {
  const int white_units = pos.piece_count[kWhite][0], black_units = pos.piece_count[kBlack][0];
  if (white_units > 8 || black_units > 8) return score;
  if (pos.piece_count[kWhite][kBishop] != 1 || pos.piece_count[kBlack][kBishop] != 1) return score;
  const bool white_dark = (pos.bitboards[kWhite][kBishop] & dark_squares) != 0;
  const bool black_dark = (pos.bitboards[kBlack][kBishop] & dark_squares) != 0;
  if (white_dark == black_dark) return score;
  const int material = pos.material_evaluation;
  if (white_units == 3 && black_units == 3) {
    const int white_pawns = pos.piece_count[kWhite][kPawn], black_pawns = pos.piece_count[kBlack][kPawn];
    const int difference = white_pawns > black_pawns ? white_pawns - black_pawns : black_pawns - white_pawns;
    if ((white_pawns < 4 && black_pawns < 4) || difference < 2) return score / 2;
    return material + (score - material) / 2;
  }
  if (white_units == black_units) return material + (score - material) / 2;
  return score;
}

int StaticEval(SearchRecord* record, int wtm, int alpha, int beta, int ply) {
  const PositionRecord& pos = record->pos;
  const int white_units = pos.piece_count[kWhite][0], black_units = pos.piece_count[kBlack][0];

  // Flags the stages below read, set afresh for this position.
  record->endgame = white_units <= 14 || black_units <= 14;
  for (int side = kBlack; side <= kWhite; side++) {
    const int units = pos.piece_count[side][0];
    record->attack_potential[side] = (pos.piece_count[side][kQueen] > 0 && units > 13) ||
                                     (pos.piece_count[side][kRook] >= 2 && units > 15);
  }
  record->evaluations++;

  // Which side can still win decides the lazy cut-offs, the pawnless
  // ending and the draw clamp below.
  int score = ScoreMaterial(record, wtm);
  const int win_chance = WinChanceFlags(record, wtm);

  // Without pawns and with more than a minor piece the ending scores alone.
  record->pawn_set_both = pos.bitboards[kWhite][kPawn] | pos.bitboards[kBlack][kPawn];
  if (record->pawn_set_both == 0 && (white_units > 3 || black_units > 3))
    return FromMover(ScorePawnlessEnding(record, win_chance, score), wtm);

  // Pawn structure and the phase term of protected pawns.
  score += ScorePawnStructure(record);
  score += ((62 - (white_units + black_units)) * 5 * (record->pawn_entry.endgame_term - 64)) / 62;

  // Passed pawns, then the race when a side without pieces faces a passer.
  const PawnHashEntry& entry = record->pawn_entry;
  if (entry.passed_files[kBlack] || entry.passed_files[kWhite] || entry.outside_flags) {
    score += ScorePassedPawns(record);
    if (PawnRaceApplies(record)) score += ScorePawnRace(record, wtm);
  }

  // Development for sides that held castling rights at the root.
  if (record->ply_status[1].castle[kBlack] != 0 || record->ply_status[1].castle[kWhite] != 0)
    score += ScoreDevelopment(record, ply);
  record->tropism[kBlack] = record->tropism[kWhite] = 0;

  // Opposite bishops scale the whole score, so they come after the last stage.
  score = ScorePieces(record, wtm, alpha, beta, ply, win_chance, score);
  score = ScaleOppositeBishops(pos, score);

  // A side that cannot win gets at most the draw score.
  const int draw = shared->draw_score[kWhite];
  if (win_chance == kWhiteCanWin && score < draw) score = draw;
  else if (win_chance == kBlackCanWin && score > draw) score = draw;
  else if (win_chance == 0) score = draw;

  // Toward the fifty-move draw; from 101 plies on the position is drawn.
  const int fifty = record->ply_status[ply].fifty_count;
  if (fifty >= 101) score = draw;
  else if (fifty > 80) score = ((101 - fifty) * score) / 20 + draw;

  // The skill blend, and the score from the side to move's view.
  return FromMover(BlendSkill(score), wtm);
}
