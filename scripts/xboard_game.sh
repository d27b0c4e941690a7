#!/usr/bin/env bash
# Plays one game under the real xboard program in a virtual X display, with
# Tolvar as the first engine and phalanx as the second, to its end, then
# reads the saved PGN back with the match runner's checker.
#
#   scripts/xboard_game.sh [--binary PATH] [--tc MINUTES[:SECONDS]] [--inc SECONDS]
#                          [--ponder on|off] [--out DIR]
#
# Needs: apt-get install --no-install-recommends xboard xvfb phalanx, and the
# match runner's checker, found through TOLVAR_MATCH_RUNNER (see
# scripts/match_tools.sh).
set -euo pipefail

here="$(cd "$(dirname "$0")/.." && pwd)"
# shellcheck source=match_tools.sh
. "$here/scripts/match_tools.sh"
binary="$here/build/tolvar"
tc="0:30"
inc="1"
ponder=on
out=""

while [ $# -gt 0 ]; do
  case "$1" in
    --binary) binary="$2"; shift 2 ;;
    --tc) tc="$2"; shift 2 ;;
    --inc) inc="$2"; shift 2 ;;
    --ponder) ponder="$2"; shift 2 ;;
    --out) out="$2"; mkdir -p "$out"; shift 2 ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
  esac
done

[ -x "$binary" ] || { echo "no tolvar binary at $binary (use --binary)" >&2; exit 1; }
# Before the game: a checker that cannot run would let any PGN through.
find_match_tools "$here"
binary="$(cd "$(dirname "$binary")" && pwd)/$(basename "$binary")"
for tool in /usr/games/xboard /usr/bin/Xvfb /usr/games/phalanx; do
  [ -x "$tool" ] || { echo "missing $tool" >&2; exit 1; }
done

[ -n "$out" ] || out="$(mktemp -d /tmp/tolvar-xboard.XXXXXX)"
mkdir -p "$out/tolvar" "$out/phalanx"
pgn="$out/game.pgn"
rm -f "$pgn"

# A free display number for the virtual screen.
display=99
while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
/usr/bin/Xvfb ":$display" -screen 0 1024x768x24 -nolisten tcp > "$out/xvfb.log" 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null || true' EXIT
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$display" ] && break; sleep 0.1; done

ponder_flag=-xponder
[ "$ponder" = on ] && ponder_flag=-ponder

# One game (-mg 1): xboard exits when it is over; the settings file is kept
# apart so no user's settings change or are read.
status=0
DISPLAY=":$display" HOME="$out" timeout 1200 /usr/games/xboard \
  -fcp "$binary" -fd "$out/tolvar" \
  -scp /usr/games/phalanx -sd "$out/phalanx" \
  -mg 1 -tc "$tc" -inc "$inc" "$ponder_flag" \
  -sgf "$pgn" -xexit -autoflag -testClaims true -debug -nameOfDebugFile "$out/xboard.debug" \
  -settingsFile "$out/xboard.settings" -saveSettingsOnExit false \
  > "$out/xboard.log" 2>&1 || status=$?
if [ "$status" -ne 0 ]; then
  echo "xboard exited with $status (see $out/xboard.log)" >&2
fi

[ -s "$pgn" ] || { echo "no PGN written (see $out)" >&2; exit 1; }
cat "$pgn"
# xboard writes an engine's move comment and its own closing comment side by
# side, which the checker's parser refuses, and writes no Termination tag:
# the copy it reads has the adjacent comments joined, and that one missing
# tag is the only problem let through.
perl -0pe 's/\}\s*\{/; /g' "$pgn" > "$out/game-check.pgn"
check_pgn "$out/game-check.pgn" "$out/pgn-check.txt"
cat "$out/pgn-check.txt"
if grep -E '^game [0-9]+' "$out/pgn-check.txt" | grep -vq ': missing tag Termination$'; then
  echo "the PGN does not read back cleanly" >&2
  exit 1
fi
# The game must have ended with a result, not "*".
grep -Eq '^\[Result "(1-0|0-1|1/2-1/2)"\]' "$pgn" || { echo "game did not end with a result" >&2; exit 1; }
echo "results in $out"
exit "$status"
