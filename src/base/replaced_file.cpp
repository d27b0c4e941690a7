#include "base/replaced_file.h"

#include <cerrno>
#include <cstring>

#include "base/output.h"
#include "base/text_forms.h"
#include "platform/files.h"

FILE* BeginReplacement(ReplacedFile* file, const char* target) {
  file->stream = nullptr;
  file->temporary[0] = '\0';
  if (std::strlen(target) + 1 > sizeof file->target) {
    errno = ENAMETOOLONG;
    return nullptr;
  }
  CopyBounded(file->target, sizeof file->target, target);
  // A device or a pipe cannot be replaced: it takes the text as it comes
  // (and a directory refuses it).
  if (IsSpecialFile(target)) {
    file->stream = std::fopen(target, "w");
    return file->stream;
  }
  file->stream = CreateReplacementBeside(target, file->temporary, sizeof file->temporary);
  // Most files fit the buffer whole, so a write that fails does so at the
  // final flush, where its reason can still be told.
  if (file->stream != nullptr) std::setvbuf(file->stream, file->buffer, _IOFBF, sizeof file->buffer);
  return file->stream;
}

bool FinishReplacement(ReplacedFile* file, const char* name) {
  FILE* stream = file->stream;
  file->stream = nullptr;
  if (file->temporary[0] == '\0') return CloseWrittenFile(stream, name);
  int error = 0;
  bool whole = CloseStreamToDisk(stream, &error);
  if (whole && !ReplaceFile(file->temporary, file->target)) {
    whole = false;
    error = errno;
  }
  if (!whole) {
    RemoveFile(file->temporary);
    ReportWriteFailure(name, error);
  }
  return whole;
}
