#!/usr/bin/env bash
# Drives Tolvar's analysis mode under the real xboard program in a virtual X
# display: xboard starts in Analysis mode, moves are typed into its board
# window, the engine must answer each with its thinking lines, then Edit Game
# leaves the analysis (the engine gets "exit") and Machine Black makes the
# engine play a move, so play goes on after the analysis.
#
#   scripts/xboard_analysis.sh [--binary PATH] [--out DIR]
#
# Needs: apt-get install --no-install-recommends xboard xvfb xdotool
set -euo pipefail

here="$(cd "$(dirname "$0")/.." && pwd)"
binary="$here/build/tolvar"
out="$(mktemp -d /tmp/tolvar-analysis.XXXXXX)"

while [ $# -gt 0 ]; do
  case "$1" in
    --binary) binary="$2"; shift 2 ;;
    --out) out="$2"; mkdir -p "$out"; shift 2 ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
  esac
done

[ -x "$binary" ] || { echo "no tolvar binary at $binary (use --binary)" >&2; exit 1; }
binary="$(cd "$(dirname "$binary")" && pwd)/$(basename "$binary")"
for tool in /usr/games/xboard /usr/bin/Xvfb /usr/bin/xdotool; do
  [ -x "$tool" ] || { echo "missing $tool" >&2; exit 1; }
done
mkdir -p "$out/tolvar"
debug="$out/xboard.debug"

# A free display number for the virtual screen.
display=99
while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
/usr/bin/Xvfb ":$display" -screen 0 1024x768x24 -nolisten tcp > "$out/xvfb.log" 2>&1 &
xvfb=$!
xboard_pid=""
cleanup() {
  [ -n "$xboard_pid" ] && kill "$xboard_pid" 2>/dev/null || true
  kill "$xvfb" 2>/dev/null || true
}
trap cleanup EXIT
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$display" ] && break; sleep 0.1; done
export DISPLAY=":$display"

# The settings file is kept apart so no user's settings change or are read.
HOME="$out" /usr/games/xboard -fcp "$binary" -fd "$out/tolvar" -mode Analysis \
  -debug -nameOfDebugFile "$debug" -settingsFile "$out/xboard.settings" -saveSettingsOnExit false \
  -popupExitMessage false > "$out/xboard.log" 2>&1 &
xboard_pid=$!

# Waits until the debug file holds a line matching the pattern (after the
# given line count), up to the given seconds.
wait_for() {
  local pattern="$1" after="$2" seconds="$3"
  for _ in $(seq $((seconds * 10))); do
    if tail -n +"$((after + 1))" "$debug" 2>/dev/null | grep -Eq "$pattern"; then return 0; fi
    sleep 0.1
  done
  echo "timed out waiting for: $pattern" >&2
  return 1
}
lines() { wc -l < "$debug" 2>/dev/null || echo 0; }

wait_for '>first : analyze' 0 30
window=""
for _ in $(seq 50); do
  window="$(xdotool search --onlyvisible --class xboard 2>/dev/null | head -n 1 || true)"
  [ -n "$window" ] && break
  sleep 0.1
done
[ -n "$window" ] || { echo "no xboard window" >&2; exit 1; }

key() { xdotool windowfocus --sync "$window" 2>/dev/null || true; xdotool key --clearmodifiers "$@"; }
type_move() {
  xdotool windowfocus --sync "$window" 2>/dev/null || true
  xdotool type --delay 80 "$1"
  sleep 0.5
  xdotool key Return
}

status=0
# Each move typed into the board is sent to the engine, which answers with
# thinking lines (depth, score, time, nodes, variation) for the new position.
# A thinking line counts only when it comes after the move was sent and
# shows a variation from the new position (its first move number and side).
expect_pv=("1\\. \\.\\.\\. " "2\\. " "2\\. \\.\\.\\. ")
index=0
for move in e4 e5 Nf3; do
  mark="$(lines)"
  type_move "$move"
  wait_for ">first : $move\$" "$mark" 15 || status=1
  sent="$(grep -n ">first : $move\$" "$debug" | tail -n 1 | cut -d: -f1)"
  wait_for "<first : \\s*[0-9]+ +-?[0-9]+ +[0-9]+ +[0-9]+ +${expect_pv[$index]}" "${sent:-$mark}" 20 || status=1
  index=$((index + 1))
done

# Edit Game leaves the analysis: the engine gets "exit" and says it is done.
mark="$(lines)"
key ctrl+e
wait_for '>first : exit' "$mark" 15 || status=1
wait_for '<first : analyze complete\.' "$mark" 15 || status=1

# Play goes on: the engine, given Black, answers with a move of its own.
mark="$(lines)"
key ctrl+b
wait_for '<first : move ' "$mark" 60 || status=1

echo "--- what xboard and the engine said to each other (trimmed) ---"
grep -E '>first : (analyze|exit|e4|e5|Nf3|go|force|black|white)|<first : (move|analyze|Analyze|\s*[0-9]+ +-?[0-9]+ +[0-9]+ +[0-9]+ )' \
  "$debug" | cut -c1-140 | head -n 60 || true
if [ "$status" -eq 0 ]; then
  echo "analysis mode under xboard: moves analysed, thinking lines shown, exit returned to play"
else
  echo "analysis mode under xboard FAILED (see $out)" >&2
fi
echo "results in $out"
exit "$status"
