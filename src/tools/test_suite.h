// The "test" command's runner for test files in the program's own format: a
// script of ordinary commands ("setboard", "sd", "st", ...) with "title"
// lines shown framed, "solution" lines that give a position's answers and
// start its search, and "end". Files whose first line holds no "title" are
// EPD (tools/epd_suite.h); what both runners share is in tools/suite_parts.h.
#pragma once

// Runs one test file: its positions are searched with the normal driver,
// each judged and counted, and the summary printed. The books are out of use
// during the run and back afterwards; exitcnt is 99 and standard input the
// input source at the end. "file %s does not exist." when it cannot be opened.
void RunTestSuite(const char* file_name);
