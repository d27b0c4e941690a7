// Tablebase index speed, single thread: random legal positions of the 5-men
// and of the 6-men classes, measured apart (both sides to move, colours as drawn, en-passant targets where a
// capture is possible) are turned into their entry indices through the
// class table's functions, as the probe calls them. Prints the index
// computations per second over processor time for each, and the same for the
// whole probe with a stub table reader.
//   egtb_index_bench [rounds]
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "board/attack_tests.h"
#include "board/position.h"
#include "driver/startup.h"
#include "egtb/class_table.h"
#include "egtb/probe.h"
#include "records/search_record.h"
#include "records/shared.h"

namespace {

constexpr int kPositions = 20000;
// Positions probed whole: each needs a search record of its own.
constexpr int kProbedPositions = 2000;

struct Sample {
  int class_number;
  int side;
  int32_t flip;
  uint32_t ep;
  PieceSquareList first;
  PieceSquareList second;
  int wtm;
};

uint64_t seed = 0x243f6a8885a308d3ull;

uint64_t NextRandom() {
  seed ^= seed << 13;
  seed ^= seed >> 7;
  seed ^= seed << 17;
  return seed;
}

int TypeOfLetter(char c) {
  switch (c) {
    case 'p':
      return kPawn;
    case 'n':
      return kKnight;
    case 'b':
      return kBishop;
    case 'r':
      return kRook;
    default:
      return kQueen;
  }
}

// Places the class's men at random (the class's first side as `first_colour`)
// until the position is legal; fills the record and the sample.
void DrawPosition(int class_number, SearchRecord* record, Sample* sample) {
  const char* name = TbClassTable[class_number].name;
  for (;;) {
    std::memset(record->pos.board, 0, sizeof(record->pos.board));
    std::memset(record->ply_status, 0, sizeof(record->ply_status));
    const int first_colour = static_cast<int>(NextRandom() & 1) ? kWhite : kBlack;
    const int wtm = static_cast<int>(NextRandom() & 1);
    bool clash = false;
    int colour = first_colour;
    for (const char* p = name; *p != '\0' && !clash; ++p) {
      const int type = *p == 'k' ? kKing : TypeOfLetter(*p);
      if (*p == 'k' && p != name) colour ^= 1;
      const int square = type == kPawn ? 8 + static_cast<int>(NextRandom() % 48) : static_cast<int>(NextRandom() % 64);
      if (record->pos.board[square] != 0) clash = true;
      record->pos.board[square] = static_cast<int8_t>(colour == kWhite ? type : -type);
    }
    if (clash) continue;
    RebuildPositionState(record);
    const int kings_apart = std::abs(File(record->pos.king_square[0]) - File(record->pos.king_square[1])) > 1 ||
                            std::abs(Rank(record->pos.king_square[0]) - Rank(record->pos.king_square[1])) > 1;
    if (!kings_apart || IsSquareAttackedBy(record, record->pos.king_square[wtm ^ 1], wtm)) continue;
    // An en-passant target when the side not to move may just have
    // advanced a pawn two squares beside a pawn of the side to move.
    const int direction = wtm ? -8 : 8;  // from the target to the pawn that moved
    for (int s = 0; s < 64; ++s) {
      if (record->pos.board[s] != (wtm ? -kPawn : kPawn) || Rank(s) != (wtm ? 4 : 3)) continue;
      const int target = s - direction, origin = s - 2 * direction;
      const bool capturer = (File(s) > 0 && record->pos.board[s - 1] == (wtm ? kPawn : -kPawn)) ||
                            (File(s) < 7 && record->pos.board[s + 1] == (wtm ? kPawn : -kPawn));
      if (capturer && record->pos.board[target] == 0 && record->pos.board[origin] == 0 && NextRandom() % 2 == 0) {
        record->ply_status[1].ep_square = static_cast<uint8_t>(target);
      }
    }
    sample->wtm = wtm;
    sample->class_number = class_number;
    sample->flip = first_colour == kWhite ? 0 : 1;
    sample->side = (wtm == kWhite) == (first_colour == kWhite) ? 0 : 1;
    const uint32_t ep = record->ply_status[1].ep_square;
    sample->ep = ep != 0 ? ep : kTbNoEpSquare;
    PieceSquareList lists[2];
    for (int side = 0; side < 2; ++side) {
      for (int type = kPawn; type <= kQueen; ++type) {
        Bitboard set = record->pos.bitboards[side][type];
        for (int i = 0; i < 3 && set != 0; ++i) {
          const int square = HighestBit(set);
          lists[side].square[(type - 1) * 3 + i] = static_cast<uint32_t>(square);
          set &= ~(Bitboard{1} << square);
        }
      }
      lists[side].square[kTbKingSlot] = static_cast<uint32_t>(record->pos.king_square[side]);
    }
    sample->first = lists[first_colour];
    sample->second = lists[first_colour ^ 1];
    return;
  }
}

int32_t StubValue(int, int, uint64_t index) { return static_cast<int32_t>(index & 1); }

double CpuSeconds(std::clock_t start) { return static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC; }

// Draws kPositions samples of classes first..last; the first
// kProbedPositions keep their records in `records` for whole probes.
std::vector<Sample> DrawSamples(int first, int last, std::vector<SearchRecord*>* records) {
  std::vector<Sample> samples(kPositions);
  for (int i = 0; i < kPositions; ++i) {
    SearchRecord* record = static_cast<SearchRecord*>(std::calloc(1, sizeof(SearchRecord)));
    DrawPosition(first + static_cast<int>(NextRandom() % (last - first + 1)), record, &samples[i]);
    if (i < kProbedPositions) {
      records->push_back(record);
    } else {
      std::free(record);
    }
  }
  return samples;
}

// Times the index functions over the samples; returns the number of
// indices at or beyond their table's entry count (0 when all is well).
uint64_t MeasureIndices(const char* label, const std::vector<Sample>& samples, int rounds) {
  uint64_t checksum = 0, beyond = 0;
  const std::clock_t start = std::clock();
  for (int r = 0; r < rounds; ++r) {
    for (const Sample& s : samples) {
      const uint64_t index = TbIndexFunction(s.class_number, s.side)(&s.first, &s.second, s.ep, s.flip);
      checksum += index;
      beyond += index >= TbClassTable[s.class_number].entry_count[s.side];
    }
  }
  const double seconds = CpuSeconds(start);
  const double computations = static_cast<double>(rounds) * samples.size();
  std::printf("%s index computations: %.0f in %.2f s cpu: %.1f M indices/s (checksum %" PRIu64 ", %" PRIu64
              " beyond their table)\n",
              label, computations, seconds, seconds > 0 ? computations / seconds / 1e6 : 0.0, checksum, beyond);
  return beyond;
}

}  // namespace

int main(int argc, char** argv) {
  StartupWithoutFiles();
  for (int c = 36; c <= kTbClassCount; ++c) {
    TbRegisterClass(c, 0);
    TbRegisterClass(c, 1);
  }
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 200;
  std::vector<SearchRecord*> records;
  const std::vector<Sample> five = DrawSamples(36, 145, &records);
  const std::vector<Sample> six = DrawSamples(146, kTbClassCount, &records);
  uint64_t beyond = MeasureIndices("5-men", five, rounds);
  beyond += MeasureIndices("6-men", six, rounds);

  tb_value_source = &StubValue;
  const int probe_rounds = rounds * (kPositions / kProbedPositions) / 4;
  int64_t hits = 0;
  const std::clock_t start = std::clock();
  for (int r = 0; r < probe_rounds; ++r) {
    for (int i = 0; i < kProbedPositions; ++i) {
      int32_t value = 0;
      hits += ProbeEndgameTables(records[i], 1, five[i].wtm, &value);
      hits += ProbeEndgameTables(records[kProbedPositions + i], 1, six[i].wtm, &value);
    }
  }
  const double seconds = CpuSeconds(start);
  const double probes = 2.0 * probe_rounds * kProbedPositions;
  std::printf("probes with a stub reader (5 and 6 men): %.0f in %.2f s cpu: %.1f M probes/s (%" PRId64
              " answered)\n",
              probes, seconds, seconds > 0 ? probes / seconds / 1e6 : 0.0, hits);
  for (SearchRecord* record : records) std::free(record);
  return beyond == 0 && hits == static_cast<int64_t>(probes) ? 0 : 1;
}
