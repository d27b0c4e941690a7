#include "base/ics_output.h"

#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "base/text_forms.h"
#include "records/globals.h"
#include "records/shared.h"

namespace {

constexpr int kPrefixSize = 128;
// Kibitz, variation and new-best lines only after a search of some size.
constexpr uint64_t kNoisyNodes = 5000;

void BuildPrefix(char* prefix) {
  if (tell_channel != 0 && tell_title[0] != '\0')
    std::snprintf(prefix, kPrefixSize, "tell %d (%s) ", static_cast<int>(tell_channel), tell_title);
  else if (tell_channel != 0)
    std::snprintf(prefix, kPrefixSize, "tell %d", static_cast<int>(tell_channel));
  else
    std::snprintf(prefix, kPrefixSize, "%s", (kibitz_level & 0x10) ? "whisper" : "kibitz");
}

// Every chess-server line begins with "*" in chess-server mode.
void ServerLine(const char* format, ...) __attribute__((format(printf, 1, 2)));
void ServerLine(const char* format, ...) {
  if (ics_mode) std::fputc('*', stdout);
  va_list args;
  va_start(args, format);
  std::vprintf(format, args);
  va_end(args);
}

}  // namespace

void SendKibitz(int kind, int wtm, int depth, int time, int value, uint64_t nodes, int egtb_hits,
                const char* text) {
  uint32_t speed = time != 0 ? static_cast<uint32_t>(nodes * 100 / static_cast<uint64_t>(time))
                             : static_cast<uint32_t>(nodes);
  if (shared->puzzling) return;
  char prefix[kPrefixSize];
  BuildPrefix(prefix);
  const int level = kibitz_level & 15;
  const uint32_t elapsed = time > 0 ? static_cast<uint32_t>(time) : 0u;
  switch (kind) {
    case KibitzMate:
      if (level >= 1 && value > 0) ServerLine("%s mate in %d moves.\n\n", prefix, value);
      if (level >= 1 && value < 0) ServerLine("%s mated in %d moves.\n\n", prefix, -value);
      break;
    case KibitzSummary:
      if (level >= 2) {
        // Each text form keeps one buffer, so the three stay distinct here.
        ServerLine("%s ply=%d; eval=%s; nps=%s; time=%s; egtb=%d\n", prefix, depth,
                   FormatScoreCompact(value, wtm), FormatKiloMega(speed), FormatTimeCompact(elapsed), egtb_hits);
        if (level >= 3) ServerLine("%s %s\n", prefix, text);
      }
      break;
    case KibitzVariation:
      if (level >= 3 && nodes > kNoisyNodes) ServerLine("%s %s\n", prefix, text);
      break;
    case KibitzText:
      if (level >= 4) ServerLine("%s %s\n", prefix, text);
      break;
    case KibitzIteration:
      if (level >= 5 && nodes > kNoisyNodes) {
        ServerLine("%s d%d-> %s/s %s %s %s ", prefix, depth, FormatKiloMega(speed), FormatTimeCompact(elapsed),
                   FormatScoreCompact(value, wtm), text);
        if (egtb_hits != 0) std::printf("egtb=%d", egtb_hits);
        std::printf("\n");
      }
      break;
    case KibitzNewBest:
      if (level >= 6 && nodes > kNoisyNodes)
        ServerLine(wtm ? "%s d%d+ %s/s %s >(%s) %s <re-searching>\n" : "%s d%d+ %s/s %s <(%s) %s <re-searching>\n",
                   prefix, depth, FormatKiloMega(speed), FormatTimeCompact(elapsed), FormatScoreCompact(value, wtm),
                   text);
      break;
    default:
      break;
  }
  if (post && kind >= 2) {
    // The book chooser's summary begins "book moves ("; the interface sees
    // it from the blank before the bracket.
    const char* shown = std::strstr(text, "book") != nullptr && std::strlen(text) >= 10 ? text + 10 : text;
    // The interface reads the score from the engine's side, the side to move
    // at the root, which is how `value` comes; the console's lines show it
    // from White's.
    std::printf("\t%2d  %5d %7d %6" PRIu64 " %s\n", depth, value, time, nodes, shown);
  }
  std::fflush(stdout);
}
