// Termination signals: SIGTERM, SIGINT and SIGHUP only note that the process
// is to end (an atomic word and one byte down a pipe, both safe inside a
// handler); the input layer sees the note and ends the program through its
// ordinary end, as when standard input closes. A second such signal while
// that end is under way ends the process at once, the system's way.
#pragma once

// Installs the handlers; call once at start-up, before any other thread.
void InstallTerminationHandlers();

// The number of the first termination signal received, 0 while none came.
int TerminationSignal();

// A descriptor that becomes readable once a termination signal came, for a
// wait on input to watch beside it; -1 when the handlers are not installed.
int TerminationWakeDescriptor();

// The interrupt signal (Ctrl-C at the terminal) is ignored from now on, as a
// graphical interface expects of its engine; the other two still end it.
void IgnoreInterruptSignal();

// A short name for a termination signal ("SIGTERM"), "signal" otherwise.
const char* TerminationSignalName(int signal_number);
