#include "eval/term_edit.h"

#include "eval/terms.h"

void RebuildDerivedEvalTables() {
  for (std::array<TermBoard, 2>* board :
       {&pawn_square_table, &king_square_normal, &king_square_kside, &king_square_qside, &knight_outpost}) {
    for (int s = 0; s < 64; s++) (*board)[kBlackHalf][s] = (*board)[kWhiteHalf][s ^ 56];
  }
  // Black's rank terms follow White's too, so an edit keeps the evaluation colour-symmetric.
  for (std::array<RankTerm, 2>* term :
       {&connected_passed_pawn, &passed_pawn, &blockading_passed_pawn, &supported_passed_pawn}) {
    for (int r = 0; r < 8; r++) (*term)[kBlackHalf][r] = (*term)[kWhiteHalf][7 - r];
  }
  ComputeKingSafetyTable();
}

int SetTermValues(int row, const int32_t* values, int count) {
  const int needed = TermValueCount(row);
  if (needed == 0 || count != needed) return 0;
  const EvalTerm& term = eval_terms[row];
  for (int i = 0; i < count; i++) {
    // A board is typed rank 8 first; its array is indexed by square.
    const int index = term.size < 0 ? (7 - i / 8) * 8 + i % 8 : i;
    term.values[index] = values[i];
  }
  RebuildDerivedEvalTables();
  return 1;
}
