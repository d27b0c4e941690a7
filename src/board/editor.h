// The board editor behind the "edit" command, for people at the console and
// for graphical interfaces in their edit protocol ("#", "Pe4", "c", "."): it
// places and removes men on the root record's board line by line, then derives
// the castling rights, rebuilds the position and checks that it is legal.
#pragma once

// Reads editor lines until "end", "." or the end of input; the root record
// always holds a consistent, legal position afterwards (the initial position
// when the edited one is not legal). The side to move is left as it was.
void EditCommand();
