#!/usr/bin/env python3
"""The positions of a player's errors, and how other engines move in them.

errors: judges every move of the games with the judge engine, as shared/tools/judge does, and writes the positions
        where the player's move lost more than --min-loss centipawns (not yet decided: |eval| < 400 cp) as EPD
        lines that scripts/tactics_compare.js reads: the judge's own move as "bm", the player's move as "pm".
moves:  judges, in those positions, the move each engine played in a tactics_compare.js run (its --json file),
        and prints per engine the average loss, the share of moves losing more than 100 and 300 cp, and how
        often it played the player's move again.

    python3 scripts/judge_positions.py errors --player tolvar [--phase middlegame] [--min-loss 100]
            [--depth 11] [--workers 3] [--judge /usr/games/stockfish] --out errors.epd games.pgn...
    python3 scripts/judge_positions.py moves [--depth 11] [--workers 3] [--judge ...] errors.epd results.json

The judge module is found through TOLVAR_JUDGE (its judge.py), by default shared/tools/judge beside the repository.
Losses count as the judge does: its score before the move minus its score after it, from the mover's side, mates as
1500 cp, and never below 0.
"""
import argparse
import importlib.util
import json
import os
import re
import subprocess
import sys
import threading
from concurrent.futures import ThreadPoolExecutor

HERE = os.path.dirname(os.path.abspath(__file__))
JUDGE_PY = os.environ.get("TOLVAR_JUDGE", os.path.join(HERE, "..", "..", "shared", "tools", "judge", "judge.py"))
DECIDED = 400  # the judge's bound for a position already decided, in cp
MATE_CP = 1500


def load_judge():
    if not os.path.isfile(JUDGE_PY):
        sys.exit("no judge at %s (set TOLVAR_JUDGE)" % JUDGE_PY)
    spec = importlib.util.spec_from_file_location("judge", JUDGE_PY)
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


class Referee:
    """The judge engine over UCI: a position's score from the side to move and its own best move."""

    def __init__(self, judge_module, path, depth):
        self.engine = judge_module.Judge(path, depth)
        self.depth = depth

    def search(self, fen, moves=""):
        e = self.engine
        e.send("position fen %s%s" % (fen, " moves " + moves if moves else ""))
        e.send("go depth %d" % self.depth)
        score = 0
        while True:
            line = e.p.stdout.readline()
            if not line:
                sys.exit("the judge engine ended")
            m = re.search(r" score (cp|mate) (-?\d+)", line)
            if m:
                value = int(m.group(2))
                score = value if m.group(1) == "cp" else (MATE_CP if value > 0 else -MATE_CP)
            if line.startswith("bestmove"):
                words = line.split()
                return max(-MATE_CP, min(MATE_CP, score)), words[1] if len(words) > 1 else None


def pool_map(args, judge_module, work, items):
    local = threading.local()

    def run(item):
        if not hasattr(local, "referee"):
            local.referee = Referee(judge_module, args.judge, args.depth)
        return work(local.referee, item)

    with ThreadPoolExecutor(args.workers) as pool:
        return list(pool.map(run, items))


def phase_of(ply, fen):
    men = sum(ch.isalpha() for ch in fen.split()[0])
    return "opening" if ply <= 20 else ("middlegame" if men > 14 else "endgame")


def games_with_moves(judge, pgn):
    """The judge's replay of a PGN file (players and positions), with each move's SAN added."""
    replay = judge.REPLAY.replace("fens }", "fens, sans: h.map(m => m.san) }")
    out = subprocess.run(["node", "-e", replay, judge.CHESS_JS, pgn], capture_output=True, text=True, check=True).stdout
    return [json.loads(line) for line in out.splitlines()]


def errors(args):
    judge = load_judge()
    games = [g for p in args.pgn for g in games_with_moves(judge, p) if args.player in (g["white"], g["black"])]
    judged = pool_map(args, judge, lambda ref, g: (g, [ref.search(f) for f in g["fens"]]), games)
    lines = []
    for number, (g, ev) in enumerate(judged, 1):
        for ply in range(1, len(ev)):
            mover = g["white"] if ply % 2 == 1 else g["black"]
            before, best = ev[ply - 1]
            after = -ev[ply][0]
            fen = g["fens"][ply - 1]
            if mover != args.player or abs(before) >= DECIDED or best is None:
                continue
            if args.phase != "all" and phase_of(ply, fen) != args.phase:
                continue
            loss = max(0, before - after)
            if loss <= args.min_loss:
                continue
            played = g["sans"][ply - 1] if "sans" in g else None
            fen4 = " ".join(fen.split()[:4])
            ops = "bm %s; id \"e-%03d\";" % (best, len(lines) + 1)
            if played:
                ops += " pm %s;" % played
            ops += " c0 \"game %d ply %d judge %d loss %d\";" % (number, ply, before, loss)
            lines.append("%s %s" % (fen4, ops))
    with open(args.out, "w") as out:
        out.write("".join(line + "\n" for line in lines))
    print("%d games, %d positions where %s lost more than %d cp (%s), written to %s"
          % (len(games), len(lines), args.player, args.min_loss, args.phase, args.out))


def read_epd(path):
    positions = {}
    with open(path) as f:
        for line in f:
            m = re.match(r"\s*(\S+\s+[wb]\s+\S+\s+\S+)\s+(.*)$", line)
            ident = re.search(r'\bid\s+"([^"]*)"', line)
            if not m or not ident:
                continue
            pm = re.search(r"(?:^|;)\s*pm\s+([^;]+);", m.group(2))
            positions[ident.group(1)] = {"fen": m.group(1) + " 0 1", "pm": pm.group(1).strip() if pm else None}
    return positions


def moves(args):
    judge = load_judge()
    positions = read_epd(args.epd)
    with open(args.results) as f:
        results = [r for r in json.load(f) if r["id"] in positions]
    if not results:
        sys.exit("no result of %s belongs to a position of %s" % (args.results, args.epd))
    ids = sorted({r["id"] for r in results})
    before = dict(zip(ids, pool_map(args, judge, lambda ref, i: ref.search(positions[i]["fen"])[0], ids)))

    def after(ref, r):
        if not r.get("playedLan"):
            return None
        return -ref.search(positions[r["id"]]["fen"], r["playedLan"])[0]

    scores = pool_map(args, judge, after, results)
    table = {}
    for r, a in zip(results, scores):
        s = table.setdefault(r["engine"], {"n": 0, "loss": 0, "over100": 0, "over300": 0, "none": 0, "again": 0})
        if a is None:
            s["none"] += 1
            continue
        loss = max(0, before[r["id"]] - a)
        s["n"] += 1
        s["loss"] += loss
        s["over100"] += loss > 100
        s["over300"] += loss > 300
        pm = positions[r["id"]]["pm"]
        s["again"] += pm is not None and r["played"] is not None and r["played"].rstrip("+#") == pm.rstrip("+#")
    print("%d positions judged at depth %d" % (len(ids), args.depth))
    for engine, s in table.items():
        n = max(s["n"], 1)
        print("%-10s moves %4d  average loss %6.1f cp  >100 cp %5.1f %%  >300 cp %5.1f %%  the player's move %5.1f %%"
              "  no move %d" % (engine, s["n"], s["loss"] / n, 100 * s["over100"] / n, 100 * s["over300"] / n,
                                100 * s["again"] / n, s["none"]))


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    sub = ap.add_subparsers(dest="mode", required=True)
    for name in ("errors", "moves"):
        p = sub.add_parser(name)
        p.add_argument("--depth", type=int, default=11)
        p.add_argument("--workers", type=int, default=3)
        p.add_argument("--judge", default="/usr/games/stockfish")
        if name == "errors":
            p.add_argument("--player", required=True)
            p.add_argument("--phase", default="all", choices=["all", "opening", "middlegame", "endgame"])
            p.add_argument("--min-loss", type=int, default=100)
            p.add_argument("--out", required=True)
            p.add_argument("pgn", nargs="+")
        else:
            p.add_argument("epd")
            p.add_argument("results")
    args = ap.parse_args()
    errors(args) if args.mode == "errors" else moves(args)


if __name__ == "__main__":
    main()
