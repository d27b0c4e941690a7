/*
 * Turns the run-time side into a template argument, so each colour has its own instance of the
 * move code; any non-zero `wtm` means White.
 */
#include "board/apply.h"

#include "board/make_unmake.h"

void ApplyMove(SearchRecord* record, int ply, Move move, int wtm) {
  if (wtm) {
    make_unmake::ApplyMoveFor<kWhite>(record, ply, move);
  } else {
    make_unmake::ApplyMoveFor<kBlack>(record, ply, move);
  }
}

void RetractMove(SearchRecord* record, int ply, Move move, int wtm) {
  if (wtm) {
    make_unmake::RetractMoveFor<kWhite>(record, ply, move);
  } else {
    make_unmake::RetractMoveFor<kBlack>(record, ply, move);
  }
}
