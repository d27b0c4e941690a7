// What kind of stream standard output is.
#pragma once

// True when standard output is a terminal (colour sequences are only sent then).
bool StdoutIsTerminal();
