#include "control/poll.h"

// The definitions of these calls live with the rest of search control:
// HandleInputDuringSearch in control/search_input.cpp, the time check in
// control/stop_rules.cpp and the variation printer in control/variation.cpp.
