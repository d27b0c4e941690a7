#!/usr/bin/env bash
# A long soak: Tolvar plays many games through the match runner under a mix
# of clocks (1+0.01, 0.1 s a move, 10+0.1), thread counts (1, 4, 8) and
# pondering (off, on), against phalanx, fairymax, gnuchess, toga2 and itself.
# Every Tolvar process records its resident memory every two seconds. The run
# fails on any fault of Tolvar's the runner counts (illegal moves, time
# forfeits, crashes, stalls, false claims, rejected moves), on a game file
# that does not read back, and on a process whose memory grows from game to
# game (its last quarter's samples above its second quarter's by more than a
# fifth and 8 MB).
#
#   scripts/soak.sh [--scale N] [--concurrency 4] [--binary PATH] [--out DIR]
#                   [--run "OPPONENT CLOCK THREADS PONDER GAMES"]...
#
# --scale 1 (the default) plays 1120 games; --scale 0.05 a short rehearsal.
# --run (repeatable) plays only the runs given, in the form of the table below;
# with a sanitized binary, e.g. ThreadSanitizer at eight threads with pondering:
#   scripts/soak.sh --binary build-tsan/tolvar --run "fairymax --tc=10+0.1 8 on 50"
# A sanitizer's report (written beside each process) fails the run.
# Peers: apt-get install --no-install-recommends phalanx fairymax gnuchess toga2
# The runner is found at $TOLVAR_MATCH_RUNNER, by default
# ../shared/tools/match/bin/match.js beside the project.
set -euo pipefail

here="$(cd "$(dirname "$0")/.." && pwd)"
binary="$here/build/tolvar"
scale=1
concurrency=4
out="$(mktemp -d /tmp/tolvar-soak.XXXXXX)"
runner="${TOLVAR_MATCH_RUNNER:-$here/../shared/tools/match/bin/match.js}"
chosen=()

while [ $# -gt 0 ]; do
  case "$1" in
    --scale) scale="$2"; shift 2 ;;
    --concurrency) concurrency="$2"; shift 2 ;;
    --binary) binary="$2"; shift 2 ;;
    --out) out="$2"; mkdir -p "$out"; shift 2 ;;
    --run) chosen+=("$2"); shift 2 ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
  esac
done

[ -x "$binary" ] || { echo "no tolvar binary at $binary (make build, or --binary)" >&2; exit 1; }
[ -f "$runner" ] || { echo "no match runner at $runner (set TOLVAR_MATCH_RUNNER)" >&2; exit 1; }
command -v node >/dev/null || { echo "node is needed for the match runner" >&2; exit 1; }
binary="$(cd "$(dirname "$binary")" && pwd)/$(basename "$binary")"

# One line per run: opponent, clock words, threads, pondering, games at scale 1.
# Self-play stays at four threads: two engines of eight, one of them
# pondering, keep sixteen threads busy, more than the machine this was made
# for has, and a move then waits for a processor rather than for the engine.
runs=(
  "phalanx   --tc=1+0.01  1 off 120"
  "fairymax  --tc=1+0.01  1 on  120"
  "gnuchess  --tc=1+0.01  4 off 120"
  "toga2     --tc=1+0.01  8 on  120"
  "self      --tc=1+0.01  1 off 120"
  "phalanx   --st=0.1     4 on   80"
  "fairymax  --st=0.1     8 off  80"
  "gnuchess  --st=0.1     1 on   80"
  "toga2     --st=0.1     1 off  80"
  "self      --st=0.1     4 on   80"
  "phalanx   --tc=10+0.1  8 off  40"
  "toga2     --tc=10+0.1  1 on   40"
  "gnuchess  --tc=10+0.1  4 on   40"
)

[ ${#chosen[@]} -gt 0 ] && runs=("${chosen[@]}")

# A sanitized build writes its reports into the process's own directory
# instead of a standard error the runner does not keep.
report="sanitizer-report"
export TSAN_OPTIONS="${TSAN_OPTIONS:-halt_on_error=0 log_path=$report}"
export ASAN_OPTIONS="${ASAN_OPTIONS:-log_path=$report}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1 log_path=$report}"

opponent_words() {
  case "$1" in
    phalanx) echo "name=phalanx cmd=/usr/games/phalanx proto=xboard" ;;
    fairymax) echo "name=fairymax cmd=/usr/games/fairymax proto=xboard" ;;
    gnuchess) echo "name=gnuchess cmd=/usr/games/gnuchess proto=xboard" ;;
    toga2) echo "name=toga2 cmd=/usr/games/toga2 proto=uci option.OwnBook=false option.Hash=16" ;;
    *) echo "unknown opponent $1" >&2; return 1 ;;
  esac
}

# The shell line that starts one Tolvar process in a directory of its own,
# with its memory sampled into rss.log there. Input is passed on through a
# saved descriptor: an asynchronous command's own input would be /dev/null.
tolvar_line() {
  local dir="$1" threads="$2" ponder="$3" filter=""
  local words="xboard" input="<&3"
  # The runner says "easy" before every game; with pondering wanted that word
  # is kept from Tolvar and "hard" on its command line turns pondering on.
  if [ "$ponder" = on ]; then words="xboard hard"; filter="grep --line-buffered -vx easy <&3 |"; input=""; fi
  printf '%s' "cd \"\$(mktemp -d -p '$dir/run')\" && exec 3<&0 && { $filter '$binary' $words 'mt $threads' $input & pid=\$!; \
while kill -0 \$pid 2>/dev/null; do awk '/VmRSS/ {print \$2}' /proc/\$pid/status >> rss.log 2>/dev/null; sleep 2; done & \
wait \$pid; }"
}

status=0
summary=()
for run in "${runs[@]}"; do
  read -r opponent clock threads ponder games <<< "$run"
  games=$(awk -v g="$games" -v s="$scale" 'BEGIN { n = int(g * s / 2 + 0.5) * 2; print (n < 2 ? 2 : n) }')
  dir="$out/$opponent${clock//[=+]/_}-t$threads-ponder-$ponder"
  mkdir -p "$dir/run"
  engines=(--engine name=tolvar cmd=/bin/bash arg=-c "arg=$(tolvar_line "$dir" "$threads" "$ponder")" proto=xboard)
  if [ "$opponent" = self ]; then
    engines+=(--engine name=tolvar-2 cmd=/bin/bash arg=-c "arg=$(tolvar_line "$dir" "$threads" off)" proto=xboard)
  else
    # shellcheck disable=SC2046
    engines+=(--engine $(opponent_words "$opponent"))
  fi
  slots=$concurrency
  [ "$threads" -gt 1 ] && slots=$(( concurrency * 2 / threads > 0 ? concurrency * 2 / threads : 1 ))
  node "$runner" "${engines[@]}" "${clock%%=*}" "${clock#*=}" --games "$games" --concurrency "$slots" \
    --pgn "$dir/games.pgn" --json "$dir/summary.json" > "$dir/output.txt" 2>&1 || true
  node "$(dirname "$runner")/pgn-check.js" "$dir/games.pgn" > "$dir/pgn-check.txt" 2>&1 || true
  for name in tolvar tolvar-2; do
    line=$(grep -E "^  $name: illegal moves" "$dir/output.txt" || true)
    [ -z "$line" ] && continue
    if [ "$line" != "  $name: illegal moves 0, time forfeits 0, crashes 0, stalls 0, false claims 0, rejected moves 0" ]; then
      echo "FAULTS in $dir: $line" >&2
      status=1
    fi
  done
  if ! grep -q "^Match finished" "$dir/output.txt"; then echo "UNFINISHED run in $dir" >&2; status=1; fi
  if ! grep -Eq " 0 with problems$" "$dir/pgn-check.txt"; then echo "PGN problems in $dir" >&2; status=1; fi
  # Memory: per process, the largest sample of its second quarter (helper
  # threads and tables are in place by then) against the largest of its last
  # quarter, and its peak.
  memory=$(for log in "$dir"/run/*/rss.log; do
    [ -s "$log" ] || continue
    awk '{ v[NR] = $1 } END {
      q = int(NR / 4); if (q < 1) q = 1
      early = 0; for (i = q + 1; i <= 2 * q && i <= NR; i++) if (v[i] > early) early = v[i]
      if (early == 0) early = v[1]
      late = 0; for (i = NR - q + 1; i <= NR; i++) if (v[i] > late) late = v[i]
      peak = 0; for (i = 1; i <= NR; i++) if (v[i] > peak) peak = v[i]
      printf "%d %d %d %s\n", early, late, peak, (late > early * 1.2 + 8192 ? "GROWS" : "flat") }' "$log"
  done)
  reports=$(find "$dir/run" -name "$report*" | wc -l)
  if [ "$reports" -gt 0 ]; then echo "SANITIZER REPORTS ($reports) in $dir/run/*/$report*" >&2; status=1; fi
  if grep -q GROWS <<< "$memory"; then echo "MEMORY GROWS in $dir" >&2; status=1; fi
  peak=$(awk 'BEGIN { m = 0 } $3 > m { m = $3 } END { print int(m / 1024) }' <<< "$memory")
  summary+=("$(basename "$dir"): $(grep -E '^Score of' "$dir/output.txt" | tail -n 1); peak memory ${peak} MB")
done
printf '%s\n' "${summary[@]}"
total=$(cat "$out"/*/output.txt | grep -c "^Finished game" || true)
echo "games: $total; results in $out"
exit $status
