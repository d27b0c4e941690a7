#!/usr/bin/env bash
# What the machine itself leaves the parallel search: the one-thread "bench"
# command run alone, then as N separate processes side by side, each with its
# own tables, so that they share nothing but the processors, caches and
# memory. The speed of one copy among N against one alone is the most a
# thread of the parallel search can keep; N times it bounds the time-to-depth
# speed-up of a search that had no idle time and searched no extra nodes.
# Every round runs alone, then side by side, for each count in turn, so a
# change of the machine's load touches both. With --hash each copy first gets
# a transposition table of that size ("hash SIZE"): a large table's memory
# traffic is part of what the machine leaves.
#
#   scripts/smp_ceiling.sh [--copies "4 8"] [--rounds 2] [--hash 256m] [--binary PATH]
set -euo pipefail

here="$(cd "$(dirname "$0")/.." && pwd)"
copies="4 8"
rounds=2
binary="$here/build/tolvar"
hash=""

while [ $# -gt 0 ]; do
  case "$1" in
    --copies) copies="$2"; shift 2 ;;
    --rounds) rounds="$2"; shift 2 ;;
    --binary) binary="$2"; shift 2 ;;
    --hash) hash="$2"; shift 2 ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
  esac
done
case "$rounds" in '' | *[!0-9]* | 0) echo "--rounds needs a whole number above 0" >&2; exit 2 ;; esac
case "$hash" in *[!0-9kKmMgG]*) echo "--hash needs a size such as 256m, not '$hash'" >&2; exit 2 ;; esac
setup=""
[ -n "$hash" ] && setup="hash $hash"$'\n'
for n in $copies; do
  case "$n" in *[!0-9]* | 0) echo "--copies needs whole numbers above 0, not '$n'" >&2; exit 2 ;; esac
done
[ -x "$binary" ] || { echo "no engine at $binary (make build builds it)" >&2; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Runs n copies of "bench" at once, each in a directory of its own (the
# engine writes its logs where it runs), and prints their speeds, one a line.
side_by_side() {
  local n="$1" i pids=()
  for ((i = 1; i <= n; i++)); do
    mkdir -p "$work/$i"
    (cd "$work/$i" && printf '%sbench\nquit\n' "$setup" | "$binary" > out 2>&1) &
    pids+=("$!")
  done
  for i in "${pids[@]}"; do wait "$i" || true; done
  for ((i = 1; i <= n; i++)); do
    local rate
    rate="$(grep -a -m1 '^Raw nodes per second:' "$work/$i/out" | awk '{ print $NF }')" || true
    [ -n "$rate" ] || { echo "copy $i of $n printed no speed:" >&2; tail -5 "$work/$i/out" >&2; exit 1; }
    echo "$rate"
  done
}

# Sums of the speeds per count. The side-by-side speeds are taken whole
# before they are added, so a copy that printed none stops the script.
declare -A alone_sum each_sum
for n in $copies; do alone_sum[$n]=0; each_sum[$n]=0; done
for ((round = 1; round <= rounds; round++)); do
  for n in $copies; do
    alone="$(side_by_side 1)"
    each="$(side_by_side "$n")"
    alone_sum[$n]="$(awk -v s="${alone_sum[$n]}" '{ s += $1 } END { print s }' <<<"$alone")"
    each_sum[$n]="$(awk -v s="${each_sum[$n]}" '{ s += $1 } END { print s }' <<<"$each")"
  done
done

echo "the one-thread bench alone and as separate processes side by side${hash:+, each with hash $hash}, mean of $rounds rounds, load $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%6s  %16s  %16s  %9s  %9s\n' "copies" "alone M nodes/s" "each M nodes/s" "per copy" "bound"
for n in $copies; do
  awk -v n="$n" -v a="${alone_sum[$n]}" -v r="$rounds" -v e="${each_sum[$n]}" 'BEGIN {
    alone = a / r; each = e / (r * n); share = (alone > 0) ? each / alone : 0
    printf "%6d  %16.2f  %16.2f  %8.3fx  %8.2fx\n", n, alone / 1e6, each / 1e6, share, n * share }'
done
echo "per copy: one copy's speed among the others against one alone; bound: copies times that,"
echo "the speed-up a parallel search with no idle time and no extra nodes could reach here"
