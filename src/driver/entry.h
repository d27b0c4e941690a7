// Program entry: the start-up order around start-up initialisation (the
// environment paths, the shared and root records, the command-line words and
// the start-up file "tolvar.rc" in two passes, the banner, the default
// personality), then the game loop, which ends only through the exit path.
#pragma once

[[noreturn]] void RunProgram(int argc, char** argv);

// Whether a command-line word runs in pass 1 (before start-up
// initialisation) or pass 2 (after it). A word with "log" but not "path"
// runs in both; the word "c" runs in neither.
bool RunsInFirstPass(const char* word);
bool RunsInSecondPass(const char* word);
