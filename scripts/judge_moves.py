#!/usr/bin/env python3
"""List one player's moves of a set of games with the referee's judgement of each.

Every position of every game the player took part in is searched by a UCI
referee (Debian's stockfish by default) to a fixed depth. For each move the
player made, the loss is the referee's score of the position before the move
minus its score after it, both from the mover's side, never below zero (mates
count as 1500 cp, as the shared judge counts them). One line per move,
worst first, tab-separated:

  loss  before  after  phase  file:game  ply  colour  opponent  played  best  said  FEN

"file:game" names the PGN file as given and the game's place in it;
"played" is the move made (SAN, then from-to as the referee writes moves),
"best" the referee's best move in the position before, "said" the comment
the game file holds after the move (the match runner writes the mover's
score/depth and time there; "-" when there is none), and FEN that position. The phase is the shared judge's: opening for the first ten moves
of each side, middlegame while more than 14 men stand, endgame after; ply
numbers (and so phases) of a game set up from a FEN follow its move number.

Usage:
  scripts/judge_moves.py --player tolvar [--depth 11] [--workers 4]
      [--referee /usr/games/stockfish] [--max-before 300] [--min-loss 150]
      [--phase middlegame,endgame] games.pgn [more.pgn ...]

--max-before keeps the moves made while the referee's score before the move
lay within that many centipawns of equality; --min-loss keeps those that lost
at least that much; --phase keeps the phases named. The games are read with
the match runner's chess.js through node (TOLVAR_CHESS_JS, TOLVAR_NODE), so a
file may hold comments and variations, as the runner writes them.
"""

import argparse
import json
import os
import re
import subprocess
import sys
import threading
from concurrent.futures import ThreadPoolExecutor

HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_CHESS_JS = os.path.join(HERE, "..", "..", "shared", "tools", "match", "node_modules", "chess.js")
MATE_CP = 1500            # a mate counts as this many centipawns
OPENING_PLIES = 20        # the first ten moves of each side
MIDDLEGAME_MEN = 14       # more men than this: middlegame
PHASES = ("opening", "middlegame", "endgame")

# Prints one JSON line per game: the tags wanted, the FEN before each move and
# after the last, and the moves in SAN and from-to form.
REPLAY = r"""
const fs = require('fs'); const { Chess } = require(process.argv[1]);
const games = fs.readFileSync(process.argv[2], 'utf8').split(/\n(?=\[Event )/).filter(g => g.trim());
games.forEach((g, index) => {
  const c = new Chess();
  try { c.loadPgn(g); } catch (e) { console.log(JSON.stringify({ index: index + 1, error: String(e.message || e) })); return; }
  const h = c.history({ verbose: true }); const fens = [h.length ? h[0].before : c.fen()];
  for (const m of h) fens.push(m.after);
  const tag = n => (g.match(new RegExp('\\[' + n + ' "([^"]*)"\\]')) || [, '?'])[1];
  const said = {}; for (const k of c.getComments()) said[k.fen] = k.comment;
  console.log(JSON.stringify({ index: index + 1, white: tag('White'), black: tag('Black'), fens,
    san: h.map(m => m.san), lan: h.map(m => m.from + m.to + (m.promotion || '')),
    said: h.map(m => (said[m.after] || '-').replace(/\s+/g, ' ').trim() || '-') }));
});
"""


def fail(text):
    print("judge_moves.py: " + text, file=sys.stderr)
    sys.exit(1)


class Referee:
    """One UCI referee process, one thread, a small table."""

    def __init__(self, path, depth):
        self.depth = depth
        try:
            self.p = subprocess.Popen([path], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, bufsize=1)
        except OSError as e:
            fail("the referee %s cannot run: %s" % (path, e.strerror))
        for line in ("uci", "setoption name Threads value 1", "setoption name Hash value 16", "isready"):
            self.send(line)
        self.until("readyok")

    def send(self, line):
        self.p.stdin.write(line + "\n")
        self.p.stdin.flush()

    def line(self):
        text = self.p.stdout.readline()
        if not text:
            fail("the referee ended without an answer")
        return text

    def until(self, word):
        while not self.line().startswith(word):
            pass

    def judge(self, fen):
        """(score in centipawns from the side to move, mates as +-MATE_CP; best move)."""
        self.send("position fen " + fen)
        self.send("go depth %d" % self.depth)
        score = 0
        while True:
            text = self.line()
            m = re.search(r" score (cp|mate) (-?\d+)", text)
            if m:
                value = int(m.group(2))
                score = value if m.group(1) == "cp" else (MATE_CP if value > 0 else -MATE_CP)
            if text.startswith("bestmove"):
                words = text.split()
                return max(-MATE_CP, min(MATE_CP, score)), (words[1] if len(words) > 1 else "-")


def games_of(pgn, node, chess_js):
    if not os.path.isfile(pgn):
        fail("no such PGN file: " + pgn)
    try:
        run = subprocess.run([node, "-e", REPLAY, chess_js, pgn], capture_output=True, text=True)
    except OSError as e:
        fail("node cannot run: '%s': %s (set TOLVAR_NODE)" % (node, e.strerror))
    if run.returncode != 0:
        fail("the games of %s could not be read: %s" % (pgn, run.stderr.strip()))
    games = []
    for text in run.stdout.splitlines():
        g = json.loads(text)
        if "error" in g:
            print("judge_moves.py: %s game %d left out: %s" % (pgn, g["index"], g["error"]), file=sys.stderr)
            continue
        g["file"] = pgn  # as given: match folders often all hold a "games.pgn"
        games.append(g)
    return games


def phase_of(ply, fen):
    men = sum(ch.isalpha() for ch in fen.split()[0])
    return "opening" if ply <= OPENING_PLIES else ("middlegame" if men > MIDDLEGAME_MEN else "endgame")


def first_ply(fen):
    """The game's ply number of the first move made from this position (1 for
    White's first move), so a game set up from a FEN keeps its move numbers."""
    fields = fen.split()
    move_number = int(fields[5]) if len(fields) > 5 and fields[5].isdigit() else 1
    return 2 * (max(1, move_number) - 1) + (2 if fields[1] == "b" else 1)


def moves_of(game, verdicts, player):
    """The player's moves of one judged game, as records."""
    out = []
    start = first_ply(game["fens"][0])
    for index in range(1, len(game["fens"])):
        ply = start + index - 1
        white_moved = ply % 2 == 1
        mover, other = (game["white"], game["black"]) if white_moved else (game["black"], game["white"])
        if mover != player:
            continue
        before, best = verdicts[index - 1]
        after = -verdicts[index][0]
        out.append({
            "loss": max(0, before - after), "before": before, "after": after,
            "phase": phase_of(ply, game["fens"][index - 1]), "game": "%s:%d" % (game["file"], game["index"]),
            "ply": ply, "colour": "white" if white_moved else "black", "opponent": other,
            "played": "%s %s" % (game["san"][index - 1], game["lan"][index - 1]), "best": best,
            "said": game["said"][index - 1], "fen": game["fens"][index - 1],
        })
    return out


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--player", required=True)
    ap.add_argument("--depth", type=int, default=11)
    ap.add_argument("--workers", type=int, default=4)
    ap.add_argument("--referee", default="/usr/games/stockfish")
    ap.add_argument("--max-before", type=int, default=None, help="keep moves with |score before| at most this")
    ap.add_argument("--min-loss", type=int, default=0, help="keep moves losing at least this")
    ap.add_argument("--phase", default=",".join(PHASES), help="comma-separated phases to keep")
    ap.add_argument("pgn", nargs="+")
    a = ap.parse_args()
    phases = set(a.phase.split(","))
    if not phases <= set(PHASES):
        fail("unknown phase in --phase %s (known: %s)" % (a.phase, ", ".join(PHASES)))
    if not os.access(a.referee, os.X_OK):
        fail("the referee %s cannot run (give --referee)" % a.referee)
    node = os.environ.get("TOLVAR_NODE", "node")
    chess_js = os.environ.get("TOLVAR_CHESS_JS", DEFAULT_CHESS_JS)
    if not os.path.exists(chess_js):
        fail("no chess.js at %s (set TOLVAR_CHESS_JS)" % chess_js)

    games = [g for p in a.pgn for g in games_of(p, node, chess_js) if a.player in (g["white"], g["black"])]
    local = threading.local()
    referees = []
    lock = threading.Lock()

    def judged(g):
        if not hasattr(local, "referee"):
            local.referee = Referee(a.referee, a.depth)
            with lock:
                referees.append(local.referee)
        return g, [local.referee.judge(f) for f in g["fens"]]

    moves = []
    with ThreadPoolExecutor(a.workers) as pool:
        for g, verdicts in pool.map(judged, games):
            moves.extend(moves_of(g, verdicts, a.player))
    for r in referees:
        r.send("quit")
        r.p.wait()

    kept = [m for m in moves if m["phase"] in phases and m["loss"] >= a.min_loss
            and (a.max_before is None or abs(m["before"]) <= a.max_before)]
    kept.sort(key=lambda m: (-m["loss"], m["game"], m["ply"]))
    print("# %d games, %d moves of %s judged at depth %d, %d listed" % (len(games), len(moves), a.player, a.depth,
                                                                         len(kept)))
    print("# loss\tbefore\tafter\tphase\tgame\tply\tcolour\topponent\tplayed\tbest\tsaid\tfen")
    for m in kept:
        print("%(loss)d\t%(before)d\t%(after)d\t%(phase)s\t%(game)s\t%(ply)d\t%(colour)s\t%(opponent)s\t"
              "%(played)s\t%(best)s\t%(said)s\t%(fen)s" % m)


if __name__ == "__main__":
    main()
