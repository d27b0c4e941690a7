#!/usr/bin/env python3
"""How each player of a match spent its clock.

Reads match PGN files written by the match runner, whose engine moves carry
a comment such as {+0.17/8 0.335s} (score/depth and time) or {0.294s} (time
only; book moves carry none), rebuilds each side's clock from the
TimeControl tag ("10+0.1", "40/60", "40/60+0.5", "0.1/move") as the runner
keeps it, and prints per player:

  * by game phase (moves 1-10, 11-30, 31-60, 61+), overall and for the first
    three moves out of the opening: moves, mean and median time per move,
    mean depth (moves with a mate score or depth 0 left out) and the count
    of moves made in under 5 ms;
  * the clock: share of the time it had used by move 40 and at the end of
    the game, the clock it ended with, the lowest clock it reached (after
    the move's time, before its increment), the games in which it fell below
    three increments (2 % of the base without increment) or ended below five
    (5 %), and its time forfeits;
  * with a moves-per-period control, the clock left just before each
    control was reached;
  * with a fixed time per move, the moves that took longer than that time.

Usage:
  scripts/time_use.py FILE.pgn [FILE.pgn ...] [--merge] [--games]

Each file is reported on its own; --merge pools the files by player name.
--games adds one line per game and player (clock at the end, lowest clock).
Times are in seconds.
"""

import argparse
import re
import statistics
import sys

PHASES = [("1-10", 1, 10), ("11-30", 11, 30), ("31-60", 31, 60), ("61+", 61, 10**9)]
OUT_OF_BOOK_MOVES = 3   # the first moves each player made itself
INSTANT = 0.005         # a move this fast was not searched (book, forced, ...)
LOW_INCREMENTS = 3      # a clock below this many increments is nearly flagging
END_INCREMENTS = 5      # a game should end with at least this many increments
LOW_SHARE = 0.02        # the same two limits without an increment, as shares
END_SHARE = 0.05        # of the base time

TAG = re.compile(r'^\[(\w+)\s+"(.*)"\]\s*$')
TIME = re.compile(r'(\d+(?:\.\d+)?)s\b')
SCORE_DEPTH = re.compile(r'([+-]?(?:M\d+|\d+(?:\.\d+)?))/(\d+)')
TOKEN = re.compile(r'\{[^}]*\}|;[^\n]*|\([^()]*\)|\$\d+|\S+')
MOVE_NUMBER = re.compile(r'^\d+\.+')
FORFEIT = re.compile(r'\b(White|Black) loses on time\b')
RESULTS = {"1-0", "0-1", "1/2-1/2", "*"}


class TimeControl:
    """One side's control: kind "clock" (base, increment, moves per period),
    "move" (fixed time per move) or "none"."""

    def __init__(self, text):
        self.text = text
        self.kind = "none"
        self.base = self.increment = self.per_move = 0.0
        self.moves = 0
        m = re.match(r'^(\d+(?:\.\d+)?)/move$', text)
        if m:
            self.kind, self.per_move = "move", float(m.group(1))
            return
        m = re.match(r'^(?:(\d+)/)?([\d.:]+)(?:\+(\d+(?:\.\d+)?))?$', text)
        if not m:
            return
        base = m.group(2)
        if ":" in base:
            minutes, seconds = base.split(":", 1)
            self.base = int(minutes) * 60 + float(seconds)
        else:
            self.base = float(base)
        self.kind = "clock"
        self.moves = int(m.group(1) or 0)
        self.increment = float(m.group(3) or 0)

    def low_limit(self):
        return LOW_INCREMENTS * self.increment if self.increment else LOW_SHARE * self.base

    def end_limit(self):
        return END_INCREMENTS * self.increment if self.increment else END_SHARE * self.base


class Move:
    def __init__(self, number, seconds, depth, mate):
        self.number = number    # the game's move number
        self.seconds = seconds
        self.depth = depth      # None when the comment holds none
        self.mate = mate


class PlayerGame:
    """One player's side of one game, with its clock rebuilt."""

    def __init__(self, name, control):
        self.name = name
        self.control = control
        self.moves = []
        self.clock = control.base
        self.budget = control.base   # base plus every credit so far
        self.used = 0.0
        self.lowest = control.base
        self.used_by_40 = None       # (used, budget) after the last move up to 40
        self.before_controls = []    # clock just before each period's refill
        self.overruns = 0

    def play(self, move):
        self.moves.append(move)
        c = self.control
        self.used += move.seconds
        if c.kind == "move":
            if move.seconds > c.per_move:
                self.overruns += 1
            return
        if c.kind != "clock":
            return
        self.clock -= move.seconds
        self.lowest = min(self.lowest, self.clock)
        credit = c.increment
        if c.moves and len(self.moves) % c.moves == 0:
            self.before_controls.append(self.clock)
            credit += c.base
        self.clock += credit
        self.budget += credit
        if move.number <= 40:
            self.used_by_40 = (self.used, self.budget)


class Game:
    def __init__(self, tags):
        self.tags = tags
        self.sides = {}


def parse_comment(text):
    seconds = TIME.findall(text)
    if not seconds:
        return None
    depth, mate = None, False
    m = SCORE_DEPTH.search(text)
    if m:
        depth = int(m.group(2))
        mate = "M" in m.group(1)
    return float(seconds[-1]), depth, mate


def read_games(path):
    """Yields (tags, movetext) for each game of the file."""
    tags, moves, in_moves = {}, [], False
    with open(path, encoding="utf-8", errors="replace") as f:
        for line in f:
            m = TAG.match(line)
            if m:
                if in_moves:
                    yield tags, " ".join(moves)
                    tags, moves, in_moves = {}, [], False
                tags[m.group(1)] = m.group(2)
            elif line.strip():
                in_moves = True
                moves.append(line.strip())
    if tags or moves:
        yield tags, " ".join(moves)


def build_game(tags, movetext):
    game = Game(tags)
    white_to_move = True
    fen = tags.get("FEN", "")
    fields = fen.split()
    if len(fields) >= 6:
        white_to_move = fields[1] == "w"
        number = int(fields[5])
    else:
        number = 1
    for side, colour in (("w", "White"), ("b", "Black")):
        control = TimeControl(tags.get(colour + "TimeControl", tags.get("TimeControl", "-")))
        game.sides[side] = PlayerGame(tags.get(colour, colour), control)
    pending = None   # the last move played, waiting for its comment
    for token in TOKEN.findall(movetext):
        if token.startswith("{"):
            if pending is not None:
                parsed = parse_comment(token)
                if parsed is not None:
                    game.sides[pending[0]].play(Move(pending[1], *parsed))
                pending = None
            continue
        if token[0] in ";($" or token in RESULTS:
            continue
        token = MOVE_NUMBER.sub("", token)   # "12." or "12...", also "12.Nf3"
        if not token:
            continue
        pending = ("w" if white_to_move else "b", number)
        if not white_to_move:
            number += 1
        white_to_move = not white_to_move
    return game


def mean(values):
    return sum(values) / len(values) if values else None


def fmt(value, width=7, digits=3):
    return f"{value:{width}.{digits}f}" if value is not None else " " * (width - 1) + "-"


def phase_rows(sides):
    rows = []
    moves = [m for s in sides for m in s.moves]
    for label, low, high in PHASES:
        rows.append((label, [m for m in moves if low <= m.number <= high]))
    rows.append(("all", moves))
    rows.append((f"first {OUT_OF_BOOK_MOVES}", [m for s in sides for m in s.moves[:OUT_OF_BOOK_MOVES]]))
    return rows


def print_player(name, sides, show_games):
    control = sides[0].control
    print(f"  {name}: {len(sides)} games")
    print("    phase      moves  mean s  median s  depth  instant")
    for label, moves in phase_rows(sides):
        times = [m.seconds for m in moves]
        depths = [m.depth for m in moves if m.depth and not m.mate]
        median = statistics.median(times) if times else None
        print(f"    {label:9} {len(moves):6} {fmt(mean(times))} {fmt(median, 9)} {fmt(mean(depths), 6, 1)}"
              f" {sum(t < INSTANT for t in times):8}")
    if control.kind == "move":
        overruns = sum(s.overruns for s in sides)
        print(f"    fixed {control.per_move:g} s a move: {overruns} moves took longer")
        return
    if control.kind != "clock":
        return
    by_40 = [s.used_by_40[0] / s.used_by_40[1] for s in sides if s.used_by_40 and s.moves[-1].number >= 40]
    at_end = [s.used / s.budget for s in sides if s.moves]
    ends = [s.clock for s in sides if s.moves]
    lows = [s.lowest for s in sides if s.moves]
    low_games = sum(s.lowest < control.low_limit() for s in sides if s.moves)
    end_games = sum(s.clock < control.end_limit() for s in sides if s.moves)
    forfeits = sum(1 for s in sides if s.forfeit)
    print(f"    clock used by move 40: {fmt(mean(by_40), 5, 2)} of the budget ({len(by_40)} games reach it);"
          f" at the end: {fmt(mean(at_end), 5, 2)}")
    if ends:
        print(f"    clock at the end: mean {mean(ends):.2f}  median {statistics.median(ends):.2f}  lowest {min(ends):.2f}")
        print(f"    lowest clock in a game: median {statistics.median(lows):.2f}  lowest {min(lows):.2f}")
    print(f"    games below {control.low_limit():g} s: {low_games}; ending below {control.end_limit():g} s: {end_games};"
          f" time forfeits: {forfeits}")
    if control.moves:
        most = max((len(s.before_controls) for s in sides), default=0)
        for i in range(most):
            left = [s.before_controls[i] for s in sides if len(s.before_controls) > i]
            print(f"    clock just before control {i + 1} (own move {(i + 1) * control.moves}):"
                  f" mean {mean(left):.2f}  lowest {min(left):.2f}  ({len(left)} games)")
    if show_games:
        for s in sides:
            if not s.moves:
                continue
            marks = []
            if s.lowest < control.low_limit():
                marks.append("LOW")
            if s.clock < control.end_limit():
                marks.append("ENDS LOW")
            if s.forfeit:
                marks.append("FORFEIT")
            print(f"    game {s.round:>4} vs {s.opponent:12} {s.result:7} moves {len(s.moves):3}"
                  f"  end {s.clock:7.2f}  lowest {s.lowest:7.2f}  {' '.join(marks)}")


def collect(paths):
    """Per file (or per pooled group): list of games."""
    games = {}
    for path in paths:
        games[path] = []
        for tags, movetext in read_games(path):
            game = build_game(tags, movetext)
            # The move that lost on time is not in the game; the runner's
            # closing comment names the side.
            flagged = FORFEIT.search(movetext)
            for side, other in (("w", "b"), ("b", "w")):
                s = game.sides[side]
                s.round = tags.get("Round", "?")
                s.opponent = game.sides[other].name
                s.result = tags.get("Result", "*")
                s.forfeit = flagged is not None and flagged.group(1)[0].lower() == side
            games[path].append(game)
    return games


def report(label, games, show_games):
    controls = sorted({g.tags.get("TimeControl", "-") for g in games})
    print(f"== {label}: {len(games)} games, time control {', '.join(controls)}")
    players = {}
    for g in games:
        for side in ("w", "b"):
            players.setdefault(g.sides[side].name, []).append(g.sides[side])
    for name in sorted(players):
        by_control = {}
        for s in players[name]:
            by_control.setdefault(s.control.text, []).append(s)
        for text, sides in sorted(by_control.items()):
            print_player(name if len(by_control) == 1 else f"{name} at {text}", sides, show_games)
    print()


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("files", nargs="+", help="match PGN files")
    parser.add_argument("--merge", action="store_true", help="pool the files by player name")
    parser.add_argument("--games", action="store_true", help="one line per game and player")
    args = parser.parse_args(argv)
    try:
        games = collect(args.files)
    except OSError as error:
        print(f"time_use.py: {error}", file=sys.stderr)
        return 1
    if args.merge:
        report(", ".join(args.files), [g for path in args.files for g in games[path]], args.games)
    else:
        for path in args.files:
            report(path, games[path], args.games)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
