// The game loop: answers a pending "ping", prompts at the console, reads one
// line at a time and hands it to the command processor; the end of input runs
// "end". It never returns: the program ends through the exit path.
#pragma once

[[noreturn]] void RunGameLoop();
