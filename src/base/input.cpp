#include "base/input.h"

#include <cstring>

#include "base/exit.h"
#include "records/globals.h"
#include "base/output.h"
#include "records/shared.h"
#include "platform/input_poll.h"
#include "base/text_forms.h"

char input_buffer[kInputBufferSize] = "";
FILE* input_source = nullptr;
char command_line[kLineSize] = "";
char token_args[kTokenSlots][kTokenSize];
int32_t token_count = 0;

namespace {

constexpr int kReadChunk = 512;
constexpr int kLineLimit = kLineSize - 1;

// Set after an over-long line was handed out cut: the rest of it, up to its
// newline, is dropped as it arrives.
bool discarding_rest = false;

// Set when the stream just ended with text after its last newline: that text
// is handed out as a line of its own instead of joining the next stream.
bool stream_tail_pending = false;

FILE* CurrentSource() { return input_source != nullptr ? input_source : stdin; }

// Drops pending text of an over-long line up to and including its newline.
void DiscardCutRest() {
  if (!discarding_rest) return;
  char* newline = std::strchr(input_buffer, '\n');
  if (newline == nullptr) {
    input_buffer[0] = '\0';
    return;
  }
  std::memmove(input_buffer, newline + 1, std::strlen(newline + 1) + 1);
  discarding_rest = false;
}

// Hands out the first `length` characters of input_buffer as a line and
// drops `consumed` characters from the buffer. A line over the limit is cut;
// `end_missing` says its newline has not arrived, so the rest is dropped later.
int TakeLine(char* line, size_t length, size_t consumed, bool end_missing) {
  if (length > static_cast<size_t>(kLineLimit)) {
    PrintMasked(PRINT_ALWAYS, "ERROR.  input line longer than %d characters, cut.\n", kLineLimit);
    length = kLineLimit;
    discarding_rest = end_missing;
  }
  std::memcpy(line, input_buffer, length);
  line[length] = '\0';
  if (char* cr = std::strchr(line, '\r')) *cr = ' ';
  std::memmove(input_buffer, input_buffer + consumed, std::strlen(input_buffer + consumed) + 1);
  return 1;
}

// A whole line, or an over-long start that must be cut now, is in the buffer.
bool LineReady() {
  return std::strchr(input_buffer, '\n') != nullptr ||
         std::strlen(input_buffer) > static_cast<size_t>(kLineLimit);
}

int HandOutLine(char* line) {
  if (char* newline = std::strchr(input_buffer, '\n')) {
    size_t length = static_cast<size_t>(newline - input_buffer);
    return TakeLine(line, length, length + 1, false);
  }
  size_t length = std::strlen(input_buffer);
  return TakeLine(line, length, length, true);
}

// After the stream ended: the unterminated text it left is one last line.
int HandOutStreamTail(char* line) {
  stream_tail_pending = false;
  if (input_buffer[0] == '\0') return 0;
  size_t length = std::strlen(input_buffer);
  return TakeLine(line, length, length, false);
}

}  // namespace

int FillInputBuffer() {
  DiscardCutRest();
  size_t pending = std::strlen(input_buffer);
  int room = kInputBufferSize - 1 - static_cast<int>(pending);
  int size = room < kReadChunk ? room : kReadChunk;
  if (size <= 0) return 1;  // callers take a line out before reading again
  int count;
  bool interrupted = false;
  do {
    count = ReadStreamBytes(CurrentSource(), input_buffer + pending, size, &interrupted);
  } while (count < 0 && interrupted);
  if (count < 0) {
    PrintMasked(PRINT_ALWAYS, "ERROR!  input I/O stream is unreadable, exiting.\n");
    ShutdownAndExit(1);
  }
  if (count > 0) {
    // A zero byte in the input would end the text early; it reads as a blank.
    for (int i = 0; i < count; i++)
      if (input_buffer[pending + i] == '\0') input_buffer[pending + i] = ' ';
    input_buffer[pending + count] = '\0';
    DiscardCutRest();
    return 1;
  }
  if (input_source != nullptr && input_source != stdin) {
    std::fclose(input_source);
    input_source = stdin;
  }
  if (discarding_rest) {
    input_buffer[0] = '\0';
    discarding_rest = false;
  }
  if (input_buffer[0] != '\0') stream_tail_pending = true;
  return 0;
}

int NextInputLine(int blocking, char* line) {
  line[0] = '\0';
  if (LineReady()) return HandOutLine(line);
  if (stream_tail_pending) return HandOutStreamTail(line);
  if (blocking) {
    while (!LineReady()) {
      if (FillInputBuffer() == 0) return HandOutStreamTail(line) ? 1 : -1;
    }
    return HandOutLine(line);
  }
  if (InputWaiting() == 0) return 0;
  if (FillInputBuffer() == 0) return HandOutStreamTail(line);
  return LineReady() ? HandOutLine(line) : 0;
}

int InputWaiting() {
  if (!xboard_mode && !ics_mode && !StdinIsTerminal()) return 0;
  if (batch_mode) return 0;
  if (std::strchr(input_buffer, '\n') != nullptr || stream_tail_pending) return 1;
  if (!xboard_mode) return TerminalInputWaiting();
  static bool set_up = false;
  static bool is_pipe = false;
  if (!set_up) {
    set_up = true;
    is_pipe = !StdinIsTerminal();
    if (!is_pipe) DiscardTerminalInput();
  }
  if (is_pipe) {
    int bytes = PipeBytesWaiting();
    return bytes < 0 ? 1 : bytes;
  }
  return TerminalInputWaiting();
}

int SplitTokens(const char* text, char (*tokens)[kTokenSize], const char* delimiters) {
  char copy[kLineSize];
  CopyBounded(copy, kLineSize, text);
  for (int i = 0; i < kMaxTokens; i++) tokens[i][0] = '\0';
  int count = 0;
  const char* cursor = copy;
  while (count < kMaxTokens) {
    cursor += std::strspn(cursor, delimiters);
    if (*cursor == '\0') break;
    size_t length = std::strcspn(cursor, delimiters);
    size_t kept = length < static_cast<size_t>(kTokenSize - 1) ? length : kTokenSize - 1;
    std::memcpy(tokens[count], cursor, kept);
    tokens[count][kept] = '\0';
    count++;
    cursor += length;
  }
  return count;
}

void ClearInputBuffer() {
  input_buffer[0] = '\0';
  discarding_rest = false;
  stream_tail_pending = false;
}

void SetInputSource(FILE* stream) { input_source = stream != nullptr ? stream : stdin; }
