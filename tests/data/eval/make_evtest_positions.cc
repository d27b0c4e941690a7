// Writes evtest_positions.fen: positions for the evaluation symmetry test,
// taken from random walks through the perft positions' move trees and from
// every eighth ply of the games in games.pgn. Run once; the file is kept.
// With the argument "golden" it writes full_eval_golden.txt instead: each
// position of evtest_positions.fen with its full evaluation at ply 1.
//
//   g++ -std=c++20 -O2 -I src -I tests tests/data/eval/make_evtest_positions.cc \
//       tests/test_support.cpp -DTOLVAR_DATA_DIR='"tests/data"' build-x/libtolvar_core.a -lpthread
//   ./a.out > tests/data/eval/evtest_positions.fen
//   ./a.out golden > tests/data/eval/full_eval_golden.txt
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "board/apply.h"
#include "board/attack_tests.h"
#include "board/fen.h"
#include "board/fen_write.h"
#include "board/movegen.h"
#include "board/san_read.h"
#include "game/game_clock.h"
#include "records/shared.h"
#include "eval/evaluate.h"
#include "eval/masks.h"
#include "eval/pawn_hash.h"
#include "eval/terms.h"
#include "records/search_record.h"
#include "test_support.h"
#include "eval/term_edit.h"

namespace {

// Plays moves on the root record and prints the positions reached as FEN lines, or reads those
// lines back and prints a score beside them. In the default run a perft position is printed first,
// then the ends of its random walks, and the recorded games follow. Board and side to move are
// shared state: SetFen or SetupStartPosition loads a position, and the loops flip game_wtm
// themselves after PlayGameMove. The random numbers form one stream from this fixed seed, so an
// added or dropped draw changes the walks after it.
uint64_t seed = 12345;
uint32_t NextNumber() {
  // The arithmetic wraps modulo 2^64. The low bits of such a generator repeat quickly, so the
  // shift keeps the upper 31 bits, a range of 0 to 2^31 - 1.
  seed = seed * 6364136223846793005ull + 1442695040888963407ull;
  return static_cast<uint32_t>(seed >> 33);
}

void SetFen(SearchRecord* record, const std::string& fen) {
  std::istringstream in(fen);
  std::vector<std::string> words;
  for (std::string w; in >> w && words.size() < 4;) words.push_back(w);
  std::vector<const char*> fields;
  for (auto& w : words) fields.push_back(w.c_str());
  ParseFenPosition(record, static_cast<int>(fields.size()), fields.data(), 0);
}

void Emit(SearchRecord* record) {
  char text[kFenTextMax + 1];
  WriteFenText(record, text);
  std::printf("%s\n", text);
}

// Tries the generated moves on the board and keeps those that do not leave the mover's own king
// attacked. A rejected move is taken back too, so the record ends as it began.
std::vector<Move> LegalMoves(SearchRecord* record, int side) {
  Move list[kMaxGeneratedMoves];
  Move* end = GenerateCaptureMoves(record, 0, side, list);
  end = GenerateQuietMoves(record, 0, side, end);
  std::vector<Move> legal;
  for (Move* m = list; m < end; m++) {
    ApplyMove(record, 0, *m, side);
    if (!IsSquareAttackedBy(record, record->pos.king_square[side], side ^ 1)) legal.push_back(*m);
    RetractMove(record, 0, *m, side);
  }
  return legal;
}

void RandomWalks(SearchRecord* record, const std::string& fen, int walks) {
  for (int w = 0; w < walks; w++) {
    SetFen(record, fen);
    // One to six plies: a draw of 13 gives 1 + 13 % 6 = 2.
    const int plies = 1 + static_cast<int>(NextNumber() % 6);
    for (int p = 0; p < plies; p++) {
      std::vector<Move> legal = LegalMoves(record, game_wtm);
      // Mate or stalemate ends the walk early; the check also keeps the next line from taking a
      // remainder by zero.
      if (legal.empty()) break;
      PlayGameMove(record, legal[NextNumber() % legal.size()], game_wtm);
      game_wtm ^= 1;
    }
    Emit(record);
  }
}

// Move tokens of the PGN movetext: no tags, comments, numbers or results.
std::vector<std::vector<std::string>> ReadGames(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::vector<std::string>> games;
  std::vector<std::string> moves;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line[0] == '[') {
      if (line.rfind("[Event ", 0) == 0 && !moves.empty()) games.push_back(moves), moves.clear();
      continue;
    }
    std::istringstream words(line);
    for (std::string w; words >> w;) {
      // "12.e4" becomes "e4", while "12." and "1..." become empty and are dropped by the next
      // test.
      if (w.find('.') != std::string::npos) w = w.substr(w.rfind('.') + 1);
      if (w.empty() || w == "1-0" || w == "0-1" || w == "1/2-1/2" || w == "*") continue;
      moves.push_back(w);
    }
  }
  // The last game has no following Event tag to close it.
  if (!moves.empty()) games.push_back(moves);
  return games;
}

void WriteGolden(SearchRecord* record) {
  BuildEvaluationMasks();
  RebuildDerivedEvalTables();
  AllocatePawnHashTable(4096);
  std::printf("# FEN (placement, side, castling, en passant) ; StaticEval at ply 1, full window, side to move's view\n");
  std::ifstream in(TestDataPath("eval/evtest_positions.fen"));
  for (std::string fen; std::getline(in, fen);) {
    if (fen.empty()) continue;
    SetFen(record, fen);
    // The position was parsed into ply 0, but the evaluation is asked for at ply 1.
    record->ply_status[1] = record->ply_status[0];
    // Resets the pawn entry so that nothing in it carries over from the previous position.
    record->pawn_entry = PawnHashEntry{};
    record->pawn_entry.key = ~uint64_t{0};
    std::printf("%s ; %d\n", fen.c_str(), StaticEval(record, game_wtm, -kFullWindow, kFullWindow, 1));
  }
}

}  // namespace

int main(int argc, char** argv) {
  InitTestEnvironment();
  SearchRecord* record = RootRecord();
  if (argc > 1 && std::string(argv[1]) == "golden") {
    WriteGolden(record);
    return 0;
  }
  std::ifstream perft(TestDataPath("perft.epd"));
  for (std::string line; std::getline(perft, line);) {
    if (line.empty()) continue;
    const std::string fen = line.substr(0, line.find(';'));
    SetFen(record, fen);
    Emit(record);
    RandomWalks(record, fen, 20);
  }
  for (const auto& game : ReadGames(TestDataPath("games.pgn"))) {
    SetupStartPosition(record);
    for (size_t i = 0; i < game.size(); i++) {
      char text[128];
      std::snprintf(text, sizeof text, "%s", game[i].c_str());
      const Move move = ParseSanMove(record, text, 0, game_wtm, 1, 0);
      if (move == 0) break;
      PlayGameMove(record, move, game_wtm);
      game_wtm ^= 1;
      // Counting from 0, this prints after 8, 16, 24 half-moves; a game of fewer than eight gives
      // nothing.
      if (i % 8 == 7) Emit(record);
    }
  }
  return 0;
}
