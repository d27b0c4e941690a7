#!/usr/bin/env bash
# A look at annotated HTML as a person sees it: annotates a PGN file into a
# scratch directory with "annotateh", draws the 26 square images the page
# refers to (bitmaps/<square colour><piece>.gif; the engine makes none), and
# has headless Chromium take a screenshot of the page.
#
# Usage: scripts/annotate_html_screenshot.sh [file.pgn] [out.png]
# Needs a built engine (make build), python3 and chromium.
set -euo pipefail
cd "$(dirname "$0")/.."
pgn="${1:-tests/data/annotate/three_games.pgn}"
png="${2:-annotate_html.png}"
engine="$PWD/build/tolvar"
[ -x "$engine" ] || { echo "build the engine first (make build)"; exit 1; }
command -v chromium >/dev/null || { echo "chromium is not installed"; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cp "$pgn" "$work/game.pgn"
(cd "$work" && printf 'sd 3\nannotateh game.pgn wb 1-999 1.0 10 2\nquit\n' | "$engine" >engine.txt 2>&1)

mkdir "$work/bitmaps"
python3 - "$work/bitmaps" <<'PYTHON'
import struct, sys

out = sys.argv[1]
SIZE = 40
# 5x7 letters, one string of five characters per row.
FONT = {
    'k': ["X...X", "X..X.", "X.X..", "XX...", "X.X..", "X..X.", "X...X"],
    'q': [".XXX.", "X...X", "X...X", "X...X", "X.X.X", "X..X.", ".XX.X"],
    'r': ["XXXX.", "X...X", "X...X", "XXXX.", "X.X..", "X..X.", "X...X"],
    'b': ["XXXX.", "X...X", "X...X", "XXXX.", "X...X", "X...X", "XXXX."],
    'n': ["X...X", "XX..X", "X.X.X", "X..XX", "X...X", "X...X", "X...X"],
    'p': ["XXXX.", "X...X", "X...X", "XXXX.", "X....", "X....", "X...."],
}
# Palette: light square, dark square, white man, black man.
PALETTE = [(240, 217, 181), (181, 136, 99), (255, 255, 255), (20, 20, 20)]

def pixels(square, piece, colour):
    back = 0 if square == 'w' else 1
    grid = [[back] * SIZE for _ in range(SIZE)]
    if piece == 'sq':
        return grid
    man = 2 if colour == 'w' else 3
    edge = 3 if colour == 'w' else 2
    centre = SIZE / 2 - 0.5
    for y in range(SIZE):
        for x in range(SIZE):
            d = ((x - centre) ** 2 + (y - centre) ** 2) ** 0.5
            if d < 16:
                grid[y][x] = man
            elif d < 18:
                grid[y][x] = edge
    rows = FONT[piece]
    for row, text in enumerate(rows):
        for column, mark in enumerate(text):
            if mark == 'X':
                for dy in range(3):
                    for dx in range(3):
                        grid[9 + row * 3 + dy][12 + column * 3 + dx] = edge
    return grid

def lzw(indices):
    # Literal codes only, with a clear code before the table would grow, so
    # every code keeps the first code size.
    min_size = 7
    clear, end, width = 128, 129, 8
    codes = [clear]
    run = 0
    for index in indices:
        if run == 120:
            codes.append(clear)
            run = 0
        codes.append(index)
        run += 1
    codes.append(end)
    bits = 0
    count = 0
    data = bytearray()
    for code in codes:
        bits |= code << count
        count += width
        while count >= 8:
            data.append(bits & 0xff)
            bits >>= 8
            count -= 8
    if count:
        data.append(bits & 0xff)
    blocks = bytearray([min_size])
    for i in range(0, len(data), 255):
        chunk = data[i:i + 255]
        blocks.append(len(chunk))
        blocks += chunk
    blocks.append(0)
    return bytes(blocks)

def gif(grid):
    table = b''.join(bytes(c) for c in PALETTE) + b'\0' * (3 * (128 - len(PALETTE)))
    head = b'GIF89a' + struct.pack('<HHBBB', SIZE, SIZE, 0xf6, 0, 0) + table
    image = b',' + struct.pack('<HHHHB', 0, 0, SIZE, SIZE, 0)
    flat = [v for row in grid for v in row]
    return head + image + lzw(flat) + b';'

for square in 'wb':
    names = [('sq', '')] + [(p, c) for c in 'wb' for p in 'kqrbnp']
    for piece, colour in names:
        name = f"{square}{colour}{piece}.gif"
        with open(f"{out}/{name}", 'wb') as f:
            f.write(gif(pixels(square, piece, colour)))
PYTHON

chromium --headless --no-sandbox --disable-gpu --hide-scrollbars --window-size=900,1400 \
  --screenshot="$work/shot.png" "file://$work/game.pgn.html" >"$work/chromium.txt" 2>&1 || {
  cat "$work/chromium.txt"; exit 1; }
cp "$work/shot.png" "$png"
echo "screenshot of $work/game.pgn.html in $png"
