// The fixed texts and small renderers of annotated output: the HTML page's
// opening and closing, the LaTeX preamble and closing, a board diagram in
// each of the two forms, the evaluation mark of a score (a NAG for PGN, a
// symbol for HTML, a macro of the chess fonts for LaTeX), and the escaping
// that keeps outside text (PGN tag values, file names) inert in a page or a
// document. Main thread only.
#pragma once

#include <cstdio>
#include <string>

struct PositionRecord;

// The HTML head with `title` (escaped) and the opening BODY tag.
void WriteHtmlPrologue(const char* title, FILE* out);
// The LaTeX preamble up to the start of the document; `title` is not used.
void WriteLatexPrologue(const char* title, FILE* out);
// A table of the board with one image per square (bitmaps/<square colour>
// <piece>.gif beside the page) and a line saying who is to move.
void WriteHtmlDiagram(const PositionRecord& position, int wtm, FILE* out);
// A diagram environment with the board, rank 8 first, and a centred line
// saying who is to move.
void WriteLatexDiagram(const PositionRecord& position, int wtm, FILE* out);
void WriteHtmlEpilogue(FILE* out);
void WriteLatexEpilogue(FILE* out);

// Scores beyond these, from White's side, get a slight, a moderate and a
// decisive advantage mark; a score of exactly a bound still counts as the
// weaker band.
constexpr int kSlightAdvantage = 30;
constexpr int kModerateAdvantage = 70;
constexpr int kDecisiveAdvantage = 150;

// The mark of `score` (centipawns, for side `wtm`): "$10" .. "$19" for PGN,
// "=", "+=", "+/-", "+-" (and Black's) with `html`, the LaTeX macro with
// `latex` (which wins over `html`). The text stays valid until the next call.
const char* ScoreToAnnotationSymbol(int score, int wtm, int html, int latex);

// `text` with the characters that HTML reads as markup written as entities.
std::string HtmlEscaped(const char* text);
// `text` with the characters that LaTeX reads as commands written so that
// they print as themselves.
std::string LatexEscaped(const char* text);
