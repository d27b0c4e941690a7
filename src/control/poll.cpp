#include "control/poll.h"

// Minimal behaviour until input handling during a search exists: a line that
// arrives while thinking simply waits until the search ends. The time check
// (control/stop_rules.cpp) and the variation printer (control/variation.cpp)
// are defined with the rest of search control.
void HandleInputDuringSearch(int /*ply*/) {}
