/*
 * Start values of the state shared by the driver, the commands and the search, in force until
 * something changes them: modes off, pondering on, draws accepted and offered. The initialisers
 * are constant, so the values are in place before any run-time initialiser of another file reads
 * them. Only the Relaxed words may change while a search thread reads them; a plain word that a
 * search thread comes to need must become Relaxed here and in the header.
 */
#include "records/globals.h"

#include <cstring>

Relaxed<int32_t> xboard_mode = 0;
Relaxed<int32_t> ics_mode = 0;
int32_t force_mode = 0;
Relaxed<int32_t> analyze_mode = 0;
Relaxed<int32_t> annotate_mode = 0;
int32_t tournament_mode = 0;
int32_t batch_mode = 0;

int32_t game_over = 0;
int32_t position_refused = 0;
int32_t new_game_pending = 0;
int32_t features_done_sent = 0;
char pending_pings[kMaxPendingPings][kPingTextSize] = {};
int32_t pending_ping_count = 0;
int32_t ponder = 1;
Relaxed<int32_t> post = 0;
Move ponder_move = 0;
PvLine previous_pv{};
// Zeroed, king_square reads 0 for both sides, not the 64 of a missing king, so fill the record
// before using it.
PositionRecord position_copy{};
int32_t game_has_moves = 0;
Move last_opponent_move = 0;
int32_t last_search_value = 0;
int32_t last_mate_value = 0;
int32_t last_move_value = 0;
int32_t book_move_played = 0;
int32_t predicted_moves = 0;
int32_t search_input_result = 0;
int32_t ponder_value = 0;

int32_t draw_offer_received = 0;
int32_t draw_offered = 0;
int32_t accept_draws = 1;
int32_t offer_draws = 1;
int32_t drawscore = 1;
int32_t resign_threshold = 9;
int32_t resign_streak = 5;
int32_t draw_streak = 5;
int32_t resign_counter = 0;
int32_t draw_counter = 0;

Relaxed<int32_t> kibitz_level = 0;
Relaxed<int32_t> tell_channel = 0;
char tell_title[32] = "";
int32_t speech = 0;
char alarm_char = 7;
Relaxed<int32_t> line_length = 80;

// 7 is 1 + 2 + 4, so the book and result learning bits both start set.
int32_t learning = 7;
int32_t book_width = 5;
int32_t usage_percent = 0;
int32_t engine_rating = 2500;
int32_t opponent_rating = 2500;

// PGN writes "?" for an unknown tag value and "*" for a game without a result yet.
char pgn_event[kTagSize] = "?";
char pgn_site[kTagSize] = "?";
char pgn_date[kTagSize] = "????.??.??";
char pgn_round[kTagSize] = "?";
char pgn_white[kTagSize] = "unknown";
char pgn_white_elo[kTagSize] = "";
char pgn_black[kTagSize] = "Tolvar 22.1 VQ";
char pgn_black_elo[kTagSize] = "";
char pgn_result[kTagSize] = "*";

// Seven characters and the closing zero fill the array exactly; a longer text does not compile.
// pgn_black repeats this text, so change both together.
const char version[8] = "22.1 VQ";

char hint_text[kTextSize] = "";
char ponder_text[kTextSize] = "";

char bookpath[kPathSize] = ".";
char logpath[kPathSize] = ".";
char perspath[kPathSize] = ".";
char tbpath[kPathSize] = "./TB";
char rcpath[kPathSize] = ".";
char helppath[kPathSize] = "";

FILE* history_file = nullptr;
FILE* book_file = nullptr;
FILE* books_file = nullptr;
FILE* bookc_file = nullptr;
FILE* start_book_file = nullptr;
int32_t book_read_only = 0;

int32_t log_number = 0;
char log_filename[kFileNameSize] = "";
char history_filename[kFileNameSize] = "";

int32_t trans_log2 = 16;
// Kept equal to 1 << pawn_log2: 1 << 15 is 32768.
uint64_t pawn_entries = 32768;
int32_t pawn_log2 = 15;

void* egtb_cache_buffer = nullptr;
int64_t egtb_cache_size = 1048576;
Relaxed<int32_t> search_depth_limit = 0;
Relaxed<int32_t> search_node_limit = 0;
Move search_move = 0;
Relaxed<int32_t> skill = 100;
Relaxed<int32_t> swindle = 1;
int32_t exitcnt = 99;
Relaxed<int32_t> trace_level = 0;
