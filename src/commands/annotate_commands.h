// The annotate commands of the command processor: "annotate", "annotateh"
// and "annotatet" run the game annotation (tools/annotate.h), which reads
// its words and the output form from the command line itself.
#pragma once

struct SearchRecord;

// Refused by the processor while a search runs; CommandDone otherwise.
int AnnotateCommand(SearchRecord* root);
