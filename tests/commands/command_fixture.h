// Runs one command line through the command processor on the root record
// and returns what it printed to standard output.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "base/input.h"
#include "commands/processor.h"
#include "records/shared.h"

inline std::string RunLine(const std::string& line) {
  std::snprintf(command_line, kLineSize, "%s", line.c_str());
  testing::internal::CaptureStdout();
  ProcessCommand(RootRecord());
  return testing::internal::GetCapturedStdout();
}
