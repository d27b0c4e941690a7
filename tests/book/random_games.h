// A collection of games for book creation: random legal games from the
// normal start, written as PGN by the engine's own move writer, with random
// results and now and then an annotation, and beside the text what a book
// made from them must hold: for every move of the first `maxply` plies of
// every game its key, its play count and the OR of its flags. Shared by the
// book tests and the creation benchmark.
#pragma once

#include <cstdint>
#include <map>
#include <random>
#include <string>

#include "board/apply.h"
#include "board/fen.h"
#include "board/move_candidates.h"
#include "board/movegen.h"
#include "board/san_write.h"
#include "book/book_file.h"
#include "records/search_record.h"

struct ExpectedBookMove {
  uint32_t count = 0;
  int flags = 0;
};

struct RandomGames {
  std::string pgn;
  std::map<uint64_t, ExpectedBookMove> book;  // moves within maxply
  int64_t moves = 0;                          // moves written in all
};

// `games` games of at most `plies` plies each; `seed` fixes them.
inline RandomGames MakeRandomGames(SearchRecord* record, int games, int plies, int maxply, uint32_t seed) {
  constexpr int kGamePly = 2;
  static const char* const kResults[] = {"1-0", "0-1", "1/2-1/2", "*"};
  static const int kResultFlags[] = {BOOK_FLAG_WHITE_WON, BOOK_FLAG_BLACK_WON, BOOK_FLAG_DRAWN,
                                     BOOK_FLAG_WHITE_WON | BOOK_FLAG_BLACK_WON};
  static const char* const kMarks[] = {"!", "?", "!!", "??", "!?", "?!"};
  std::mt19937 random(seed);
  RandomGames out;
  Move moves[kMaxGeneratedMoves];
  Move legal[kMaxGeneratedMoves];
  initial_position[0] = '\0';
  for (int game = 0; game < games; game++) {
    const int result = static_cast<int>(random() % 4);
    out.pgn += "[Event \"random\"]\n[Site \"here\"]\n[Result \"" + std::string(kResults[result]) + "\"]\n\n";
    SetupStartPosition(record);
    record->ply_status[1] = record->ply_status[0];
    record->ply_status[kGamePly] = record->ply_status[0];
    int side = kWhite;
    std::string line;
    for (int ply = 0; ply < plies; ply++) {
      Move* end = GenerateCaptureMoves(record, kGamePly, side, moves);
      end = GenerateQuietMoves(record, kGamePly, side, end);
      const int generated = static_cast<int>(end - moves);
      Move move = 0;
      if (ply < 6) {
        // Early plies keep to the first few legal moves, so openings repeat.
        int count = 0;
        for (Move* m = moves; m < end && count < 3; m++)
          if (VerifyMoveLegal(record, kGamePly, side, *m)) legal[count++] = *m;
        if (count > 0) move = legal[random() % count];
      } else {
        // A few random tries find a legal move at once in most positions.
        for (int tries = 0; tries < 8 && move == 0 && generated > 0; tries++) {
          const Move candidate = moves[random() % generated];
          if (VerifyMoveLegal(record, kGamePly, side, candidate)) move = candidate;
        }
        for (Move* m = moves; m < end && move == 0; m++)
          if (VerifyMoveLegal(record, kGamePly, side, *m)) move = *m;
      }
      if (move == 0) break;
      std::string text = MoveToSan(record, kGamePly, side, move);
      int flags = kResultFlags[result];
      if (random() % 16 == 0) {
        const char* mark = kMarks[random() % 6];
        text += mark;
        flags |= ParseAnnotationFlags(mark);
      }
      if (ply < maxply) {
        ExpectedBookMove& expected = out.book[ComputeBookKey(record, kGamePly, move, side)];
        expected.count++;
        expected.flags |= flags;
      }
      if (side == kWhite) line += std::to_string(ply / 2 + 1) + ". ";
      line += text + " ";
      if (line.size() > 70) {
        out.pgn += line + "\n";
        line.clear();
      }
      ApplyMove(record, kGamePly, move, side);
      if (record->ply_status[kGamePly + 1].fifty_count == 0) record->repetition_count[0] = record->repetition_count[1] = 0;
      record->ply_status[kGamePly] = record->ply_status[kGamePly + 1];
      out.moves++;
      side ^= 1;
    }
    out.pgn += line + kResults[result] + "\n\n";
  }
  SetupStartPosition(record);
  return out;
}
