// Files the C library's streams cannot make safely by themselves: a private
// temporary directory for scratch files, and a fresh file beside a target
// that is renamed over it once complete, so the target is never half written.
#pragma once

#include <cstdio>

// Creates a new directory that only this user may enter, in the system's
// temporary directory, and leaves its path in `path`; false when none could
// be made or the path does not fit `size`.
bool MakePrivateTempDirectory(char* path, int size);

// Removes the directory `path` and the plain files in it.
void RemoveTempDirectory(const char* path);

// Creates a new file named after `target` with a unique suffix, in the same
// directory, opened for update ("wb+"), with the permissions a new file of
// this user gets; its name goes to `path`. Null when it cannot be created.
FILE* CreateFileBeside(const char* target, char* path, int size);

// Renames `from` over `to` in one step; false when the system refuses.
bool ReplaceFile(const char* from, const char* to);
