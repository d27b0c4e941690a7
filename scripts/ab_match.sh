#!/usr/bin/env bash
# Self-play A/B: two Tolvar binaries against each other through the match
# runner, each process in a directory of its own, pondering off, the
# runner's built-in openings with colours swapped. Prints the runner's
# summary (score, Elo with its 95% error bar, faults) and keeps the games.
#
#   scripts/ab_match.sh NEW_BINARY OLD_BINARY [--games 200] [--tc 5+0.05]
#                       [--concurrency 2] [--out DIR]
#
# Copy the old binary away before rebuilding (cp build/tolvar /tmp/old).
# Both engines run under the same load, so the result is fair however busy
# the machine is; run it under nice on a shared machine.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
# shellcheck source=match_tools.sh
. "$here/scripts/match_tools.sh"
[ $# -ge 2 ] || { sed -n '2,12p' "$0" >&2; exit 2; }
new="$(realpath "$1")"; old="$(realpath "$2")"; shift 2
games=200; tc="5+0.05"; concurrency=2; out=""
while [ $# -gt 0 ]; do
  case "$1" in
    --games) games="$2"; shift 2 ;;
    --tc) tc="$2"; shift 2 ;;
    --concurrency) concurrency="$2"; shift 2 ;;
    --out) out="$2"; mkdir -p "$out"; shift 2 ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
  esac
done
[ -x "$new" ] && [ -x "$old" ] || { echo "both binaries must be executable" >&2; exit 1; }
find_match_tools "$here"
[ -n "$out" ] || out="$(mktemp -d /tmp/tolvar-ab.XXXXXX)"
mkdir -p "$out/run"
start="cd \"\$(mktemp -d -p '$out/run')\" &&"
"$node" "$runner" \
  --engine name=new cmd=/bin/sh arg=-c "arg=$start exec '$new' xboard" proto=xboard \
  --engine name=old cmd=/bin/sh arg=-c "arg=$start exec '$old' xboard" proto=xboard \
  --tc "$tc" --games "$games" --concurrency "$concurrency" --pgn "$out/games.pgn" | tee "$out/output.txt"
echo "games in $out/games.pgn"
