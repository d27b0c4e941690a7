// Input that arrives while a search runs (the engine's own, a ponder search,
// an analysis search): HandleInputDuringSearch, declared with the search's
// other upward calls in control/poll.h, is defined here. It answers a status
// request ("."), an order to move now ("?") and a move-number change ("mn")
// itself, recognises the opponent's move while pondering (the predicted move
// turns the ponder search into the engine's own, any other stops it) and
// hands every other line to the command processor, whose answer decides
// whether the search goes on, the line is refused, or the search stops and
// leaves the line in command_line for whoever started the search.
// search_input_result tells that caller what happened.
#pragma once

#include "control/poll.h"

// Delimiters of the words of a line read during a search.
inline constexpr const char* kSearchInputDelimiters = " \t;";
