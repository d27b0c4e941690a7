"""The positions of a player's errors, and how other engines move in them.

errors: judges every move of the games with the referee, as scripts/judge_moves.py does, and writes the positions
        where the player's move lost more than --min-loss centipawns (not yet decided: |score| < 400 cp) as EPD
        lines that scripts/tactics_compare.js reads: the referee's own move as "bm", the player's move as "pm".
moves:  judges, in those positions, the move each engine played in a tactics_compare.js run (its --json file),
        and prints per engine the average loss, the share of moves losing more than 100 and 300 cp, and how
        often it played the player's move again.

    python3 scripts/judge_positions.py errors --player tolvar [--phase middlegame] [--min-loss 100]
            [--depth 11] [--workers 3] [--referee /usr/games/stockfish] --out errors.epd games.pgn...
    python3 scripts/judge_positions.py moves [--depth 11] [--workers 3] [--referee ...] errors.epd results.json

The games are read, the referee run and the losses counted by judge_moves.py's own code (beside this script): the
referee's score before the move minus its score after it, from the mover's side, mates as 1500 cp, never below 0.
"""
import argparse
import importlib.util
import json
import os
import re
import sys
import threading
from concurrent.futures import ThreadPoolExecutor

HERE = os.path.dirname(os.path.abspath(__file__))
DECIDED = 400  # a position the referee scores this far from equality is already decided, in cp


def load_judge_moves():
    spec = importlib.util.spec_from_file_location("judge_moves", os.path.join(HERE, "judge_moves.py"))
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


def pool_map(args, jm, work, items):
    """`work(referee, item)` for every item, on --workers threads with a referee each."""
    local = threading.local()
    referees = []
    lock = threading.Lock()

    def run(item):
        if not hasattr(local, "referee"):
            local.referee = jm.Referee(args.referee, args.depth)
            with lock:
                referees.append(local.referee)
        return work(local.referee, item)

    with ThreadPoolExecutor(args.workers) as pool:
        results = list(pool.map(run, items))
    for r in referees:
        r.send("quit")
        r.p.wait()
    return results


def errors(args):
    jm = load_judge_moves()
    node = os.environ.get("TOLVAR_NODE", "node")
    chess_js = os.environ.get("TOLVAR_CHESS_JS", jm.DEFAULT_CHESS_JS)
    games = [g for p in args.pgn for g in jm.games_of(p, node, chess_js) if args.player in (g["white"], g["black"])]
    judged = pool_map(args, jm, lambda ref, g: (g, [ref.judge(f) for f in g["fens"]]), games)
    lines = []
    for g, verdicts in judged:
        for m in jm.moves_of(g, verdicts, args.player):
            if abs(m["before"]) >= DECIDED or m["best"] == "-" or m["loss"] <= args.min_loss:
                continue
            if args.phase != "all" and m["phase"] != args.phase:
                continue
            fen4 = " ".join(m["fen"].split()[:4])
            lines.append("%s bm %s; id \"e-%03d\"; pm %s; c0 \"game %s ply %d judge %d loss %d\";"
                         % (fen4, m["best"], len(lines) + 1, m["played"].split()[0], m["game"], m["ply"], m["before"],
                            m["loss"]))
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
    jm = load_judge_moves()
    positions = read_epd(args.epd)
    with open(args.results) as f:
        # A run over another file may use the same ids: its results must not be judged here.
        results = [r for r in json.load(f) if r.get("file") == os.path.basename(args.epd) and r["id"] in positions]
    if not results:
        sys.exit("no result of %s belongs to a position of %s" % (args.results, args.epd))
    ids = sorted({r["id"] for r in results})
    before = dict(zip(ids, pool_map(args, jm, lambda ref, i: ref.judge(positions[i]["fen"])[0], ids)))

    def after(ref, r):
        if not r.get("playedLan"):
            return None
        return -ref.judge(positions[r["id"]]["fen"] + " moves " + r["playedLan"])[0]

    scores = pool_map(args, jm, after, results)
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
        p.add_argument("--referee", default="/usr/games/stockfish")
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
