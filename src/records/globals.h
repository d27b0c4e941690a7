// Process-wide state of the driver and the command interpreter that lives
// beside the shared record: modes, game state, draw and resignation settings,
// chess-server settings, PGN tags, paths, the open files and the hash-table
// sizes. Words that a search thread reads while a command may change them are
// Relaxed. initial_position is board/fen.h's, long_output board/san_write.h's,
// the line buffers base/input.h's.
//
// Who writes what: only the main thread (the driver and the commands, also
// when input is handled during a search); search threads only read the
// Relaxed words.
#pragma once

#include <cstdint>
#include <cstdio>

#include "records/position.h"
#include "records/relaxed.h"
#include "records/search_record.h"
#include "records/types.h"

constexpr int kPathSize = 128;
constexpr int kTagSize = 128;
constexpr int kFileNameSize = kPathSize + 16;  // a path and "/game.%03d"
constexpr int kTextSize = 512;

// Modes.
extern Relaxed<int32_t> xboard_mode;  // GUI protocol mode; never cleared
extern Relaxed<int32_t> ics_mode;     // chess-server mode; stays on once set
extern int32_t force_mode;
extern Relaxed<int32_t> analyze_mode;
extern Relaxed<int32_t> annotate_mode;
extern int32_t tournament_mode;
extern int32_t batch_mode;  // input is never reported as waiting

// Game state.
extern int32_t game_over;
// Set in GUI mode when "setboard" refused its position: the GUI's board and
// the engine's differ, so moves and "go" are refused until the next "new",
// good "setboard" or "edit".
extern int32_t position_refused;
extern int32_t new_game_pending;
extern int32_t features_done_sent;
// Numbers of the "ping" lines that wait for their "pong" until the engine's
// move is out, oldest first; any number, 0 included, is a ping. Each is kept
// as its text was sent, so a number of any length comes back unchanged.
constexpr int kMaxPendingPings = 16;
constexpr int kPingTextSize = 128;  // one command word
extern char pending_pings[kMaxPendingPings][kPingTextSize];
extern int32_t pending_ping_count;
extern int32_t ponder;  // pondering allowed
extern Relaxed<int32_t> post;
extern Move ponder_move;
extern PvLine previous_pv;
extern PositionRecord position_copy;  // the root position as displays show it
extern int32_t game_has_moves;
extern Move last_opponent_move;
extern int32_t last_search_value;
extern int32_t last_mate_value;
extern int32_t last_move_value;
extern int32_t book_move_played;
extern int32_t predicted_moves;
extern int32_t search_input_result;  // left by input handling during a search
extern int32_t ponder_value;

// Draws and resignation.
extern int32_t draw_offer_received;
extern int32_t draw_offered;
extern int32_t accept_draws;
extern int32_t offer_draws;
extern int32_t drawscore;  // the setting; draw_score[2] in the shared record is per side
extern int32_t resign_threshold;
extern int32_t resign_streak;
extern int32_t draw_streak;
extern int32_t resign_counter;
extern int32_t draw_counter;

// Chess-server output and the console.
extern Relaxed<int32_t> kibitz_level;  // bit 0x10: whisper
extern Relaxed<int32_t> tell_channel;
extern char tell_title[32];
extern int32_t speech;
extern char alarm_char;
extern Relaxed<int32_t> line_length;

// Learning, book and ratings.
extern int32_t learning;  // 1 book learning, 2 result learning
extern int32_t book_width;
extern int32_t usage_percent;
extern int32_t engine_rating;
extern int32_t opponent_rating;

// PGN tag texts.
extern char pgn_event[kTagSize];
extern char pgn_site[kTagSize];
extern char pgn_date[kTagSize];
extern char pgn_round[kTagSize];
extern char pgn_white[kTagSize];
extern char pgn_white_elo[kTagSize];
extern char pgn_black[kTagSize];
extern char pgn_black_elo[kTagSize];
extern char pgn_result[kTagSize];

extern const char version[8];

// Text buffers.
extern char hint_text[kTextSize];
extern char ponder_text[kTextSize];

// Directories.
extern char bookpath[kPathSize];
extern char logpath[kPathSize];
extern char perspath[kPathSize];
extern char tbpath[kPathSize];
extern char rcpath[kPathSize];
// Where "help" looks when tolvar.hlp is not in the working directory:
// TOLVAR_HELP_PATH, else the folder of the executable; empty for none.
extern char helppath[kPathSize];

// Open files (log_file is declared in records/shared.h).
extern FILE* history_file;
extern FILE* book_file;
extern FILE* books_file;
extern FILE* bookc_file;
extern FILE* start_book_file;
extern int32_t book_read_only;  // book.bin opened read-only: learning must not write it

// Log and game-record file names and numbering.
extern int32_t log_number;
extern char log_filename[kFileNameSize];
extern char history_filename[kFileNameSize];

// Hash-table sizes (the tables and their entry counts belong to the search:
// search/trans_table.h).
extern int32_t trans_log2;
extern uint64_t pawn_entries;
extern int32_t pawn_log2;

// Tablebase cache and search limits.
extern void* egtb_cache_buffer;
extern int64_t egtb_cache_size;
extern Relaxed<int32_t> search_depth_limit;
extern Relaxed<int32_t> search_node_limit;
extern Move search_move;
extern Relaxed<int32_t> skill;
extern Relaxed<int32_t> swindle;
extern int32_t exitcnt;
extern Relaxed<int32_t> trace_level;
