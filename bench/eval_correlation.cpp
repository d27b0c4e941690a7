// How well each evaluation term predicts game results. Every quiet position
// of the games (not in check, the game's next move no capture, from ply
// --from on) is evaluated stage by stage as the evaluation adds the stages up,
// each White's part minus Black's; the game's result (1, 1/2, 0 for White)
// is then fitted by logistic regression on the piece values
// (material_evaluation) and the terms. For each term it prints:
//   alone   the term's weight with only the piece values beside it,
//   joint   its weight with every term in the fit,
// both as centipawns of piece value that one centipawn of the term is worth
// (1.00: the term is scaled like material; 0: it says nothing about the
// result; below 0: it points the wrong way), with a 95% interval from
// resampling whole games, and `sd`, the term's spread in centipawns (a term
// that hardly varies cannot be judged). A term whose weight is clearly below
// zero is suspect and is to be checked by hand.
//
//   eval_correlation [--from PLY] [--engine NAME] [--phase all|middle|end|end-queens|end-no-queens] FILE.pgn...
//   eval_correlation --symmetry FILE.pgn...
//
// --engine NAME adds the colour NAME played (+1 White, -1 Black, 0 when it
// did not play) to every fit, for games against other engines: a term the
// engine maximises follows its colour, and so its wins and losses, whatever
// the term is worth. --phase keeps only positions whose `endgame` flag is 0
// (middle) or 1 (end), or 1 with a queen on the board (end-queens) or
// without (end-no-queens). Games without a decisive or drawn result are skipped;
// a game that starts from a FEN tag is read from that position.
//
// --symmetry instead evaluates every position of the games (castling rights
// cleared) with the colours exchanged and with the board mirrored left to
// right, and prints each position whose twins score differently from the
// side to move's view, with the stage rows of both.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "base/record_setup.h"
#include "board/apply.h"
#include "board/attack_tests.h"
#include "board/fen.h"
#include "board/position.h"
#include "board/san_read.h"
#include "board/tables.h"
#include "driver/startup.h"
#include "eval/development.h"
#include "eval/evaluate.h"
#include "eval/king_safety.h"
#include "eval/majors.h"
#include "eval/material.h"
#include "eval/minors.h"
#include "eval/mobility.h"
#include "eval/passed.h"
#include "eval/pawn_hash.h"
#include "eval/pawns.h"
#include "eval/terms.h"
#include "eval/win_chance.h"
#include "records/globals.h"
#include "records/search_record.h"
#include "records/shared.h"

namespace {

// The rows, White's view. Row 0 is the control (the piece values).
enum Row {
  kPieceValues,
  kMaterialAdjust,
  kBadTrade,
  kPawnStructure,
  kPawnPhase,
  kPassed,
  kRace,
  kDevelopment,
  kUndeveloped,
  kBishopOverKnight,
  kKnights,
  kBishops,
  kRooks,
  kQueens,
  kKings,
  kMobility,
  kFinalSteps,
  kRowCount
};
const char* const kRowNames[kRowCount] = {
    "piece values",  "material adjust", "bad trade",      "pawn structure", "pawn phase",   "passed pawns", "pawn race",
    "development",   "undeveloped",     "bishop/knight",  "knights",      "bishops",      "rooks",
    "queens",        "kings",           "mobility",       "final steps"};

struct Sample {
  int game;
  bool endgame;
  bool queens;  // a queen on the board
  double colour;  // the --engine's colour
  double result;  // White's
  int row[kRowCount];
};

struct Game {
  std::string fen;
  std::string result;
  std::string white, black;
  std::vector<std::string> moves;
};

std::string TagValue(const std::string& line) {
  const size_t a = line.find('"'), b = line.rfind('"');
  return a == std::string::npos || b <= a ? std::string() : line.substr(a + 1, b - a - 1);
}

// Tag pairs and main-line SAN; comments, variations, glyphs and move numbers dropped.
std::vector<Game> ReadGames(const char* path) {
  std::vector<Game> games;
  std::ifstream file(path);
  if (!file) {
    std::fprintf(stderr, "cannot read %s\n", path);
    return games;
  }
  bool in_moves = false;
  int comment = 0, variation = 0;
  for (std::string line; std::getline(file, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (comment == 0 && variation == 0 && !line.empty() && line[0] == '[') {
      if (in_moves || games.empty()) games.emplace_back();
      in_moves = false;
      Game& g = games.back();
      if (line.rfind("[FEN ", 0) == 0) g.fen = TagValue(line);
      if (line.rfind("[Result ", 0) == 0) g.result = TagValue(line);
      if (line.rfind("[White ", 0) == 0) g.white = TagValue(line);
      if (line.rfind("[Black ", 0) == 0) g.black = TagValue(line);
      continue;
    }
    if (games.empty()) games.emplace_back();
    in_moves = true;
    std::string word;
    auto flush = [&] {
      if (word.empty()) return;
      std::string w = word;
      word.clear();
      const size_t dot = w.find_last_of('.');
      if (dot != std::string::npos) w = w.substr(dot + 1);
      if (w.empty() || w[0] == '$' || std::isdigit(static_cast<unsigned char>(w[0])) || w == "*") return;
      games.back().moves.push_back(w);
    };
    for (char c : line) {
      if (comment) {
        if (c == '}') comment = 0;
        continue;
      }
      if (c == '{') {
        flush();
        comment = 1;
      } else if (c == '(') {
        flush();
        variation++;
      } else if (c == ')') {
        if (variation) variation--;
      } else if (variation) {
        continue;
      } else if (c == ' ' || c == '\t') {
        flush();
      } else {
        word += c;
      }
    }
    flush();
  }
  return games;
}

bool SetUp(SearchRecord* record, const std::string& fen) {
  std::istringstream in(fen.empty() ? "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -" : fen);
  std::vector<std::string> words;
  for (std::string w; words.size() < 4 && in >> w;) words.push_back(w);
  std::vector<const char*> fields;
  for (const std::string& w : words) fields.push_back(w.c_str());
  ParseFenPosition(record, static_cast<int>(fields.size()), fields.data(), 0);
  return true;
}

int BishopOverKnight(const SearchRecord* record) {
  const Bitboard pawns = record->pawn_set_both;
  if (!(pawns & files_a_c_mask) || !(pawns & files_f_h_mask)) return 0;
  const PositionRecord& pos = record->pos;
  const int w = (pos.piece_count[kWhite][kRook] || pos.piece_count[kWhite][kBishop]) ? bishop_over_knight_endgame : 0;
  const int b = (pos.piece_count[kBlack][kRook] || pos.piece_count[kBlack][kBishop]) ? bishop_over_knight_endgame : 0;
  return w - b;
}

// The bad-trade part of the material stage: unequal minor or major pieces
// with a unit difference other than 0 and 2.
int BadTrade(const PositionRecord& pos) {
  const int8_t* w = pos.piece_count[kWhite];
  const int8_t* b = pos.piece_count[kBlack];
  if (w[kKnight] + w[kBishop] == b[kKnight] + b[kBishop] && w[kRook] + 2 * w[kQueen] == b[kRook] + 2 * b[kQueen])
    return 0;
  const int u = w[0] - b[0];
  if (u == 2 || u == -2 || u == 0) return 0;
  return u > 0 ? bad_trade_bonus : -bad_trade_bonus;
}

// The stages of the position at ply 1 as the full evaluation adds them.
// False for a pawnless ending, which has no stages.
bool Rows(SearchRecord* record, int wtm, int* row) {
  record->ply_status[1] = record->ply_status[0];
  record->pawn_entry.key = ~uint64_t{0};
  const int total_mover = StaticEval(record, wtm, -kFullWindow, kFullWindow, 1);
  const int total = wtm ? total_mover : -total_mover;
  if (record->pawn_set_both == 0) return false;
  const PositionRecord& pos = record->pos;
  const int units = pos.piece_count[kWhite][0] + pos.piece_count[kBlack][0];
  const PawnHashEntry& entry = record->pawn_entry;
  std::memset(row, 0, sizeof(int) * kRowCount);
  row[kPieceValues] = pos.material_evaluation;
  row[kBadTrade] = BadTrade(pos);
  row[kMaterialAdjust] =
      ScoreMaterial(record, wtm) - (wtm ? wtm_bonus : -wtm_bonus) - pos.material_evaluation - row[kBadTrade];
  row[kPawnStructure] = entry.score;
  row[kPawnPhase] = ((62 - units) * 5 * (entry.endgame_term - 64)) / 62;
  if (entry.passed_files[kBlack] || entry.passed_files[kWhite] || entry.outside_flags) {
    row[kPassed] = ScorePassedPawns(record);
    if (PawnRaceApplies(record)) row[kRace] = ScorePawnRace(record, wtm);
  }
  row[kDevelopment] = ScoreDevelopment(record, 1);
  row[kBishopOverKnight] = BishopOverKnight(record);
  row[kUndeveloped] = ScoreUndevelopedPieces(record) - row[kBishopOverKnight];
  record->tropism[kBlack] = record->tropism[kWhite] = 0;
  row[kKnights] = ScoreKnights(record);
  row[kBishops] = ScoreBishops(record);
  row[kRooks] = ScoreRooks(record);
  row[kQueens] = ScoreQueens(record);
  row[kKings] = ScoreKings(record, 1);
  row[kMobility] = ScoreMobility(record);
  int sum = 0;
  for (int r = 0; r < kFinalSteps; r++) sum += row[r];
  row[kFinalSteps] = total - sum - (wtm ? wtm_bonus : -wtm_bonus);
  return true;
}

double ResultOf(const std::string& r) {
  if (r == "1-0") return 1;
  if (r == "0-1") return 0;
  if (r == "1/2-1/2") return 0.5;
  return -1;
}

// Plays the game's moves from its start, calling visit(ply, side, move)
// before each move is made; stops at the first move it cannot read.
template <typename Visit>
void Replay(SearchRecord* record, const Game& g, Visit visit) {
  SetUp(record, g.fen);
  int side = game_wtm;
  for (size_t i = 0; i < g.moves.size(); i++) {
    std::string text = g.moves[i];
    const Move move = ParseSanMove(record, text.data(), 0, side, 1, 0);
    if (move == 0) break;
    visit(static_cast<int>(i), side, move);
    game_wtm = side;
    ApplyMove(record, 0, move, side);
    record->ply_status[0] = record->ply_status[1];
    for (int8_t& castle : record->ply_status[0].castle)
      if (castle < 0) castle = 0;
    side ^= 1;
    game_wtm = side;
  }
}

void Collect(const std::vector<Game>& games, int from_ply, const std::string& engine, int first_game,
             std::vector<Sample>* out) {
  SearchRecord* record = RootRecord();
  for (size_t gi = 0; gi < games.size(); gi++) {
    const Game& g = games[gi];
    const double result = ResultOf(g.result);
    if (result < 0) continue;
    double colour = 0;
    if (!engine.empty()) {
      if (g.white.find(engine) != std::string::npos) colour = 1;
      else if (g.black.find(engine) != std::string::npos) colour = -1;
    }
    Replay(record, g, [&](int ply, int side, Move move) {
      const bool quiet = !IsSquareAttackedBy(record, record->pos.king_square[side], side ^ 1) && Captured(move) == 0;
      if (ply < from_ply || !quiet) return;
      Sample sample{};
      sample.game = first_game + static_cast<int>(gi);
      sample.colour = colour;
      sample.result = result;
      if (Rows(record, side, sample.row)) {
        sample.endgame = record->endgame;
        sample.queens = (record->pos.bitboards[kWhite][kQueen] | record->pos.bitboards[kBlack][kQueen]) != 0;
        out->push_back(sample);
      }
    });
  }
}

// Solves a x = b in place (Gaussian elimination with partial pivoting); false when singular.
bool Solve(std::vector<std::vector<double>>& a, std::vector<double>& b, std::vector<double>* x) {
  const int n = static_cast<int>(b.size());
  for (int c = 0; c < n; c++) {
    int p = c;
    for (int r = c + 1; r < n; r++)
      if (std::fabs(a[r][c]) > std::fabs(a[p][c])) p = r;
    if (std::fabs(a[p][c]) < 1e-12) return false;
    std::swap(a[p], a[c]);
    std::swap(b[p], b[c]);
    for (int r = c + 1; r < n; r++) {
      const double f = a[r][c] / a[c][c];
      for (int k = c; k < n; k++) a[r][k] -= f * a[c][k];
      b[r] -= f * b[c];
    }
  }
  x->assign(n, 0);
  for (int c = n - 1; c >= 0; c--) {
    double v = b[c];
    for (int k = c + 1; k < n; k++) v -= a[c][k] * (*x)[k];
    (*x)[c] = v / a[c][c];
  }
  return true;
}

// Logistic fit of the results on an intercept and the given columns (each
// in pawns); weights per column, empty on failure.
std::vector<double> Fit(const std::vector<const Sample*>& samples, const std::vector<int>& columns, bool colour) {
  const int k = 1 + static_cast<int>(columns.size()) + (colour ? 1 : 0);
  std::vector<double> w(k, 0), x(k);
  for (int iteration = 0; iteration < 25; iteration++) {
    std::vector<std::vector<double>> h(k, std::vector<double>(k, 0));
    std::vector<double> g(k, 0);
    for (const Sample* s : samples) {
      x[0] = 1;
      for (size_t c = 0; c < columns.size(); c++) x[1 + c] = s->row[columns[c]] / 100.0;
      if (colour) x[k - 1] = s->colour;
      double z = 0;
      for (int i = 0; i < k; i++) z += w[i] * x[i];
      const double p = 1 / (1 + std::exp(-z));
      const double v = p * (1 - p) + 1e-9;
      for (int i = 0; i < k; i++) {
        g[i] += (s->result - p) * x[i];
        for (int j = 0; j < k; j++) h[i][j] += v * x[i] * x[j];
      }
    }
    for (int i = 0; i < k; i++) h[i][i] += 1e-6;  // keeps a constant column solvable
    std::vector<double> step;
    if (!Solve(h, g, &step)) return {};
    double change = 0;
    for (int i = 0; i < k; i++) {
      w[i] += step[i];
      change = std::max(change, std::fabs(step[i]));
    }
    if (change < 1e-7) break;
  }
  return std::vector<double>(w.begin() + 1, w.begin() + 1 + static_cast<int>(columns.size()));
}

// Worth of one centipawn of each term in centipawns of piece value, from a
// fit whose first column is the piece values.
std::vector<double> Worths(const std::vector<const Sample*>& samples, const std::vector<int>& terms, bool colour) {
  std::vector<int> columns = {kPieceValues};
  columns.insert(columns.end(), terms.begin(), terms.end());
  const std::vector<double> w = Fit(samples, columns, colour);
  if (w.empty() || w[0] <= 0) return {};
  std::vector<double> worth;
  for (size_t i = 1; i < w.size(); i++) worth.push_back(w[i] / w[0]);
  return worth;
}

// Positions of whole games drawn with replacement.
std::vector<const Sample*> Resample(const std::vector<std::vector<const Sample*>>& by_game, std::mt19937* rng) {
  std::vector<const Sample*> out;
  std::uniform_int_distribution<size_t> pick(0, by_game.size() - 1);
  for (size_t i = 0; i < by_game.size(); i++) {
    const auto& g = by_game[pick(*rng)];
    out.insert(out.end(), g.begin(), g.end());
  }
  return out;
}

struct Interval {
  double low, high;
};

Interval Percentiles(std::vector<double> v) {
  if (v.size() < 10) return {NAN, NAN};
  std::sort(v.begin(), v.end());
  return {v[v.size() * 25 / 1000], v[v.size() * 975 / 1000]};
}


// A mailbox with the colours exchanged (ranks mirrored, men recoloured) or
// mirrored left to right.
void Twin(const int8_t* board, bool flip, int8_t* twin) {
  for (int s = 0; s < 64; s++) twin[s] = flip ? static_cast<int8_t>(-board[s ^ 56]) : board[s ^ 7];
}

// Evaluates a mailbox on the scratch record, castling rights and en passant
// dropped (the twins could not keep them); the stage rows into `row`.
int EvaluateBoard(SearchRecord* record, const int8_t* board, int wtm, int fifty, int* row) {
  std::memcpy(record->pos.board, board, 64);
  record->ply_status[0] = PlyStatus{};
  record->ply_status[0].fifty_count = static_cast<uint8_t>(fifty);
  RebuildPositionState(record);
  game_wtm = wtm;
  record->ply_status[1] = record->ply_status[0];
  record->pawn_entry.key = ~uint64_t{0};
  const int score = StaticEval(record, wtm, -kFullWindow, kFullWindow, 1);
  if (!Rows(record, wtm, row)) std::memset(row, 0, sizeof(int) * kRowCount);
  return score;
}

std::string BoardText(const int8_t* board, int wtm) {
  std::string text;
  for (int rank = 7; rank >= 0; rank--) {
    int empty = 0;
    for (int file = 0; file < 8; file++) {
      const int code = board[rank * 8 + file];
      if (code == 0) {
        empty++;
        continue;
      }
      if (empty) text += static_cast<char>('0' + empty);
      empty = 0;
      text += static_cast<char>("PNBRQK"[(code > 0 ? code : -code) - 1] + (code < 0 ? 'a' - 'A' : 0));
    }
    if (empty) text += static_cast<char>('0' + empty);
    if (rank) text += '/';
  }
  return text + (wtm ? " w - -" : " b - -");
}

void PrintRows(const char* label, const int* row) {
  std::printf("  %-8s", label);
  for (int r = 0; r < kRowCount; r++)
    if (row[r]) std::printf(" %s %d,", kRowNames[r], row[r]);
  std::printf("\n");
}

// Positions whose colour-exchanged or mirrored twin scores differently; returns their count.
int CheckSymmetry(const std::vector<Game>& games, int* positions) {
  SearchRecord* record = RootRecord();
  SearchRecord* scratch = new SearchRecord();
  int mismatches = 0;
  for (const Game& g : games) {
    Replay(record, g, [&](int, int side, Move) {
      int8_t board[64], twin[64];
      std::memcpy(board, record->pos.board, 64);
      const int fifty = record->ply_status[0].fifty_count;
      int rows[2][kRowCount];
      const int score = EvaluateBoard(scratch, board, side, fifty, rows[0]);
      for (int flip = 1; flip >= 0; flip--) {
        Twin(board, flip != 0, twin);
        const int twin_side = flip ? side ^ 1 : side;
        const int other = EvaluateBoard(scratch, twin, twin_side, fifty, rows[1]);
        (*positions)++;
        if (other == score || ++mismatches > 20) continue;
        std::printf("%s: %d, %s twin %s: %d\n", BoardText(board, side).c_str(), score, flip ? "colour" : "mirror",
                    BoardText(twin, twin_side).c_str(), other);
        PrintRows("as set", rows[0]);
        PrintRows("twin", rows[1]);
      }
      game_wtm = side;
    });
  }
  delete scratch;
  return mismatches;
}

}  // namespace

int main(int argc, char** argv) {
  int from_ply = 16;
  std::string engine, phase = "all";
  bool symmetry = false;
  std::vector<const char*> files;
  for (int i = 1; i < argc; i++) {
    if (!std::strcmp(argv[i], "--from") && i + 1 < argc) from_ply = std::atoi(argv[++i]);
    else if (!std::strcmp(argv[i], "--engine") && i + 1 < argc) engine = argv[++i];
    else if (!std::strcmp(argv[i], "--phase") && i + 1 < argc) phase = argv[++i];
    else if (!std::strcmp(argv[i], "--symmetry")) symmetry = true;
    else files.push_back(argv[i]);
  }
  if (files.empty()) {
    std::printf("usage: eval_correlation [--from PLY] [--engine NAME] [--phase all|middle|end|end-queens|end-no-queens] FILE.pgn...\n");
    return 2;
  }
  StartupWithoutFiles();
  AllocatePawnHashTable(0);
  if (symmetry) {
    int positions = 0, mismatches = 0;
    for (const char* f : files) mismatches += CheckSymmetry(ReadGames(f), &positions);
    std::printf("%d twins of %d differ\n", mismatches, positions);
    return mismatches ? 1 : 0;
  }
  std::vector<Sample> samples;
  int game_count = 0;
  for (const char* f : files) {
    const std::vector<Game> games = ReadGames(f);
    Collect(games, from_ply, engine, game_count, &samples);
    game_count += static_cast<int>(games.size());
  }
  std::vector<const Sample*> kept;
  for (const Sample& s : samples)
    if (phase == "all" || (phase == "middle" && !s.endgame) || (phase == "end" && s.endgame) ||
        (phase == "end-queens" && s.endgame && s.queens) || (phase == "end-no-queens" && s.endgame && !s.queens))
      kept.push_back(&s);
  std::vector<std::vector<const Sample*>> by_game(game_count);
  for (const Sample* s : kept) by_game[s->game].push_back(s);
  std::erase_if(by_game, [](const auto& g) { return g.empty(); });
  const bool colour = !engine.empty();
  std::printf("games %zu, positions %zu (from ply %d, phase %s%s%s)\n", by_game.size(), kept.size(), from_ply,
              phase.c_str(), colour ? ", engine colour in the fit: " : "", engine.c_str());
  if (by_game.size() < 2) return 1;

  std::vector<int> terms;
  for (int r = kMaterialAdjust; r < kRowCount; r++) terms.push_back(r);
  std::vector<double> alone(terms.size()), sd(terms.size());
  std::vector<std::vector<double>> alone_boot(terms.size()), joint_boot(terms.size());
  for (size_t t = 0; t < terms.size(); t++) {
    const std::vector<double> w = Worths(kept, {terms[t]}, colour);
    alone[t] = w.empty() ? NAN : w[0];
    double sum = 0, sum2 = 0;
    for (const Sample* s : kept) {
      sum += s->row[terms[t]];
      sum2 += double(s->row[terms[t]]) * s->row[terms[t]];
    }
    const double mean = sum / kept.size();
    sd[t] = std::sqrt(std::max(0.0, sum2 / kept.size() - mean * mean));
  }
  // Constant columns cannot enter the joint fit.
  std::vector<int> varying;
  for (size_t t = 0; t < terms.size(); t++)
    if (sd[t] > 0) varying.push_back(terms[t]);
  const std::vector<double> joint_varying = Worths(kept, varying, colour);
  std::mt19937 rng(12345);
  constexpr int kResamples = 200;
  for (int b = 0; b < kResamples; b++) {
    const std::vector<const Sample*> sample = Resample(by_game, &rng);
    for (size_t t = 0; t < terms.size(); t++) {
      if (sd[t] == 0) continue;
      const std::vector<double> w = Worths(sample, {terms[t]}, colour);
      if (!w.empty()) alone_boot[t].push_back(w[0]);
    }
    const std::vector<double> j = Worths(sample, varying, colour);
    if (j.size() == varying.size())
      for (size_t v = 0; v < varying.size(); v++)
        for (size_t t = 0; t < terms.size(); t++)
          if (terms[t] == varying[v]) joint_boot[t].push_back(j[v]);
  }
  std::printf("%-16s %8s   %-17s %8s   %-17s\n", "term", "sd", "alone [95%]", "joint", "[95%]");
  for (size_t t = 0; t < terms.size(); t++) {
    double joint = NAN;
    for (size_t v = 0; v < varying.size(); v++)
      if (varying[v] == terms[t] && v < joint_varying.size()) joint = joint_varying[v];
    const Interval a = Percentiles(alone_boot[t]), j = Percentiles(joint_boot[t]);
    std::printf("%-16s %8.1f %7.2f [%5.2f %5.2f] %8.2f [%5.2f %5.2f]%s\n", kRowNames[terms[t]], sd[t], alone[t], a.low,
                a.high, joint, j.low, j.high, (a.high < 0 || j.high < 0) ? "  <- below zero" : "");
  }
  return 0;
}
