#include "platform/files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The name of the file `path` stands for: the file a symbolic link names,
// through a chain of links (relative ones read from the link's folder), so
// that a replacement is written there and the link stays; `path` itself when
// it is no link. False (errno ELOOP or ENAMETOOLONG) when the chain does not
// end.
bool FollowLinks(const char* path, std::string* resolved) {
  // As many links as the system itself follows before it gives up.
  constexpr int kMaxLinks = 40;
  std::string name = path;
  int links = 0;
  struct stat info {};
  while (lstat(name.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
    char text[4096];
    const ssize_t length = readlink(name.c_str(), text, sizeof text);
    if (length < 0) break;
    if (++links > kMaxLinks || length == static_cast<ssize_t>(sizeof text)) {
      errno = links > kMaxLinks ? ELOOP : ENAMETOOLONG;
      return false;
    }
    const std::string named(text, static_cast<size_t>(length));
    const size_t slash = name.rfind('/');
    name = named[0] == '/' || slash == std::string::npos ? named : name.substr(0, slash + 1) + named;
  }
  *resolved = name;
  return true;
}

}  // namespace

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

bool ReplaceFile(const char* from, const char* to) {
  std::string file;
  return FollowLinks(to, &file) && std::rename(from, file.c_str()) == 0;
}

bool IsSpecialFile(const char* path) {
  struct stat info {};
  return stat(path, &info) == 0 && !S_ISREG(info.st_mode);
}

FILE* CreateReplacementBeside(const char* target, char* path, int size) {
  std::string file;
  if (!FollowLinks(target, &file)) return nullptr;
  struct stat info {};
  const bool exists = stat(file.c_str(), &info) == 0;
  if (exists && access(file.c_str(), W_OK) != 0) {
    errno = EACCES;
    return nullptr;
  }
  FILE* stream = CreateFileBeside(file.c_str(), path, size);
  if (stream != nullptr && exists) fchmod(fileno(stream), info.st_mode & 07777);
  return stream;
}

bool IsSameFile(FILE* stream, const char* path) {
  struct stat open_file {};
  struct stat named {};
  return stream != nullptr && fstat(fileno(stream), &open_file) == 0 && stat(path, &named) == 0 &&
         open_file.st_dev == named.st_dev && open_file.st_ino == named.st_ino;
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
