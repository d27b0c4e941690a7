#!/usr/bin/env bash
# Self-play A/B of the search's selective parts: for each part named, the
# engine as built plays a copy of itself with that part switched off, through
# the match runner, and the runner's score, Elo difference and 95 % error bar
# are printed (from the default engine's side: a positive Elo means the part
# pays). Everything runs under nice, the builds included.
#
#   scripts/ab_search.sh [--binary PATH] [--games 100] [--tc 5+0.05]
#                        [--concurrency 4] [--out DIR] PART... [-- RUNNER OPTIONS...]
#
# Parts switched off by settings on the command line of the second engine
# (no rebuild):
#   null      the null move ("selective -1 -1")
#   lmr       late-move reduction ("reduce value 0")
#   check     the check extension ("extensions check 0")
#   onerep    the one-reply extension ("extensions onerep 0")
#   mate      the mate-threat extension ("extensions mate 0")
# Parts left out of a build made for the purpose in build-ab/<part>
# (-DTOLVAR_SEARCH_PARTS_OFF, see src/search/settings.h):
#   futility  futility pruning near the horizon
#   iid       internal iterative deepening
#   exchange  the capture search's pruning of losing captures
#   lazy      the evaluation's lazy cut-offs at the capture search's stand pat
#   ttcut     bounds and values from the transposition table (its moves stay)
# And one comparison of two builds:
#   old=PATH  the engine as built against the binary at PATH (old vs new)
#
# Pondering is off for both engines (the runner says "easy"); no book is
# found in the engines' fresh working directories, so the runner's openings
# (22 main lines, each played with both colours) decide the games.
set -euo pipefail

here="$(cd "$(dirname "$0")/.." && pwd)"
# shellcheck source=match_tools.sh
. "$here/scripts/match_tools.sh"
binary="$here/build/tolvar"
games=100
tc="5+0.05"
concurrency=4
out=""
parts=()
extra=()

while [ $# -gt 0 ]; do
  case "$1" in
    --binary) binary="$2"; shift 2 ;;
    --games) games="$2"; shift 2 ;;
    --tc) tc="$2"; shift 2 ;;
    --concurrency) concurrency="$2"; shift 2 ;;
    --out) out="$2"; shift 2 ;;
    --) shift; extra=("$@"); break ;;
    -*) echo "unknown option $1" >&2; exit 2 ;;
    *) parts+=("$1"); shift ;;
  esac
done
[ ${#parts[@]} -gt 0 ] || { echo "name at least one part (see the head of $0)" >&2; exit 2; }
[ -x "$binary" ] || { echo "no tolvar binary at $binary (use --binary)" >&2; exit 1; }
find_match_tools "$here"
[ -n "$out" ] || out="$(mktemp -d /tmp/tolvar-ab.XXXXXX)"
mkdir -p "$out"
binary="$(cd "$(dirname "$binary")" && pwd)/$(basename "$binary")"

# The mask of a part left out of a build, or nothing for the other parts.
part_mask() {
  case "$1" in
    futility) echo 1 ;;
    iid) echo 2 ;;
    exchange) echo 4 ;;
    lazy) echo 8 ;;
    ttcut) echo 16 ;;
    *) echo "" ;;
  esac
}

# The command-line words that switch a part off, for the parts that have them.
part_words() {
  case "$1" in
    null) echo "selective -1 -1" ;;
    lmr) echo "reduce value 0" ;;
    check) echo "extensions check 0" ;;
    onerep) echo "extensions onerep 0" ;;
    mate) echo "extensions mate 0" ;;
    *) echo "" ;;
  esac
}

build_variant() {
  local part="$1" mask="$2" dir="$here/build-ab/$1"
  nice -n 10 cmake -S "$here" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
    "-DCMAKE_CXX_FLAGS=-DTOLVAR_SEARCH_PARTS_OFF=$mask" > "$out/build-$part.txt" 2>&1
  nice -n 10 cmake --build "$dir" -j "$concurrency" --target tolvar >> "$out/build-$part.txt" 2>&1 ||
    { echo "the build without $part failed (see $out/build-$part.txt)" >&2; exit 1; }
  echo "$dir/tolvar"
}

# Engine words for the runner: each process in a fresh directory of its own
# for its log and game files, with the extra command-line words given.
engine_words() {
  local name="$1" program="$2" words="$3" dir="$4"
  local start="cd \"\$(mktemp -d -p '$dir')\" && exec nice -n 10 '$program' xboard"
  [ -n "$words" ] && start="$start '$words'"
  printf '%s\n' "name=$name" "cmd=/bin/sh" "arg=-c" "arg=$start" "proto=xboard"
}

# Every variant is built before the first game, from the sources as they are
# now, and copied with the engine as built, so edits made while the games run
# change neither side.
cp "$binary" "$out/tolvar"
binary="$out/tolvar"
declare -A variant
for part in "${parts[@]}"; do
  case "$part" in
    old=*) [ -x "${part#old=}" ] || { echo "no binary at ${part#old=}" >&2; exit 1; } ;;
    *)
      mask="$(part_mask "$part")"
      if [ -n "$mask" ]; then
        variant[$part]="$out/tolvar-no-$part"
        cp "$(build_variant "$part" "$mask")" "${variant[$part]}"
      elif [ -z "$(part_words "$part")" ]; then
        echo "unknown part $part (see the head of $0)" >&2
        exit 2
      fi
      ;;
  esac
done

summary=()
for part in "${parts[@]}"; do
  other="$binary"
  words=""
  case "$part" in
    old=*) other="${part#old=}"; part=old ;;
    *)
      words="$(part_words "$part")"
      [ -n "${variant[$part]:-}" ] && other="${variant[$part]}"
      ;;
  esac
  dir="$out/$part"
  mkdir -p "$dir/run"
  mapfile -t first < <(engine_words tolvar "$binary" "" "$dir/run")
  mapfile -t second < <(engine_words "no-$part" "$other" "$words" "$dir/run")
  [ "$part" = old ] && mapfile -t second < <(engine_words old "$other" "" "$dir/run")
  load="$(cut -d' ' -f1-3 /proc/loadavg)"
  nice -n 10 "$node" "$runner" --engine "${first[@]}" --engine "${second[@]}" \
    --tc "$tc" --games "$games" --concurrency "$concurrency" \
    --pgn "$dir/games.pgn" --json "$dir/summary.json" "${extra[@]}" > "$dir/output.txt" 2>&1 || true
  summary+=("$part ($tc, load at the start: $load):")
  summary+=("  $(grep -E '^Score of' "$dir/output.txt" | tail -n 1)")
  summary+=("  $(grep -E 'Elo difference' "$dir/output.txt" | tail -n 1 | sed 's/^ *//')")
  summary+=("  $(grep -E '^  tolvar: illegal|^  no-|^  old: illegal' "$dir/output.txt" | tr '\n' ';' | sed 's/  */ /g')")
  printf '%s\n' "${summary[@]: -4}"
done
echo "results in $out"
