#!/usr/bin/env bash
# Builds the eval_correlation benchmark tool and runs it on PGN files: how
# well each evaluation term predicts the games' results once the piece
# values are accounted for (see bench/eval_correlation.cpp for the figures),
# or, with --symmetry, which positions of the games score differently from
# their colour-exchanged or mirrored twins.
#
#   scripts/eval_correlation.sh [--from PLY] [--engine NAME] [--phase all|middle|end|end-queens|end-no-queens] FILE.pgn...
#   scripts/eval_correlation.sh --symmetry FILE.pgn...
#
# Self-play games for it come from the match runner, e.g.
#   node ../shared/tools/match/bin/match.js --engine name=a cmd=build/tolvar arg=xboard proto=xboard \
#     --engine name=b cmd=build/tolvar arg=xboard proto=xboard --tc 5+0.05 --games 100 --pgn self.pgn
# and games against peers are read with --engine tolvar, which puts the
# colour Tolvar played into every fit.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
cmake -S "$here" -B "$here/build" -G Ninja -DCMAKE_BUILD_TYPE=Release > /dev/null
cmake --build "$here/build" --target eval_correlation > /dev/null
exec "$here/build/eval_correlation" "$@"
