/*
 * Seeks and measures streams through off_t offsets, and reports failure by result.
 */
#include "platform/file_io.h"

#include <sys/types.h>

bool SeekStreamTo(FILE* stream, uint64_t position) {
  // A larger value would turn negative in the signed off_t.
  if (position > static_cast<uint64_t>(INT64_MAX)) return false;
  return fseeko(stream, static_cast<off_t>(position), SEEK_SET) == 0;
}

int64_t StreamBytesLeft(FILE* stream) {
  const off_t here = ftello(stream);
  if (here < 0 || fseeko(stream, 0, SEEK_END) != 0) return -1;
  const off_t end = ftello(stream);
  if (fseeko(stream, here, SEEK_SET) != 0 || end < here) return -1;
  return static_cast<int64_t>(end - here);
}
