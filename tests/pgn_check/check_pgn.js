#!/usr/bin/env node
// An outside check of a PGN file written by the engine: every game is read
// by chess.js (tags, main line, comments, glyphs and the syntax of its
// variations), and every variation is replayed move by move with chess.js
// from the position before the move it replaces, so each of its moves must
// be legal and its brackets balanced.
//
// Usage: check_pgn.js <chess.js package directory> <file.pgn> [games expected]
// Prints one summary line; exits 1 with the first fault found.
'use strict';

const fs = require('fs');

const [chessDir, pgnPath, expectedGames] = process.argv.slice(2);
const { Chess } = require(chessDir);

function fail(game, message) {
  console.log(`game ${game}: ${message}`);
  process.exit(1);
}

// A game begins with the first tag line after movetext.
function splitGames(text) {
  const games = [];
  let current = [];
  let inMoves = false;
  for (const line of text.split(/\r?\n/)) {
    const isTag = /^\s*\[/.test(line);
    if (isTag && inMoves) {
      games.push(current.join('\n'));
      current = [];
      inMoves = false;
    }
    if (!isTag && line.trim() !== '') inMoves = true;
    current.push(line);
  }
  if (current.some((line) => line.trim() !== '')) games.push(current.join('\n'));
  return games;
}

function tagsOf(game) {
  const tags = {};
  for (const match of game.matchAll(/^\s*\[(\w+)\s+"([^"]*)"\]/gm)) tags[match[1]] = match[2];
  return tags;
}

function movetextOf(game) {
  return game
    .split(/\r?\n/)
    .filter((line) => !/^\s*\[/.test(line))
    .join('\n');
}

// The movetext as tokens: "(", ")", moves and results; comments, glyphs and
// move numbers are dropped.
function tokens(movetext, game) {
  const out = [];
  let i = 0;
  while (i < movetext.length) {
    const c = movetext[i];
    if (/\s/.test(c)) {
      i++;
    } else if (c === '{') {
      const end = movetext.indexOf('}', i);
      if (end < 0) fail(game, 'a comment is never closed');
      i = end + 1;
    } else if (c === ';') {
      const end = movetext.indexOf('\n', i);
      i = end < 0 ? movetext.length : end;
    } else if (c === '(' || c === ')') {
      out.push(c);
      i++;
    } else {
      let j = i;
      while (j < movetext.length && !/[\s{}();]/.test(movetext[j])) j++;
      const word = movetext.slice(i, j);
      i = j;
      if (/^\$\d+$/.test(word) || /^\d+\.+$/.test(word) || /^\.+$/.test(word)) continue;
      out.push(word.replace(/^\d+\.+/, ''));
    }
  }
  return out;
}

// Consecutive comments are valid PGN, but chess.js takes only one before a
// move; they are joined for it (the variation walk reads them as they are).
function forChessJs(game) {
  return game.replace(/\}\s*\{/g, ' ');
}

const results = new Set(['1-0', '0-1', '1/2-1/2', '*']);
const text = fs.readFileSync(pgnPath, 'utf8');
const games = splitGames(text);
let mainMoves = 0;
let variationMoves = 0;
let variations = 0;

games.forEach((game, index) => {
  const number = index + 1;
  const tags = tagsOf(game);
  const reader = new Chess();
  try {
    reader.loadPgn(forChessJs(game));
  } catch (error) {
    fail(number, `chess.js: ${error.message.slice(0, 200)}`);
  }
  mainMoves += reader.history().length;

  const start = tags.FEN;
  let position = start ? new Chess(start) : new Chess();
  let before = null;  // the position before the last move of the current line
  const stack = [];
  let resultSeen = false;
  for (const token of tokens(movetextOf(game), number)) {
    if (resultSeen) fail(number, `text after the result: ${token}`);
    if (token === '(') {
      if (before === null) fail(number, 'a variation before any move');
      stack.push({ fen: position.fen(), before });
      position = new Chess(before);
      before = null;
      variations++;
    } else if (token === ')') {
      if (stack.length === 0) fail(number, 'a ")" with no variation open');
      const outer = stack.pop();
      position = new Chess(outer.fen);
      before = outer.before;
    } else if (results.has(token)) {
      if (stack.length !== 0) fail(number, 'the result inside a variation');
      resultSeen = true;
    } else {
      const fen = position.fen();
      try {
        position.move(token);
      } catch (error) {
        fail(number, `illegal move ${token} in ${fen}${stack.length ? ' (in a variation)' : ''}`);
      }
      before = fen;
      if (stack.length) variationMoves++;
    }
  }
  if (stack.length !== 0) fail(number, 'a variation is never closed');
  if (!resultSeen) fail(number, 'no result');
});

if (expectedGames !== undefined && games.length !== Number(expectedGames))
  fail(games.length, `expected ${expectedGames} games, read ${games.length}`);
console.log(`${games.length} games, ${mainMoves} moves, ${variations} variations with ${variationMoves} moves: all legal`);
