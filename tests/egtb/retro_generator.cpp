/*
 * Builds a table by working backwards from mates: placements of the men are numbered, illegal ones
 * marked, and positions with a known outcome queued by plies to mate. Generator::Run empties the
 * queues in rising order and passes results to predecessor positions; what stays unvalued is a
 * draw. Captures and promotions leave the material, so their values come from tables that must be
 * generated first. RetroTableBytes re-encodes a finished table through the class's index
 * functions, and GeneratedTablesDir writes it plain and compressed. RetroStateIndex and
 * RetroSquares define the numbering shared by all these steps and must stay inverses.
 */
#include "retro_generator.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "egtb/class_table.h"
#include "egtb/index_scheme.h"
#include "egtb_test_support.h"
#include "emd_encoder.h"
#include "tb_positions.h"

namespace {

constexpr int kKingType = 6;
constexpr int kPawnType = 1;
// Marks a legal position not yet valued. It lies outside the real values, -1000 to 999, and
// differs from kRetroIllegal.
constexpr int16_t kUnknown = INT16_MAX;

uint64_t Bit(int square) { return uint64_t{1} << square; }
// Flips the file and keeps the rank: c3 (18) becomes f3 (21).
int Mirror(int square) { return square ^ 7; }

struct Board {
  std::vector<int> squares;
  uint64_t occupied = 0;
  uint64_t by_side[2] = {0, 0};
};

Board MakeBoard(const RetroTable& t, const std::vector<int>& squares) {
  Board b;
  b.squares = squares;
  for (size_t i = 0; i < squares.size(); ++i) {
    b.occupied |= Bit(squares[i]);
    b.by_side[t.sides[i]] |= Bit(squares[i]);
  }
  return b;
}

// Occupancy is passed separately from the men so that sliders are blocked as the caller's position
// requires; the squares must run parallel to t.types and t.sides.
bool Attacked(const RetroTable& t, const std::vector<int>& squares, uint64_t occupied, int target, int by) {
  for (size_t i = 0; i < squares.size(); ++i) {
    if (t.sides[i] == by && (TbAttacks(t.types[i], by, squares[i], occupied) & Bit(target)) != 0) return true;
  }
  return false;
}

// Rejects two men on one square, pawns on the first or last rank, adjacent kings, and a side not
// to move that stands in check. The side to move may be in check. Kings must sit at indices 0 and
// 1.
bool Legal(const RetroTable& t, const std::vector<int>& squares, int stm) {
  uint64_t occupied = 0;
  for (size_t i = 0; i < squares.size(); ++i) {
    if ((occupied & Bit(squares[i])) != 0) return false;
    if (t.types[i] == kPawnType && (squares[i] < 8 || squares[i] >= 56)) return false;
    occupied |= Bit(squares[i]);
  }
  if ((TbAttacks(kKingType, 0, squares[0], 0) & Bit(squares[1])) != 0) return false;
  return !Attacked(t, squares, occupied, squares[1 - stm], stm);
}

// Men of a material in state order, from a name such as "kbnk".
void MenOfName(const std::string& name, std::vector<int>* types, std::vector<int>* sides) {
  // Both kings come first whatever the name says, so squares[side] is that side's king throughout.
  // For "kbnk" the types become 6, 6, 3, 2 and the sides 0, 1, 0, 0.
  types->assign({kKingType, kKingType});
  sides->assign({0, 1});
  int side = -1;
  for (char c : name) {
    if (c == 'k') {
      ++side;
      continue;
    }
    const int type = c == 'p' ? 1 : c == 'n' ? 2 : c == 'b' ? 3 : c == 'r' ? 4 : 5;
    types->push_back(type);
    sides->push_back(side);
  }
}

// The name of the men left after a capture or promotion.
std::string NameOf(const std::vector<int>& types, const std::vector<int>& sides) {
  // Letters run from queen down to pawn within a side, whatever order the men are in, and subtable
  // keys must be spelled the same way. A kpk pawn promoted to a rook gives "krk".
  std::string name;
  for (int side = 0; side < 2; ++side) {
    name += 'k';
    for (int type : {5, 4, 3, 2, 1}) {
      for (size_t i = 2; i < types.size(); ++i) {
        if (sides[i] == side && types[i] == type) name += "pnbrq"[type - 1];
      }
    }
  }
  return name;
}

// Bare kings, or a single knight or bishop beside them, count as drawn and need no subtable.
bool CannotMate(const std::vector<int>& types) {
  if (types.size() == 2) return true;
  return types.size() == 3 && (types[2] == 2 || types[2] == 3);
}

// A value seen from the other side one ply earlier.
int16_t OneMoveBack(int16_t value) {
  if (value == 0) return 0;
  // The sign flips and the distance grows by one: mated now (-1000) becomes mate in one ply (999),
  // and 999 becomes mated in two (-998).
  const int plies = RetroPlies(value) + 1;
  return static_cast<int16_t>(value < 0 ? 1000 - plies : -(1000 - plies));
}

struct Generator {
  RetroTable t;
  const std::map<std::string, const RetroTable*>& subtables;
  uint32_t states = 0;
  // In-class successors not yet shown to win for the opponent. Run lowers it as they are valued,
  // and zero means no in-class escape is left.
  std::vector<uint8_t> count[2];
  // Set when a capture or promotion draws, which rules out a loss however the other moves turn
  // out.
  std::vector<uint8_t> can_draw[2];
  // Set when a capture or promotion wins. The win may still wait in a later bucket, so this stops
  // the position from being queued as lost meanwhile.
  std::vector<uint8_t> has_win_exit[2];
  std::vector<uint16_t> loss_floor[2];  // plies of the longest loss through a conversion
  // Pending results indexed by plies to mate; a position may be queued more than once, and the
  // first entry taken out decides.
  std::vector<std::vector<uint32_t>> buckets;

  void Push(int plies, uint32_t state, int stm, bool win) {
    if (buckets.size() <= static_cast<size_t>(plies)) buckets.resize(plies + 1);
    // Packs the state above two flag bits, so a state must fit in 30 bits; four men need 23. Run
    // unpacks it with the same layout.
    buckets[plies].push_back(state * 4 + static_cast<uint32_t>(stm) * 2 + (win ? 1 : 0));
  }

  // Value of a position after a capture or promotion, for `stm` to move.
  int16_t ConversionValue(const std::vector<int>& types, const std::vector<int>& sides, const std::vector<int>& squares,
                          int stm) {
    if (CannotMate(types)) return 0;
    const std::string name = NameOf(types, sides);
    const auto found = subtables.find(name);
    if (found == subtables.end()) {
      std::fprintf(stderr, "retro generator: no table for %s\n", name.c_str());
      std::abort();
    }
    // Reorder the men into the subtable's order.
    const RetroTable& sub = *found->second;
    // Squares are matched to the subtable's slots by type and side. Equal names guarantee equal
    // men, so each -1 is replaced; `used` keeps two like men from filling both slots with one
    // square.
    std::vector<int> ordered(sub.types.size(), -1);
    std::vector<bool> used(types.size(), false);
    for (size_t j = 0; j < sub.types.size(); ++j) {
      for (size_t i = 0; i < types.size(); ++i) {
        if (!used[i] && types[i] == sub.types[j] && sides[i] == sub.sides[j]) {
          ordered[j] = squares[i];
          used[i] = true;
          break;
        }
      }
    }
    return RetroValue(sub, ordered, stm);
  }

  // The mover's legal moves: distinct in-class successors, and conversions.
  void Moves(const std::vector<int>& squares, int stm, std::vector<uint32_t>* successors, std::vector<int16_t>* exits) {
    const Board b = MakeBoard(t, squares);
    for (size_t i = 0; i < squares.size(); ++i) {
      if (t.sides[i] != stm) continue;
      const int from = squares[i];
      std::vector<std::pair<int, bool>> targets;  // square, capture
      if (t.types[i] == kPawnType) {
        const int step = stm == 0 ? 8 : -8;
        if ((b.occupied & Bit(from + step)) == 0) {
          targets.push_back({from + step, false});
          const int start_rank = stm == 0 ? 1 : 6;
          // Nested under the single step because a pawn cannot jump over a man on the square in
          // between.
          if ((from >> 3) == start_rank && (b.occupied & Bit(from + 2 * step)) == 0) targets.push_back({from + 2 * step, false});
        }
        uint64_t captures = TbAttacks(kPawnType, stm, from, b.occupied) & b.by_side[1 - stm];
        for (int s = 0; s < 64; ++s) {
          if ((captures & Bit(s)) != 0) targets.push_back({s, true});
        }
      } else {
        const uint64_t reach = TbAttacks(t.types[i], stm, from, b.occupied) & ~b.by_side[stm];
        for (int s = 0; s < 64; ++s) {
          if ((reach & Bit(s)) != 0) targets.push_back({s, (b.by_side[1 - stm] & Bit(s)) != 0});
        }
      }
      for (const auto& [to, capture] : targets) {
        std::vector<int> types = t.types;
        std::vector<int> sides = t.sides;
        std::vector<int> after = squares;
        after[i] = to;
        if (capture) {
          // Erasing the captured man shifts the later ones down, so index i may no longer point at
          // the mover. The kings keep indices 0 and 1, since a legal position never allows a king
          // to be taken.
          for (size_t j = 0; j < after.size(); ++j) {
            if (j != i && after[j] == to) {
              types.erase(types.begin() + static_cast<ptrdiff_t>(j));
              sides.erase(sides.begin() + static_cast<ptrdiff_t>(j));
              after.erase(after.begin() + static_cast<ptrdiff_t>(j));
              break;
            }
          }
        }
        // Occupancy is rebuilt with the origin square empty, so a king stepping back along a
        // slider's line is still seen as attacked.
        uint64_t occupied = 0;
        for (int s : after) occupied |= Bit(s);
        RetroTable view{"", types, sides, {}};
        if (Attacked(view, after, occupied, after[stm], 1 - stm)) continue;
        const bool promotion = t.types[i] == kPawnType && (to < 8 || to >= 56);
        if (!capture && !promotion) {
          successors->push_back(RetroStateIndex(t, after));
          continue;
        }
        // The mover is found again by its square, which no other man shares once the captured one
        // is gone.
        const size_t mover = std::find(after.begin(), after.end(), to) - after.begin();
        // A plain capture runs once with the man's own type, while a promotion adds one exit per
        // promoted piece. Exits are stored from the mover's view, hence the step back from the
        // opponent's value.
        for (int promoted : promotion ? std::vector<int>{5, 4, 3, 2} : std::vector<int>{types[mover]}) {
          types[mover] = promoted;
          exits->push_back(OneMoveBack(ConversionValue(types, sides, after, 1 - stm)));
        }
      }
    }
    std::sort(successors->begin(), successors->end());
    // The size of this list becomes the count in Run, which is lowered once per distinct
    // predecessor entry; both lists must therefore treat duplicates alike.
    successors->erase(std::unique(successors->begin(), successors->end()), successors->end());
  }

  // Distinct predecessors (the other side to move) of a state by in-class moves.
  void Predecessors(const std::vector<int>& squares, int stm, std::vector<uint32_t>* out) {
    const int mover = 1 - stm;
    const Board b = MakeBoard(t, squares);
    for (size_t i = 0; i < squares.size(); ++i) {
      if (t.sides[i] != mover) continue;
      const int to = squares[i];
      std::vector<int> origins;
      if (t.types[i] == kPawnType) {
        const int step = mover == 0 ? 8 : -8;
        const int one = to - step;
        // Pawn moves are retraced straight back and never onto the end ranks. From a4 (24) a white
        // pawn can come from a3 (16) or, with a3 empty, from a2 (8).
        if (one >= 8 && one < 56 && (b.occupied & Bit(one)) == 0) {
          origins.push_back(one);
          const int start_rank = mover == 0 ? 1 : 6;
          const int two = one - step;
          if ((two >> 3) == start_rank && (b.occupied & Bit(two)) == 0) origins.push_back(two);
        }
      } else {
        // Piece moves are reversible, so the squares reachable from the destination are the
        // possible origins. Occupied ones are left out because captures are handled as exits in
        // the forward pass.
        const uint64_t reach = TbAttacks(t.types[i], mover, to, b.occupied) & ~b.occupied;
        for (int s = 0; s < 64; ++s) {
          if ((reach & Bit(s)) != 0) origins.push_back(s);
        }
      }
      for (int from : origins) {
        std::vector<int> before = squares;
        before[i] = from;
        // Legality is tested with the mover to move: it may have been in check before its move,
        // but the opponent may not.
        if (Legal(t, before, mover)) out->push_back(RetroStateIndex(t, before));
      }
    }
    std::sort(out->begin(), out->end());
    out->erase(std::unique(out->begin(), out->end()), out->end());
  }

  void Run() {
    // The white king has 32 squares and each other man 64, so three men give 131072 states and
    // four give 8388608, illegal ones included.
    states = 32;
    for (size_t i = 1; i < t.types.size(); ++i) states *= 64;
    for (int stm = 0; stm < 2; ++stm) {
      t.value[stm].assign(states, kUnknown);
      count[stm].assign(states, 0);
      can_draw[stm].assign(states, 0);
      has_win_exit[stm].assign(states, 0);
      loss_floor[stm].assign(states, 0);
    }
    std::vector<uint32_t> successors;
    std::vector<int16_t> exits;
    // The first pass values what can be decided without in-class results and seeds the buckets
    // with mates and conversions.
    for (uint32_t state = 0; state < states; ++state) {
      const std::vector<int> squares = RetroSquares(t, state);
      for (int stm = 0; stm < 2; ++stm) {
        if (!Legal(t, squares, stm)) {
          t.value[stm][state] = kRetroIllegal;
          continue;
        }
        successors.clear();
        exits.clear();
        Moves(squares, stm, &successors, &exits);
        count[stm][state] = static_cast<uint8_t>(successors.size());
        int best_win = 0;
        // Starts at -1 for no losing exit; the floor stored below turns that into 0, which never
        // delays a loss.
        int longest_loss = -1;
        for (int16_t exit : exits) {
          if (exit == 0) can_draw[stm][state] = 1;
          if (exit > 0 && (best_win == 0 || RetroPlies(exit) < best_win)) best_win = RetroPlies(exit);
          if (exit < 0) longest_loss = std::max(longest_loss, RetroPlies(exit));
        }
        loss_floor[stm][state] = static_cast<uint16_t>(std::max(longest_loss, 0));
        if (best_win != 0) {
          has_win_exit[stm][state] = 1;
          // Queued rather than stored, because a shorter win through an in-class move may still
          // turn up in an earlier bucket.
          Push(best_win, state, stm, true);
        }
        if (successors.empty() && exits.empty()) {
          const Board b = MakeBoard(t, squares);
          if (Attacked(t, squares, b.occupied, squares[stm], 1 - stm)) {
            Push(0, state, stm, false);
          } else {
            t.value[stm][state] = 0;  // stalemate
          }
        } else if (successors.empty() && best_win == 0 && can_draw[stm][state] == 0) {
          // Each move is a losing conversion, so the defender picks the longest. With a drawing
          // exit instead, the position stays unknown and ends as a draw.
          Push(longest_loss, state, stm, false);
        }
      }
    }
    std::vector<uint32_t> predecessors;
    // Rising order makes the first value a position receives its shortest win. New entries go to
    // plies + 1 or later, so the bucket being read does not grow.
    for (size_t plies = 0; plies < buckets.size(); ++plies) {
      for (size_t k = 0; k < buckets[plies].size(); ++k) {
        // Copied by value, since Push can resize the outer vector and move the buckets.
        const uint32_t entry = buckets[plies][k];
        const uint32_t state = entry >> 2;
        const int stm = (entry >> 1) & 1;
        const bool win = (entry & 1) != 0;
        // Later entries for a position already valued are dropped, so each position lowers its
        // predecessors' counts at most once.
        if (t.value[stm][state] != kUnknown) continue;
        t.value[stm][state] = static_cast<int16_t>(win ? 1000 - static_cast<int>(plies) : -(1000 - static_cast<int>(plies)));
        predecessors.clear();
        Predecessors(RetroSquares(t, state), stm, &predecessors);
        const int other = 1 - stm;
        for (uint32_t p : predecessors) {
          if (t.value[other][p] != kUnknown) continue;
          // One move into a lost position is enough to win, one ply further away.
          if (!win) {
            Push(static_cast<int>(plies) + 1, p, other, true);
          } else if (--count[other][p] == 0 && has_win_exit[other][p] == 0 && can_draw[other][p] == 0) {
            // A losing conversion can last longer than that: with the last successor at 5 plies
            // and a floor of 8, the loss is queued at 8, not 6.
            Push(std::max(static_cast<int>(plies) + 1, static_cast<int>(loss_floor[other][p]) ), p, other, false);
          }
        }
      }
    }
    for (int stm = 0; stm < 2; ++stm) {
      for (int16_t& v : t.value[stm]) {
        // Neither side can force mate from what is left, so it is a draw.
        if (v == kUnknown) v = 0;
      }
    }
  }
};

}  // namespace

uint32_t RetroStateIndex(const RetroTable& table, const std::vector<int>& squares) {
  std::vector<int> s = squares;
  if ((s[0] & 7) > 3) {
    for (int& square : s) square = Mirror(square);
  }
  uint32_t index = 0;
  // The last man is the most significant digit and the black king the lowest. White king c3, black
  // king h8 and queen d2 give 11 * 64 + 63 = 767, then 767 * 32 + 10 = 24554.
  for (size_t i = s.size(); i-- > 1;) index = index * 64 + static_cast<uint32_t>(s[i]);
  (void)table;
  return index * 32 + static_cast<uint32_t>((s[0] >> 3) * 4 + (s[0] & 7));
}

std::vector<int> RetroSquares(const RetroTable& table, uint32_t state) {
  std::vector<int> squares(table.types.size());
  const uint32_t king = state % 32;
  squares[0] = static_cast<int>((king / 4) * 8 + king % 4);
  state /= 32;
  for (size_t i = 1; i < squares.size(); ++i) {
    squares[i] = static_cast<int>(state % 64);
    state /= 64;
  }
  return squares;
}

int16_t RetroValue(const RetroTable& table, const std::vector<int>& squares, int side_to_move) {
  // Nothing is checked here: an illegal placement yields kRetroIllegal, and the squares must be in
  // the table's own order of men.
  return table.value[side_to_move][RetroStateIndex(table, squares)];
}

RetroTable GenerateRetroTable(const std::string& name, const std::map<std::string, const RetroTable*>& subtables) {
  Generator generator{{name, {}, {}, {}}, subtables};
  MenOfName(name, &generator.t.types, &generator.t.sides);
  generator.Run();
  // A member is not moved implicitly on return, so without std::move the large value vectors would
  // be copied.
  return std::move(generator.t);
}

std::vector<uint8_t> RetroTableBytes(const RetroTable& table, int side_to_move, bool* consistent) {
  *consistent = true;
  const int class_number = ClassNumberOf(table.name.c_str());
  const TbClassEntry& entry = TbClassTable[class_number];
  std::vector<uint8_t> bytes(entry.entry_count[side_to_move], 127);
  // Tracks filled entries separately from their bytes, so the first value for an index is accepted
  // and later ones are compared with it.
  std::vector<uint8_t> written(bytes.size(), 0);
  TbBuildIndexTables();
  for (uint32_t state = 0; state < table.value[side_to_move].size(); ++state) {
    const int16_t value = table.value[side_to_move][state];
    if (value == kRetroIllegal) continue;
    const std::vector<int> squares = RetroSquares(table, state);
    PieceSquareList lists[2] = {};
    int used[2][6] = {};
    lists[0].square[kTbKingSlot] = static_cast<uint32_t>(squares[0]);
    lists[1].square[kTbKingSlot] = static_cast<uint32_t>(squares[1]);
    for (size_t i = 2; i < squares.size(); ++i) {
      const int side = table.sides[i];
      // Three slots per type and side: the first bishop goes to slot 6, the second to 7.
      lists[side].square[(table.types[i] - 1) * 3 + used[side][table.types[i]]++] = static_cast<uint32_t>(squares[i]);
    }
    const uint64_t index = entry.index_function[side_to_move](&lists[0], &lists[1], kTbNoEpSquare, 0);
    if (index >= bytes.size()) {
      *consistent = false;
      continue;
    }
    int byte = 0;
    if (value != 0) {
      // Plies are rounded up to moves. Mate in 3 plies is 2 moves, byte 125; already mated is
      // -126, and mated in 2 plies is -125. No win reaches 127, the filler value.
      const int moves = (RetroPlies(value) + 1) / 2;
      byte = value > 0 ? 127 - moves : moves - 126;
    }
    // Different states may share an index, which is acceptable only if their bytes agree.
    if (written[index] != 0 && bytes[index] != static_cast<uint8_t>(byte)) *consistent = false;
    bytes[index] = static_cast<uint8_t>(byte);
    written[index] = 1;
  }
  return bytes;
}

const RetroTable& GeneratedTable(const std::string& name) {
  // References handed out stay valid as tables are added, because map nodes do not move.
  static std::map<std::string, RetroTable> made;
  const auto found = made.find(name);
  if (found != made.end()) return found->second;
  std::map<std::string, const RetroTable*> subtables;
  // Promotion to queen or rook needs these tables; bishop and knight promotions are drawn by
  // CannotMate. The captures in kbnk leave one minor piece and so need none.
  if (name == "kpk") {
    subtables["kqk"] = &GeneratedTable("kqk");
    subtables["krk"] = &GeneratedTable("krk");
  }
  return made[name] = GenerateRetroTable(name, subtables);
}

const std::string& GeneratedTablesDir(bool with_four_men) {
  static const std::string dir = TOLVAR_TB_WORK_DIR;
  static bool made[2] = {false, false};
  if (made[with_four_men ? 1 : 0]) return dir;
  made[with_four_men ? 1 : 0] = true;
  {
    const std::filesystem::path root = dir;
    std::filesystem::create_directories(root / "emd");
    std::vector<const char*> names = {"kqk", "krk", "kpk"};
    if (with_four_men) names.push_back("kbnk");
    for (const char* name : names) {
      for (int side = 0; side < 2; ++side) {
        const std::string file = std::string(name) + (side == 0 ? ".nbw" : ".nbb");
        // The compressed file is renamed into place last, so its presence means the plain file was
        // finished too.
        if (std::filesystem::exists(root / "emd" / (file + ".emd"))) continue;
        bool consistent = false;
        const std::vector<uint8_t> bytes = RetroTableBytes(GeneratedTable(name), side, &consistent);
        if (!consistent) {
          std::fprintf(stderr, "retro generator: %s gives two values to one entry\n", file.c_str());
          std::abort();
        }
        // Written under a private name and renamed, so test processes
        // running at once never see half a file.
        const std::string suffix = ".part" + std::to_string(getpid());
        WriteBinaryFile((root / (file + suffix)).string(), bytes);
        std::filesystem::rename(root / (file + suffix), root / file);
        WriteBinaryFile((root / "emd" / (file + ".emd" + suffix)).string(), EncodeEmdFile(bytes));
        std::filesystem::rename(root / "emd" / (file + ".emd" + suffix), root / "emd" / (file + ".emd"));
      }
    }
  }
  return dir;
}
