// Shared set-up for unit tests: the shared and root records and the board
// tables, built once per test process in start-up order.
#pragma once

#include <string>

#include "records/shared.h"

void InitTestEnvironment();

// Path of a file in the test data directory.
std::string TestDataPath(const char* name);
// The whole of a file in the test data directory; empty when it is missing.
std::string ReadTestData(const char* name);

// True when the tests run under a sanitizer (smaller depths keep CI fast).
bool RunningSanitized();
