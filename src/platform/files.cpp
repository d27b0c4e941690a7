#include "platform/files.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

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
