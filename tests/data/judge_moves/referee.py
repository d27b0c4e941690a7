#!/usr/bin/env python3
"""A stand-in UCI referee: answers each "go" with the score and best move
that the table file (argv[1]) gives for the position, "FEN<TAB>score<TAB>best"
per line with score "cp N" or "mate N"; other positions score cp 0."""
import sys

table = {}
for line in open(sys.argv[1]):
    if line.strip() and not line.startswith("#"):
        fen, score, best = line.rstrip("\n").split("\t")
        table[fen] = (score, best)
fen = None
for line in sys.stdin:
    words = line.split()
    if not words:
        continue
    if words[0] == "uci":
        print("id name stand-in\nuciok", flush=True)
    elif words[0] == "isready":
        print("readyok", flush=True)
    elif words[0] == "position" and words[1] == "fen":
        fen = " ".join(words[2:])
    elif words[0] == "go":
        score, best = table.get(fen, ("cp 0", "(none)"))
        print("info depth %s score %s pv %s\nbestmove %s" % (words[2], score, best, best), flush=True)
    elif words[0] == "quit":
        break
