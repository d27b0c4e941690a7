#include "book/book.h"

#include <cstring>

#include "base/clock.h"
#include "base/text_forms.h"
#include "board/apply.h"
#include "board/keys.h"
#include "board/san_write.h"
#include "book/book_choice.h"
#include "book/book_file.h"
#include "book/book_reply.h"
#include "book/book_settings.h"
#include "book/book_tables.h"
#include "book/learn.h"
#include "control/root_moves.h"
#include "control/search_hook.h"
#include "eval/evaluate.h"
#include "records/globals.h"
#include "records/search_record.h"
#include "records/shared.h"
#include "search/draws.h"

namespace {

constexpr int kMaxMovesSinceBook = 6;      // later than this the books are not consulted
constexpr int32_t kBookSearchFloor = -50;  // a book line searched worse than this is not played
constexpr int kEvalWindow = 99999;         // wide enough that no lazy cut-off applies
constexpr int kRootPly = 1;
constexpr int kAfterRootPly = 2;

BookCandidate candidates[kMaxBookCandidates];
BookRecord start_book_moves[kMaxBookCandidates];
int start_book_count = 0;

int FindStartBookMove(uint64_t key) {
  for (int i = 0; i < start_book_count; i++)
    if (start_book_moves[i].key == key) return i;
  return -1;
}

// The start-book records of the root moves, in root-list order, from the
// start-book cluster in book_buffer. False when a root move leads to a
// repeated position: the books are then not used.
bool GatherStartBook(SearchRecord* record, int wtm) {
  start_book_count = 0;
  const uint64_t parent = record->pos.hash_key;
  for (int i = 0; i < shared->root_count; i++) {
    const Move move = shared->root_list[i].move;
    ApplyMove(record, kRootPly, move, wtm);
    const bool repeats = BookLineRepeats(record, kAfterRootPly, wtm ^ 1);
    const int found = repeats ? -1 : FindBookRecord(BookKeyFrom(parent, record->pos.hash_key, book_side_keys[wtm]));
    RetractMove(record, kRootPly, move, wtm);
    if (repeats) return false;
    if (found >= 0 && start_book_count < kMaxBookCandidates) start_book_moves[start_book_count++] = book_buffer[found];
  }
  return true;
}

// A candidate from the record of the move just made at the root.
BookCandidate MakeCandidate(SearchRecord* record, int wtm, Move move, uint64_t key, const BookRecord& found) {
  BookCandidate c{};
  c.move = move;
  c.book_key = key;
  c.flags = BookFlagsOf(found.status);
  c.count = static_cast<int32_t>(BookCountOf(found.status)) + (shared->puzzling ? 1 : 0);
  c.learn = LearnToCentipawns(found.learn, wtm);
  const int material = wtm ? record->pos.material_evaluation : -record->pos.material_evaluation;
  c.score = StaticEval(record, wtm, -kEvalWindow, kEvalWindow, kAfterRootPly) - material;
  const int start = FindStartBookMove(key);
  if (start >= 0) {
    c.flags |= BookFlagsOf(start_book_moves[start].status);
    c.percent = static_cast<int32_t>(BookCountOf(start_book_moves[start].status));
  }
  return c;
}

// The candidates among the root moves: book.bin's records, then the start
// book's records of moves book.bin lacks (with no count). Returns their
// number, or -1 when a root move leads to a repeated position.
int GatherCandidates(SearchRecord* record, int wtm, int32_t* total_count) {
  const uint64_t parent = record->pos.hash_key;
  int n = 0;
  *total_count = 0;
  for (int i = 0; i < shared->root_count && n < kMaxBookCandidates; i++) {
    const Move move = shared->root_list[i].move;
    ApplyMove(record, kRootPly, move, wtm);
    if (BookLineRepeats(record, kAfterRootPly, wtm ^ 1)) {
      RetractMove(record, kRootPly, move, wtm);
      return -1;
    }
    const uint64_t key = BookKeyFrom(parent, record->pos.hash_key, book_side_keys[wtm]);
    const int in_book = FindBookRecord(key);
    const int in_start = in_book >= 0 ? -1 : FindStartBookMove(key);
    if (in_book >= 0 || in_start >= 0) {
      BookRecord found = in_book >= 0 ? book_buffer[in_book] : start_book_moves[in_start];
      if (in_book < 0) found.status &= ~kBookCountMask;
      candidates[n] = MakeCandidate(record, wtm, move, key, found);
      *total_count += candidates[n].count;
      n++;
    }
    RetractMove(record, kRootPly, move, wtm);
  }
  // Texts in the root position, for the tables and the kibitz line.
  for (int i = 0; i < n; i++) CopyBounded(candidates[i].text, kSanTextSize, MoveToSan(record, kRootPly, wtm, candidates[i].move));
  return n;
}

// The book move itself as the line to play, with the most played reply
// behind it unless in tournament mode.
void SetBookLine(SearchRecord* record, int wtm, const BookCandidate& chosen, bool with_reply, char* reply_text) {
  PvLine& line = record->pv[kRootPly];
  line.path[1] = chosen.move;
  line.pathl = 1;
  line.depth = 0;
  book_chosen_key = chosen.book_key;
  reply_text[0] = '\0';
  if (!with_reply) return;
  ApplyMove(record, kRootPly, chosen.move, wtm);
  const Move reply = MostPlayedBookReply(record, wtm ^ 1);
  if (reply != 0) {
    line.path[2] = reply;
    line.pathl = 2;
    CopyBounded(reply_text, kSanTextSize, MoveToSan(record, kAfterRootPly, wtm ^ 1, reply));
  }
  RetractMove(record, kRootPly, chosen.move, wtm);
}

int RandomPick(SearchRecord* record, int wtm, int considered, int32_t total_count) {
  const uint32_t r = DrawPickNumber(book_random_source, static_cast<uint32_t>(ClockCentiseconds()));
  const BookCandidate& chosen = candidates[PickWeighted(candidates, considered, r)];
  char reply[kSanTextSize];
  SetBookLine(record, wtm, chosen, tournament_mode != 1, reply);
  PrintBookLine(chosen, total_count, book_accept_mask, reply[0] != '\0' ? reply : nullptr);
  return 1;
}

// Searches the root moves in root_list (set by the caller) as a search that
// does not consult the book again.
int SearchWithoutBook(int wtm) {
  previous_pv.depth = 0;
  shared->book_search = 1;
  // The search driver among the book's own moves (or, while guessing the
  // opponent's move in tournament mode, among the others): the root list is
  // ready and book_search keeps it from consulting the book again.
  const int value = run_search(wtm, SearchNormal, 1);
  shared->book_search = 0;
  return value;
}

// The best of the considered book moves by a search; 0 when even that line
// is worse than half a pawn down.
int BookSearch(SearchRecord* record, int wtm, int considered, bool by_good) {
  char unused[kSanTextSize];
  if (by_good) {
    SetBookLine(record, wtm, candidates[0], false, unused);
    return 1;
  }
  for (int i = 0; i < considered; i++) shared->root_list[i] = RootMoveEntry{0, candidates[i].move, 0};
  shared->root_count = considered;
  const int value = SearchWithoutBook(wtm);
  shared->stop_now = 0;
  if (value < kBookSearchFloor) {
    previous_pv.depth = 0;
    return 0;
  }
  record->pv[kRootPly] = record->pv[0];
  for (int i = 0; i < considered; i++)
    if (candidates[i].move == record->pv[0].path[1]) book_chosen_key = candidates[i].book_key;
  return 1;
}

// While guessing the opponent's move in tournament mode: search the moves
// that are not considered book moves.
int NonBookSearch(SearchRecord* record, int wtm, int considered) {
  BuildRootMoves(wtm);
  int kept = 0;
  for (int i = 0; i < shared->root_count; i++) {
    bool considered_move = false;
    for (int j = 0; j < considered; j++) considered_move = considered_move || candidates[j].move == shared->root_list[i].move;
    if (!considered_move) shared->root_list[kept++] = shared->root_list[i];
  }
  shared->root_count = kept;
  PrintNonBookLine();
  if (kept <= 1) {
    char unused[kSanTextSize];
    SetBookLine(record, wtm, candidates[0], false, unused);
    return 1;
  }
  SearchWithoutBook(wtm);
  record->pv[kRootPly] = record->pv[0];
  return 1;
}

}  // namespace

int BookLineRepeats(const SearchRecord* record, int ply, int wtm) {
  if (record->ply_status[ply].fifty_count > 99) return 1;
  return CountRepetitions(record, wtm, kRepetitionCapacity, 1);
}

int ChooseBookMove(SearchRecord* record, int wtm, int root_ready) {
  if (shared->moves_since_book > kMaxMovesSinceBook || book_file == nullptr) return 0;
  // Both books are asked first, so a position neither knows costs no root
  // list of its own (the search builds one anyway).
  const uint64_t key = record->pos.hash_key;
  int32_t offset = 0;
  int records = LoadBookCluster(book_file, key, &offset);
  if (offset > 0) book_cluster_offset = offset;
  int32_t start_offset = 0;
  if (start_book_file != nullptr) LoadBookCluster(start_book_file, key, &start_offset);
  start_book_count = 0;
  if (records == 0 && start_offset <= 0) return 0;
  if (!root_ready) BuildRootMoves(wtm);
  if (start_offset > 0) {
    if (!GatherStartBook(record, wtm)) return 0;
    records = LoadBookCluster(book_file, key);
  }
  if (records == 0 && start_book_count == 0) return 0;

  int32_t total_count = 0;
  int n = GatherCandidates(record, wtm, &total_count);
  if (n <= 0) return 0;
  book_choice_count = n;

  const bool puzzling = shared->puzzling != 0;
  const BookMasks masks{book_accept_mask, book_reject_mask};
  const BookWeights weights{bookw_freq, bookw_eval, bookw_learn};
  const int32_t count_max = LargestUnrejectedCount(candidates, n);
  ScreenCandidates(candidates, n, count_max, wtm, book_random);
  ComputeSortValues(candidates, n, count_max, UnrejectedRange(candidates, n), weights);
  AddAnnotationBonus(candidates, n);
  OrderCandidates(candidates, n);
  if (show_book) PrintScreeningTable(candidates, n, total_count, wtm, masks);

  n = NarrowToPlayable(candidates, n);
  if (!puzzling) BuildBookKibitz(shared->summary_text, sizeof shared->summary_text, candidates, n, total_count);
  bool by_good = false;
  n = NarrowByAnnotation(candidates, n, book_accept_mask, puzzling, &by_good);
  if (n == 0) return 0;
  PrintBookMoves(candidates, n);
  const int considered = ConsideredCount(candidates, n, book_width);
  if (considered == 0) return 0;
  if (show_book) PrintConsideredMoves(candidates, considered);
  ApplyStartBookWeights(candidates, considered);
  if (show_book) PrintChoiceTable(candidates, considered, total_count, wtm, masks);

  if (puzzling) {
    if (tournament_mode == 1) return NonBookSearch(record, wtm, considered);
    return RandomPick(record, wtm, considered, total_count);
  }
  const bool search = book_random == 0 || (tournament_mode == 1 && candidates[considered - 1].count < book_trigger);
  if (search) return BookSearch(record, wtm, considered, by_good);
  return RandomPick(record, wtm, considered, total_count);
}
