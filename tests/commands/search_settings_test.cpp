// Search, hash and thread settings: the table sizes and their refusals, the
// thread count with its end marks, the split and search parameters with
// their confirmations and usage lines, the root move restriction, ponder,
// swindle, trace and mode.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/input.h"
#include "base/record_setup.h"
#include "board/fen.h"
#include "book/book_settings.h"
#include "commands/handlers.h"
#include "commands/info_commands.h"
#include "commands/processor.h"
#include "commands/search_settings.h"
#include "commands/settings_commands.h"
#include "eval/pawn_hash.h"
#include "platform/memory.h"
#include "records/globals.h"
#include "records/shared.h"
#include "search/settings.h"
#include "search/smp.h"
#include "search/trans_table.h"
#include "test_support.h"

namespace {

struct Outcome {
  int result;
  std::string output;
};

// Runs one command through the processor and returns both its result code and what it printed,
// since a refused command may show itself in the code alone.
Outcome Exec(const std::string& line) {
  std::strcpy(command_line, line.c_str());
  testing::internal::CaptureStdout();
  const int result = ProcessCommand(RootRecord());
  return {result, testing::internal::GetCapturedStdout()};
}

std::string Out(const std::string& line) { return Exec(line).output; }

// Gives every test the default settings and tables of 65536 hash buckets and 32768 pawn entries.
// TearDown restores both sizes and the search globals, because the commands under test change them
// for the whole process.
struct SearchSettingsTest : testing::Test {
  void SetUp() override {
    InitTestEnvironment();
    SetSharedDefaults(shared);
    // Set after the defaults, which would otherwise overwrite it.
    shared->display_flags = 0xcff;
    if (trans_table == nullptr) ResizeTransTable(65536);
    if (pawn_hash_table == nullptr) AllocatePawnHashTable(32768);
    SetupStartPosition(RootRecord());
    game_wtm = 1;
  }
  void TearDown() override {
    SetSharedDefaults(shared);
    // The thread tests leave end marks in these slots, and a later test must not find them.
    for (int t = 0; t < kMaxThreads; ++t) shared->thread_work[t] = kNoWork;
    ResizeTransTable(65536);
    AllocatePawnHashTable(32768);
    // Extensions and depths are stored in quarter plies, so 4 is one ply and 3 is 0.75.
    extension_check = 4;
    extension_onerep = 3;
    extension_mate = 3;
    null_min = 12;
    null_max = 16;
    reduce_min_depth = 4;
    reduce_value = 4;
    search_move = 0;
    ponder = 1;
    ponder_move = 0;
    swindle = 1;
    trace_level = 0;
    tournament_mode = 0;
    loading_personality = 0;
    SetupStartPosition(RootRecord());
    game_wtm = 1;
  }
};

TEST_F(SearchSettingsTest, HashSizesFollowThePowerOfTwoRule) {
  struct Case {
    const char* line;
    uint64_t buckets;
    const char* shown;
  };
  // A bucket takes 48 bytes, and the count is the largest power of two that fits the request. For
  // 1000000 bytes that is 20833 buckets, cut to 16384, or 768K; 64M gives 1398101, cut to 1048576,
  // or 48M. The size may follow a space or "=", and the suffix may be in either case.
  const Case cases[] = {
      {"hash 48K", 1024, "hash table memory =   48K bytes.\n"},
      {"hash 49152", 1024, "hash table memory =   48K bytes.\n"},
      {"hash 1000000", 16384, "hash table memory =  768K bytes.\n"},
      {"hash 64M", uint64_t{1} << 20, "hash table memory =   48M bytes.\n"},
      {"hash 100m", uint64_t{1} << 21, "hash table memory =   96M bytes.\n"},
      {"hash=96k", 2048, "hash table memory =   96K bytes.\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Out(c.line), c.shown) << c.line;
    EXPECT_EQ(trans_bucket_count, c.buckets) << c.line;
    // Mask and logarithm have to change together with the count, since all three describe the same
    // table.
    EXPECT_EQ(trans_mask, c.buckets - 1) << c.line;
    EXPECT_EQ(uint64_t{1} << trans_log2, c.buckets) << c.line;
  }
  // Without a size only the current one is shown.
  EXPECT_EQ(Out("hash"), "hash table memory =   96K bytes.\n");
  EXPECT_EQ(trans_bucket_count, 2048u);
}

TEST_F(SearchSettingsTest, NewHashTableHoldsOnlyStaleEntries) {
  Out("hash 48K");
  int unmarked = 0;
  // Goes through every entry of the small table but counts the failures, so that a fault gives one
  // message and not thousands.
  for (uint64_t b = 0; b < trans_bucket_count; ++b) {
    for (const TransEntry& entry : trans_table[b].entries) {
      // The stale mark: value field 0 (65536 biased), no bound type.
      const uint64_t data = entry.data.load();
      if ((data & 0x1ffff) != 0x10000 || EntryType(data) != 0) ++unmarked;
    }
  }
  EXPECT_EQ(unmarked, 0);
}

TEST_F(SearchSettingsTest, HashRefusesSmallNegativeAndAbsurdSizes) {
  // A known size other than the default, so that any change by a refused command shows.
  Out("hash 48K");
  struct Case {
    const char* line;
    const char* shown;
  };
  // One byte below 48K is already too small, and "abc" reads as 0, so it gets the same message.
  // Negative sizes and those beyond 64 bits get the usage line; 9999999999999M fits as a plain
  // number and overflows only when multiplied by the suffix.
  const Case cases[] = {
      {"hash 49151", "ERROR.  Minimum hash table size is 48K bytes.\n"},
      {"hash 0", "ERROR.  Minimum hash table size is 48K bytes.\n"},
      {"hash abc", "ERROR.  Minimum hash table size is 48K bytes.\n"},
      {"hash -1", "usage:  hash <bytes>[K|M|G]\n"},
      {"hash -64M", "usage:  hash <bytes>[K|M|G]\n"},
      {"hash 99999999999999999999", "usage:  hash <bytes>[K|M|G]\n"},
      {"hash 9999999999999M", "usage:  hash <bytes>[K|M|G]\n"},
      {"hashp 16383", "ERROR.  Minimum pawn hash table size is 16K bytes.\n"},
      {"hashp -5K", "usage:  hashp <bytes>[K|M|G]\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Out(c.line), c.shown) << c.line;
    EXPECT_EQ(trans_bucket_count, 1024u) << c.line;
    EXPECT_EQ(pawn_entries, 32768u) << c.line;
  }
}

TEST_F(SearchSettingsTest, TablesLargerThanTheMachinesMemoryAreRefusedAndTheOldOnesKept) {
  Out("hash 48K");
  // The same pointer afterwards shows that the old table was never given up, which an equal size
  // alone would not.
  const TransBucket* before = trans_table;
  // Twice the machine's memory, in whole gigabytes: would only swap.
  const uint64_t gigabytes = PhysicalMemoryBytes() / 1073741824 * 2 + 2;
  const std::string size = std::to_string(gigabytes) + "G";
  const std::string output = Out("hash " + size);
  EXPECT_NE(output.find("bytes is more than the "), std::string::npos) << output;
  EXPECT_NE(output.find("bytes of this machine's memory.\n"), std::string::npos) << output;
  // After the refusal the command goes on to show the size in force.
  EXPECT_NE(output.find("hash table memory =   48K bytes.\n"), std::string::npos) << output;
  EXPECT_EQ(trans_table, before);
  EXPECT_EQ(trans_bucket_count, 1024u);

  const std::string pawn_output = Out("hashp " + size);
  EXPECT_NE(pawn_output.find("bytes of this machine's memory.\n"), std::string::npos) << pawn_output;
  // 32768 entries of 40 bytes are 1280K.
  EXPECT_NE(pawn_output.find("pawn hash table memory = 1280K bytes.\n"), std::string::npos) << pawn_output;
  EXPECT_EQ(pawn_entries, 32768u);
}

TEST_F(SearchSettingsTest, PawnHashSizes) {
  // The minimum applies to the request, not to the table made from it: 16384 / 40 gives 409
  // entries, cut to 256, and these take only 10K. In the same way 1M gives 26214, cut to 16384, or
  // 640K.
  EXPECT_EQ(Out("hashp 16K"), "pawn hash table memory =   10K bytes.\n");
  EXPECT_EQ(pawn_entries, 256u);
  EXPECT_EQ(pawn_hash_mask, 255u);
  EXPECT_EQ(pawn_entries, 256u);
  EXPECT_EQ(pawn_log2, 8);
  // Every slot of a fresh table must hold key 0.
  for (uint64_t i = 0; i < pawn_entries; ++i) EXPECT_EQ(PawnSlotKey(pawn_hash_table[i]), 0u);
  EXPECT_EQ(Out("hashp 1M"), "pawn hash table memory =  640K bytes.\n");
  EXPECT_EQ(pawn_entries, 16384u);
  EXPECT_EQ(Out("hashp"), "pawn hash table memory =  640K bytes.\n");
}

TEST_F(SearchSettingsTest, HashCommandsAreRefusedWhileASearchRuns) {
  shared->thinking = 1;
  EXPECT_EQ(Exec("hash 1M").result, CommandBusy);
  EXPECT_EQ(Exec("hashp 1M").result, CommandBusy);
  EXPECT_EQ(Exec("search e4").result, CommandBusy);
  EXPECT_EQ(Exec("ponder off").result, CommandBusy);
  // Still the size from the fixture, so the refused command did not touch the table.
  EXPECT_EQ(trans_bucket_count, 65536u);
  EXPECT_EQ(ponder, 1);
  shared->thinking = 0;
}

TEST_F(SearchSettingsTest, AdaptiveNeedsFiveArguments) {
  EXPECT_EQ(Out("adaptive 100K 8M 64M 1M 8M"),
            "adaptive estimated NPS =   100K\n"
            "adaptive minimum hsize =     8M\n"
            "adaptive maximum hsize =    64M\n"
            "adaptive minimum psize =     1M\n"
            "adaptive maximum psize =     8M\n");
  // K means 1000 for the node rate but 1024 for the table sizes, as 8M = 8388608 shows.
  EXPECT_EQ(adaptive_nps, 100000);
  EXPECT_EQ(adaptive_hash_min, 8388608u);
  EXPECT_EQ(adaptive_hash_max, 67108864u);
  EXPECT_EQ(adaptive_pawn_hash_min, 1048576u);
  EXPECT_EQ(adaptive_pawn_hash_max, 8388608u);
  // Three values are too few, and the earlier settings stay as they were.
  EXPECT_EQ(Out("adaptive 100K 8M 64M"), "usage:  adaptive NPS min max\n");
  EXPECT_EQ(adaptive_nps, 100000);
  Out("adaptive 0 0 0 0 0");
  EXPECT_EQ(adaptive_nps, 0);
}

TEST_F(SearchSettingsTest, LevelSizesBothTablesByTheAdaptiveSettings) {
  struct Case {
    const char* adaptive;
    uint64_t buckets;       // 48 bytes each
    uint64_t pawn_entries;  // 40 bytes each
  };
  // The chosen sizes go through the same power of two rule: 96K / 48 = 2048 and 48K / 48 = 1024
  // buckets, 32K / 40 = 819, cut to 512, and 16K / 40 = 409, cut to 256 pawn entries.
  const Case cases[] = {
      // Nodes the time buys far above the maximum: both tables at their tops.
      {"adaptive 1000M 48K 96K 16K 32K", 2048, 512},
      // Far below the minimum: both at their bottoms.
      {"adaptive 1 48K 96K 16K 32K", 1024, 256},
      // Equal hash bounds leave the pawn table at its minimum, no division by zero.
      {"adaptive 1000M 96K 96K 16K 32K", 2048, 256},
  };
  for (const Case& c : cases) {
    Out(c.adaptive);
    // The time control is needed because the adaptive sizes depend on how many nodes the time
    // allows at the given rate.
    const std::string output = Out("level 40 5 0");
    EXPECT_NE(output.find("40 moves/5 minutes primary time control\n"), std::string::npos) << output;
    EXPECT_NE(output.find("hash table memory = "), std::string::npos) << c.adaptive << "\n" << output;
    EXPECT_NE(output.find("pawn hash table memory = "), std::string::npos) << c.adaptive;
    EXPECT_EQ(trans_bucket_count, c.buckets) << c.adaptive;
    EXPECT_EQ(pawn_entries, c.pawn_entries) << c.adaptive;
  }
  // Off: "level" leaves the tables alone.
  Out("adaptive 0 0 0 0 0");
  // The cases left small tables behind, so a known size is set before checking that "level" keeps
  // it.
  ResizeTransTable(65536);
  const std::string output = Out("level 40 5 0");
  EXPECT_EQ(output.find("hash table memory"), std::string::npos) << output;
  EXPECT_EQ(trans_bucket_count, 65536u);
}

TEST_F(SearchSettingsTest, ThreadCountAndItsEndMarks) {
  struct Case {
    const char* line;
    int stored;
    const char* shown;
    int first_ended;  // helpers from this number on are told to end
  };
  // The order matters, because a refused count leaves the one before it: "mt 16" still finds 8,
  // and "mt -3" finds 1. A count of 0 is stored as 0 yet ends the helpers from 1 on, just as a
  // count of 1 does, since thread 0 is not a helper.
  const Case cases[] = {
      {"mt 4", 4, "max threads set to 4\n", 4},
      {"smpmt=2", 2, "max threads set to 2\n", 2},
      {"mt=8", 8, "max threads set to 8\n", 8},
      {"mt 16", 8, "ERROR - Tolvar was compiled with CPUS=8.  mt can not exceed this value.\nmax threads set to 8\n", 8},
      {"mt 0", 0, "parallel threads disabled.\n", 1},
      {"mt 1", 1, "max threads set to 1\n", 1},
      // Negative or unreadable counts change nothing (the count stays 1).
      {"mt -3", 1, "usage:  smpmt=<threads>\n", kMaxThreads},
      {"mt four", 1, "usage:  smpmt=<threads>\n", kMaxThreads},
  };
  for (const Case& c : cases) {
    // Cleared for every line, so that the marks found belong to this command and not to the one
    // before.
    for (int t = 0; t < kMaxThreads; ++t) shared->thread_work[t] = kNoWork;
    EXPECT_EQ(Out(c.line), c.shown) << c.line;
    EXPECT_EQ(shared->max_threads, c.stored) << c.line;
    EXPECT_EQ(shared->thread_work[0], kNoWork) << c.line;
    for (int t = 1; t < kMaxThreads; ++t) {
      // Compares both ways: helpers above the count must have the mark, and those below it must
      // not.
      EXPECT_EQ(shared->thread_work[t] == ThreadEndMark(), t >= c.first_ended) << c.line << " thread " << t;
    }
  }
  EXPECT_EQ(Out("mt"), "usage:  smpmt=<threads>\n");
  EXPECT_EQ(Out("smpmt"), "usage:  smpmt=<threads>\n");
}

TEST_F(SearchSettingsTest, ThreadCountStopsARunningSearchAndChangesNothing) {
  shared->max_threads = 4;
  for (const char* flag : {"thinking", "pondering"}) {
    (std::strcmp(flag, "thinking") == 0 ? shared->thinking : shared->pondering) = 1;
    const Outcome outcome = Exec("mt 2");
    // The command only asks for the search to stop. The count, the marks and the confirmation all
    // wait, because helpers may still be at work.
    EXPECT_EQ(outcome.result, AbortSearch) << flag;
    EXPECT_EQ(outcome.output, "") << flag;
    EXPECT_EQ(shared->max_threads, 4) << flag;
    for (int t = 1; t < kMaxThreads; ++t) EXPECT_EQ(shared->thread_work[t], kNoWork) << flag;
    // The usage line comes before the busy test.
    EXPECT_EQ(Exec("mt").result, CommandDone) << flag;
    // Both are cleared, since each round sets just one of them.
    shared->thinking = 0;
    shared->pondering = 0;
  }
}

TEST_F(SearchSettingsTest, ThreadCountGivenWhileThinkingTakesEffectAfterTheSearch) {
  shared->max_threads = 4;
  shared->thinking = 1;
  // The count 2 is remembered here and taken up by ApplyPendingThreadCount once neither the flag
  // nor a search stands in the way.
  EXPECT_EQ(Exec("mt 2").result, AbortSearch);
  ApplyPendingThreadCount();  // still thinking: nothing yet
  EXPECT_EQ(shared->max_threads, 4);
  shared->thinking = 0;
  testing::internal::CaptureStdout();
  ApplyPendingThreadCount();
  // The confirmation held back by the first command appears now, together with the end marks for
  // helpers 2 and up.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "max threads set to 2\n");
  EXPECT_EQ(shared->max_threads, 2);
  for (int t = 1; t < kMaxThreads; ++t) EXPECT_EQ(shared->thread_work[t] == ThreadEndMark(), t >= 2) << t;
  // Applied once only.
  shared->max_threads = 3;
  // Had the request been kept, this call would set the count back to 2.
  ApplyPendingThreadCount();
  EXPECT_EQ(shared->max_threads, 3);
}

TEST_F(SearchSettingsTest, SplitSettingsConfirmAndShowUsage) {
  struct Case {
    const char* line;
    const char* shown;
    // Points straight at the setting in the shared record, so that one loop can check fields of
    // different commands.
    Relaxed<int32_t>* field;
    int stored;
  };
  const Case cases[] = {
      {"smpmin 30", "minimum thread depth set to 30\n", &shared->smpmin, 30},
      {"smpgroup 6", "maximum thread group size set to 6\n", &shared->smpgroup, 6},
      {"smproot 0", "SMP search split at ply > 1\n", &shared->smproot, 0},
      {"smproot 1", "SMP search split at ply >= 1\n", &shared->smproot, 1},
      {"smpnice 0", "SMP keep extra processes when idle\n", &shared->smpnice, 0},
      {"smpnice 1", "SMP terminate extra processes when idle\n", &shared->smpnice, 1},
      {"noise 5000", "noise level set to 5000.\n", &shared->noise_level, 5000},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Out(c.line), c.shown) << c.line;
    EXPECT_EQ(*c.field, c.stored) << c.line;
  }
  // The stored values are those the loop above left behind, so these lines must run second; a
  // command without its argument shows the usage and keeps the value.
  const Case usages[] = {
      {"smpmin", "usage:  smpmin <plies>\n", &shared->smpmin, 30},
      {"smpgroup", "usage:  smpgroup <threads>\n", &shared->smpgroup, 6},
      {"smproot", "usage:  smproot 0|1\n", &shared->smproot, 1},
      {"smpnice", "usage:  smpnice 0|1\n", &shared->smpnice, 1},
      {"noise", "usage:  noise <n>\n", &shared->noise_level, 5000},
  };
  for (const Case& c : usages) {
    EXPECT_EQ(Out(c.line), c.shown) << c.line;
    EXPECT_EQ(*c.field, c.stored) << c.line;
  }
}

TEST_F(SearchSettingsTest, ExtensionsRoundAndClampQuarterPlies) {
  shared->display_flags = 0xcff | DISPLAY_TIME;
  struct Case {
    const char* line;
    int check, onerep, mate;
  };
  // Plies are multiplied by 4, rounded to the nearest quarter and held between 0 and 4. So 0.3
  // gives 1.2 and becomes 1, 0.2 gives 0.8 and also becomes 1, 3 is cut to 4 and -1 raised to 0.
  // The first letter of a name is enough, and an unknown name changes nothing. Each row builds on
  // the one before.
  const Case cases[] = {
      {"extensions check 0.5", 2, 3, 3}, {"extensions mate 3", 2, 3, 4},  {"extensions onerep -1", 2, 0, 4},
      {"extensions check 0.3", 1, 0, 4}, {"extensions o 0.75", 1, 3, 4}, {"extensions m 0.2", 1, 3, 1},
      {"extensions x 1", 1, 3, 1},
  };
  for (const Case& c : cases) {
    Out(c.line);
    EXPECT_EQ(extension_check, c.check) << c.line;
    EXPECT_EQ(extension_onerep, c.onerep) << c.line;
    EXPECT_EQ(extension_mate, c.mate) << c.line;
  }
  EXPECT_EQ(Out("extensions"),
            "one-reply extension..................0.75\n"
            "in-check extension...................0.25\n"
            "mate thrt extension..................0.25\n");
  // The lines belong to display bit 0x001 and stay quiet in a personality load.
  shared->display_flags = 0xcff & ~DISPLAY_TIME;
  EXPECT_EQ(Out("extensions"), "");
  shared->display_flags = 0xfff;
  loading_personality = 1;
  EXPECT_EQ(Out("extensions check 1"), "");
  // The load is silent, but the value is taken: one ply is 4 quarters.
  EXPECT_EQ(extension_check, 4);
}

TEST_F(SearchSettingsTest, SelectiveAndReduce) {
  EXPECT_EQ(Out("selective 0 0"), "null depth set to 0/0 (min/max)\n");
  // The stored value is the depth plus one ply, in quarters: 0 gives (0 + 1) x 4 = 4, and 2 and 3
  // give 12 and 16. With -1 it comes to 0, which is how null move is switched off.
  EXPECT_EQ(null_min, 4);
  EXPECT_EQ(null_max, 4);
  EXPECT_EQ(Out("selective -1 -1"), "null move disabled.\n");
  EXPECT_EQ(null_min + null_max, 0);
  EXPECT_EQ(Out("selective 2 3"), "null depth set to 2/3 (min/max)\n");
  EXPECT_EQ(null_min, 12);
  EXPECT_EQ(null_max, 16);
  EXPECT_EQ(Out("selective 5"), "usage: selective min max\n");
  EXPECT_EQ(null_min, 12);

  EXPECT_EQ(Out("reduce mindepth 2"), "current values are:\nreduce mindepth 2.0\nreduce value    1.0\n");
  // The minimum depth is given in plies and stored in quarters, 2 as 8, whereas the value is given
  // in quarters directly, so 6 stays 6 and shows as 1.5.
  EXPECT_EQ(reduce_min_depth, 8);
  EXPECT_EQ(Out("reduce value 6"), "current values are:\nreduce mindepth 2.0\nreduce value    1.5\n");
  EXPECT_EQ(reduce_value, 6);
  EXPECT_EQ(Out("reduce m 1.6"), "current values are:\nreduce mindepth 2.0\nreduce value    1.5\n");
  EXPECT_EQ(reduce_min_depth, 8);
  // An option with an unknown name leaves both values alone.
  Out("reduce bogus 3");
  EXPECT_EQ(reduce_value, 6);
  // The usage and the values go to the console even with general messages off.
  shared->display_flags = 0;
  EXPECT_EQ(Out("reduce"), "usage:  reduce option value\ncurrent values are:\nreduce mindepth 2.0\nreduce value    1.5\n");
}

TEST_F(SearchSettingsTest, SearchRestrictsTheNextSearchToOneMove) {
  EXPECT_EQ(Out("search"), "usage:  search <move>\n");
  Out("search e4");
  // Squares count from a1 = 0 along the ranks, so e2 is 12 and e4 is 28; Black's e7 and e5 below
  // are 52 and 36.
  EXPECT_EQ(From(search_move), 12);
  EXPECT_EQ(To(search_move), 28);
  // Black's move is taken when White to move cannot play it.
  const std::string output = Out("search e5");
  EXPECT_EQ(From(search_move), 52);
  EXPECT_EQ(To(search_move), 36);
  EXPECT_EQ(output.find("illegal move.\n"), std::string::npos);
  const std::string none = Out("search Qh5");
  // A move that neither side can play also lifts the earlier restriction, so e5 is not left in
  // force.
  EXPECT_EQ(search_move, 0u);
  EXPECT_NE(none.find("illegal move.\n"), std::string::npos);
}

TEST_F(SearchSettingsTest, PonderSettings) {
  EXPECT_EQ(Out("ponder off"), "pondering disabled.\n");
  EXPECT_EQ(ponder, 0);
  EXPECT_EQ(Out("ponder on"), "pondering enabled.\n");
  EXPECT_EQ(ponder, 1);
  // Values other than 0, so that the clearing by "ponder Nf3" can be seen.
  previous_pv.pathl = 5;
  previous_pv.depth = 7;
  Out("ponder Nf3");
  EXPECT_EQ(From(ponder_move), 6);
  EXPECT_EQ(To(ponder_move), 21);
  EXPECT_EQ(previous_pv.pathl, 0);
  EXPECT_EQ(previous_pv.depth, 0);
  Out("ponder Nf6");
  // Unlike "search", this command does not try the move for the other side: with White to move Nf6
  // is refused, and the move set before is cleared.
  EXPECT_EQ(ponder_move, 0u);
  EXPECT_EQ(Out("ponder"), "usage:  ponder off|on|<move>\n");
}

TEST_F(SearchSettingsTest, SwindleTraceAndMode) {
  EXPECT_EQ(Out("swindle off"), "");
  EXPECT_EQ(swindle, 0);
  EXPECT_EQ(Out("swindle on"), "");
  EXPECT_EQ(swindle, 1);
  EXPECT_EQ(Out("swindle maybe"), "usage:  swindle on|off\n");
  // A word that is neither on nor off gets the usage line and keeps the setting.
  EXPECT_EQ(swindle, 1);

  const char* sorry = "Sorry, but I can't display traces unless compiled with -DTRACE\n";
  // The level is stored and confirmed even though the notice says that traces cannot be shown.
  EXPECT_EQ(Out("trace 3"), std::string(sorry) + "trace=3\n");
  EXPECT_EQ(trace_level, 3);
  EXPECT_EQ(Out("trace"), std::string(sorry) + "usage:  trace <depth>\n");
  EXPECT_EQ(trace_level, 3);

  struct Case {
    const char* line;
    const char* shown;
    int tournament;
    float learn, freq, eval;
  };
  // The rows run in order, and each starts from the book weights the last one left. "match" lowers
  // the frequency weight to 0.2 and the evaluation weight to 0.1, and "normal" raises them to 1.0
  // and 0.5. An unknown word, or none, acts as "normal", and the "match" row in front of "blitz"
  // makes that visible.
  const Case cases[] = {
      {"mode tournament",
       "use 'settc' command if a game is restarted after tolvar\nhas been terminated for any reason.\ntournament mode.\n", 1,
       1.0f, 1.0f, 0.1f},
      {"mode match", "normal mode.\n", 0, 1.0f, 0.2f, 0.1f},
      {"mode normal", "normal mode.\n", 0, 1.0f, 1.0f, 0.5f},
      {"mode match", "normal mode.\n", 0, 1.0f, 0.2f, 0.1f},
      {"mode blitz", "usage:  mode normal|tournament\nnormal mode.\n", 0, 1.0f, 1.0f, 0.5f},
      {"mode", "normal mode.\n", 0, 1.0f, 1.0f, 0.5f},
  };
  // The weights are set by hand because the fixture does not set them.
  bookw_learn = 1.0f;
  bookw_freq = 1.0f;
  bookw_eval = 0.1f;
  for (const Case& c : cases) {
    EXPECT_EQ(Out(c.line), c.shown) << c.line;
    EXPECT_EQ(tournament_mode, c.tournament) << c.line;
    EXPECT_FLOAT_EQ(bookw_learn, c.learn) << c.line;
    EXPECT_FLOAT_EQ(bookw_freq, c.freq) << c.line;
    EXPECT_FLOAT_EQ(bookw_eval, c.eval) << c.line;
  }
  // The last row leaves 0.5 here, and TearDown does not touch the book weights; the other two are
  // back at 1.0 already.
  bookw_eval = 0.1f;
}

TEST(ReadSizeWord, SuffixesAndOverflow) {
  struct Case {
    const char* word;
    bool readable;
    int64_t size;
  };
  // Each suffix multiplies in turn, so "1KM" is 1024 x 1048576. Other characters after the digits
  // are passed over, as in "12xm", and a word that does not start with a number reads as 0. The
  // largest 64-bit value is still readable and one more is not; 9100000000000000K fails only in
  // the multiplication.
  const Case cases[] = {
      {"48K", true, 49152},     {"48k", true, 49152},        {"2M", true, 2097152},   {"1KM", true, 1073741824},
      {"+7", true, 7},          {"-2K", true, -2048},        {"", true, 0},           {"x12", true, 0},
      {"12xm", true, 12582912}, {"1G", true, 1073741824}, {"3g", true, 3221225472}, {"9223372036854775807", true, INT64_MAX},
      {"9223372036854775808", false, 0}, {"9100000000000000K", false, 0},
  };
  for (const Case& c : cases) {
    // A start value that no case expects, so that a 0 in the result must have been written by the
    // call.
    int64_t size = -99;
    EXPECT_EQ(ReadSizeWord(c.word, &size), c.readable) << c.word;
    // After a refusal only the return value counts, and the size is left unchecked.
    if (c.readable) { EXPECT_EQ(size, c.size) << c.word; }
  }
}

}  // namespace
