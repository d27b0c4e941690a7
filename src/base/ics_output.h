// Chess-server output: SendKibitz (declared with the kinds of search event in
// base/kibitz.h) turns a search event into a kibitz, whisper or channel
// tell line by the kibitz level, and prints the tab-separated thinking line a
// graphical interface reads while "post" is on. Safe to call from any
// search thread: it writes whole lines and keeps no state.
#pragma once

#include "base/kibitz.h"
