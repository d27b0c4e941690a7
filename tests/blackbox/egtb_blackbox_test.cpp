// The engine with generated endgame tables: "egtb" registers them in every
// name form and reports them, "info" shows the cache, broken files end the
// engine with their message, and in games over the GUI protocol the engine
// mates from king and queen or rook positions in exactly the tables'
// distance against the tables' best defence and holds drawn king and pawn
// positions.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "blackbox_support.h"
#include "blackbox_support.h"
#include "egtb/egtb_test_support.h"
#include "egtb/emd_encoder.h"
#include "egtb/retro_generator.h"
#include "egtb/tb_positions.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;

uint64_t Bit(int square) { return uint64_t{1} << square; }

std::string Name(int square) { return std::string(1, static_cast<char>('a' + (square & 7))) + static_cast<char>('1' + (square >> 3)); }

void CopyTable(const std::string& file, const BlackBoxDir& dir, const std::string& as) {
  fs::copy_file(GeneratedTablesDir() + "/" + file, dir.File(as), fs::copy_options::overwrite_existing);
}

// kqk, krk and kpk in a mix of the name forms, compressed and not.
void PutTables(const BlackBoxDir& dir) {
  CopyTable("kqk.nbw", dir, "kqk.nbw");
  CopyTable("emd/kqk.nbb.emd", dir, "kqk.nbb.emd");
  CopyTable("emd/krk.nbw.emd", dir, "krk_nbw.emd");
  CopyTable("emd/krk.nbb.emd", dir, "krk_nbb_emd");
  CopyTable("emd/kpk.nbw.emd", dir, "kpknbw.emd");
  CopyTable("kpk.nbb", dir, "kpk.nbb");
}

TEST(EgtbBlackBox, RegistersEveryNameFormAndShowsTheLine) {
  BlackBoxDir dir;
  fs::create_directory(dir.File("tb"));
  BlackBoxDir tables;
  PutTables(tables);
  const std::string list = dir.File("tb") + ";" + tables.path();
  const TolvarRun run = dir.Run("egtb\ninfo\nsetboard 8/8/8/8/4k3/8/8/R3K3 b - -\negtb\negtb 6\nquit\n", {},
                                {{"TOLVAR_TB_PATH", list}});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_NE(run.output.find("EGTB access enabled\nusing tbpath=" + list + "\n3 piece tablebase files found\n"),
            std::string::npos)
      << run.output;
  EXPECT_TRUE(std::regex_search(run.output, std::regex("\n[0-9]+kb of RAM used for TB indices and decompression tables\n")))
      << run.output;
  EXPECT_NE(run.output.find("EGTB cache memory =         1M bytes.\n"), std::string::npos);
  // The line from the compressed rook tables: numbered from move 1 with
  // Black to move, ending in mate.
  const std::smatch line = [&] {
    std::smatch m;
    std::regex_search(run.output, m, std::regex("1\\. \\.\\.\\. K[^\n]*(\n[^\n]*)*#"));
    return m;
  }();
  ASSERT_FALSE(line.empty()) << run.output;
  EXPECT_NE(line.str().find("R"), std::string::npos);
}

TEST(EgtbBlackBox, NoTablesLeavesThemOffAndASecondEgtbLooksAgain) {
  BlackBoxDir dir;
  const TolvarRun run = dir.Run("tbpath nowhere\negtb\ntbpath .\negtb\negtb\nquit\n");
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_NE(run.output.find("using tbpath=nowhere\n0 piece tablebase files found\n"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("using tbpath=.\n0 piece tablebase files found\n"), std::string::npos);
  EXPECT_EQ(CountOccurrences(run.output, "EGTB access enabled"), 3);
}

TEST(EgtbBlackBox, CacheSizesAreShownAndALargeOneIsCut) {
  BlackBoxDir dir;
  const TolvarRun run = dir.Run("cache 32M\ncache 1536K\ncache 100\ncache 8192M\ninfo\nquit\n");
  EXPECT_NE(run.output.find("EGTB cache memory =   32M bytes.\n"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("EGTB cache memory = 1536K bytes.\n"), std::string::npos);
  EXPECT_NE(run.output.find("EGTB cache memory =   100 bytes.\n"), std::string::npos);
  EXPECT_NE(run.output.find("EGTB cache size cut to 4194300K bytes, the largest the cache can use.\n"),
            std::string::npos);
  EXPECT_NE(run.output.find("EGTB cache memory =      4194300K bytes.\n"), std::string::npos);
}

std::vector<uint8_t> GeneratedBytes(const std::string& file) {
  std::ifstream in(GeneratedTablesDir() + "/" + file, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(EgtbBlackBox, BrokenTableFilesEndTheEngineWithTheirMessage) {
  const std::vector<uint8_t> table = GeneratedBytes("kqk.nbw");
  const std::vector<uint8_t> image = EncodeEmdFile(table);
  const uint32_t index_size = ReadBigEndian32(image.data() + kEmdIndexSizeOffset);
  struct Case {
    const char* file;
    std::vector<uint8_t> bytes;
    std::string message;
  };
  std::vector<uint8_t> flipped = image;
  flipped[index_size - 1] ^= 1;
  std::vector<uint8_t> foreign = image;
  foreign[0] ^= 1;
  const std::vector<Case> cases = {
      {"kqk.nbw", std::vector<uint8_t>(table.begin(), table.end() - 1), "./TB/kqk.nbw corrupted 25629 25629 25628\n"},
      {"kqk.nbw.emd", flipped, "Unable to read ./TB/kqk.nbw.emd - file broken\n"},
      {"kqk.nbw.emd", std::vector<uint8_t>(image.begin(), image.begin() + index_size - 8), "Unable to read ./TB/kqk.nbw.emd - read error\n"},
      {"kqk.nbw.emd", foreign, "Unable to read ./TB/kqk.nbw.emd - read error\n"},
  };
  for (const Case& c : cases) {
    BlackBoxDir dir;
    fs::create_directory(dir.File("TB"));
    WriteBinaryFile(dir.File("TB/") + c.file, c.bytes);
    const TolvarRun run = dir.Run("egtb\nquit\n");
    EXPECT_EQ(run.exit_code, 1) << c.file;
    EXPECT_NE(run.output.find("*** " + c.message), std::string::npos) << run.output;
  }
}

// ---- Games over the GUI protocol against the tables' own play -----------

struct Piece {
  int type;
  int side;
  int square;
};

std::string Fen(const std::vector<Piece>& men, int stm) {
  std::string board;
  for (int rank = 7; rank >= 0; --rank) {
    int empty = 0;
    for (int file = 0; file < 8; ++file) {
      char c = 0;
      for (const Piece& p : men) {
        if (p.square == rank * 8 + file) c = "?pnbrqk"[p.type];
        if (p.square == rank * 8 + file && p.side == 0) c = static_cast<char>(c - 'a' + 'A');
      }
      if (c == 0) {
        ++empty;
        continue;
      }
      if (empty != 0) board += std::to_string(empty);
      empty = 0;
      board += c;
    }
    if (empty != 0) board += std::to_string(empty);
    if (rank != 0) board += '/';
  }
  return board + (stm == 0 ? " w - -" : " b - -");
}

// Squares in table order: white king, black king, the white man.
int16_t TableValue(const RetroTable& table, const std::vector<Piece>& men, int stm) {
  return RetroValue(table, {men[0].square, men[1].square, men[2].square}, stm);
}

// The legal king and pawn moves of `side` (no promotions), as from/to pairs.
std::vector<std::pair<int, int>> LegalMoves(const std::vector<Piece>& men, int side) {
  std::vector<std::pair<int, int>> moves;
  for (size_t i = 0; i < men.size(); ++i) {
    if (men[i].side != side) continue;
    std::vector<int> targets;
    if (men[i].type == 1) {
      const int one = men[i].square + 8;
      bool blocked = false;
      for (const Piece& p : men) blocked |= p.square == one;
      if (!blocked && one < 56) targets.push_back(one);
    } else {
      for (int s = 0; s < 64; ++s) {
        if (TbAttacks(men[i].type, side, men[i].square, 0) & Bit(s)) targets.push_back(s);
      }
    }
    for (int to : targets) {
      std::vector<Piece> after;
      bool own = false;
      for (size_t j = 0; j < men.size(); ++j) {
        if (j != i && men[j].square == to && men[j].side == side) own = true;
        if (j != i && men[j].square == to) continue;
        after.push_back(men[j]);
        if (j == i) after.back().square = to;
      }
      if (own) continue;
      uint64_t occupied = 0;
      int king = 0;
      for (const Piece& p : after) {
        occupied |= Bit(p.square);
        if (p.type == 6 && p.side == side) king = p.square;
      }
      bool attacked = false;
      for (const Piece& p : after) {
        if (p.side != side && (TbAttacks(p.type, p.side, p.square, occupied) & Bit(king))) attacked = true;
      }
      if (!attacked) moves.push_back({men[i].square, to});
    }
  }
  return moves;
}

std::vector<Piece> Play(std::vector<Piece> men, std::pair<int, int> move) {
  men.erase(std::remove_if(men.begin(), men.end(), [&](const Piece& p) { return p.square == move.second; }),
            men.end());
  for (Piece& p : men) {
    if (p.square == move.first) p.square = move.second;
  }
  // Keep table order: white king, black king, then the white man.
  std::stable_sort(men.begin(), men.end(), [](const Piece& a, const Piece& b) {
    const int ra = a.type == 6 ? a.side : 2;
    const int rb = b.type == 6 ? b.side : 2;
    return ra < rb;
  });
  return men;
}

// The engine's move in long form ("Qb2b5+", "Kd4e5"): its two squares.
std::pair<int, int> ReadMove(const std::string& text) {
  std::vector<int> squares;
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] >= 'a' && text[i] <= 'h' && text[i + 1] >= '1' && text[i + 1] <= '8') {
      squares.push_back((text[i] - 'a') + 8 * (text[i + 1] - '1'));
    }
  }
  return squares.size() == 2 ? std::make_pair(squares[0], squares[1]) : std::make_pair(-1, -1);
}

void StartGame(EngineSession* engine, const BlackBoxDir& tables, const std::string& fen) {
  engine->Send("xboard\nnew\noutput long\nst 0.3\ntbpath " + tables.path() + "\negtb\nsetboard " + fen + "\n");
}

// From random won positions the engine (White) mates in the tables'
// number of moves against the defence that lasts longest.
void MatesInTheTablesDistance(const char* name, int piece, int games) {
  const RetroTable& table = GeneratedTable(name);
  BlackBoxDir tables;
  PutTables(tables);
  uint64_t seed = 12345 + piece;
  int played = 0;
  int total_moves = 0;
  while (played < games) {
    seed = seed * 6364136223846793005ull + 1442695040888963407ull;
    std::vector<Piece> men = {{6, 0, static_cast<int>(seed >> 58)}, {6, 1, static_cast<int>((seed >> 52) & 63)},
                              {piece, 0, static_cast<int>((seed >> 46) & 63)}};
    if (men[0].square == men[1].square || men[0].square == men[2].square || men[1].square == men[2].square) continue;
    const int16_t start = TableValue(table, men, 0);
    if (start == kRetroIllegal || start <= 0 || RetroPlies(start) < 7) continue;
    ++played;
    const int moves_to_mate = (RetroPlies(start) + 1) / 2;
    BlackBoxDir dir;
    EngineSession engine(dir);
    StartGame(&engine, tables, Fen(men, 0));
    engine.Send("go\n");
    int engine_moves = 0;
    for (;;) {
      const std::smatch reply = engine.WaitFor("(?:^|\n)move (\\S+)\n", 60);
      if (reply.empty()) return;
      const std::pair<int, int> move = ReadMove(reply[1].str());
      ASSERT_GE(move.first, 0) << reply[1].str();
      men = Play(men, move);
      ++engine_moves;
      const std::vector<std::pair<int, int>> defences = LegalMoves(men, 1);
      if (defences.empty()) break;
      ASSERT_LT(engine_moves, moves_to_mate) << name << " " << Fen(men, 1);
      // The defence that keeps the mate furthest away.
      std::pair<int, int> best = defences[0];
      int longest = -1;
      for (const auto& d : defences) {
        const std::vector<Piece> after = Play(men, d);
        const int plies = after.size() < 3 ? 1000 : RetroPlies(TableValue(table, after, 0));
        if (plies > longest) {
          longest = plies;
          best = d;
        }
      }
      men = Play(men, best);
      engine.Send(Name(best.first) + Name(best.second) + "\n");
    }
    EXPECT_EQ(engine_moves, moves_to_mate) << name << " game " << played;
    total_moves += engine_moves;
    uint64_t occupied = 0;
    for (const Piece& p : men) occupied |= Bit(p.square);
    EXPECT_NE(TbAttacks(men[2].type, 0, men[2].square, occupied) & Bit(men[1].square), 0u) << "no mate";
  }
  // Every game starts at least four moves from mate.
  EXPECT_GE(total_moves, 4 * games);
}

TEST(EgtbBlackBox, MatesFromKingAndQueenInTheTablesDistance) { MatesInTheTablesDistance("kqk", 5, RunningSanitized() ? 2 : 12); }

TEST(EgtbBlackBox, MatesFromKingAndRookInTheTablesDistance) { MatesInTheTablesDistance("krk", 4, RunningSanitized() ? 2 : 12); }

TEST(EgtbBlackBox, HoldsDrawnKingAndPawnPositions) {
  const RetroTable& table = GeneratedTable("kpk");
  BlackBoxDir tables;
  PutTables(tables);
  uint64_t seed = 777;
  int played = 0;
  const int games = RunningSanitized() ? 2 : 8;
  int replies = 0;
  while (played < games) {
    seed = seed * 6364136223846793005ull + 1442695040888963407ull;
    std::vector<Piece> men = {{6, 0, static_cast<int>(seed >> 58)}, {6, 1, static_cast<int>((seed >> 52) & 63)},
                              {1, 0, static_cast<int>(8 + ((seed >> 46) & 63) % 40)}};
    const int16_t start = TableValue(table, men, 0);
    if (start != 0) continue;
    if (men[0].square == men[1].square || men[0].square == men[2].square || men[1].square == men[2].square) continue;
    ++played;
    BlackBoxDir dir;
    EngineSession engine(dir);
    StartGame(&engine, tables, Fen(men, 0));
    for (int move = 0; move < 12 && men.size() == 3; ++move) {
      // White tries the drawing moves in turn; the engine must keep the draw.
      std::vector<std::pair<int, int>> tries = LegalMoves(men, 0);
      std::vector<std::pair<int, int>> drawing;
      for (const auto& t : tries) {
        const std::vector<Piece> after = Play(men, t);
        if (after.size() == 3 && TableValue(table, after, 1) == 0) drawing.push_back(t);
      }
      if (drawing.empty()) break;
      const std::pair<int, int> white = drawing[(seed >> (move % 32)) % drawing.size()];
      men = Play(men, white);
      engine.Send(Name(white.first) + Name(white.second) + "\n");
      const std::smatch reply = engine.WaitFor("(?:^|\n)move (\\S+)\n", 60);
      if (reply.empty()) return;
      men = Play(men, ReadMove(reply[1].str()));
      ++replies;
      if (men.size() < 3) break;
      ASSERT_EQ(TableValue(table, men, 0), 0) << "the engine let a draw go in " << Fen(men, 0);
    }
  }
  EXPECT_GE(replies, games * 3);
}

// One changed byte in a block of a compressed table: the block fails its
// checksums, so its entries give no result (the engine says so once) and
// neither the lines nor the engine's move rest on the damaged value. With
// every block stored as it is, the byte is the entry of the position after
// Qc6+, which Kxc6 draws; damaged, it reads as Black mated at once.
TEST(EgtbBlackBox, ADamagedCompressedBlockIsSaidOnceAndNeverUsed) {
  constexpr int kKqk = 5;
  const std::vector<uint8_t> table = GeneratedBytes("kqk.nbb");
  const uint64_t entry = TbIndexOf(kKqk, TbPosition("Kc3 Qc6", "Kb6"), 1);
  ASSERT_EQ(table.at(entry), 0);
  EmdEncodeOptions stored;
  stored.store_all = true;
  std::vector<uint8_t> image = EncodeEmdFile(table, stored);
  image[ReadBigEndian32(image.data() + kEmdIndexSizeOffset) + entry] = 0x82;
  BlackBoxDir damaged;
  BlackBoxDir intact;
  for (const BlackBoxDir* dir : {&damaged, &intact}) {
    fs::create_directory(dir->File("TB"));
    CopyTable("kqk.nbw", *dir, "TB/kqk.nbw");
  }
  CopyTable("emd/kqk.nbb.emd", intact, "TB/kqk.nbb.emd");
  WriteBinaryFile(damaged.File("TB/kqk.nbb.emd"), image);
  const std::string said = "*** Block " + std::to_string(entry / TB_BLOCK_BYTES) +
                           " of ./TB/kqk.nbb.emd is damaged (checksum mismatch); its entries give no result\n";
  const std::string start = "8/3Q4/1k6/8/8/2K5/8/8 w - -";

  // Lines that pass through the damaged block again and again: each shows
  // the tables' best moves, up to where an unknown value cuts it short.
  std::string input = "egtb\n";
  for (const char* fen : {start.c_str(), "8/8/8/8/8/2k5/8/4K2Q w - -", "7k/8/8/8/8/8/8/K2Q4 w - -",
                          "3k4/8/8/8/8/8/Q7/K7 w - -", "8/8/8/3k4/8/8/1Q6/K7 w - -"}) {
    input += "setboard " + std::string(fen) + "\negtb\n";
  }
  const auto lines = [&](const BlackBoxDir& dir) {
    std::string output = dir.Run(input + "quit\n").output;
    EXPECT_EQ(CountOccurrences(output, said), &dir == &damaged ? 1 : 0) << output;
    for (size_t at; (at = output.find(said)) != std::string::npos;) output.erase(at, said.size());
    output.erase(std::remove(output.begin(), output.end(), '!'), output.end());
    std::replace(output.begin(), output.end(), '\n', ' ');
    std::vector<std::string> segments;
    for (size_t at = output.find("White(1): "); at != std::string::npos;) {
      const size_t next = output.find("White(1): ", at + 1);
      segments.push_back(output.substr(at, next - at));
      at = next;
    }
    return segments;
  };
  const std::vector<std::string> best = lines(intact);
  const std::vector<std::string> shown = lines(damaged);
  ASSERT_EQ(shown.size(), best.size());
  int whole = 0;
  for (size_t i = 0; i < best.size(); ++i) {
    EXPECT_EQ(best[i].rfind(shown[i], 0), 0u) << shown[i] << "\n" << best[i];
    whole += shown[i] == best[i] && shown[i].find('#') != std::string::npos ? 1 : 0;
  }
  // A line that never meets the damaged block is shown whole.
  EXPECT_GT(whole, 0);

  // In play the engine keeps the win.
  const TolvarRun play = damaged.Run("xboard\nnew\noutput long\nst 0.3\negtb\nsetboard " + start + "\ngo\n");
  EXPECT_EQ(CountOccurrences(play.output, said), 1) << play.output;
  std::smatch move;
  ASSERT_TRUE(std::regex_search(play.output, move, std::regex("\nmove (\\S+)\n"))) << play.output;
  const std::vector<Piece> men = {{6, 0, Sq("c3")}, {6, 1, Sq("b6")}, {5, 0, Sq("d7")}};
  const std::vector<Piece> after = Play(men, ReadMove(move[1].str()));
  ASSERT_EQ(after.size(), 3u) << move[1].str();
  EXPECT_LT(TableValue(GeneratedTable("kqk"), after, 1), 0) << move[1].str();
}

}  // namespace

namespace {

// Tables that disagree: every White-to-move position a mate in one, every
// Black-to-move position a draw. The root is then "won" while every move
// leads to a "draw", so the root list's table filter drops them all; the
// engine must still play a legal move and claim neither mate nor stalemate.
TEST(EgtbBlackBox, AMoveIsPlayedWhenTheTablesDropEveryRootMove) {
  BlackBoxDir dir;
  fs::create_directory(dir.File("TB"));
  WriteBinaryFile(dir.File("TB/kqk.nbw"), std::vector<uint8_t>(25629, 126));
  WriteBinaryFile(dir.File("TB/kqk.nbb"), std::vector<uint8_t>(28644, 0));
  const TolvarRun run = dir.Run("xboard\nnew\nst 0.5\negtb\nsetboard 8/8/8/3k4/8/8/1Q6/K7 w - -\ngo\n");
  EXPECT_TRUE(std::regex_search(run.output, std::regex("\nmove (Q|K)[a-h1-8x+]+\n"))) << run.output;
  EXPECT_EQ(run.output.find("stalemate"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("mates}"), std::string::npos) << run.output;
}

}  // namespace
