// Chess-server and GUI output of one search event: the kibitz, whisper or
// tell line at the kibitz level, and the thinking line while "post" is on.
#pragma once

#include <cstdint>

// Kinds of search event.
enum KibitzKind : int {
  KibitzMate = 1,
  KibitzSummary = 2,
  KibitzVariation = 3,
  KibitzText = 4,
  KibitzIteration = 5,
  KibitzNewBest = 6,
};

// `depth` in plies, `time` in centiseconds, `value` as the kind gives it.
void SendKibitz(int kind, int wtm, int depth, int time, int value, uint64_t nodes, int egtb_hits,
                const char* text);
