#include "platform/files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

FILE* OpenScratchFile() {
  const char* base = std::getenv("TMPDIR");
  if (base == nullptr || base[0] == '\0') base = "/tmp";
  std::string path = std::string(base) + "/tolvar-XXXXXX";
  // mkstemp makes the file with mode 0600.
  const int fd = mkstemp(path.data());
  if (fd < 0) return nullptr;
  unlink(path.c_str());
  FILE* stream = fdopen(fd, "wb+");
  if (stream == nullptr) close(fd);
  return stream;
}

FILE* CreateFileBeside(const char* target, char* path, int size) {
  const int length = std::snprintf(path, size, "%s.XXXXXX", target);
  if (length < 0 || length >= size) return nullptr;
  const int fd = mkstemp(path);
  if (fd < 0) return nullptr;
  // mkstemp gives mode 0600; a book is a file like any other the user makes.
  const mode_t mask = umask(0);
  umask(mask);
  fchmod(fd, 0666 & ~mask);
  FILE* stream = fdopen(fd, "wb+");
  if (stream == nullptr) {
    close(fd);
    unlink(path);
  }
  return stream;
}

bool ReplaceFile(const char* from, const char* to) { return std::rename(from, to) == 0; }

bool IsSpecialFile(const char* path) {
  struct stat info {};
  return stat(path, &info) == 0 && !S_ISREG(info.st_mode);
}

FILE* CreateReplacementBeside(const char* target, char* path, int size) {
  struct stat info {};
  const bool exists = stat(target, &info) == 0;
  if (exists && access(target, W_OK) != 0) {
    errno = EACCES;
    return nullptr;
  }
  FILE* stream = CreateFileBeside(target, path, size);
  if (stream != nullptr && exists) fchmod(fileno(stream), info.st_mode & 07777);
  return stream;
}

bool FlushStreamToDisk(FILE* stream, int* error) {
  errno = 0;
  if (std::fflush(stream) != 0 || std::ferror(stream)) {
    *error = errno;
    return false;
  }
  if (fsync(fileno(stream)) != 0) {
    *error = errno;
    return false;
  }
  return true;
}

bool CloseStreamToDisk(FILE* stream, int* error) {
  bool whole = FlushStreamToDisk(stream, error);
  if (std::fclose(stream) != 0 && whole) {
    whole = false;
    *error = errno;
  }
  return whole;
}

bool RemoveFile(const char* path) { return unlink(path) == 0; }
