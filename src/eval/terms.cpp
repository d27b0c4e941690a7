/*
 * Holds the default evaluation weights and the numbered table through which they are listed and
 * edited. Boards are typed as they are read on screen, then FromListing, Coloured and ByRank turn
 * them into arrays indexed by square or rank at compile time. kRows ties a row number to a text, a
 * size and a pointer to the live weight, and BuildTermTable spreads those rows into eval_terms, so
 * a write through the table changes what the evaluation reads. The exception is king_safety, which
 * stays zero until ComputeKingSafetyTable fills it from two vectors.
 */
#include "eval/terms.h"

#include <initializer_list>

#include "base/output.h"

namespace {

// Boards are written here as the listing shows them: rank 8 first, files a to h.
constexpr TermBoard FromListing(const TermBoard& shown) {
  // Square 0 is a1, while the first value typed is a8: entry 0 goes to 56 and entry 63 to 7.
  // SetTermValues uses the same formula, so typed and edited boards agree.
  TermBoard board{};
  for (int i = 0; i < 64; i++) board[(7 - i / 8) * 8 + i % 8] = shown[i];
  return board;
}

constexpr TermBoard Mirrored(const TermBoard& board) {
  TermBoard mirror{};
  // XOR with 56 flips the rank and keeps the file: e2 (12) takes its value from e7 (52).
  for (int s = 0; s < 64; s++) mirror[s] = board[s ^ 56];
  return mirror;
}

// [Black][White]: Black's half is White's mirrored top to bottom.
constexpr std::array<TermBoard, 2> Coloured(const TermBoard& shown) {
  const TermBoard white = FromListing(shown);
  return {Mirrored(white), white};
}

// With -12 on d2 and e2 and 13 on d4 and e4, the double step of a centre pawn gains 25. The first
// and last ranks are 0, as no pawn can stand there.
constexpr TermBoard kPawnListing = {
    0,  0,  0,  0,   0,   0,  0,  0,   //
    70, 70, 70, 70,  70,  70, 70, 70,  //
    10, 10, 10, 30,  30,  10, 10, 10,  //
    6,  6,  6,  16,  16,  6,  6,  6,   //
    3,  3,  3,  13,  13,  3,  3,  3,   //
    1,  1,  1,  10,  10,  1,  1,  1,   //
    0,  0,  0,  -12, -12, 0,  0,  0,   //
    0,  0,  0,  0,   0,   0,  0,  0};

// This board reads the same from top and bottom, so it is kept once instead of as two coloured
// halves. RebuildDerivedEvalTables does not touch it, so an edit has to keep that symmetry itself.
constexpr TermBoard kKnightListing = {
    -60, -29, -29, -29, -29, -29, -29, -60,  //
    -30, -24, -10, -10, -10, -10, -24, -30,  //
    -30, -6,  -6,  -6,  -6,  -6,  -6,  -30,  //
    -30, -6,  -2,  0,   0,   -2,  -6,  -30,  //
    -30, -6,  -2,  0,   0,   -2,  -6,  -30,  //
    -30, -6,  -6,  -6,  -6,  -6,  -6,  -30,  //
    -30, -24, -10, -10, -10, -10, -24, -30,  //
    -60, -29, -29, -29, -29, -29, -29, -60};

// Only ranks 4 to 6 pay, seen from White, so this board is not symmetric and needs a separate half
// for Black.
constexpr TermBoard kOutpostListing = {
    0, 0, 0,  0,  0,  0,  0, 0,  //
    0, 0, 0,  0,  0,  0,  0, 0,  //
    0, 0, 10, 24, 24, 10, 0, 0,  //
    0, 5, 10, 24, 24, 10, 5, 0,  //
    0, 5, 10, 20, 20, 10, 5, 0,  //
    0, 0, 0,  0,  0,  0,  0, 0,  //
    0, 0, 0,  0,  0,  0,  0, 0,  //
    0, 0, 0,  0,  0,  0,  0, 0};

// Symmetric from top to bottom like the knight board, and likewise kept as a single board.
constexpr TermBoard kQueenListing = {
    -20, -20, 0,  0,  0,  0,  -20, -20,  //
    -20, 0,   8,  8,  8,  8,  0,   -20,  //
    0,   8,   8,  12, 12, 8,  8,   0,    //
    0,   8,   12, 16, 16, 12, 8,   0,    //
    0,   8,   12, 16, 16, 12, 8,   0,    //
    0,   8,   8,  12, 12, 8,  8,   0,    //
    -20, 0,   8,  8,  8,  8,  0,   -20,  //
    -20, -20, 0,  0,  0,  0,  -20, -20};

// Rewards a king that is both central and advanced: on files c to f the value climbs from 20 on
// rank 3 to 40 on rank 4 and 60 on ranks 5 and 6.
constexpr TermBoard kKingNormalListing = {
    -40, -40, -40, -40, -40, -40, -40, -40,  //
    -40, -10, -10, -10, -10, -10, -10, -40,  //
    -40, -10, 60,  60,  60,  60,  -10, -40,  //
    -40, -10, 60,  60,  60,  60,  -10, -40,  //
    -40, -10, 40,  40,  40,  40,  -10, -40,  //
    -40, -10, 20,  20,  20,  20,  -10, -40,  //
    -40, -10, -10, -10, -10, -10, -10, -40,  //
    -40, -40, -40, -40, -40, -40, -40, -40};

// Files a to c are penalised on each rank, which draws the king toward the right half of the
// board.
constexpr TermBoard kKingKsideListing = {
    -60, -40, -20, -20, -20, -20, -20, -20,  //
    -60, -40, -20, 20,  40,  40,  40,  40,   //
    -60, -40, -20, 20,  60,  60,  60,  40,   //
    -60, -40, -20, 20,  60,  60,  60,  40,   //
    -60, -40, -20, 20,  40,  40,  40,  40,   //
    -60, -40, -20, 20,  20,  20,  20,  20,   //
    -60, -40, -20, 0,   0,   0,   0,   0,    //
    -60, -40, -20, -20, -20, -20, -20, -20};

// The kingside board reflected left to right. A change to one needs the reflected change in the
// other, or the two wings are no longer judged alike.
constexpr TermBoard kKingQsideListing = {
    -20, -20, -20, -20, -20, -20, -40, -60,  //
    40,  40,  40,  40,  20,  -20, -40, -60,  //
    40,  60,  60,  60,  20,  -20, -40, -60,  //
    40,  60,  60,  60,  20,  -20, -40, -60,  //
    40,  40,  40,  40,  20,  -20, -40, -60,  //
    20,  20,  20,  20,  20,  -20, -40, -60,  //
    0,   0,   0,   0,   0,   -20, -40, -60,  //
    -20, -20, -20, -20, -20, -20, -40, -60};

// [Black][White]: Black's half holds White's values in reverse rank order.
constexpr std::array<RankTerm, 2> ByRank(const RankTerm& white) {
  RankTerm black{};
  // Rank index 1 for Black is White's index 6, so a Black passer one step from promotion gets the
  // same 150 as a White one.
  for (int r = 0; r < 8; r++) black[r] = white[7 - r];
  return {black, white};
}

}  // namespace

// A pawn at 100 sets the scale for the weights below: a rook is worth five pawns, and a knight and
// a bishop start equal.
int32_t pawn_value = 100, knight_value = 325, bishop_value = 325, rook_value = 500, queen_value = 970;
int32_t bad_trade_bonus = 90;
int32_t wtm_bonus = 5;

int32_t center_pawn_blocked = 2;
int32_t pawn_duo = 2;
// Indexed by the number of weak pawns, 0 to 8, hence nine entries. ScoreSide subtracts the entry
// once per side, not once per pawn.
int32_t pawn_weak[9] = {0, 10, 20, 30, 40, 50, 60, 70, 80};
// Eight files hold at most four separate islands, so five entries cover each count; up to two
// islands cost nothing.
int32_t pawn_islands[5] = {0, 0, 0, 15, 30};
int32_t pawn_can_promote = 525;
int32_t won_kp_ending[8] = {100, 100, 80, 60, 40, 20, 10, 0};
int32_t split_passed_pawn_bonus = 50;
int32_t outside_passed_pawn = 100;
constinit std::array<TermBoard, 2> pawn_square_table = Coloured(kPawnListing);
constinit std::array<RankTerm, 2> connected_passed_pawn = ByRank({0, 0, 20, 40, 80, 140, 200, 0});
int32_t hidden_passed_pawn = 40;
constinit std::array<RankTerm, 2> passed_pawn = ByRank({0, 12, 20, 48, 72, 120, 150, 0});
// Exactly half of passed_pawn at each rank, so by default a blockaded passer keeps half of its
// advance value.
constinit std::array<RankTerm, 2> blockading_passed_pawn = ByRank({0, 6, 10, 24, 36, 60, 75, 0});
// Indexed by the number of own pawns on the file and subtracted for each of them, so three pawns
// cost 3 * 8 = 24.
int32_t doubled_pawn[9] = {0, 0, 5, 8, 11, 11, 11, 11, 11};
constinit std::array<RankTerm, 2> supported_passed_pawn = ByRank({0, 0, 0, 20, 40, 60, 100, 0});

// Indexed by distance. Distance 0 is only a filler, since two pieces cannot share a square; the
// bonus has faded out by distance 5.
int32_t knight_king_tropism[8] = {0, 3, 3, 2, 1, 0, 0, 0};
constinit TermBoard knight_square_table = FromListing(kKnightListing);
constinit std::array<TermBoard, 2> knight_outpost = Coloured(kOutpostListing);
int32_t bishop_over_knight_endgame = 36;
int32_t bishop_trapped = 174;
int32_t bishop_king_tropism[8] = {0, 2, 2, 1, 0, 0, 0, 0};
// One weight per square class of eval/mobility.h, from the edge ring to the four centre squares,
// so a centre square counts five times an edge square.
int32_t bishop_mobility[4] = {1, 2, 3, 5};

int32_t rook_on_7th = 24;
int32_t rook_connected_7th = 10;
int32_t rook_trapped = 40;
int32_t rook_behind_passed_pawn = 24;
int32_t rook_half_open_file = 10;
// Row 0 is all zeros, row 1 is the highest, and rows 3 to 8 are equal. The table is edited as one
// flat list, row after row.
int32_t rook_open_file[9][8] = {
    {0, 0, 0, 0, 0, 0, 0, 0},         {20, 27, 35, 40, 40, 35, 27, 20}, {13, 18, 23, 26, 26, 23, 18, 13},
    {10, 13, 17, 20, 20, 17, 13, 10}, {10, 13, 17, 20, 20, 17, 13, 10}, {10, 13, 17, 20, 20, 17, 13, 10},
    {10, 13, 17, 20, 20, 17, 13, 10}, {10, 13, 17, 20, 20, 17, 13, 10}, {10, 13, 17, 20, 20, 17, 13, 10}};
int32_t rook_reaches_open_file = 16;
int32_t rook_king_tropism[8] = {0, 4, 3, 2, 1, 1, 1, 1};
int32_t rook_mobility[4] = {1, 2, 3, 4};
int32_t queen_rook_on_7th = 50;
int32_t queen_offside = 30;
int32_t queen_king_tropism[8] = {0, 6, 5, 4, 3, 2, 2, 2};
constinit TermBoard queen_square_table = FromListing(kQueenListing);

int32_t king_king_tropism = 10;
int32_t king_safety_trojan = 600;
constinit std::array<TermBoard, 2> king_square_normal = Coloured(kKingNormalListing);
constinit std::array<TermBoard, 2> king_square_kside = Coloured(kKingKsideListing);
constinit std::array<TermBoard, 2> king_square_qside = Coloured(kKingQsideListing);
int32_t king_safe_open_file[8] = {6, 5, 4, 4, 4, 4, 5, 6};
// ShelterValue uses the full value when the own pawn is missing and half when only the enemy's is,
// so 3 becomes 1 by integer division.
int32_t king_safe_half_open_file[8] = {4, 4, 3, 3, 3, 3, 4, 4};
int32_t king_safety_shield_vector[16] = {0, 7, 14, 21, 28, 35, 42, 49, 56, 63, 70, 77, 84, 91, 98, 105};
// Grows slowly up to index 5 and steeply after it, unlike the shield vector with its even steps of
// 7, so several attackers near the king weigh far more than one.
int32_t king_safety_tropism_vector[16] = {0, 1, 2, 3, 4, 5, 11, 20, 32, 47, 65, 86, 110, 137, 167, 200};
// Derived data without a row of its own: edit the two vectors above and rebuild, because a direct
// change is lost at the next ComputeKingSafetyTable.
int32_t king_safety[16][16];

int32_t development_thematic = 12;
int32_t development_blocked_center_pawn = 12;
int32_t development_losing_castle = 20;
int32_t development_not_castled = 20;

namespace {

struct RowSpec {
  int row;
  const char* text;  // unpadded; a section row's title
  bool section;
  // 0 means a single number, a negative size a board, and a positive one a list of that many
  // values. Sections also have 0 and are told apart by their null pointer.
  int32_t size;
  int32_t* values;
};

constexpr RowSpec Section(int row, const char* title) { return {row, title, true, 0, nullptr}; }
constexpr RowSpec Term(int row, const char* text, int32_t size, int32_t* values) {
  return {row, text, false, size, values};
}

// Two-coloured terms point at White's half only; RebuildDerivedEvalTables copies it to Black after
// an edit. Row numbers are indices into eval_terms, so they must be unique: a repeated number
// would replace the earlier row. The gaps between sections stay empty.
constexpr RowSpec kRows[] = {
    Section(0, "raw piece values"),
    Term(1, "pawn value", 0, &pawn_value),
    Term(2, "knight value", 0, &knight_value),
    Term(3, "bishop value", 0, &bishop_value),
    Term(4, "rook value", 0, &rook_value),
    Term(5, "queen value", 0, &queen_value),
    Term(6, "bad trade bonus/penalty", 0, &bad_trade_bonus),
    Term(7, "wtm bonus", 0, &wtm_bonus),
    Section(10, "pawn evaluation"),
    Term(11, "center pawn blocked", 0, &center_pawn_blocked),
    Term(12, "pawn duo", 0, &pawn_duo),
    Term(13, "pawn weak [n]", 9, pawn_weak),
    Term(14, "pawn islands [0-4]", 5, pawn_islands),
    Term(15, "pawn can promote", 0, &pawn_can_promote),
    Term(16, "won kp ending", 8, won_kp_ending),
    Term(17, "split passed pawn bonus", 0, &split_passed_pawn_bonus),
    Term(18, "outside passed pawn", 0, &outside_passed_pawn),
    Term(19, "pawn piece/square table", kBoardTermSize, pawn_square_table[kWhiteHalf].data()),
    Term(20, "connected passed pawn [rank]", 8, connected_passed_pawn[kWhiteHalf].data()),
    Term(21, "hidden passed pawn [rank]", 0, &hidden_passed_pawn),
    Term(22, "passed pawn [rank]", 8, passed_pawn[kWhiteHalf].data()),
    Term(23, "blockading a passed pawn [rank]", 8, blockading_passed_pawn[kWhiteHalf].data()),
    Term(24, "doubled pawn [n]", 9, doubled_pawn),
    Term(25, "supported passed pawn [rank]", 8, supported_passed_pawn[kWhiteHalf].data()),
    Section(30, "knight scoring"),
    Term(31, "king tropism [distance]", 8, knight_king_tropism),
    Term(32, "knight piece/square table", kBoardTermSize, knight_square_table.data()),
    Term(33, "outpost [square]", kBoardTermSize, knight_outpost[kWhiteHalf].data()),
    Section(40, "bishop scoring"),
    Term(41, "bishop over knight endgame", 0, &bishop_over_knight_endgame),
    Term(42, "bishop trapped", 0, &bishop_trapped),
    Term(43, "king tropism [distance]", 8, bishop_king_tropism),
    Term(44, "bishop mobility/square table", 4, bishop_mobility),
    Section(50, "rook scoring"),
    Term(51, "rook on 7th", 0, &rook_on_7th),
    Term(52, "rook connected 7th rank", 0, &rook_connected_7th),
    Term(53, "rook trapped", 0, &rook_trapped),
    Term(54, "rook behind passed pawn", 0, &rook_behind_passed_pawn),
    Term(55, "rook half open file", 0, &rook_half_open_file),
    Term(56, "rook open file [9][8]", kRookOpenFileSize, &rook_open_file[0][0]),
    Term(57, "rook reaches open file", 0, &rook_reaches_open_file),
    Term(58, "king tropism [distance]", 8, rook_king_tropism),
    Term(59, "rook mobility/square table", 4, rook_mobility),
    Section(60, "queen scoring"),
    Term(61, "queen rook on 7th rank", 0, &queen_rook_on_7th),
    Term(62, "queen offside", 0, &queen_offside),
    Term(63, "king tropism [distance]", 8, queen_king_tropism),
    Term(64, "queen piece/square table", kBoardTermSize, queen_square_table.data()),
    Section(70, "king scoring"),
    Term(71, "king king tropism (endgame)", 0, &king_king_tropism),
    Term(72, "king safety trojan horse threat", 0, &king_safety_trojan),
    Term(73, "king piece/square normal", kBoardTermSize, king_square_normal[kWhiteHalf].data()),
    Term(74, "king piece/square kside pawns", kBoardTermSize, king_square_kside[kWhiteHalf].data()),
    Term(75, "king piece/square qside pawns", kBoardTermSize, king_square_qside[kWhiteHalf].data()),
    Term(76, "king safe open file [file]", 8, king_safe_open_file),
    Term(77, "king safe half-open file [file]", 8, king_safe_half_open_file),
    Term(78, "king safety pawn-shield vector", 16, king_safety_shield_vector),
    Term(79, "king safety tropism vector", 16, king_safety_tropism_vector),
    Section(80, "development scoring"),
    Term(81, "development thematic", 0, &development_thematic),
    Term(82, "development blocked center pawn", 0, &development_blocked_center_pawn),
    Term(83, "development losing castle rights", 0, &development_losing_castle),
    Term(84, "development not castled", 0, &development_not_castled),
};
constexpr int kRowCount = sizeof(kRows) / sizeof(kRows[0]);

using PaddedName = std::array<char, kTermNameLength + 1>;

// Term texts are padded with blanks, section titles with dashes, to 32 characters.
constexpr std::array<PaddedName, kRowCount> PadNames() {
  std::array<PaddedName, kRowCount> names{};
  for (int i = 0; i < kRowCount; i++) {
    int n = 0;
    // A text longer than kTermNameLength is cut, which leaves the last character of the array free
    // for the terminator.
    for (const char* c = kRows[i].text; *c != '\0' && n < kTermNameLength; c++) names[i][n++] = *c;
    while (n < kTermNameLength) names[i][n++] = kRows[i].section ? '-' : ' ';
    names[i][kTermNameLength] = '\0';
  }
  return names;
}
// Must have static storage, because eval_terms keeps pointers into these strings; a local array in
// BuildTermTable would be gone once it returned.
constexpr std::array<PaddedName, kRowCount> kNames = PadNames();

constexpr std::array<EvalTerm, kEvalTermRows> BuildTermTable() {
  // Value initialisation leaves unused rows with null pointers, which TermValueCount reports as 0
  // values.
  std::array<EvalTerm, kEvalTermRows> table{};
  for (int i = 0; i < kRowCount; i++) table[kRows[i].row] = {kNames[i].data(), kRows[i].size, kRows[i].values};
  return table;
}

}  // namespace

// constinit guarantees the table is filled before any dynamic initialiser runs, while its entries
// remain writable.
constinit std::array<EvalTerm, kEvalTermRows> eval_terms = BuildTermTable();

int TermValueCount(int row) {
  // The range is tested before the array is touched, so a row number typed by a user can be passed
  // in unchecked. Gaps and section rows both end here with 0.
  if (row < 0 || row >= kEvalTermRows || eval_terms[row].values == nullptr) return 0;
  const int32_t size = eval_terms[row].size;
  return size == 0 ? 1 : size < 0 ? -size : size;
}

void PrintTermValues(const int32_t* values, int32_t size) {
  // A single number prints nothing here; a caller that wants it shown has to print it itself.
  if (size == 0) return;
  if (size < 0) {
    // Ranks run from 8 down to 1, the order in which SetTermValues expects a board back.
    for (int rank = 7; rank >= 0; rank--) {
      PrintConsole("    ");
      for (int file = 0; file < 8; file++) PrintConsole("%3d ", values[rank * 8 + file]);
      PrintConsole(" | %d\n", rank + 1);
    }
    PrintConsole("    ---------------------------------\n");
    PrintConsole("      a   b   c   d   e   f   g   h\n");
    return;
  }
  // Sizes divisible by 10 get ten values a line, other multiples of 8 get eight, and the rest
  // sixteen. The next test widens multiples of 16, so a vector of 16 fits on one line, while 72
  // values stay at nine lines of eight.
  int per_line = size % 10 == 0 ? 10 : size % 8 == 0 ? 8 : 16;
  if (size % 16 == 0 && per_line == 8) per_line = 16;
  PrintConsole("    ");
  for (int i = 0; i < size; i++) {
    PrintConsole("%3d ", values[i]);
    if ((i + 1) % per_line == 0) {
      PrintConsole("\n");
      // The indent belongs to the next line, so it is skipped after the last value.
      if (i + 1 < size) PrintConsole("    ");
    }
  }
  // Ends a line that was not filled, such as the nine values of pawn_weak; full lines have already
  // ended in the loop.
  if (size % per_line != 0) PrintConsole("\n");
}

void ComputeKingSafetyTable() {
  for (int i = 0; i < 16; i++) {
    for (int j = 0; j < 16; j++) {
      // Multiplying the two percentages makes shield and tropism strengthen each other. Indices 5
      // and 10 hold 35 and 65: 135 * 165 / 100 = 222, less 100 is 122, more than their sum of 100.
      // When one vector gives 0, the result is the other's value alone.
      king_safety[i][j] = ((king_safety_shield_vector[i] + 100) * (king_safety_tropism_vector[j] + 100)) / 100 - 100;
    }
  }
}
