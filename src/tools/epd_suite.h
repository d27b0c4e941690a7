// The "test" command's runner for EPD files: one test position per line,
// the position followed by a "bm" (best moves) or "am" (moves to avoid)
// operation and optionally an "id" naming the position. A line is taken
// apart by fixed text searches; the solution list, the position search, the
// verdict lines and the summary are those of tools/suite_parts.h.
#pragma once

// Where the parts of one EPD line lie, as offsets into the line.
struct EpdLineParts {
  bool has_operation = false;  // " bm " or, only without it, " am " occurs
  int position_end = 0;        // the position part is [0, position_end)
  int operation_begin = 0;     // the operations text, from "bm" or "am"
  int operation_end = 0;
  bool has_id = false;
  int id_begin = 0;            // the id text is [id_begin, id_end); empty when
  int id_end = 0;              // no quote follows the id
};

// Finds the operation, the position part in front of it, and the id: the
// first word "id" that stands alone outside quoted text, its text the
// quoted string behind it. An id cuts whichever part it stands in at the
// character before it; an id at the very start of the line, or one without
// a quote behind it, has an empty text, and one without a closing quote has
// the rest of the line.
EpdLineParts SplitEpdLine(const char* line);

// Runs one EPD file: every line with an operation sets up its position
// through the command processor and is searched and judged; other lines are
// reported and skipped. "file %s does not exist." when it cannot be opened.
// `file_name` must not lie in the token buffers, which the file's lines reuse.
void RunEpdTestSuite(const char* file_name);
