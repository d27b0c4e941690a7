// The algebraic and the coordinate move readers on the positions of the
// perft collection: the first byte picks the position, the rest is the text.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "base/input.h"
#include "board/coord_read.h"
#include "board/san_read.h"
#include "fuzz_support.h"
#include "records/shared.h"

namespace {

constexpr const char* kPositions[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
    "r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ - 0 1",
    "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
    "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3",
};
constexpr size_t kPositionCount = sizeof kPositions / sizeof kPositions[0];

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The first byte is read below to pick the position, so an empty input must leave here.
  if (size == 0) return 0;
  InitFuzzEngine();
  // The remainder keeps any byte in range: 10 % 8 picks index 2, the third position.
  RunFuzzCommand(std::string("setboard ") + kPositions[data[0] % kPositionCount]);
  // One character below kLineSize leaves room for the terminating NUL, so both strcpy calls fit
  // work. A one-byte input gives an empty text, which is tried too.
  const std::string text = FuzzLine(data + 1, size - 1, kLineSize - 1);
  char work[kLineSize];
  for (int use_ponder_list = 0; use_ponder_list <= 1; ++use_ponder_list) {
    // Each reader gets a fresh copy in a writable buffer, so nothing one call does to work reaches
    // the next.
    std::strcpy(work, text.c_str());
    ParseSanMove(RootRecord(), work, 0, game_wtm, 1, use_ponder_list);
    std::strcpy(work, text.c_str());
    ParseCoordinateMove(RootRecord(), work, 0, game_wtm, 1, use_ponder_list);
  }
  return 0;
}
