/*
 * isatty returns 0 on error too, so failure means false.
 */
#include "platform/terminal.h"

#include <unistd.h>

bool StdoutIsTerminal() { return isatty(STDOUT_FILENO) == 1; }
