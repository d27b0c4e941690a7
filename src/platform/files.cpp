#include "platform/files.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

bool MakePrivateTempDirectory(char* path, int size) {
  const char* base = std::getenv("TMPDIR");
  if (base == nullptr || base[0] == '\0') base = "/tmp";
  const int length = std::snprintf(path, size, "%s/tolvar-XXXXXX", base);
  if (length < 0 || length >= size) return false;
  // mkdtemp makes the directory with mode 0700.
  return mkdtemp(path) != nullptr;
}

void RemoveTempDirectory(const char* path) {
  if (DIR* dir = opendir(path)) {
    while (dirent* entry = readdir(dir)) {
      if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
      const std::string file = std::string(path) + "/" + entry->d_name;
      unlink(file.c_str());
    }
    closedir(dir);
  }
  rmdir(path);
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

FILE* OpenTextFileForReading(const char* path) {
  FILE* stream = std::fopen(path, "r");
  struct stat info {};
  if (stream != nullptr && fstat(fileno(stream), &info) == 0 && S_ISDIR(info.st_mode)) {
    std::fclose(stream);
    errno = EISDIR;
    return nullptr;
  }
  return stream;
}

bool IdentifyStream(FILE* stream, FileIdentity* identity) {
  struct stat info {};
  if (fstat(fileno(stream), &info) != 0) return false;
  identity->device = static_cast<uint64_t>(info.st_dev);
  identity->inode = static_cast<uint64_t>(info.st_ino);
  return true;
}
