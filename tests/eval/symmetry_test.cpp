// Colour symmetry of the whole evaluation: a position and its colour-flipped
// twin score the same from the side to move's view; so do a position and its
// mirror image left to right (castling rights dropped from both). Positions
// come from the test suites, from the first two plies of the perft trees and
// from the games of games.pgn, played with the move reader.
//
// Terms that are not colour-symmetric on purpose: the skill blend's random
// part (full skill here) and a non-zero draw score (0 here).
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "board/apply.h"
#include "board/attack_tests.h"
#include "board/movegen.h"
#include "board/san_read.h"
#include "eval/development.h"
#include "eval/king_safety.h"
#include "eval/majors.h"
#include "eval/material.h"
#include "eval/minors.h"
#include "eval/mobility.h"
#include "eval/passed.h"
#include "eval/win_chance.h"
#include "eval_fixture.h"

namespace {

std::vector<BoardSnapshot> SuitePositions() {
  std::vector<BoardSnapshot> positions;
  for (const char* name : {"tactics.epd", "mates.epd", "perft.epd"}) {
    std::ifstream file(TestDataPath(name));
    for (std::string line; std::getline(file, line);) {
      std::istringstream in(line);
      std::string fen, field;
      for (int i = 0; i < 4 && in >> field; i++) fen += (i ? " " : "") + field;
      if (fen.empty()) continue;
      SearchRecord* record = SetupFen(fen);
      positions.push_back(TakeSnapshot(record, 0, game_wtm));
    }
  }
  return positions;
}

std::vector<Move> LegalMoves(SearchRecord* record, int ply, int side) {
  Move list[kMaxGeneratedMoves + 16];
  Move* end = GenerateCaptureMoves(record, ply, side, list);
  end = GenerateQuietMoves(record, ply, side, end);
  std::vector<Move> legal;
  for (Move* m = list; m != end; m++) {
    ApplyMove(record, ply, *m, side);
    if (!IsSquareAttackedBy(record, record->pos.king_square[side], side ^ 1)) legal.push_back(*m);
    RetractMove(record, ply, *m, side);
  }
  return legal;
}

// Every child of each perft position and every fifth grandchild.
std::vector<BoardSnapshot> PerftTreePositions() {
  std::vector<BoardSnapshot> positions;
  std::ifstream file(TestDataPath("perft.epd"));
  int counter = 0;
  for (std::string line; std::getline(file, line);) {
    std::istringstream in(line);
    std::string fen, field;
    for (int i = 0; i < 4 && in >> field; i++) fen += (i ? " " : "") + field;
    if (fen.empty()) continue;
    SearchRecord* record = SetupFen(fen);
    const int side = game_wtm;
    for (Move move : LegalMoves(record, 1, side)) {
      ApplyMove(record, 1, move, side);
      positions.push_back(TakeSnapshot(record, 2, side ^ 1));
      for (Move reply : LegalMoves(record, 2, side ^ 1)) {
        if (++counter % 5 != 0) continue;
        ApplyMove(record, 2, reply, side ^ 1);
        positions.push_back(TakeSnapshot(record, 3, side));
        RetractMove(record, 2, reply, side ^ 1);
      }
      RetractMove(record, 1, move, side);
    }
  }
  return positions;
}

// The movetext of each game, as SAN tokens (move numbers and results dropped).
std::vector<std::vector<std::string>> GameMoves() {
  std::vector<std::vector<std::string>> games;
  std::ifstream file(TestDataPath("games.pgn"));
  bool in_moves = false;
  for (std::string line; std::getline(file, line);) {
    if (line.empty()) continue;
    if (line[0] == '[') {
      in_moves = false;
      continue;
    }
    if (!in_moves) {
      games.emplace_back();
      in_moves = true;
    }
    std::istringstream in(line);
    for (std::string token; in >> token;) {
      if (token == "1-0" || token == "0-1" || token == "1/2-1/2" || token == "*") continue;
      const size_t dot = token.find_last_of('.');
      if (dot != std::string::npos) token = token.substr(dot + 1);
      if (!token.empty() && !std::isdigit(static_cast<unsigned char>(token[0]))) games.back().push_back(token);
    }
  }
  return games;
}

// Every third position of every game.
std::vector<BoardSnapshot> GamePositions() {
  std::vector<BoardSnapshot> positions;
  for (const std::vector<std::string>& game : GameMoves()) {
    SearchRecord* record = SetupFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
    int side = kWhite;
    int ply = 0;
    for (const std::string& token : game) {
      std::string text = token;
      const Move move = ParseSanMove(record, text.data(), 0, side, 1, 0);
      if (move == 0) {
        ADD_FAILURE() << "unreadable move " << token;
        break;
      }
      ApplyMove(record, 0, move, side);
      record->ply_status[0] = record->ply_status[1];
      for (int8_t& castle : record->ply_status[0].castle)
        if (castle < 0) castle = 0;
      side ^= 1;
      if (++ply % 3 == 0) positions.push_back(TakeSnapshot(record, 0, side));
    }
  }
  return positions;
}

int EvaluateSnapshot(const BoardSnapshot& snap) {
  SearchRecord* record = ScratchRecord();
  LoadSnapshot(record, snap);
  return FullEval(record, snap.side);
}

// Each stage's amount in White's view, in the frame's order, for a report.
std::string StageAmounts(const BoardSnapshot& snap) {
  SearchRecord* record = ScratchRecord();
  LoadSnapshot(record, snap);
  FullEval(record, snap.side);  // sets the per-call flags and the pawn entry
  std::ostringstream out;
  out << "material " << ScoreMaterial(record, snap.side) << " win " << WinChanceFlags(record, snap.side) << " pawns "
      << record->pawn_entry.score;
  if (record->pawn_entry.passed_files[0] | record->pawn_entry.passed_files[1] | record->pawn_entry.outside_flags)
    out << " passed " << ScorePassedPawns(record);
  if (PawnRaceApplies(record)) out << " race " << ScorePawnRace(record, snap.side);
  out << " development " << ScoreDevelopment(record, 1);
  record->tropism[0] = record->tropism[1] = 0;
  out << " undeveloped " << ScoreUndevelopedPieces(record) << " knights " << ScoreKnights(record) << " bishops "
      << ScoreBishops(record) << " rooks " << ScoreRooks(record) << " queens " << ScoreQueens(record) << " kings "
      << ScoreKings(record, 1) << " mobility " << ScoreMobility(record);
  return out.str();
}

std::string BoardText(const BoardSnapshot& snap) {
  std::string text;
  for (int rank = 7; rank >= 0; rank--) {
    for (int file = 0; file < 8; file++) {
      const int code = snap.board[rank * 8 + file];
      text += code == 0 ? '.' : "PNBRQK"[(code > 0 ? code : -code) - 1] + (code < 0 ? 'a' - 'A' : 0);
    }
    if (rank) text += '/';
  }
  return text + (snap.side ? " w" : " b");
}

// Mobility pairs a side's first two bishops in square order; with three or
// more bishops a mirror changes which two are paired, so such positions are
// asymmetric by that rule and left out here.
bool HasThreeBishopsOnOneSide(const BoardSnapshot& snap) {
  int bishops[2] = {0, 0};
  for (int8_t code : snap.board)
    if (code == kBishop || code == -kBishop) bishops[code > 0]++;
  return bishops[0] >= 3 || bishops[1] >= 3;
}

void ExpectColourSymmetric(const std::vector<BoardSnapshot>& positions, size_t at_least) {
  ASSERT_GE(positions.size(), at_least);
  shared->draw_score[kBlack] = shared->draw_score[kWhite] = 0;
  int mismatches = 0;
  for (const BoardSnapshot& snap : positions) {
    if (HasThreeBishopsOnOneSide(snap)) continue;
    const int score = EvaluateSnapshot(snap);
    const int flipped = EvaluateSnapshot(FlipColours(snap));
    if (score != flipped && ++mismatches <= 5) {
      ADD_FAILURE() << "score " << score << " but flipped " << flipped << " for " << BoardText(snap) << "\n  as set: "
                    << StageAmounts(snap) << "\n  flipped: " << StageAmounts(FlipColours(snap));
    }
  }
  EXPECT_EQ(mismatches, 0) << "of " << positions.size();
}

// Files mirrored, a to h; castling rights dropped (the mirror has none) and
// the en-passant square mirrored.
BoardSnapshot MirrorFiles(const BoardSnapshot& snap) {
  BoardSnapshot mirrored = snap;
  for (int s = 0; s < 64; s++) mirrored.board[s] = snap.board[s ^ 7];
  mirrored.status.castle[kBlack] = mirrored.status.castle[kWhite] = 0;
  mirrored.status.ep_square = snap.status.ep_square ? static_cast<uint8_t>(snap.status.ep_square ^ 7) : 0;
  return mirrored;
}

BoardSnapshot WithoutCastling(BoardSnapshot snap) {
  snap.status.castle[kBlack] = snap.status.castle[kWhite] = 0;
  return snap;
}

void ExpectMirrorSymmetric(const std::vector<BoardSnapshot>& positions, size_t at_least) {
  ASSERT_GE(positions.size(), at_least);
  int mismatches = 0;
  for (const BoardSnapshot& position : positions) {
    const BoardSnapshot snap = WithoutCastling(position);
    if (HasThreeBishopsOnOneSide(snap)) continue;
    const int score = EvaluateSnapshot(snap);
    const int mirrored = EvaluateSnapshot(MirrorFiles(snap));
    if (score != mirrored && ++mismatches <= 5) {
      ADD_FAILURE() << "score " << score << " but mirrored " << mirrored << " for " << BoardText(snap)
                    << "\n  as set: " << StageAmounts(snap) << "\n  mirrored: " << StageAmounts(MirrorFiles(snap));
    }
  }
  EXPECT_EQ(mismatches, 0) << "of " << positions.size();
}

TEST(EvalSymmetryTest, SuitePositions) { ExpectColourSymmetric(SuitePositions(), 140); }

TEST(EvalSymmetryTest, PerftTreePositions) { ExpectColourSymmetric(PerftTreePositions(), 300); }

TEST(EvalSymmetryTest, GamePositions) { ExpectColourSymmetric(GamePositions(), 500); }

TEST(EvalSymmetryTest, MirroredPositions) {
  ExpectMirrorSymmetric(SuitePositions(), 140);
  ExpectMirrorSymmetric(PerftTreePositions(), 300);
  ExpectMirrorSymmetric(GamePositions(), 500);
}

TEST(EvalSymmetryTest, FlipIsAnInvolution) {
  for (const BoardSnapshot& snap : SuitePositions()) {
    const BoardSnapshot twice = FlipColours(FlipColours(snap));
    EXPECT_EQ(std::memcmp(twice.board, snap.board, sizeof snap.board), 0);
    EXPECT_EQ(twice.side, snap.side);
    EXPECT_EQ(std::memcmp(&twice.status, &snap.status, sizeof snap.status), 0);
  }
}

}  // namespace
