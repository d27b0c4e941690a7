// The bodies of ApplyMove and RetractMove, as inline templates on the side
// to move and on the kind of move (piece and capture), for the hot loops
// that make a move per leaf (the leaf counter). Every other caller goes
// through ApplyMove / RetractMove in apply.h, which are these same templates.
#pragma once

#include <array>
#include <bit>
#include <cstring>

#include "board/keys.h"
#include "board/position.h"
#include "records/search_record.h"

// When a side's repetition list is full, ApplyMove first drops its oldest
// keys and keeps this many of the newest (see AppendRepetitionKey below for
// why that is enough for every reader).
constexpr int kRepetitionKeysKept = 96;

namespace make_unmake {

inline constexpr Bitboard Bit(int square) { return Bitboard{1} << square; }

// +type for White, -type for Black, without a branch.
inline constexpr int8_t Code(int side, int type) {
  const int black = side - 1;  // 0 for White, -1 for Black
  return static_cast<int8_t>((type ^ black) - black);
}

// Square a pawn of `side` has just passed over (or, for en passant, the
// square of the pawn taken): one rank behind `to` from the mover's view.
inline constexpr int SquareBehind(int side, int to) { return side ? to - 8 : to + 8; }

// A pawn's single step by side: to - from.
constexpr int kPawnPush[2] = {-8, 8};

// Non-pawn material units of a type: piece_units without the pawn's 1, so
// captures and promotions update piece_count[side][0] without a branch.
constexpr int8_t kNonPawnUnits[7] = {0, 0, 3, 3, 5, 9, 99};

// The types in each slider set, one bit per type.
constexpr unsigned kRooksQueensTypes = 1u << kRook | 1u << kQueen;
constexpr unsigned kBishopsQueensTypes = 1u << kBishop | 1u << kQueen;

// {square} when a man of `type` belongs to the slider set of `types`, else
// the empty set.
inline constexpr Bitboard SquareIfIn(unsigned types, int type, int square) {
  return Bitboard{(types >> type) & 1u} << square;
}

constexpr Bitboard kFileA = 0x0101010101010101ull;
constexpr Bitboard kFileH = 0x8080808080808080ull;

// Rook home squares per side: [side][0] king side, [side][1] queen side.
constexpr int kRookHome[2][2] = {{63, 56}, {7, 0}};
// a1, h1, a8, h8: besides a king move, only a rook leaving one of them or
// taken on one can change a castling right.
constexpr Bitboard kRookHomes = (Bitboard{1} << 0) | (Bitboard{1} << 7) | (Bitboard{1} << 56) | (Bitboard{1} << 63);

// The ply status as one little-endian word: byte 0 the en-passant target,
// byte 1 castle[Black], byte 2 castle[White], byte 3 the fifty-move count.
// Worked on in a register and stored whole, so the next ply's whole-word
// load is not stalled by byte-wise stores.
constexpr int kCastleShift[2] = {8, 16};
constexpr uint32_t kEpByte = 0xffu;
constexpr uint32_t kFiftyByte = 0xffu << 24;
constexpr uint32_t kFiftyMax = 255;

inline uint32_t StatusWord(PlyStatus status) { return std::bit_cast<uint32_t>(status); }

inline int CastleOf(uint32_t status, int side) { return static_cast<int8_t>(status >> kCastleShift[side]); }

inline uint32_t WithCastle(uint32_t status, int side, int castle) {
  return (status & ~(0xffu << kCastleShift[side])) | static_cast<uint32_t>(castle & 0xff) << kCastleShift[side];
}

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
[[gnu::noinline, gnu::cold]] inline int32_t CompactRepetitionList(uint64_t* list, int32_t count) {
  std::memmove(list, list + (count - kRepetitionKeysKept), kRepetitionKeysKept * sizeof(uint64_t));
  return kRepetitionKeysKept;
}

inline void AppendRepetitionKey(SearchRecord* record, int side, uint64_t key) {
  int32_t count = record->repetition_count[side];
  uint64_t* list = record->repetition_list[side];
  if (count >= kRepetitionCapacity) [[unlikely]] count = CompactRepetitionList(list, count);
  list[count] = key;
  record->repetition_count[side] = count + 1;
}

static_assert(kRepetitionKeysKept >= 34 + 50 && kRepetitionKeysKept < kRepetitionCapacity);
// The status word's byte order above is that of a little-endian machine.
static_assert(std::endian::native == std::endian::little);

// The castling right (1 king side, 2 queen side) that belongs to each rook
// home square of each side, 0 on every other square.
constexpr std::array<std::array<int8_t, 64>, 2> kRookHomeRight = [] {
  std::array<std::array<int8_t, 64>, 2> rights{};
  for (int side = 0; side < 2; side++) {
    rights[side][kRookHome[side][0]] = 1;
    rights[side][kRookHome[side][1]] = 2;
  }
  return rights;
}();

// All ones when `condition` holds, else 0.
inline constexpr uint64_t MaskIf(bool condition) { return -static_cast<uint64_t>(condition); }

// Drops the rights in `lost` (some of the side's held rights: 1 king side,
// 2 queen side) from the status and their keys from `key`, without a branch.
template <int S>
inline uint32_t DropRights(uint32_t status, int lost, uint64_t& key) {
  key ^= (castle_keys[S][0] & MaskIf(lost & 1)) ^ (castle_keys[S][1] & MaskIf(lost & 2));
  return status ^ static_cast<uint32_t>(lost) << kCastleShift[S];
}

// A move from or onto a rook home square of side `S` (a rook leaving it, or
// taken there): while the side holds rights, the right that belongs to that
// square goes, with its key. Worked out without a branch: whether the right
// is still held is as hard to foresee as it is cheap to compute.
template <int S>
inline uint32_t DropRookRight(uint32_t status, int square, uint64_t& key) {
  const int castle = CastleOf(status, S);
  const int lost = castle & kRookHomeRight[S][square] & static_cast<int>(MaskIf(castle > 0));
  return DropRights<S>(status, lost, key);
}

// A king move of `Side`: while the side holds rights, it loses them all,
// with their keys; castling marks the ply (castle = -ply) and moves the
// rook as well.
template <int Side>
inline uint32_t KingMoveRights(PositionRecord& pos, int ply, int from, int to, uint32_t status, uint64_t& key) {
  int castle = CastleOf(status, Side);
  if (castle <= 0) return status;
  status = DropRights<Side>(status, castle, key);
  if (to - from == 2 || from - to == 2) {
    castle = -ply;
    const bool king_side = to > from;
    const int rook_from = king_side ? to + 1 : to - 2;
    const int rook_to = king_side ? to - 1 : to + 1;
    const Bitboard rook_bits = Bit(rook_from) | Bit(rook_to);
    pos.rooks_queens ^= rook_bits;
    pos.bitboards[Side][kRook] ^= rook_bits;
    pos.bitboards[Side][0] ^= rook_bits;
    key ^= piece_keys[Side][kRook][rook_from] ^ piece_keys[Side][kRook][rook_to];
    pos.board[rook_from] = 0;
    pos.board[rook_to] = Code(Side, kRook);
  } else {
    castle = 0;
  }
  return WithCastle(status, Side, castle);
}

// A slider set (of the types `Types`) after the `vacated` squares have been
// left and a man of `now_on_to` stands on `to`: a slider taken on `to`
// leaves with the vacated squares, and `to` joins when the new man belongs.
template <unsigned Types>
inline Bitboard SliderSetAfter(Bitboard set, Bitboard vacated, int now_on_to, int to) {
  return (set & ~vacated) | SquareIfIn(Types, now_on_to, to);
}

// One body per kind of move: the moving piece and whether it captures are
// template arguments, so each kind runs straight through only the work it
// needs (a quiet knight move touches no slider set, a quiet king move no
// material) and keeps its few values in registers. ApplyMoveFor picks the
// kind once per move; the leaf counter picks it once for the make, the
// test and the unmake together.
template <int Side, int Piece, bool Capture>
struct ApplyKind {
  [[gnu::always_inline]] static void Run(Move move, SearchRecord* record, int ply) {
    constexpr int kOpp = Side ^ 1;
    PositionRecord& pos = record->pos;
    const int from = From(move);
    const int to = To(move);
    const Bitboard from_bit = Bit(from);
    const Bitboard to_bit = Bit(to);
    const Bitboard from_to = from_bit | to_bit;

    // The key saves (the repetition list gets the old key at the end).
    const uint64_t old_key = pos.hash_key;
    uint64_t key = old_key;
    uint64_t pawn_key = pos.pawn_hash_key;
    record->saved_hash_key[ply] = key;
    record->saved_pawn_hash_key[ply] = pawn_key;

    // The next ply's status, reached with this ply's through one pointer.
    // The old en-passant target lasts one ply. A pawn move or a capture
    // starts the fifty-move count again; otherwise it stops at 255 instead of
    // wrapping to 0, which would undo a reached draw.
    PlyStatus* const statuses = record->ply_status + ply;
    uint32_t status = StatusWord(statuses[0]);
    key ^= ep_keys[status & kEpByte];
    status &= ~kEpByte;
    if constexpr (Piece == kPawn || Capture) {
      status &= ~kFiftyByte;
    } else {
      if ((status >> 24) != kFiftyMax) [[likely]] status += 1u << 24;
    }

    // Move the man; `to` gets its code at the end, once its type is known.
    Bitboard* const own = pos.bitboards[Side];
    own[Piece] ^= from_to;
    own[0] ^= from_to;
    const uint64_t* const keys = piece_keys[Side][Piece];
    key ^= keys[from] ^ keys[to];
    pos.board[from] = 0;
    int8_t code_on_to = Code(Side, Piece);
    // Where the taken man stands: `to`, except for an en-passant capture.
    int taken_on = to;

    if constexpr (Piece == kPawn) {
      pawn_key ^= keys[from] ^ keys[to];
      const int promotion = Promote(move);
      if constexpr (Capture) {
        // En passant takes a pawn behind the empty `to`. Chosen without a
        // branch: for any other capture the square cleared is `to`, which
        // gets the mover's code at the end.
        const bool en_passant = Captured(move) == kPawn && pos.board[to] == 0;
        taken_on = en_passant ? SquareBehind(Side, to) : to;
        pos.board[taken_on] = 0;
      }
      if (promotion) {
        // The pawn that now stands on `to` becomes the promoted man.
        own[kPawn] ^= to_bit;
        own[promotion] ^= to_bit;
        pawn_key ^= keys[to];
        key ^= keys[to] ^ piece_keys[Side][promotion][to];
        pos.material_evaluation += piece_values[Side][promotion] - piece_values[Side][kPawn];
        pos.piece_count[Side][kPawn]--;
        pos.piece_count[Side][promotion]++;
        pos.piece_count[Side][0] += kNonPawnUnits[promotion];
        code_on_to = Code(Side, promotion);
        pos.rooks_queens = SliderSetAfter<kRooksQueensTypes>(pos.rooks_queens, to_bit, promotion, to);
        pos.bishops_queens = SliderSetAfter<kBishopsQueensTypes>(pos.bishops_queens, to_bit, promotion, to);
      } else if constexpr (Capture) {
        // A slider taken on `to` leaves its sets.
        pos.rooks_queens &= ~to_bit;
        pos.bishops_queens &= ~to_bit;
      } else if (to - from == 2 * kPawnPush[Side]) {
        // A double step sets a target only when an enemy pawn could use it.
        const Bitboard beside = ((to_bit << 1) & ~kFileA) | ((to_bit >> 1) & ~kFileH);
        if (beside & pos.bitboards[kOpp][kPawn]) {
          const int target = SquareBehind(Side, to);
          status |= static_cast<uint32_t>(target);
          key ^= ep_keys[target];
        }
      }
    } else if constexpr (Piece == kKing) {
      pos.king_square[Side] = to;
      status = KingMoveRights<Side>(pos, ply, from, to, status, key);
      if constexpr (Capture) {
        pos.rooks_queens &= ~to_bit;
        pos.bishops_queens &= ~to_bit;
      }
    } else {
      // A slider leaves `from` and joins its sets on `to`; an enemy slider
      // taken on `to` leaves them unless the mover belongs to the same ones.
      // A quiet knight move changes neither set.
      if constexpr (Piece != kKnight || Capture) {
        const Bitboard vacated = Capture ? from_to : from_bit;
        pos.rooks_queens = SliderSetAfter<kRooksQueensTypes>(pos.rooks_queens, vacated, Piece, to);
        pos.bishops_queens = SliderSetAfter<kBishopsQueensTypes>(pos.bishops_queens, vacated, Piece, to);
      }
      if constexpr (Piece == kRook) {
        if (from_bit & kRookHomes) status = DropRookRight<Side>(status, from, key);
      }
    }

    // The taken man leaves from taken_on (behind `to` en passant); a rook
    // taken on its home square also ends that castling right.
    if constexpr (Capture) {
      const int captured = Captured(move);
      const Bitboard taken_bit = Bit(taken_on);
      pos.TotalAllPieces--;
      key ^= piece_keys[kOpp][captured][taken_on];
      pos.bitboards[kOpp][captured] ^= taken_bit;
      pos.bitboards[kOpp][0] ^= taken_bit;
      pos.material_evaluation -= piece_values[kOpp][captured];
      pos.piece_count[kOpp][captured]--;
      pos.piece_count[kOpp][0] -= kNonPawnUnits[captured];
      pawn_key ^= piece_keys[kOpp][kPawn][taken_on] & MaskIf(captured == kPawn);
      if (captured == kRook && (to_bit & kRookHomes)) status = DropRookRight<kOpp>(status, to, key);
    }

    pos.board[to] = code_on_to;
    statuses[1] = std::bit_cast<PlyStatus>(status);
    pos.hash_key = key;
    // Only pawn moves and captures can change the pawn key.
    if constexpr (Piece == kPawn || Capture) pos.pawn_hash_key = pawn_key;
    AppendRepetitionKey(record, Side, old_key);
  }
};

template <int Side, int Piece, bool Capture>
struct RetractKind {
  [[gnu::always_inline]] static void Run(Move move, SearchRecord* record, int ply) {
    constexpr int kOpp = Side ^ 1;
    PositionRecord& pos = record->pos;

    // Keys come back from the saves; the appended key is dropped (it stays
    // in the array beyond the count).
    pos.hash_key = record->saved_hash_key[ply];
    pos.pawn_hash_key = record->saved_pawn_hash_key[ply];
    record->repetition_count[Side]--;

    const int from = From(move);
    const int to = To(move);
    const Bitboard from_bit = Bit(from);
    const Bitboard to_bit = Bit(to);
    const Bitboard from_to = from_bit | to_bit;
    Bitboard* const own = pos.bitboards[Side];
    own[0] ^= from_to;
    pos.board[from] = Code(Side, Piece);
    pos.board[to] = 0;
    int taken_on = to;

    if constexpr (Piece == kPawn) {
      const int promotion = Promote(move);
      if constexpr (Capture) {
        const bool en_passant = Captured(move) == kPawn && record->ply_status[ply].ep_square == to;
        taken_on = en_passant ? SquareBehind(Side, to) : to;
      }
      if (promotion) {
        own[kPawn] ^= from_bit;
        own[promotion] ^= to_bit;
        pos.material_evaluation += piece_values[Side][kPawn] - piece_values[Side][promotion];
        pos.piece_count[Side][kPawn]++;
        pos.piece_count[Side][promotion]--;
        pos.piece_count[Side][0] -= kNonPawnUnits[promotion];
        // The promoted man leaves `to`; a man taken there comes back below.
        pos.rooks_queens &= ~to_bit;
        pos.bishops_queens &= ~to_bit;
      } else {
        own[kPawn] ^= from_to;
      }
    } else {
      own[Piece] ^= from_to;
      if constexpr (Piece == kKing) {
        pos.king_square[Side] = from;
        if (from - to == 2 || to - from == 2) {
          const bool king_side = to > from;
          const int rook_home = king_side ? to + 1 : to - 2;
          const int rook_now = king_side ? to - 1 : to + 1;
          const Bitboard rook_bits = Bit(rook_home) | Bit(rook_now);
          pos.rooks_queens ^= rook_bits;
          own[kRook] ^= rook_bits;
          own[0] ^= rook_bits;
          pos.board[rook_now] = 0;
          pos.board[rook_home] = Code(Side, kRook);
        }
      } else if constexpr (Piece != kKnight) {
        // A slider goes back from `to` to `from` in its sets; a man taken on
        // `to` comes back below.
        if constexpr (((kRooksQueensTypes >> Piece) & 1u) != 0) pos.rooks_queens ^= from_to;
        if constexpr (((kBishopsQueensTypes >> Piece) & 1u) != 0) pos.bishops_queens ^= from_to;
      }
    }

    // The taken man comes back last, so a man taken on `to` lands on the
    // square the mover has just emptied.
    if constexpr (Capture) {
      const int captured = Captured(move);
      const Bitboard taken_bit = Bit(taken_on);
      pos.TotalAllPieces++;
      pos.bitboards[kOpp][captured] |= taken_bit;
      pos.bitboards[kOpp][0] |= taken_bit;
      pos.material_evaluation += piece_values[kOpp][captured];
      pos.board[taken_on] = Code(kOpp, captured);
      pos.piece_count[kOpp][captured]++;
      pos.piece_count[kOpp][0] += kNonPawnUnits[captured];
      pos.rooks_queens |= SquareIfIn(kRooksQueensTypes, captured, taken_on);
      pos.bishops_queens |= SquareIfIn(kBishopsQueensTypes, captured, taken_on);
    }
  }
};

// The kind of a move, 0..15: its piece type twice over, plus one for a
// capture (an en-passant capture included).
inline constexpr int KindOf(Move move) { return Piece(move) * 2 + (Captured(move) != 0); }

// Runs Kind<Side, piece, capture>::Run(move, args...) for the kind of
// `move` and returns its result; a move of no piece (never generated) runs
// nothing and gives the result type's zero. The arguments go by value, so
// nothing of the caller has to live in memory.
template <int Side, template <int, int, bool> class Kind, typename... Args>
[[gnu::always_inline]] inline auto ForKind(Move move, Args... args) {
  switch (KindOf(move)) {
    case 2 * kPawn: return Kind<Side, kPawn, false>::Run(move, args...);
    case 2 * kPawn + 1: return Kind<Side, kPawn, true>::Run(move, args...);
    case 2 * kKnight: return Kind<Side, kKnight, false>::Run(move, args...);
    case 2 * kKnight + 1: return Kind<Side, kKnight, true>::Run(move, args...);
    case 2 * kBishop: return Kind<Side, kBishop, false>::Run(move, args...);
    case 2 * kBishop + 1: return Kind<Side, kBishop, true>::Run(move, args...);
    case 2 * kRook: return Kind<Side, kRook, false>::Run(move, args...);
    case 2 * kRook + 1: return Kind<Side, kRook, true>::Run(move, args...);
    case 2 * kQueen: return Kind<Side, kQueen, false>::Run(move, args...);
    case 2 * kQueen + 1: return Kind<Side, kQueen, true>::Run(move, args...);
    case 2 * kKing: return Kind<Side, kKing, false>::Run(move, args...);
    case 2 * kKing + 1: return Kind<Side, kKing, true>::Run(move, args...);
    default: return decltype(Kind<Side, kPawn, false>::Run(move, args...))();
  }
}

template <int Side>
[[gnu::always_inline]] inline void ApplyMoveFor(SearchRecord* record, int ply, Move move) {
  ForKind<Side, ApplyKind>(move, record, ply);
}

template <int Side>
[[gnu::always_inline]] inline void RetractMoveFor(SearchRecord* record, int ply, Move move) {
  ForKind<Side, RetractKind>(move, record, ply);
}

}  // namespace make_unmake
