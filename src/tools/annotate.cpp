#include "tools/annotate.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/input.h"
#include "base/output.h"
#include "base/text_forms.h"
#include "board/fen.h"
#include "board/san_read.h"
#include "board/san_write.h"
#include "control/iterate.h"
#include "control/root_moves.h"
#include "control/variation.h"
#include "eval/terms.h"
#include "game/game_clock.h"
#include "platform/files.h"
#include "records/globals.h"
#include "records/search_record.h"
#include "records/shared.h"
#include "search/tt.h"
#include "tools/annotate_writers.h"
#include "tools/pgn_read.h"
#include "tools/pgn_write.h"
#include "tools/variation_text.h"

namespace {

constexpr int kArgumentCount = 6;  // the command word and five arguments
constexpr int kDefaultLastMove = 999;
constexpr int kUnknownValue = -999999;
constexpr int kAnnotateBoth = 2;
constexpr int kTagCount = 9;  // the PGN tag texts, Event to Result
// Seconds beyond this would overflow the three-times longer searches.
constexpr long kMaxSeconds = 7000000;

enum class OutputForm { kPgn, kHtml, kLatex };

struct AnnotateArgs {
  OutputForm form = OutputForm::kPgn;
  const char* line_suffix = "";
  std::string input_path;
  std::string output_path;
  std::string colour_text;  // "w", "b", "wb", "bw" (or a wrong one of one or two characters)
  std::string player_name;  // three characters or more
  int first_move = 1;
  int last_move = kDefaultLastMove;
  int margin = 0;  // centipawns
  int search_time = 0;
  int alternative_time = 0;
  int nmoves = 1;
  bool Html() const { return form == OutputForm::kHtml; }
  bool Latex() const { return form == OutputForm::kLatex; }
};

// The searches of one analysed position.
struct Alternatives {
  int values[kMaxAlternatives];
  PvLine lines[kMaxAlternatives];
  int count = 0;
  int played_value = kUnknownValue;
  PvLine played_line{};
  bool played_seen = false;
};

// What a running annotation changes and gives back at its end. Pondering
// stays off after it, and a fixed time per move is gone.
struct SavedSettings {
  int depth_limit;
  int swindle;
};

// The current game, kept while the annotation replays other games on the
// same records and files.
struct GameSnapshot {
  PositionRecord position;
  PlyStatus status[2];
  uint64_t repetition_list[2][kRepetitionCapacity];
  int32_t repetition_count[2];
  PositionRecord position_copy;
  int32_t move_number;
  int32_t wtm;
  int32_t game_over;
  int32_t moves_since_book;
  int32_t last_mate_value;
  char initial_position[kInitialPositionSize];
  char tags[kTagCount][kTagSize];
  std::string history;  // the bytes of the game-record file
};

char* const kTagFields[kTagCount] = {pgn_event, pgn_site, pgn_date, pgn_round, pgn_white,
                             pgn_white_elo, pgn_black, pgn_black_elo, pgn_result};

std::string ReadWholeFile(FILE* file) {
  std::string bytes;
  if (file == nullptr) return bytes;
  std::fflush(file);
  std::fseek(file, 0, SEEK_SET);
  char chunk[4096];
  for (size_t got; (got = std::fread(chunk, 1, sizeof chunk, file)) > 0;) bytes.append(chunk, got);
  return bytes;
}

void SaveGame(const SearchRecord* root, GameSnapshot* game) {
  game->position = root->pos;
  game->status[0] = root->ply_status[0];
  game->status[1] = root->ply_status[1];
  std::memcpy(game->repetition_list, root->repetition_list, sizeof game->repetition_list);
  game->repetition_count[0] = root->repetition_count[0];
  game->repetition_count[1] = root->repetition_count[1];
  game->position_copy = position_copy;
  game->move_number = shared->move_number;
  game->wtm = game_wtm;
  game->game_over = game_over;
  game->moves_since_book = shared->moves_since_book;
  game->last_mate_value = last_mate_value;
  std::memcpy(game->initial_position, initial_position, kInitialPositionSize);
  for (int i = 0; i < kTagCount; i++) std::memcpy(game->tags[i], kTagFields[i], kTagSize);
  game->history = ReadWholeFile(history_file);
}

// Records beyond the saved bytes (a pass a FEN tag wrote into an empty file)
// lie past the game's length, where no reader looks.
void RestoreGame(SearchRecord* root, const GameSnapshot& game) {
  root->pos = game.position;
  root->ply_status[0] = game.status[0];
  root->ply_status[1] = game.status[1];
  std::memcpy(root->repetition_list, game.repetition_list, sizeof game.repetition_list);
  root->repetition_count[0] = game.repetition_count[0];
  root->repetition_count[1] = game.repetition_count[1];
  position_copy = game.position_copy;
  shared->move_number = game.move_number;
  game_wtm = game.wtm;
  game_over = game.game_over;
  shared->moves_since_book = game.moves_since_book;
  last_mate_value = game.last_mate_value;
  std::memcpy(initial_position, game.initial_position, kInitialPositionSize);
  for (int i = 0; i < kTagCount; i++) std::memcpy(kTagFields[i], game.tags[i], kTagSize);
  if (history_file != nullptr) {
    std::fseek(history_file, 0, SEEK_SET);
    std::fwrite(game.history.data(), 1, game.history.size(), history_file);
    std::fflush(history_file);
  }
}

std::vector<std::string> SplitWords(const char* line) {
  std::vector<std::string> words;
  const char* p = line;
  for (;;) {
    p += std::strspn(p, " \t;");
    if (*p == '\0') break;
    size_t length = std::strcspn(p, " \t;");
    words.emplace_back(p, length);
    p += length;
  }
  return words;
}

int SecondsArgument(const std::string& word) {
  long seconds = std::strtol(word.c_str(), nullptr, 10);
  return static_cast<int>(std::clamp(seconds, 0L, kMaxSeconds));
}

// Reads the command's words; false (after the usage line) when too few.
bool ReadArguments(const char* line, AnnotateArgs* args) {
  const std::vector<std::string> words = SplitWords(line);
  if (!words.empty() && words[0] == "annotateh") {
    args->form = OutputForm::kHtml;
    args->line_suffix = "<br>";
  } else if (!words.empty() && words[0] == "annotatet") {
    args->form = OutputForm::kLatex;
    args->line_suffix = "\\\\";
  }
  if (static_cast<int>(words.size()) < kArgumentCount) {
    PrintConsole("usage: annotate <file> <color> <moves> <margin> <time> [nmoves]\n");
    FlushConsole();
    return false;
  }
  args->input_path = words[1];
  static constexpr const char* kExtensions[] = {".can", ".html", ".tex"};
  args->output_path = args->input_path + kExtensions[static_cast<int>(args->form)];
  if (words[2].size() <= 2) args->colour_text = words[2];
  else args->player_name = words[2];
  const char* moves = words[3].c_str();
  if (std::strchr(moves, '-') != nullptr) {
    std::sscanf(moves, "%d-%d", &args->first_move, &args->last_move);
  } else {
    std::sscanf(moves, "%d", &args->first_move);
    args->last_move = kDefaultLastMove;
  }
  const double pawns = std::atof(words[4].c_str());
  const double centipawns = std::clamp(pawns * pawn_value, -1e6, 1e6);
  args->margin = static_cast<int>(std::lround(centipawns));
  const int seconds = SecondsArgument(words[5]);
  args->search_time = 100 * seconds;
  args->alternative_time = 300 * seconds;
  if (words.size() > static_cast<size_t>(kArgumentCount)) {
    long nmoves = std::strtol(words[6].c_str(), nullptr, 10);
    if (nmoves > kMaxAlternatives || nmoves < -kMaxAlternatives) {
      nmoves = nmoves > 0 ? kMaxAlternatives : -kMaxAlternatives;
      PrintMasked(PRINT_ALWAYS, "at most %d moves are searched at one position, nmoves set to %ld.\n",
                  kMaxAlternatives, nmoves);
    }
    args->nmoves = static_cast<int>(nmoves);
  }
  return true;
}

// The first move of a line, 0 for an empty line.
Move FirstMove(const PvLine& line) { return line.pathl > 0 ? line.path[1] : 0; }

void ClearLine(PvLine* line) {
  line->pathl = 0;
  line->depth = 0;
}

// Drops the first root-list entry that holds `move`.
void RemoveRootMove(Move move) {
  const int count = shared->root_count;
  for (int i = 0; i < count; i++) {
    if (shared->root_list[i].move != move) continue;
    for (int j = i; j + 1 < count; j++) {
      shared->root_list[j].nodes = static_cast<uint64_t>(shared->root_list[j + 1].nodes);
      shared->root_list[j].move = static_cast<Move>(shared->root_list[j + 1].move);
      shared->root_list[j].status = static_cast<int32_t>(shared->root_list[j + 1].status);
    }
    shared->root_count = count - 1;
    return;
  }
}

// One search of the position before the move, from clean tables.
int SearchRoot(SearchRecord* root, int wtm, int root_ready) {
  root->ply_status[1] = root->ply_status[0];
  WipeHashTables();
  const int value = IterativeDeepening(wtm, SearchAnnotate, root_ready);
  root->ply_status[1] = root->ply_status[0];
  return value;
}

// The state of one run of the command.
struct AnnotationRun {
  const AnnotateArgs* args;
  FILE* in;
  FILE* out;
  SearchRecord* root;
  int kind = PgnEndOfFile;     // the last token's kind; its text is in command_line
  bool token_pending = false;  // the last token begins the next game
  bool skip_to_tags = false;   // the game ended on an illegal move
  bool stop = false;           // a colour or player-name error ends the command
  bool games_written = false;
  bool mainline_open = false;  // LaTeX: a game's mainline environment is open
  int side = 1;                // side to move in the game
  int annotate_side = kAnnotateBoth;
  bool line_ended = false;     // the current White move's line was ended early
  // Depth bound of the later searches at a position: the depth the first
  // search of the last analysed position reached; before any such search,
  // only the user's own bound.
  int first_search_depth = 0;
  SavedSettings saved{};
  Alternatives alt;
};

std::string TagText(const AnnotationRun& run, const char* text) {
  if (run.args->Html()) return HtmlEscaped(text);
  if (run.args->Latex()) return LatexEscaped(text);
  return text;
}

// Move text as the output form takes it: LaTeX reads the mate sign "#" as a
// macro character.
std::string MoveText(const AnnotationRun& run, const char* text) {
  if (run.args->Latex()) return LatexEscaped(text);
  return text;
}

void StartGame(AnnotationRun& run) {
  ponder_move = 0;
  ClearLine(&previous_pv);
  ClearLine(&run.root->pv[0]);
  ClearLine(&run.alt.played_line);
  SetupStartPosition(run.root);
  run.root->ply_status[1] = run.root->ply_status[0];
  shared->move_number = 1;
  if (run.skip_to_tags) {
    while (run.kind != PgnTagLine && run.kind != PgnEndOfFile) run.kind = ReadPgnToken(run.in, PgnMainLine);
    run.skip_to_tags = false;
  }
  if (!run.token_pending) {
    do {
      run.kind = ReadPgnToken(run.in, PgnMainLine);
    } while (run.kind == PgnTagLine);
  }
  run.token_pending = false;
  // A FEN tag has set up its position and side to move.
  run.side = game_wtm;
  // A game that Black begins has its first move on a numbered line.
  run.line_ended = run.side == 0;
}

void WriteSettingsLines(const AnnotationRun& run, const char* open, const char* close) {
  const AnnotateArgs& args = *run.args;
  const char* suffix = args.line_suffix;
  if (!args.player_name.empty()) {
    std::fprintf(run.out, "%sannotating for player %s%s%s\n", open, TagText(run, args.player_name.c_str()).c_str(),
                 close, suffix);
  } else if (args.colour_text == "bw" || args.colour_text == "wb") {
    std::fprintf(run.out, "%sannotating both black and white moves.%s%s\n", open, close, suffix);
  } else if (args.colour_text.find('b') != std::string::npos) {
    std::fprintf(run.out, "%sannotating only black moves.%s%s\n", open, close, suffix);
  } else if (args.colour_text.find('w') != std::string::npos) {
    std::fprintf(run.out, "%sannotating only white moves.%s%s\n", open, close, suffix);
  }
  std::fprintf(run.out, "%susing a scoring margin of %s pawns.%s%s\n", open, FormatScoreCompact(args.margin, 1),
               close, suffix);
}

void WriteLatexHeader(AnnotationRun& run) {
  FILE* out = run.out;
  const char* suffix = run.args->line_suffix;
  // Games after the first begin a paragraph of their own.
  if (run.games_written) std::fprintf(out, "\n\n");
  std::fprintf(out, "\\textbf{\\sc %s %s -- %s %s}%s\n", TagText(run, pgn_white).c_str(),
               TagText(run, pgn_white_elo).c_str(), TagText(run, pgn_black).c_str(),
               TagText(run, pgn_black_elo).c_str(), suffix);
  std::fprintf(out, "{\\em %s, %s}%s\n", TagText(run, pgn_site).c_str(), TagText(run, pgn_date).c_str(), suffix);
  std::fprintf(out, "{\\small %s, Round: %s}%s\n", TagText(run, pgn_event).c_str(), TagText(run, pgn_round).c_str(),
               suffix);
  std::fprintf(out, "\\begin{mainline}{%s}{Tolvar v%s}\n", TagText(run, pgn_result).c_str(), version);
  run.mainline_open = true;
}

void WriteHeader(AnnotationRun& run) {
  FILE* out = run.out;
  const char* suffix = run.args->line_suffix;
  if (run.args->Latex()) {
    WriteLatexHeader(run);
    run.games_written = true;
    return;
  }
  static constexpr const char* kTagNames[kTagCount] = {"Event", "Site", "Date", "Round", "White",
                                               "WhiteElo", "Black", "BlackElo", "Result"};
  for (int i = 0; i < kTagCount; i++)
    std::fprintf(out, "[%s \"%s\"]%s\n", kTagNames[i], TagText(run, kTagFields[i]).c_str(), suffix);
  std::fprintf(out, "[Annotator \"Tolvar v%s\"]%s\n", version, suffix);
  // A game from a set-up position names it, so that a reader can replay it.
  if (initial_position[0] != '\0') {
    std::fprintf(out, "[SetUp \"1\"]%s\n", suffix);
    std::fprintf(out, "[FEN \"%s\"]%s\n", PgnFenText(initial_position).c_str(), suffix);
  }
  WriteSettingsLines(run, "{", "}");
  std::fprintf(out, "{search time limit is %s}%s\n%s\n", FormatTimeCompact(run.args->search_time), suffix, suffix);
  run.games_written = true;
}

// Whose moves the game's annotation covers; false (with the message) when
// the colour or the player name selects nobody.
bool DecideSide(AnnotationRun& run) {
  const AnnotateArgs& args = *run.args;
  if (!args.player_name.empty()) {
    const char* name = args.player_name.c_str();
    if (std::strstr(pgn_white, name) != nullptr) {
      run.annotate_side = 1;
    } else if (std::strstr(pgn_black, name) != nullptr) {
      run.annotate_side = 0;
    } else {
      PrintMasked(PRINT_ALWAYS, "Player name doesn't match any PGN name tag, retry\n");
      run.stop = true;
    }
  } else if (args.colour_text == "w") {
    run.annotate_side = 1;
  } else if (args.colour_text == "b") {
    run.annotate_side = 0;
  } else if (args.colour_text == "wb" || args.colour_text == "bw") {
    run.annotate_side = kAnnotateBoth;
  } else {
    PrintMasked(PRINT_ALWAYS, "invalid color specification, retry\n");
    run.stop = true;
  }
  return !run.stop;
}

void EndWhiteLine(AnnotationRun& run) {
  std::fprintf(run.out, "%s\n", run.args->line_suffix);
  run.line_ended = true;
}

// One written line: depth and score, the moves, the evaluation mark.
void WriteLine(AnnotationRun& run, int depth, int value, const PvLine& line) {
  const AnnotateArgs& args = *run.args;
  const char* score = FormatScoreCompact(value, run.side);
  if (args.Latex()) std::fprintf(run.out, "   \\begin{variation}\\{%d:%s\\}", depth, score);
  else std::fprintf(run.out, "                ({%d:%s}", depth, score);
  std::fprintf(run.out, " %s", MoveText(run, FormatVariationText(run.root, run.side, line)).c_str());
  const char* symbol = ScoreToAnnotationSymbol(value, run.side, args.Html(), args.Latex());
  if (args.Latex()) std::fprintf(run.out, " %s\n   \\end{variation}\n", symbol);
  else std::fprintf(run.out, " %s)%s\n", symbol, args.line_suffix);
}

// Searches of the best remaining move, each without the moves found before.
// Returns how many searches ran.
int SearchAlternatives(AnnotationRun& run, Move played) {
  const AnnotateArgs& args = *run.args;
  Alternatives& alt = run.alt;
  const int limit = std::abs(args.nmoves);
  int searches = 0;
  while (shared->root_count > 0) {
    PrintMasked(PRINT_ALWAYS, "\n              Searching all legal moves.");
    PrintMasked(PRINT_ALWAYS, "----------------------------------\n");
    const int value = SearchRoot(run.root, run.side, 1);
    searches++;
    const PvLine& line = run.root->pv[0];
    alt.values[alt.count] = value;
    if (FirstMove(line) == played) {
      alt.played_value = value;
      alt.played_line = line;
      alt.played_seen = true;
    }
    alt.lines[alt.count] = line;
    RemoveRootMove(FirstMove(line));
    if (shared->root_count == 0) {
      alt.count++;
      break;
    }
    if (args.margin >= 0 && args.nmoves > 0 && value < alt.played_value + args.margin) break;
    alt.count++;
    if (alt.count >= limit) break;
    shared->search_time_limit = args.alternative_time;
    search_depth_limit = alt.lines[0].depth;
  }
  shared->search_time_limit = args.search_time;
  search_depth_limit = run.saved.depth_limit;
  return searches;
}

void SearchPlayedMove(AnnotationRun& run, Move played) {
  const AnnotateArgs& args = *run.args;
  PrintMasked(PRINT_ALWAYS, "\n              Searching only the move played in game.");
  PrintMasked(PRINT_ALWAYS, "--------------------\n");
  search_move = played;
  shared->root_list[0].move = played;
  shared->root_list[0].nodes = 0;
  shared->root_list[0].status = 0;
  shared->root_count = 1;
  search_depth_limit = run.first_search_depth;
  shared->search_time_limit =
      run.first_search_depth == run.saved.depth_limit ? args.search_time : args.alternative_time;
  run.alt.played_value = SearchRoot(run.root, run.side, 1);
  run.alt.played_line = run.root->pv[0];
  search_move = 0;
  search_depth_limit = run.saved.depth_limit;
  shared->search_time_limit = args.search_time;
}

// The variations are written when the move played was searched deep enough
// and the engine's best move beats it by more than the margin; with a margin
// of 0 or more and one search a move that the engine agrees with gets none.
bool VariationsWanted(const AnnotationRun& run) {
  const Alternatives& alt = run.alt;
  const PvLine& played = alt.played_line;
  if (played.depth <= 1 || played.pathl == 0 || alt.count == 0) return false;
  if (alt.values[0] <= alt.played_value + run.args->margin) return false;
  return !(FirstMove(alt.lines[0]) == FirstMove(played) && run.args->margin >= 0 && run.args->nmoves == 1);
}

void WriteVariations(AnnotationRun& run, Move played) {
  const Alternatives& alt = run.alt;
  if (run.side) EndWhiteLine(run);
  if (run.args->Html()) WriteHtmlDiagram(run.root->pos, run.side, run.out);
  if (run.args->Latex()) WriteLatexDiagram(run.root->pos, run.side, run.out);
  WriteLine(run, alt.played_line.depth, alt.played_value, alt.played_line);
  for (int j = 0; j < alt.count; j++)
    if (FirstMove(alt.lines[j]) != played) WriteLine(run, alt.lines[j].depth, alt.values[j], alt.lines[j]);
  if (run.args->Html()) std::fprintf(run.out, "<br>\n");
}

void AnalyseMove(AnnotationRun& run, Move played) {
  Alternatives& alt = run.alt;
  shared->thinking = 1;
  ClearLine(&previous_pv);
  BuildRootMoves(run.side);
  search_depth_limit = run.saved.depth_limit;
  shared->search_time_limit = run.args->search_time;
  alt.played_value = kUnknownValue;
  alt.played_seen = false;
  alt.count = 0;
  ClearLine(&alt.played_line);
  const int searches = run.args->nmoves != 0 ? SearchAlternatives(run, played) : 0;
  run.first_search_depth = searches > 0 ? alt.lines[0].depth : run.saved.depth_limit;
  if (!alt.played_seen) SearchPlayedMove(run, played);
  shared->thinking = 0;
  if (VariationsWanted(run)) WriteVariations(run, played);
}

// The line of a suggested move, without move numbers; a null move is
// written "null" and passes the turn, a move that is not legal where it
// stands ends the line.
void WriteSuggestedMoves(AnnotationRun& run, const PvLine& line) {
  int made = 0;
  int mover = run.side;
  const int length = std::min<int>(line.pathl, kMaxPly - 1);
  for (int ply = 1; ply <= length; ply++) {
    const Move move = line.path[ply];
    if (!LineMoveAllowed(run.root, ply, mover, move)) break;
    std::fprintf(run.out, " %s", MoveText(run, MoveToSan(run.root, ply, mover, move)).c_str());
    MakeLineMove(run.root, ply, move, mover);
    made = ply;
    mover ^= 1;
  }
  for (int ply = made; ply >= 1; ply--) {
    mover ^= 1;
    UnmakeLineMove(run.root, ply, line.path[ply], mover);
  }
}

void SearchSuggestion(AnnotationRun& run, Move suggestion) {
  const AnnotateArgs& args = *run.args;
  shared->thinking = 1;
  PrintMasked(PRINT_ALWAYS, "\n              Searching only the move suggested.");
  PrintMasked(PRINT_ALWAYS, "--------------------\n");
  search_move = suggestion;
  shared->search_time_limit = args.alternative_time;
  search_depth_limit = run.first_search_depth;
  const int value = SearchRoot(run.root, run.side, 0);
  shared->search_time_limit = args.search_time;
  search_depth_limit = run.saved.depth_limit;
  search_move = 0;
  shared->thinking = 0;

  const PvLine line = run.root->pv[0];
  if (line.depth <= 1 || line.pathl == 0) return;
  if (run.side && !run.line_ended) EndWhiteLine(run);
  std::fprintf(run.out, "                ({suggested %d:%s}", line.depth, FormatScoreCompact(value, run.side));
  WriteSuggestedMoves(run, line);
  std::fprintf(run.out, " %s)%s\n", ScoreToAnnotationSymbol(value, run.side, args.Html(), args.Latex()),
               args.line_suffix);
}

// The moves of comments and variations that follow the move played, each
// searched in the position before it. Leaves the token after them.
void SearchSuggestions(AnnotationRun& run) {
  for (run.kind = ReadPgnToken(run.in, PgnWithSuggestions); run.kind == PgnSuggestedMove;
       run.kind = ReadPgnToken(run.in, PgnWithSuggestions)) {
    char text[kLineSize];
    CopyBounded(text, kLineSize, command_line);
    const Move suggestion = ParseSanMove(run.root, text, 0, run.side, 1, 0);
    if (suggestion != 0) SearchSuggestion(run, suggestion);
  }
}

// A text from the input as the console shows it: bytes outside printable
// ASCII as \xNN, so the junk of a damaged file cannot garble the terminal.
std::string PrintableText(const char* text) {
  constexpr unsigned char kFirstPrintable = ' ';
  constexpr unsigned char kLastPrintable = '~';
  std::string shown;
  for (const char* p = text; *p != '\0'; p++) {
    const unsigned char byte = static_cast<unsigned char>(*p);
    if (byte >= kFirstPrintable && byte <= kLastPrintable) {
      shown += *p;
      continue;
    }
    char code[sizeof "\\xff"];
    std::snprintf(code, sizeof code, "\\x%02x", byte);
    shown += code;
  }
  return shown;
}

// A move text that names no legal move and holds no letter is a game result.
bool IsGameResultText(const char* text) {
  for (const char* p = text; *p != '\0'; p++)
    if ((*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z')) return false;
  return true;
}

void AnnotateMoves(AnnotationRun& run) {
  const AnnotateArgs& args = *run.args;
  FILE* out = run.out;
  for (;;) {
    std::fflush(out);
    const int32_t parsed = ParsePgnMove(run.root, command_line, 0, run.side);
    if (parsed <= 0) {
      // A result ends the game and the next tokens begin the next one; after
      // a misspelt or illegal move the rest of the game is passed over.
      if (!IsGameResultText(command_line)) {
        PrintMasked(PRINT_ALWAYS, "annotate: %s is not a legal move here; the rest of the game is passed over.\n",
                    PrintableText(command_line).c_str());
        run.skip_to_tags = true;
      }
      return;
    }
    const Move move = static_cast<Move>(parsed);
    char san[kSanTextSize];
    CopyBounded(san, kSanTextSize, MoveToSan(run.root, 0, run.side, move));
    const int number = shared->move_number;
    PrintMasked(PRINT_ALWAYS, run.side ? "White(%d): %s\n" : "Black(%d): %s\n", number, san);
    const std::string text = MoveText(run, san);
    if (run.side) std::fprintf(out, "%3d.%8s", number, text.c_str());
    else if (run.line_ended) std::fprintf(out, "%3d.%s%8s\n", number, "     ...", text.c_str());
    else std::fprintf(out, "%8s\n", text.c_str());
    run.line_ended = false;

    const bool in_range = args.first_move <= number && number <= args.last_move;
    if (in_range && (run.annotate_side == kAnnotateBoth || run.annotate_side == run.side)) AnalyseMove(run, move);
    SearchSuggestions(run);
    if (run.line_ended && !args.Latex()) std::fprintf(out, "%s\n", args.line_suffix);

    PlayGameMove(run.root, move, run.side);
    run.side ^= 1;
    if (run.side) shared->move_number++;
    if (run.kind != PgnMoveText) return;
  }
}

void EndGame(AnnotationRun& run) {
  FILE* out = run.out;
  const char* suffix = run.args->line_suffix;
  std::fprintf(out, "\n       %s %s\n", TagText(run, pgn_result).c_str(), suffix);
  if (run.args->Html()) std::fprintf(out, "%s\n", suffix);
  if (run.args->Latex()) {
    WriteLatexDiagram(run.root->pos, run.side, out);
    std::fprintf(out, "\\end{mainline}\n");
    run.mainline_open = false;
    std::fprintf(out, "\\begin{flushright}{\\small ");
    WriteSettingsLines(run, "", "");
    std::fprintf(out, "search time limit is %s%s\n", FormatTimeCompact(run.args->search_time), suffix);
    std::fprintf(out, " } \\end{flushright}");
  }
  // The position of the game just ended is no start for the next one.
  initial_position[0] = '\0';
}

void RunAnnotation(AnnotationRun& run) {
  run.saved = {search_depth_limit, swindle};
  run.first_search_depth = run.saved.depth_limit;
  annotate_mode = 1;
  swindle = 0;
  ponder = 0;

  // A game starts from the normal position unless its FEN tag says otherwise.
  initial_position[0] = '\0';
  ReadPgnToken(nullptr, PgnMainLine);
  run.kind = ReadPgnToken(run.in, PgnMainLine);
  // An input that begins with moves keeps its first move.
  run.token_pending = run.kind == PgnMoveText;
  while (run.kind != PgnEndOfFile) {
    StartGame(run);
    if (run.kind == PgnEndOfFile) break;
    WriteHeader(run);
    if (!DecideSide(run)) break;
    AnnotateMoves(run);
    EndGame(run);
  }

  // The page and the document are closed once, after the last game.
  if (run.mainline_open) std::fprintf(run.out, "\\end{mainline}\n");
  if (run.args->Html()) WriteHtmlEpilogue(run.out);
  if (run.args->Latex()) WriteLatexEpilogue(run.out);
  swindle = run.saved.swindle;
  annotate_mode = 0;
  shared->search_time_limit = 0;
  search_depth_limit = run.saved.depth_limit;
  search_move = 0;
  shared->thinking = 0;
}

}  // namespace

void AnnotateGame() {
  AnnotateArgs args;
  if (!ReadArguments(command_line, &args)) return;
  FILE* in = OpenTextFileForReading(args.input_path.c_str());
  if (in == nullptr) {
    PrintMasked(PRINT_ALWAYS, "unable to open %s for input\n", args.input_path.c_str());
    return;
  }
  // Written in place and flushed before each move, so the file can be read
  // while the command runs and a stopped annotation leaves the moves done.
  FILE* out = std::fopen(args.output_path.c_str(), "w");
  if (out == nullptr) {
    PrintMasked(PRINT_ALWAYS, "unable to open %s for output\n", args.output_path.c_str());
    std::fclose(in);
    return;
  }
  if (args.Html()) WriteHtmlPrologue(args.output_path.c_str(), out);
  if (args.Latex()) WriteLatexPrologue(args.output_path.c_str(), out);

  // Both are large; one command runs at a time.
  static GameSnapshot game;
  static AnnotationRun run;
  SearchRecord* root = RootRecord();
  SaveGame(root, &game);
  run = AnnotationRun{};
  run.args = &args;
  run.in = in;
  run.out = out;
  run.root = root;
  RunAnnotation(run);
  CloseWrittenFile(out, args.output_path.c_str());
  std::fclose(in);
  RestoreGame(root, game);
  ClearLine(&previous_pv);
  ponder_move = 0;
}
