// The one exit path: stops any search and every helper thread, then ends the process.
#pragma once

[[noreturn]] void ShutdownAndExit(int code);
