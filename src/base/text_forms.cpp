#include "base/text_forms.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "records/types.h"

namespace {

constexpr int kBufferSize = 16;

// The score as pawns, computed the way every score text does it: the value
// as a single-precision number divided by 100 in double precision.
double Pawns(int32_t white_value) { return static_cast<float>(white_value) / 100.0; }

// The mate texts share one layout; `wide` pads them to the console columns.
const char* FormatScore(char* buffer, int32_t score, int32_t wtm, bool wide) {
  int64_t magnitude = std::llabs(static_cast<int64_t>(score));
  int32_t white_value = wtm ? score : -score;
  if (magnitude < kMateBound) {
    std::snprintf(buffer, kBufferSize, wide ? "%7.2f" : "%+.2f", Pawns(white_value));
    return buffer;
  }
  if (magnitude > MATE) {
    const char* text = white_value < 0 ? "-infnty" : "+infnty";
    std::snprintf(buffer, kBufferSize, wide ? " %s" : "%s", text);
    return buffer;
  }
  int moves = static_cast<int>((MATE - magnitude) / 2);
  // The side to move wins for a positive score; White wins when that side is
  // White and the score is positive, or Black is to move and it is not.
  bool white_wins = (score > 0) == (wtm != 0);
  const char* sign = white_wins ? "" : "-";
  bool mate_next = score == MateIn(2) || score == MatedIn(1);
  if (mate_next)
    std::snprintf(buffer, kBufferSize, wide ? "%7s" : "%s", white_wins ? "Mate" : "-Mate");
  else if (wide)
    std::snprintf(buffer, kBufferSize, white_wins ? "  Mat%.2d" : " -Mat%.2d", moves);
  else
    std::snprintf(buffer, kBufferSize, "%sMat%.2d", sign, moves);
  return buffer;
}

}  // namespace

const char* FormatTimeWide(uint32_t centiseconds) {
  thread_local char buffer[kBufferSize];
  if (centiseconds < 6000)
    std::snprintf(buffer, kBufferSize, "%6.2f", static_cast<float>(centiseconds) / 100.0);
  else
    std::snprintf(buffer, kBufferSize, "%3u:%02u", centiseconds / 6000, (centiseconds / 100) % 60);
  return buffer;
}

const char* FormatTimeCompact(uint32_t centiseconds) {
  thread_local char buffer[kBufferSize];
  if (centiseconds < 6000)
    std::snprintf(buffer, kBufferSize, "%.2f", static_cast<float>(centiseconds) / 100.0);
  else
    std::snprintf(buffer, kBufferSize, "%u:%02u", centiseconds / 6000, (centiseconds / 100) % 60);
  return buffer;
}

const char* FormatScoreWide(int32_t score, int32_t wtm) {
  thread_local char buffer[kBufferSize];
  return FormatScore(buffer, score, wtm, true);
}

const char* FormatScoreCompact(int32_t score, int32_t wtm) {
  thread_local char buffer[kBufferSize];
  return FormatScore(buffer, score, wtm, false);
}

const char* FormatKiloMega(uint64_t count) {
  thread_local char buffer[kBufferSize];
  if (count < 1000)
    std::snprintf(buffer, kBufferSize, "%" PRIu64, count);
  else if (count < 1000000)
    std::snprintf(buffer, kBufferSize, "%" PRIu64 "K", count / 1000);
  else
    std::snprintf(buffer, kBufferSize, "%.1fM", static_cast<double>(static_cast<float>(count) / 1000000.0f));
  return buffer;
}

bool IsDigitsOnly(const char* text) {
  if (*text == '\0') return false;
  for (; *text != '\0'; ++text)
    if (*text < '0' || *text > '9') return false;
  return true;
}

bool IsPlainDecimal(const char* text) {
  int digits = 0;
  int points = 0;
  for (; *text != '\0'; ++text) {
    if (*text >= '0' && *text <= '9') {
      ++digits;
    } else if (*text != '.' || ++points > 1) {
      return false;
    }
  }
  return digits > 0;
}

bool CopyBounded(char* buffer, int size, const char* text) {
  size_t length = std::strlen(text);
  bool fits = length < static_cast<size_t>(size);
  if (!fits) length = static_cast<size_t>(size) - 1;
  std::memcpy(buffer, text, length);
  buffer[length] = '\0';
  return fits;
}
