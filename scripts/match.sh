#!/usr/bin/env bash
# Plays Tolvar against engines from Debian's packages with the match runner
# in shared/tools/match, pondering off and then on, and fails when any game
# shows a fault of Tolvar's (illegal move, time forfeit, crash, stall, false
# claim, rejected move).
#
#   scripts/match.sh [--binary PATH] [--games 4] [--tc 10+0.1] [--concurrency 4]
#                    [--opponents "phalanx toga2"] [--ponder "off on"] [--out DIR]
#                    [-- RUNNER OPTIONS...]
#
# The default is a short run (4 games per pairing, 16 in all, a few
# minutes); --games 10 plays the full 40. Words after "--" go to the runner
# as they are, e.g. -- --openings FILE, or --tc none -- --st 0.5.
# Opponents: phalanx, gnuchess and fairymax (xboard), toga2 and glaurung (UCI),
# installed with
#   apt-get install --no-install-recommends phalanx gnuchess fairymax toga2 glaurung
# The runner is found through TOLVAR_MATCH_RUNNER (see scripts/match_tools.sh).
set -euo pipefail

here="$(cd "$(dirname "$0")/.." && pwd)"
# shellcheck source=match_tools.sh
. "$here/scripts/match_tools.sh"
binary="$here/build/tolvar"
games=4
tc="10+0.1"
concurrency=4
opponents="phalanx toga2"
ponder_modes="off on"
out=""
extra=()

while [ $# -gt 0 ]; do
  case "$1" in
    --binary) binary="$2"; shift 2 ;;
    --games) games="$2"; shift 2 ;;
    --tc) tc="$2"; shift 2 ;;
    --concurrency) concurrency="$2"; shift 2 ;;
    --opponents) opponents="$2"; shift 2 ;;
    --ponder) ponder_modes="$2"; shift 2 ;;
    --out) out="$2"; mkdir -p "$out"; shift 2 ;;
    --) shift; extra=("$@"); break ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
  esac
done

[ -x "$binary" ] || { echo "no tolvar binary at $binary (use --binary)" >&2; exit 1; }
find_match_tools "$here"
[ -n "$out" ] || out="$(mktemp -d /tmp/tolvar-match.XXXXXX)"
binary="$(cd "$(dirname "$binary")" && pwd)/$(basename "$binary")"

opponent_words() {
  case "$1" in
    phalanx) echo "name=phalanx cmd=/usr/games/phalanx proto=xboard" ;;
    gnuchess) echo "name=gnuchess cmd=/usr/games/gnuchess proto=xboard" ;;
    fairymax) echo "name=fairymax cmd=/usr/games/fairymax proto=xboard" ;;
    # The opponent's own book is off, so the openings decide the games.
    toga2) echo "name=toga2 cmd=/usr/games/toga2 proto=uci option.OwnBook=false option.Hash=16" ;;
    # glaurung searches on seven threads unless told otherwise.
    glaurung) echo "name=glaurung cmd=/usr/games/glaurung proto=uci option.OwnBook=false option.Threads=1" ;;
    *) echo "unknown opponent $1" >&2; return 1 ;;
  esac
}

tc_words=(--tc "$tc")
[ "$tc" = none ] && tc_words=()

status=0
summary=()
for mode in $ponder_modes; do
  # The runner says "easy" before every game; with pondering wanted that
  # one word is kept from Tolvar, and "hard" on its command line turns
  # pondering on for the whole run.
  for opponent in $opponents; do
    dir="$out/$opponent-ponder-$mode"
    mkdir -p "$dir/run"
    # Each process gets a directory of its own for its log and game files.
    start="cd \"\$(mktemp -d -p '$dir/run')\" &&"
    if [ "$mode" = on ]; then
      # The filter feeds Tolvar's input from the side, so the runner's process
      # is Tolvar itself and ends the moment it quits.
      tolvar_words=(cmd=/bin/bash arg=-c "arg=$start exec '$binary' xboard hard < <(exec grep --line-buffered -vx easy)")
    else
      tolvar_words=(cmd=/bin/sh arg=-c "arg=$start exec '$binary' xboard")
    fi
    # shellcheck disable=SC2046
    "$node" "$runner" \
      --engine name=tolvar "${tolvar_words[@]}" proto=xboard \
      --engine $(opponent_words "$opponent") \
      "${tc_words[@]}" --games "$games" --concurrency "$concurrency" \
      --pgn "$dir/games.pgn" --json "$dir/summary.json" --debug "$dir/debug" "${extra[@]}" \
      | tee "$dir/output.txt"
    check_pgn "$dir/games.pgn" "$dir/pgn-check.txt"
    # Tolvar's fault line must be all zeros, and every game must read back.
    if ! grep -Eq "^  tolvar: illegal moves 0, time forfeits 0, crashes 0, stalls 0, false claims 0, rejected moves 0$" \
        "$dir/output.txt"; then
      echo "FAULTS in $dir" >&2
      status=1
    fi
    if ! grep -Eq " 0 with problems$" "$dir/pgn-check.txt"; then
      echo "PGN problems in $dir (see pgn-check.txt)" >&2
      status=1
    fi
    summary+=("$opponent, ponder $mode: $(grep -E '^Score of' "$dir/output.txt" | tail -n 1)")
    summary+=("  $(grep -E '^  tolvar: illegal' "$dir/output.txt" | sed 's/^ *//')")
  done
done
printf '%s\n' "${summary[@]}"
echo "results in $out"
exit $status
