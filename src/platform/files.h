// Files the C library's streams cannot make safely by themselves: scratch
// files that vanish with the process, a fresh file beside a target that is
// renamed over it once complete, so the target is never half written, and
// text files opened for reading that are files indeed, told apart by identity.
#pragma once

#include <cstdint>
#include <cstdio>

// Opens a new file for update ("wb+") in the system's temporary directory
// that only this user may read and that has no name: it is removed as soon
// as it is open, so the system frees it when the stream is closed or the
// process ends, however it ends. Null when none can be made.
FILE* OpenScratchFile();

// Creates a new file named after `target` with a unique suffix, in the same
// directory, opened for update ("wb+"), with the permissions a new file of
// this user gets; its name goes to `path`. Null when it cannot be created.
FILE* CreateFileBeside(const char* target, char* path, int size);

// Renames `from` over `to` in one step; false when the system refuses. When
// `to` is a symbolic link, the file it names is replaced and the link stays.
bool ReplaceFile(const char* from, const char* to);

// True when `path` names something that exists and is no plain file (a
// directory, a device, a pipe): such a target is written in place, if at all.
bool IsSpecialFile(const char* path);

// As CreateFileBeside, for a file that will replace `target` through
// ReplaceFile: beside the file a symbolic link names, when `target` is one.
// When that file exists it must be writable (else null with errno EACCES, as
// opening it for writing would fail), and the new file takes its
// permissions.
FILE* CreateReplacementBeside(const char* target, char* path, int size);

// True when the stream reads the file that `path` names now.
bool IsSameFile(FILE* stream, const char* path);

// Flushes the stream and has the system write it through to the disk, so a
// rename that follows never names a file whose text is only in memory;
// false with the system's reason in `error` when that fails.
bool FlushStreamToDisk(FILE* stream, int* error);

// Flushes the stream, has the system write it through to the disk and
// closes it; false when any step failed, with the system's reason in
// `error`. The stream is closed in every case.
bool CloseStreamToDisk(FILE* stream, int* error);

// Removes the file `path`; false when it could not be removed.
bool RemoveFile(const char* path);

// Opens `path` for reading in text mode. A directory opens as a stream on
// this system and then fails every read; it gives null here, as a missing
// file does.
FILE* OpenTextFileForReading(const char* path);

// What one file is, whatever name it was opened by.
struct FileIdentity {
  uint64_t device;
  uint64_t inode;
};

// The identity of the file `stream` reads; false when the system cannot tell.
bool IdentifyStream(FILE* stream, FileIdentity* identity);
