// How a text file begins and ends, for the readers that tell a file this
// program wrote from one cut short: a file of a kind that always ends in a
// known way (a newline, "exit", a game result) and does not was cut off in
// the middle, by a process killed while writing or by a damaged copy. Both
// open the file by name, so a stream the caller reads is left alone.
#pragma once

// True when the text of the file `path` begins with `start` - or, cut before
// it could, is a beginning of `start` (not empty).
bool FileBeginsWith(const char* path, const char* start);

// True when the file's text, without the blanks and newlines at its end,
// ends with the word `end` (after a blank or a newline, or alone); `end`
// "\n" asks instead whether the file's last byte is a newline.
bool FileEndsWith(const char* path, const char* end);
