#!/usr/bin/env bash
# Leaf-counting speed of Tolvar beside a reference engine's own perft,
# measured in one run: the start position at depth 6 and the second position
# of tests/data/perft.epd at depth 5. Both sides run the same number of
# rounds, one after the other, and each figure is the best round, so a busy
# machine hurts both alike. Tolvar's rate comes from build/perft_bench (leaves
# over processor time). The reference is sent "position ..." and
# "go perft D"; its rate is the node count it prints over the processor time
# it used for that command (read from /proc), with the wall-clock rate beside.
# The reference counts the last ply in bulk; Tolvar makes every leaf move.
#
#   scripts/perft_ratio.sh [--rounds 3] [--bench PATH] [--reference PATH]
#
# Without a reference engine only Tolvar's figures are printed.
set -euo pipefail

here="$(cd "$(dirname "$0")/.." && pwd)"
rounds=3
bench="$here/build/perft_bench"
reference="${TOLVAR_PERFT_REFERENCE:-/usr/games/stockfish}"

while [ $# -gt 0 ]; do
  case "$1" in
    --rounds) rounds="$2"; shift 2 ;;
    --bench) bench="$2"; shift 2 ;;
    --reference) reference="$2"; shift 2 ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
  esac
done
case "$rounds" in '' | *[!0-9]* | 0) echo "--rounds needs a whole number above 0" >&2; exit 2 ;; esac
[ -x "$bench" ] || { echo "no perft bench at $bench (make bench builds it)" >&2; exit 1; }

labels=("start position" "position 2")
fens=("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1")
depths=(6 5)
counts=(119060324 193690690)
ticks_per_second="$(getconf CLK_TCK)"

# Best rates so far, in leaves per second: ours over processor time and wall
# time, the reference's likewise.
ours_cpu=(0 0); ours_wall=(0 0); ref_cpu=(0 0); ref_wall=(0 0)

better() { awk -v a="$1" -v b="$2" 'BEGIN { print (a > b) ? a : b }'; }
now_ns() { date +%s%N; }
# Processor ticks (user + system) a process has used so far.
cpu_ticks() { awk '{ sub(/^.*\) /, ""); print $12 + $13 }' "/proc/$1/stat"; }

# One round of ours: perft_bench prints a line per position with the leaves,
# processor and wall seconds and "ok" when the count is the known one.
measure_ours() {
  local out line i
  out="$("$bench")" || { echo "$out"; echo "perft bench failed" >&2; exit 1; }
  for i in 0 1; do
    line="$(grep -F "${labels[$i]}" <<<"$out" | grep -F "depth ${depths[$i]}:")" || true
    case "$line" in *" ok") ;; *) echo "perft bench: no right count for ${labels[$i]}: $line" >&2; exit 1 ;; esac
    read -r leaves cpu wall < <(awk '{ for (k = 1; k <= NF; k++) { if ($k == "leaves") n = $(k - 1);
                                  if ($k == "cpu") c = $(k - 2); if ($k == "wall") w = $(k - 2) } }
                                  END { print n, c, w }' <<<"$line")
    ours_cpu[$i]="$(better "${ours_cpu[$i]}" "$(awk -v n="$leaves" -v t="$cpu" 'BEGIN { print (t > 0) ? n / t : 0 }')")"
    ours_wall[$i]="$(better "${ours_wall[$i]}" "$(awk -v n="$leaves" -v t="$wall" 'BEGIN { print (t > 0) ? n / t : 0 }')")"
  done
}

# One round of the reference, in a process of its own for both positions.
measure_reference() {
  local i line nodes t0 t1 c0 c1
  coproc REFERENCE { exec "$reference" 2>&1; }
  local pid="$REFERENCE_PID"
  for i in 0 1; do
    echo "isready" >&"${REFERENCE[1]}"
    while read -r -t 60 line <&"${REFERENCE[0]}"; do [ "$line" = "readyok" ] && break; done
    [ "$line" = "readyok" ] || { echo "the reference does not answer isready" >&2; exit 1; }
    c0="$(cpu_ticks "$pid")"; t0="$(now_ns)"
    printf 'position fen %s\ngo perft %d\n' "${fens[$i]}" "${depths[$i]}" >&"${REFERENCE[1]}"
    nodes=""
    while read -r -t 600 line <&"${REFERENCE[0]}"; do
      case "$line" in "Nodes searched: "*) nodes="${line#Nodes searched: }"; break ;; esac
    done
    t1="$(now_ns)"; c1="$(cpu_ticks "$pid")"
    [ "$nodes" = "${counts[$i]}" ] || { echo "the reference counted '$nodes' for ${labels[$i]}" >&2; exit 1; }
    ref_cpu[$i]="$(better "${ref_cpu[$i]}" "$(awk -v n="$nodes" -v c="$((c1 - c0))" -v hz="$ticks_per_second" \
      'BEGIN { print (c > 0) ? n * hz / c : 0 }')")"
    ref_wall[$i]="$(better "${ref_wall[$i]}" "$(awk -v n="$nodes" -v t="$((t1 - t0))" 'BEGIN { print (t > 0) ? n * 1e9 / t : 0 }')")"
  done
  echo "quit" >&"${REFERENCE[1]}"
  wait "$pid" 2>/dev/null || true
}

have_reference=0
[ -x "$reference" ] && have_reference=1
for ((round = 1; round <= rounds; round++)); do
  measure_ours
  [ "$have_reference" = 1 ] && measure_reference
done

echo "perft, best of $rounds rounds, load $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-16s %5s  %22s  %22s  %13s\n' "" "" "Tolvar M leaves/s" "reference M leaves/s" "ratio"
printf '%-16s %5s  %10s %11s  %10s %11s  %6s %6s\n' "position" "depth" "cpu" "wall" "cpu" "wall" "cpu" "wall"
for i in 0 1; do
  if [ "$have_reference" = 1 ]; then
    awk -v label="${labels[$i]}" -v d="${depths[$i]}" -v oc="${ours_cpu[$i]}" -v ow="${ours_wall[$i]}" \
        -v rc="${ref_cpu[$i]}" -v rw="${ref_wall[$i]}" 'BEGIN {
      printf "%-16s %5d  %10.1f %11.1f  %10.1f %11.1f  %6.3f %6.3f\n", label, d, oc / 1e6, ow / 1e6, rc / 1e6, rw / 1e6,
             (rc > 0) ? oc / rc : 0, (rw > 0) ? ow / rw : 0 }'
  else
    awk -v label="${labels[$i]}" -v d="${depths[$i]}" -v oc="${ours_cpu[$i]}" -v ow="${ours_wall[$i]}" 'BEGIN {
      printf "%-16s %5d  %10.1f %11.1f  %22s  %13s\n", label, d, oc / 1e6, ow / 1e6, "(no reference)", "" }'
  fi
done
[ "$have_reference" = 1 ] || echo "no reference engine at $reference (--reference PATH)"
