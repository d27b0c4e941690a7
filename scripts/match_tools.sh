# Sourced by match.sh and xboard_game.sh: finds the match runner, its PGN
# checker and node, and stops the calling script with a clear message when
# any of them is missing, so no check ever passes because it could not run.
#
#   TOLVAR_MATCH_RUNNER  the runner's bin/match.js
#                        (default: shared/tools/match/bin/match.js beside the repository)
#   TOLVAR_PGN_CHECK     the checker (default: pgn-check.js beside the runner)
#   TOLVAR_NODE          the node program (default: node on the PATH)

find_match_tools() {
  local here="$1"
  runner="${TOLVAR_MATCH_RUNNER:-$here/../shared/tools/match/bin/match.js}"
  checker="${TOLVAR_PGN_CHECK:-$(dirname "$runner")/pgn-check.js}"
  node="${TOLVAR_NODE:-node}"
  [ -f "$runner" ] || { echo "no match runner at $runner (set TOLVAR_MATCH_RUNNER)" >&2; exit 1; }
  [ -f "$checker" ] || { echo "no PGN checker at $checker (set TOLVAR_PGN_CHECK)" >&2; exit 1; }
  "$node" --version > /dev/null 2>&1 || { echo "node cannot run: '$node' (set TOLVAR_NODE)" >&2; exit 1; }
}

# Runs the checker on PGN file $1, its report in $2; stops the script when the
# checker did not run to its summary line (its own verdict is the caller's).
check_pgn() {
  "$node" "$checker" "$1" > "$2" 2>&1 || true
  grep -Eq '^[0-9]+ games read, ' "$2" || { echo "the PGN checker did not run (see $2)" >&2; exit 1; }
}
