// The command handlers that the chain of the command processor reaches. Each
// takes the root record, reads its words from token_args / token_count as
// the processor split them, and returns the processor's result.
//
// Who writes what: time_forfeits: the main thread only, by "flag".
#pragma once

#include <cstdint>

struct SearchRecord;

// "end" and "quit": close the game's files and end the program (exit code 0);
// during a search they end the input, and the program ends once it stops.
int EndCommand(SearchRecord* root);

// "setboard <FEN>" and a bare FEN line: set up a position as a new game record.
int SetboardCommand(SearchRecord* root);
int FenLineCommand(SearchRecord* root);
// "savepos [<file> | *]": the position as a "setboard" line, or as the start position.
int SaveposCommand(SearchRecord* root);
// "pgn <tag> <value>" and "tags": the PGN tag texts.
int PgnCommand(SearchRecord* root);
int TagsCommand(SearchRecord* root);
// "wild <value>": the one variant start position (7).
int WildCommand(SearchRecord* root);

// "perf": timing of move generation and make/unmake; "perft <depth>": leaf count.
int PerfCommand(SearchRecord* root);
int PerftCommand(SearchRecord* root);
// "test <file> [exitcnt]": a test suite (refused while a search runs);
// "analyze": the analysis mode; "bench": the benchmark.
int TestCommand(SearchRecord* root);
int AnalyzeCommand(SearchRecord* root);
int BenchCommand(SearchRecord* root);

// ---- Game play: the GUI protocol and game control (protocol_commands.cpp),
// game editing (edit_commands.cpp) and time controls (time_commands.cpp).
int XboardCommand(SearchRecord* root);      // "xboard", "winboard"
int ProtoverCommand(SearchRecord* root);
int AcceptedCommand(SearchRecord* root);
int RejectedCommand(SearchRecord* root);
int PingCommand(SearchRecord* root);
int NewCommand(SearchRecord* root);         // AbortSearch
int GoCommand(SearchRecord* root);          // "go", "move": StartThinking
int PlayotherCommand(SearchRecord* root);
int WhiteCommand(SearchRecord* root);
int BlackCommand(SearchRecord* root);
int PostCommand(SearchRecord* root);
int NopostCommand(SearchRecord* root);
int HintCommand(SearchRecord* root);
int BkCommand(SearchRecord* root);          // NotACommand at the console
int StatusCommand(SearchRecord* root);      // ".": NotACommand at the console
int MoveNowCommand(SearchRecord* root);     // "?"
int EasyCommand(SearchRecord* root);
int HardCommand(SearchRecord* root);
int DrawCommand(SearchRecord* root);
int ResignCommand(SearchRecord* root);
int ResultCommand(SearchRecord* root);
int VariantCommand(SearchRecord* root);
int IgnoredInGuiCommand(SearchRecord* root);  // "random", "bogus", "beep"
int MoveNumberCommand(SearchRecord* root);  // "mn"
int ExitCommand(SearchRecord* root);
int EotCommand(SearchRecord* root);

int ResetCommand(SearchRecord* root);
int UndoCommand(SearchRecord* root);
int RemoveCommand(SearchRecord* root);
int ForceCommand(SearchRecord* root);       // decides itself while a search runs
int HistoryCommand(SearchRecord* root);
int EditBoardCommand(SearchRecord* root);   // "edit"

int LevelCommand(SearchRecord* root);
int TimeCommand(SearchRecord* root);        // the console form is refused while a search runs
int OtimeCommand(SearchRecord* root);
int TimeleftCommand(SearchRecord* root);
int ClockCommand(SearchRecord* root);
int SettcCommand(SearchRecord* root);
int StCommand(SearchRecord* root);
int SdCommand(SearchRecord* root);          // "sd", "depth"
int SnCommand(SearchRecord* root);
int SurplusCommand(SearchRecord* root);
int TimebookCommand(SearchRecord* root);
int OperatorCommand(SearchRecord* root);
int UsageCommand(SearchRecord* root);
int FlagCommand(SearchRecord* root);
int ClockTestCommand(SearchRecord* root);   // "tt"; refused while a search runs
// "flag on": a time forfeit of the opponent is announced in GUI mode.
extern int32_t time_forfeits;

// ---- Chess-server, reading games, help and information, display and
// personality settings (ics_commands.cpp, read_commands.cpp,
// info_commands.cpp, display_commands.cpp, settings_commands.cpp) ----
// "ics", "kibitz", "whisper", "channel": chess-server mode and output.
int IcsCommand(SearchRecord* root);
int KibitzCommand(SearchRecord* root);
int WhisperCommand(SearchRecord* root);
int ChannelCommand(SearchRecord* root);
// "name", "rating", "computer": who the opponent is.
int NameCommand(SearchRecord* root);
int RatingCommand(SearchRecord* root);
int ComputerCommand(SearchRecord* root);
// "read" and "reada" [file]: play PGN movetext into the game; "savegame [file]".
int ReadCommand(SearchRecord* root);
int SavegameCommand(SearchRecord* root);
// "help", "info", "list", "input", "load", "log"; "echo" and "title" do nothing.
int HelpCommand(SearchRecord* root);
int InfoCommand(SearchRecord* root);
int ListCommand(SearchRecord* root);
int InputCommand(SearchRecord* root);
int LoadCommand(SearchRecord* root);
int LogCommand(SearchRecord* root);
int EchoCommand(SearchRecord* root);

// ---- The book (book_commands.cpp).
int BookCommand(SearchRecord* root);   // "book ...", "<file> create ...": decides itself while a search runs
int BookwCommand(SearchRecord* root);
int LearnCommand(SearchRecord* root);
int ShowCommand(SearchRecord* root);   // "show book"
// "display", "output", "ansi", "linelength", "alarm", "batch", "speech".
int DisplayCommand(SearchRecord* root);
int OutputCommand(SearchRecord* root);
int AnsiCommand(SearchRecord* root);
int LinelengthCommand(SearchRecord* root);
int AlarmCommand(SearchRecord* root);
int BatchCommand(SearchRecord* root);
int SpeechCommand(SearchRecord* root);
// "personality", "evaluation", "skill", "drawscore" and the four path commands.
int PersonalityCommand(SearchRecord* root);
int EvaluationCommand(SearchRecord* root);
int SkillCommand(SearchRecord* root);
int DrawscoreCommand(SearchRecord* root);
int PathCommand(SearchRecord* root);

// ---- Search, hash and thread settings (search_settings.cpp) ----
int HashCommand(SearchRecord* root);
int HashpCommand(SearchRecord* root);
int AdaptiveCommand(SearchRecord* root);
int MtCommand(SearchRecord* root);          // "mt", "smpmt": AbortSearch while a search runs
int SmpminCommand(SearchRecord* root);
int SmpgroupCommand(SearchRecord* root);
int SmprootCommand(SearchRecord* root);
int SmpniceCommand(SearchRecord* root);
int ExtensionsCommand(SearchRecord* root);
int SelectiveCommand(SearchRecord* root);
int ReduceCommand(SearchRecord* root);
int NoiseCommand(SearchRecord* root);
int SearchCommand(SearchRecord* root);
int PonderCommand(SearchRecord* root);
int SwindleCommand(SearchRecord* root);
int TraceCommand(SearchRecord* root);
int ModeCommand(SearchRecord* root);
