// Process-level settings at start-up.
#pragma once

// Writing to a reader that has gone (a closed GUI pipe) becomes an ignored
// write error instead of ending the process.
void IgnoreBrokenPipeSignal();
