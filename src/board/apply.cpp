#include "board/apply.h"

#include <bit>
#include <cstring>

#include "board/keys.h"
#include "board/position.h"
#include "records/search_record.h"

namespace {

inline constexpr Bitboard Bit(int square) { return Bitboard{1} << square; }

inline constexpr int8_t Code(int side, int type) { return static_cast<int8_t>(side ? type : -type); }

// Square a pawn of `side` has just passed over (or, for en passant, the
// square of the pawn taken): one rank behind `to` from the mover's view.
inline constexpr int SquareBehind(int side, int to) { return side ? to - 8 : to + 8; }

// Non-pawn material units of a type: piece_units without the pawn's 1, so
// captures and promotions update piece_count[side][0] without a branch.
constexpr int8_t kNonPawnUnits[7] = {0, 0, 3, 3, 5, 9, 99};

// Slider-set membership of a type, as all-ones / all-zeros masks.
constexpr Bitboard kInRooksQueens[7] = {0, 0, 0, 0, ~Bitboard{0}, ~Bitboard{0}, 0};
constexpr Bitboard kInBishopsQueens[7] = {0, 0, 0, ~Bitboard{0}, 0, ~Bitboard{0}, 0};

constexpr Bitboard kFileA = 0x0101010101010101ull;
constexpr Bitboard kFileH = 0x8080808080808080ull;

// Rook home squares per side: [side][0] king side, [side][1] queen side.
constexpr int kRookHome[2][2] = {{63, 56}, {7, 0}};

// Appends the key of the position the mover leaves.
//
// The list holds kRepetitionCapacity keys per side. The driver empties it
// after every capture or pawn move, so it only fills up after about 255
// plies without one, when the fifty-move rule has long decided the game.
// Rather than write past the end we then drop the oldest keys and keep the
// newest kRepetitionKeysKept, still oldest first at indices 0..count-1. Every
// reader needs only the newest keys. One line of play (plies 0..66) appends
// at most 34 keys per side, so each RetractMove still drops exactly the key
// its ApplyMove appended, and every node of the line still finds the 50 keys
// before it that the search's repetition test can look back over (beyond 50
// the fifty-move count calls it a draw anyway). The game-level threefold
// count is only asked after the fifty-move test, which fires first at such
// lengths. The only trace of the compaction is a smaller count after the
// retract.
inline void AppendRepetitionKey(SearchRecord* record, int side, uint64_t key) {
  int32_t count = record->repetition_count[side];
  uint64_t* list = record->repetition_list[side];
  if (count >= kRepetitionCapacity) [[unlikely]] {
    std::memmove(list, list + (count - kRepetitionKeysKept), kRepetitionKeysKept * sizeof(uint64_t));
    count = kRepetitionKeysKept;
  }
  list[count] = key;
  record->repetition_count[side] = count + 1;
}

static_assert(kRepetitionKeysKept >= 34 + 50 && kRepetitionKeysKept < kRepetitionCapacity);
// ApplyMove composes the status word byte by byte in this order.
static_assert(std::endian::native == std::endian::little);

}  // namespace

void ApplyMove(SearchRecord* record, int ply, Move move, int wtm) {
  PositionRecord& pos = record->pos;
  const int opp = wtm ^ 1;
  const int from = From(move);
  const int to = To(move);
  const int piece = Piece(move);
  int captured = Captured(move);
  const int promotion = Promote(move);

  // Repetition list, the next ply's status, the key saves.
  AppendRepetitionKey(record, wtm, pos.hash_key);
  // The next ply's status is worked on in plain ints and stored as one word:
  // byte-wise stores into it would stall the next ply's whole-word load.
  const PlyStatus& before = record->ply_status[ply];
  int ep_square = before.ep_square;
  int castle_own = before.castle[wtm];
  int castle_opp = before.castle[opp];
  int fifty = before.fifty_count;
  record->saved_hash_key[ply] = pos.hash_key;
  record->saved_pawn_hash_key[ply] = pos.pawn_hash_key;
  uint64_t key = pos.hash_key;
  uint64_t pawn_key = pos.pawn_hash_key;

  // The old en-passant target lasts one ply. The fifty-move count stops at
  // 255 instead of wrapping to 0, which would undo a reached fifty-move draw.
  key ^= ep_keys[ep_square];
  ep_square = 0;
  fifty += fifty != 255;

  // Move the man.
  const Bitboard from_to = Bit(from) | Bit(to);
  const bool to_was_empty = pos.board[to] == 0;
  pos.bitboards[wtm][piece] ^= from_to;
  pos.bitboards[wtm][0] ^= from_to;
  key ^= piece_keys[wtm][piece][from] ^ piece_keys[wtm][piece][to];
  pos.board[from] = 0;
  pos.board[to] = Code(wtm, piece);

  // What the moving piece brings with it.
  switch (piece) {
    case kPawn:
      fifty = 0;
      pawn_key ^= piece_keys[wtm][kPawn][from] ^ piece_keys[wtm][kPawn][to];
      if (captured == kPawn && to_was_empty) {
        const int victim = SquareBehind(wtm, to);
        pos.bitboards[opp][kPawn] ^= Bit(victim);
        pos.bitboards[opp][0] ^= Bit(victim);
        key ^= piece_keys[opp][kPawn][victim];
        pawn_key ^= piece_keys[opp][kPawn][victim];
        pos.board[victim] = 0;
        pos.material_evaluation -= piece_values[opp][kPawn];
        pos.piece_count[opp][kPawn]--;
        pos.TotalAllPieces--;
        captured = 0;  // taken here, not on `to`
      } else if (promotion) {
        pos.bitboards[wtm][kPawn] ^= Bit(to);
        pos.bitboards[wtm][promotion] |= Bit(to);
        pawn_key ^= piece_keys[wtm][kPawn][to];
        key ^= piece_keys[wtm][kPawn][to] ^ piece_keys[wtm][promotion][to];
        pos.board[to] = Code(wtm, promotion);
        pos.material_evaluation += piece_values[wtm][promotion] - piece_values[wtm][kPawn];
        pos.piece_count[wtm][kPawn]--;
        pos.piece_count[wtm][promotion]++;
        pos.piece_count[wtm][0] += kNonPawnUnits[promotion];
        pos.rooks_queens |= Bit(to) & kInRooksQueens[promotion];
        pos.bishops_queens |= Bit(to) & kInBishopsQueens[promotion];
      } else if (to - from == 16 || from - to == 16) {
        // A double step sets a target only when an enemy pawn could use it.
        const Bitboard beside = ((Bit(to) << 1) & ~kFileA) | ((Bit(to) >> 1) & ~kFileH);
        if (beside & pos.bitboards[opp][kPawn]) {
          ep_square = SquareBehind(wtm, to);
          key ^= ep_keys[ep_square];
        }
      }
      break;
    case kKnight:
      break;
    // A slider set gains `to` rather than toggling it: an enemy slider taken
    // there is still in the set until the capture below takes it out.
    case kBishop:
      pos.bishops_queens = (pos.bishops_queens & ~Bit(from)) | Bit(to);
      break;
    case kRook:
      pos.rooks_queens = (pos.rooks_queens & ~Bit(from)) | Bit(to);
      if (castle_own > 0) {
        if (from == kRookHome[wtm][1] && (castle_own & 2)) {
          castle_own &= ~2;
          key ^= castle_keys[wtm][1];
        } else if (from == kRookHome[wtm][0] && (castle_own & 1)) {
          castle_own &= ~1;
          key ^= castle_keys[wtm][0];
        }
      }
      break;
    case kQueen:
      pos.rooks_queens = (pos.rooks_queens & ~Bit(from)) | Bit(to);
      pos.bishops_queens = (pos.bishops_queens & ~Bit(from)) | Bit(to);
      break;
    case kKing:
      pos.king_square[wtm] = to;
      if (castle_own > 0) {
        if (castle_own & 2) key ^= castle_keys[wtm][1];
        if (castle_own & 1) key ^= castle_keys[wtm][0];
        if (to - from == 2 || from - to == 2) {
          castle_own = -ply;
          const bool king_side = to > from;
          const int rook_from = king_side ? to + 1 : to - 2;
          const int rook_to = king_side ? to - 1 : to + 1;
          const Bitboard rook_bits = Bit(rook_from) | Bit(rook_to);
          pos.rooks_queens ^= rook_bits;
          pos.bitboards[wtm][kRook] ^= rook_bits;
          pos.bitboards[wtm][0] ^= rook_bits;
          key ^= piece_keys[wtm][kRook][rook_from] ^ piece_keys[wtm][kRook][rook_to];
          pos.board[rook_from] = 0;
          pos.board[rook_to] = Code(wtm, kRook);
        } else {
          castle_own = 0;
        }
      }
      break;
  }

  // The man taken on `to`.
  if (captured) {
    fifty = 0;
    pos.TotalAllPieces--;
    key ^= piece_keys[opp][captured][to];
    pos.bitboards[opp][captured] ^= Bit(to);
    pos.bitboards[opp][0] ^= Bit(to);
    pos.material_evaluation -= piece_values[opp][captured];
    pos.piece_count[opp][captured]--;
    pos.piece_count[opp][0] -= kNonPawnUnits[captured];
    if (captured == kPawn) {
      pawn_key ^= piece_keys[opp][kPawn][to];
    } else if (captured != kKnight && captured != kKing) {
      // A captured slider leaves its set unless the capturing man is of the
      // same kind of slider.
      const int now_on_to = promotion ? promotion : piece;
      pos.rooks_queens &= ~(Bit(to) & kInRooksQueens[captured] & ~kInRooksQueens[now_on_to]);
      pos.bishops_queens &= ~(Bit(to) & kInBishopsQueens[captured] & ~kInBishopsQueens[now_on_to]);
      if (captured == kRook && castle_opp > 0) {
        if (to == kRookHome[opp][1] && (castle_opp & 2)) {
          castle_opp &= ~2;
          key ^= castle_keys[opp][1];
        } else if (to == kRookHome[opp][0] && (castle_opp & 1)) {
          castle_opp &= ~1;
          key ^= castle_keys[opp][0];
        }
      }
    }
  }

  const int castle_black = wtm ? castle_opp : castle_own;
  const int castle_white = wtm ? castle_own : castle_opp;
  const uint32_t word = static_cast<uint32_t>(ep_square) | static_cast<uint32_t>(castle_black & 0xff) << 8 |
                        static_cast<uint32_t>(castle_white & 0xff) << 16 | static_cast<uint32_t>(fifty) << 24;
  record->ply_status[ply + 1] = std::bit_cast<PlyStatus>(word);
  pos.hash_key = key;
  pos.pawn_hash_key = pawn_key;
}

void RetractMove(SearchRecord* record, int ply, Move move, int wtm) {
  PositionRecord& pos = record->pos;
  const int opp = wtm ^ 1;
  const int from = From(move);
  const int to = To(move);
  const int piece = Piece(move);
  int captured = Captured(move);
  const int promotion = Promote(move);

  // Keys come back from the saves; the appended key is dropped (it stays
  // in the array beyond the count).
  pos.hash_key = record->saved_hash_key[ply];
  pos.pawn_hash_key = record->saved_pawn_hash_key[ply];
  record->repetition_count[wtm]--;

  // Move the man back.
  const Bitboard from_to = Bit(from) | Bit(to);
  pos.bitboards[wtm][piece] ^= from_to;
  pos.bitboards[wtm][0] ^= from_to;
  pos.board[to] = 0;
  pos.board[from] = Code(wtm, piece);

  // What the moving piece brought with it.
  switch (piece) {
    case kPawn:
      if (captured == kPawn && record->ply_status[ply].ep_square == to) {
        const int victim = SquareBehind(wtm, to);
        pos.bitboards[opp][kPawn] |= Bit(victim);
        pos.bitboards[opp][0] |= Bit(victim);
        pos.board[victim] = Code(opp, kPawn);
        pos.material_evaluation += piece_values[opp][kPawn];
        pos.piece_count[opp][kPawn]++;
        pos.TotalAllPieces++;
        captured = 0;
      } else if (promotion) {
        // Moving the man back put `to` into the pawn set and took it out of the all-men set.
        pos.bitboards[wtm][kPawn] &= ~Bit(to);
        pos.bitboards[wtm][promotion] &= ~Bit(to);
        pos.material_evaluation += piece_values[wtm][kPawn] - piece_values[wtm][promotion];
        pos.piece_count[wtm][kPawn]++;
        pos.piece_count[wtm][promotion]--;
        pos.piece_count[wtm][0] -= kNonPawnUnits[promotion];
        pos.rooks_queens &= ~(Bit(to) & kInRooksQueens[promotion]);
        pos.bishops_queens &= ~(Bit(to) & kInBishopsQueens[promotion]);
      }
      break;
    case kKnight:
      break;
    case kBishop:
      pos.bishops_queens ^= from_to;
      break;
    case kRook:
      pos.rooks_queens ^= from_to;
      break;
    case kQueen:
      pos.rooks_queens ^= from_to;
      pos.bishops_queens ^= from_to;
      break;
    case kKing:
      pos.king_square[wtm] = from;
      if (from - to == 2 || to - from == 2) {
        const bool king_side = to > from;
        const int rook_home = king_side ? to + 1 : to - 2;
        const int rook_now = king_side ? to - 1 : to + 1;
        const Bitboard rook_bits = Bit(rook_home) | Bit(rook_now);
        pos.rooks_queens ^= rook_bits;
        pos.bitboards[wtm][kRook] ^= rook_bits;
        pos.bitboards[wtm][0] ^= rook_bits;
        pos.board[rook_now] = 0;
        pos.board[rook_home] = Code(wtm, kRook);
      }
      break;
  }

  // Put the taken man back on `to`.
  if (captured) {
    pos.TotalAllPieces++;
    pos.bitboards[opp][captured] |= Bit(to);
    pos.bitboards[opp][0] |= Bit(to);
    pos.material_evaluation += piece_values[opp][captured];
    pos.board[to] = Code(opp, captured);
    pos.piece_count[opp][captured]++;
    pos.piece_count[opp][0] += kNonPawnUnits[captured];
    pos.rooks_queens |= Bit(to) & kInRooksQueens[captured];
    pos.bishops_queens |= Bit(to) & kInBishopsQueens[captured];
  }
}
