#include "tools/variation_text.h"

#include <algorithm>
#include <string>

#include "board/apply.h"
#include "board/attack_tests.h"
#include "control/variation.h"
#include "board/move_candidates.h"
#include "board/san_write.h"
#include "records/search_record.h"
#include "records/shared.h"

std::string variation_text;

namespace {

void AppendMoveNumber(int number) {
  variation_text += ' ';
  variation_text += std::to_string(number);
  variation_text += '.';
}

}  // namespace

bool LineMoveAllowed(SearchRecord* record, int ply, int wtm, Move move) {
  if (move == 0) return !IsSquareAttackedBy(record, record->pos.king_square[wtm], wtm ^ 1);
  return VerifyMoveLegal(record, ply, wtm, move) != 0;
}

const char* FormatVariationText(SearchRecord* record, int wtm, const PvLine& pv) {
  const bool numbers = (shared->display_flags & DISPLAY_MOVENUM) != 0;
  int move_counter = shared->move_number;
  variation_text.clear();
  if (numbers) {
    AppendMoveNumber(move_counter);
    if (!wtm) variation_text += " ...";
  }
  // The moves stand at plies 1 .. 64; the line's last position is ply 65,
  // the scratch ply the move writer shares (it is not needed after the last
  // move).
  const int length = std::min<int>(pv.pathl, kMaxPly - 1);
  int made = 0;
  int side = wtm;
  for (int ply = 1; ply <= length; ply++) {
    const Move move = pv.path[ply];
    // A move that is not legal would corrupt the board: the line ends there.
    if (!LineMoveAllowed(record, ply, side, move)) break;
    if (ply > 1 && numbers && side) AppendMoveNumber(move_counter);
    variation_text += ' ';
    variation_text += MoveToSan(record, ply, side, move);
    MakeLineMove(record, ply, move, side);
    made = ply;
    side ^= 1;
    if (side) move_counter++;
  }
  for (int ply = made; ply >= 1; ply--) {
    side ^= 1;
    UnmakeLineMove(record, ply, pv.path[ply], side);
  }
  return variation_text.c_str();
}
