// Program entry: everything happens in RunProgram, which never returns.
#include "driver/entry.h"

int main(int argc, char** argv) { RunProgram(argc, argv); }
