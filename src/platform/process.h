// Process-level settings at start-up, and where the process may keep files:
// the folder of its own executable and a private temporary folder.
#pragma once

#include <cstddef>

// Writing to a reader that has gone (a closed GUI pipe) becomes an ignored
// write error instead of ending the process.
void IgnoreBrokenPipeSignal();

// The folder that holds the running executable, without a trailing "/";
// false when the system does not say or it does not fit `size` bytes.
bool ExecutableDirectory(char* path, size_t size);

// Creates a new folder only this user may enter, under TMPDIR or /tmp, and
// stores its name; false when none can be made or the name does not fit.
bool CreatePrivateTempDirectory(char* path, size_t size);
