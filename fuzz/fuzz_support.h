// Shared set-up of the fuzz targets: the engine started in-process without
// files, in a private temporary working directory, with its console output
// thrown away so that the fuzzer spends its time in the readers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Starts the engine once per process; later calls only reset the game.
void InitFuzzEngine();

// The fuzz input as one line of text: stops at the first NUL or line end and
// keeps at most `limit` characters.
std::string FuzzLine(const uint8_t* data, size_t size, size_t limit);

// Writes the input to `name` in the working directory.
void WriteFuzzFile(const char* name, const uint8_t* data, size_t size);

// Runs `line` through the command processor as a typed line.
int RunFuzzCommand(const std::string& line);

// True for a line the fuzz targets never run: the chain entry the engine
// would choose for it (split and matched as the command processor does)
// would leave the process, search, wait for the console, allocate what the
// input asks for, run lines of a file or an outside program, or is covered
// by another target.
bool PassedOverByFuzzing(const std::string& line);

// The bytes of a personality file without the lines the loader would hand
// to a command that PassedOverByFuzzing names, every other line as it was.
std::string PersonalityLinesToRun(const uint8_t* data, size_t size);
