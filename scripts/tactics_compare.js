#!/usr/bin/env node
'use strict';
// Tactics at equal time, side by side: each engine is given every position of
// one or more EPD files ("bm" operations) for a fixed time per position, from
// a fresh game each time, and the script counts the positions where the move
// played is the best move and the time to the solution: the moment from which
// every line the engine showed started with the best move (or the move itself
// when it showed none that did). It speaks UCI and xboard through the match
// runner's own engine layer (shared/tools/match/lib), so an engine behaves as
// it does in the matches.
//
//   node scripts/tactics_compare.js [--binary PATH] [--peers "toga2 glaurung gnuchess phalanx"]
//        [--engine KEY=VALUE...]... [--time 0.5 | --depth N] [--concurrency 3] [--limit N]
//        [--json FILE] [--debug DIR] EPD...
//
// --binary     Tolvar (xboard), each run in a fresh working directory (default build/tolvar);
//              --binary none leaves it out
// --peers      engines from Debian's packages by name (default none)
// --engine     any other engine, in the runner's words (name= cmd= proto= option.X= init=)
// --time       seconds per position (default 0.5)
// --depth      a fixed depth per position instead (xboard "sd", UCI "go depth"), which
//              sets apart how well an engine judges from how fast it gets deep
// --concurrency engines searching at the same time (default 3)
// --limit      only the first N positions of each file
// --json       every result, one record per engine and position
// The runner is found through TOLVAR_MATCH_RUNNER (its bin/match.js), by default
// beside the repository, as for scripts/match.sh.
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { execFileSync } = require('node:child_process');

const here = path.resolve(__dirname, '..');
const runner = process.env.TOLVAR_MATCH_RUNNER || path.join(here, '..', 'shared', 'tools', 'match', 'bin', 'match.js');
const lib = path.join(path.dirname(runner), '..', 'lib');
if (!fs.existsSync(path.join(lib, 'engine.js'))) {
  console.error(`no match runner at ${runner} (set TOLVAR_MATCH_RUNNER)`);
  process.exit(1);
}
const { createEngine, THINKING_RE } = require(path.join(lib, 'engine.js'));
const { Chess, findMove } = require(path.join(lib, 'chessutil.js'));
const { parseKeyValues, engineSpec } = require(path.join(lib, 'args.js'));
const { splitCommand } = require(path.join(lib, 'util.js'));

const PEERS = {
  phalanx: 'name=phalanx cmd=/usr/games/phalanx proto=xboard',
  // gnuchess reads "st" as whole seconds: "st 0.5" makes it move at once.
  gnuchess: 'name=gnuchess cmd=/usr/games/gnuchess proto=xboard',
  fairymax: 'name=fairymax cmd=/usr/games/fairymax proto=xboard',
  toga2: 'name=toga2 cmd=/usr/games/toga2 proto=uci option.OwnBook=false option.Hash=16',
  // glaurung searches on seven threads unless told otherwise.
  glaurung: 'name=glaurung cmd=/usr/games/glaurung proto=uci option.OwnBook=false option.Threads=1',
};
// A move must come within this much of the time given, or the position is
// counted as missed and the engine restarted.
const LATE_MS = 5000;
// At a fixed depth, the longest wait for a move.
const DEPTH_WAIT_MS = 120000;

function usage(message) {
  console.error(message);
  console.error('usage: node scripts/tactics_compare.js [--binary PATH|none] [--peers LIST] [--engine KEY=VALUE...]');
  console.error('       [--time SEC | --depth N] [--concurrency N] [--limit N] [--json FILE] [--debug DIR] EPD...');
  process.exit(2);
}

function parseCommandLine(argv) {
  const o = { binary: path.join(here, 'build', 'tolvar'), peers: [], engines: [], time: 0.5, concurrency: 3, limit: 0,
              json: null, debug: null, files: [] };
  for (let i = 0; i < argv.length;) {
    const a = argv[i++];
    const value = () => {
      if (i >= argv.length) usage(`${a} needs a value`);
      return argv[i++];
    };
    if (a === '--binary') o.binary = value();
    else if (a === '--peers') o.peers.push(...value().split(/\s+/).filter(Boolean));
    else if (a === '--engine') {
      const words = [];
      while (i < argv.length && /^[\w.]+=/.test(argv[i])) words.push(argv[i++]);
      o.engines.push(words);
    } else if (a === '--time') o.time = Number(value());
    else if (a === '--depth') o.depth = Number(value());
    else if (a === '--concurrency') o.concurrency = Number(value());
    else if (a === '--limit') o.limit = Number(value());
    else if (a === '--json') o.json = value();
    else if (a === '--debug') o.debug = value();
    else if (a.startsWith('--')) usage(`unknown option ${a}`);
    else o.files.push(a);
  }
  if (!(o.time > 0)) usage('--time needs a positive number of seconds');
  if (o.depth !== undefined && !(Number.isInteger(o.depth) && o.depth >= 1)) usage('--depth needs a whole number of at least 1');
  if (!(Number.isInteger(o.concurrency) && o.concurrency >= 1)) usage('--concurrency needs a whole number of at least 1');
  if (!(Number.isInteger(o.limit) && o.limit >= 0)) usage('--limit needs a whole number');
  if (!o.files.length) usage('name at least one EPD file');
  return o;
}

// The engine definitions the runner's layer takes, from its own KEY=VALUE words.
function engineDef(words, where) {
  const s = engineSpec(parseKeyValues(words, where), where);
  if (!s.cmd) usage(`${where}: cmd= is required`);
  const proto = (s.proto || 'uci').toLowerCase() === 'uci' ? 'uci' : 'xboard';
  const argv = [...splitCommand(s.cmd), ...s.args];
  return { name: s.name || path.basename(argv[0]), argv, proto, dir: s.dir || null, options: s.options, init: s.init };
}

// "FEN4 bm SAN; id "x"; ..." lines; the best move is resolved once here, so a
// file whose move is not legal in its position stops the run before any search.
function readPositions(file, limit) {
  const positions = [];
  const lines = fs.readFileSync(file, 'utf8').split('\n');
  lines.forEach((line, n) => {
    const m = /^\s*(\S+\s+[wb]\s+\S+\s+\S+)\s+(.*)$/.exec(line);
    if (!m || line.trim().startsWith('#')) return;
    const ops = m[2];
    const bm = /(?:^|;)\s*bm\s+([^;]+);/.exec(ops);
    if (!bm) return;
    const id = (/(?:^|;)\s*id\s+"([^"]*)"/.exec(ops) || [])[1] || `${path.basename(file)}:${n + 1}`;
    const fen = `${m[1]} 0 1`;
    let chess;
    try {
      chess = new Chess(fen);
    } catch (e) {
      throw new Error(`${file}:${n + 1}: bad position: ${e.message}`);
    }
    const best = findMove(chess, bm[1].trim().split(/\s+/)[0]);
    if (!best) throw new Error(`${file}:${n + 1}: best move "${bm[1]}" is not legal`);
    positions.push({ file: path.basename(file), id, fen, best, bmText: best.san });
  });
  return limit ? positions.slice(0, limit) : positions;
}

const sameMove = (a, b) => a && b && a.from === b.from && a.to === b.to && a.promotion === b.promotion;

// The first move of a shown line: UCI "info ... pv", or the xboard thinking
// line's move list, past move numbers such as "1." or "12...".
function lineFirstMove(proto, text, chess) {
  if (proto === 'uci') {
    if (!text.startsWith('info ') || /\bmultipv\s+(?!1\b)\d+/.test(text)) return null;
    const m = /\bpv\s+(\S+)/.exec(text);
    return m ? findMove(chess, m[1]) : null;
  }
  if (!THINKING_RE.test(text)) return null;
  const words = text.trim().split(/\s+/).slice(4);
  for (const w of words) {
    const word = w.replace(/^\d+\.+/, '');
    if (!word || word === '...') continue;
    return findMove(chess, word);
  }
  return null;
}

// Depth, nodes and score of a shown line; the score as the engine gives it
// ("cp 35", "mate 3" for UCI, the bare number for xboard).
function lineFigures(proto, text) {
  if (proto === 'uci') {
    const depth = /\bdepth\s+(\d+)/.exec(text);
    const nodes = /\bnodes\s+(\d+)/.exec(text);
    const score = /\bscore\s+(cp|mate)\s+(-?\d+)/.exec(text);
    return { depth: depth ? Number(depth[1]) : null, nodes: nodes ? Number(nodes[1]) : null,
             score: score ? `${score[1]} ${score[2]}` : null };
  }
  const m = THINKING_RE.exec(text);
  return m ? { depth: Number(m[1]), nodes: Number(m[4]), score: m[2] } : { depth: null, nodes: null, score: null };
}

function startDef(def, debug, instance) {
  // Tolvar and any engine without a directory of its own work in a fresh one,
  // so that their logs and game files stay out of the caller's way.
  const d = { ...def, dir: def.dir || fs.mkdtempSync(path.join(os.tmpdir(), 'tolvar-tactics-')) };
  return createEngine(d, { logDir: debug, instance, warn: (msg) => console.error(`warning: ${msg}`) });
}

// One engine over every position, one after the other.
// `tc` is the runner's time control: { kind: 'movetime', movetimeMs } or { kind: 'depth', depth }.
async function runEngine(def, positions, tc, debug) {
  const results = [];
  let engine = null;
  let instance = 0;
  for (const p of positions) {
    if (!engine || !engine.alive || engine.needsRestart) {
      if (engine) await engine.kill();
      engine = startDef(def, debug, instance++);
      await engine.start();
    }
    const chess = new Chess(p.fen);
    const lines = [];
    const original = engine.onLine.bind(engine);
    engine.onLine = (text, t) => {
      if (engine.thinking) {
        const first = lineFirstMove(def.proto, text.trim(), chess);
        if (first) lines.push({ t, move: first, ...lineFigures(def.proto, text.trim()) });
      }
      original(text, t);
    };
    const result = { engine: def.name, file: p.file, id: p.id, best: p.bmText, played: null, solved: false,
                     seconds: null, solutionNodes: null, depth: null, nodes: null, score: null };
    try {
      await engine.newGame({ startFen: p.fen, book: [], tc });
      const move = new Promise((resolve) => {
        engine.onEvent = (ev) => {
          if (ev.type === 'move' || ev.type === 'crash' || ev.type === 'resign') resolve(ev);
        };
      });
      const started = engine.go({ startFen: p.fen, moves: [], lans: [], tc });
      const wait = tc.kind === 'depth' ? DEPTH_WAIT_MS : tc.movetimeMs + LATE_MS;
      const late = new Promise((resolve) => setTimeout(() => resolve({ type: 'late' }), wait));
      const ev = await Promise.race([move, late]);
      if (ev.type === 'move') {
        const played = findMove(chess, ev.text);
        result.played = played ? played.san : ev.text;
        result.playedLan = played ? played.lan : null;
        result.solved = sameMove(played, p.best);
        if (result.solved) {
          // The solution stands from the first line after the last one that did not start with it.
          let from = lines.length;
          while (from > 0 && sameMove(lines[from - 1].move, p.best)) --from;
          result.seconds = ((from < lines.length ? lines[from].t : ev.t) - started) / 1000;
          // The engine's own node count at that line: a measure the machine's load leaves alone.
          if (from < lines.length) result.solutionNodes = lines[from].nodes;
        }
      } else {
        result.played = ev.type;
        engine.needsRestart = true;
      }
      const last = lines[lines.length - 1];
      if (last) {
        result.depth = last.depth;
        result.nodes = last.nodes;
        result.score = last.score;
      }
      if (def.proto === 'xboard') await engine.endGame('*', 'position done');
      else await engine.endGame();
    } catch (e) {
      result.played = `error: ${e.message}`;
      engine.needsRestart = true;
    }
    engine.onLine = original;
    results.push(result);
    console.log(`${def.name.padEnd(9)} ${p.id.padEnd(7)} bm ${p.bmText.padEnd(7)} played ${String(result.played).padEnd(7)} ` +
                `${result.solved ? `found ${result.seconds.toFixed(2).padStart(5)} s` : '     '.padEnd(13)} ` +
                `depth ${String(result.depth ?? '-').padStart(2)}`);
  }
  if (engine) await engine.quit();
  return results;
}

function load() {
  try {
    return execFileSync('uptime', { encoding: 'utf8' }).trim();
  } catch {
    return `load average ${os.loadavg().map((x) => x.toFixed(2)).join(', ')}`;
  }
}

function summarise(defs, files, results, limit) {
  const median = (xs) => {
    if (!xs.length) return null;
    const s = [...xs].sort((a, b) => a - b);
    return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
  };
  console.log(`\nSolved at ${limit} per position (time to the solution, mean and median, and the engine's own`);
  console.log('node count at the solution, median, over the positions each solved)');
  for (const file of files) {
    for (const def of defs) {
      const mine = results.filter((r) => r.engine === def.name && r.file === file);
      const solved = mine.filter((r) => r.solved);
      const times = solved.map((r) => r.seconds);
      const mean = times.length ? times.reduce((a, b) => a + b, 0) / times.length : null;
      const fmt = (x) => (x === null ? '-' : `${x.toFixed(2)} s`);
      const nodes = median(solved.map((r) => r.solutionNodes).filter((n) => n !== null && n !== undefined));
      console.log(`${file.padEnd(14)} ${def.name.padEnd(9)} solved ${String(solved.length).padStart(3)} of ` +
                  `${String(mine.length).padStart(3)}  mean ${fmt(mean)}  median ${fmt(median(times))}` +
                  `  median nodes ${nodes === null ? '-' : Math.round(nodes)}`);
    }
  }
  const first = defs[0];
  if (defs.length < 2) return;
  const missed = results.filter((r) => r.engine === first.name && !r.solved);
  const byOthers = missed
    .map((r) => ({ r, by: results.filter((o) => o.engine !== first.name && o.file === r.file && o.id === r.id && o.solved) }))
    .filter((x) => x.by.length);
  console.log(`\nMissed by ${first.name} and solved by another (${byOthers.length}):`);
  for (const { r, by } of byOthers) {
    console.log(`${r.file.padEnd(14)} ${r.id.padEnd(7)} bm ${r.best.padEnd(7)} ${first.name} ${String(r.played).padEnd(7)} ` +
                `solved by ${by.map((o) => `${o.engine} (${o.seconds.toFixed(2)} s)`).join(', ')}`);
  }
}

async function main() {
  const o = parseCommandLine(process.argv.slice(2));
  const defs = [];
  if (o.binary !== 'none') {
    if (!fs.existsSync(o.binary)) usage(`no tolvar binary at ${o.binary} (use --binary)`);
    // "noise 0": every iteration's line is shown, as the peers show theirs.
    defs.push({ name: 'tolvar', argv: [path.resolve(o.binary), 'xboard'], proto: 'xboard', dir: null, options: [],
                init: ['noise 0'] });
  }
  for (const name of o.peers) {
    if (!PEERS[name]) usage(`unknown peer ${name} (known: ${Object.keys(PEERS).join(' ')})`);
    defs.push(engineDef(PEERS[name].split(' '), name));
    if (name === 'gnuchess' && o.depth === undefined && !Number.isInteger(o.time)) console.error('warning: gnuchess moves at once unless --time is whole seconds');
  }
  o.engines.forEach((words, n) => defs.push(engineDef(words, `--engine #${n + 1}`)));
  if (!defs.length) usage('no engine to run');
  let positions;
  try {
    positions = o.files.flatMap((f) => readPositions(f, o.limit));
  } catch (e) {
    console.error(e.message);
    process.exit(1);
  }
  if (o.debug) fs.mkdirSync(o.debug, { recursive: true });
  const files = [...new Set(positions.map((p) => p.file))];
  const limit = o.depth !== undefined ? `depth ${o.depth}` : `${o.time} s`;
  const tc = o.depth !== undefined ? { kind: 'depth', depth: o.depth } : { kind: 'movetime', movetimeMs: o.time * 1000 };
  console.log(`${positions.length} positions, ${limit} each, ${defs.length} engines, ${o.concurrency} at a time`);
  console.log(`load at start: ${load()}`);

  // A pool of engines: at most `concurrency` search at once.
  const queue = defs.map((def, n) => ({ def, n }));
  const all = [];
  const worker = async () => {
    for (let job = queue.shift(); job; job = queue.shift()) all[job.n] = await runEngine(job.def, positions, tc, o.debug);
  };
  await Promise.all(Array.from({ length: Math.min(o.concurrency, defs.length) }, worker));
  const results = all.flat();
  console.log(`load at end: ${load()}`);
  summarise(defs, files, results, limit);
  if (o.json) fs.writeFileSync(o.json, JSON.stringify(results, null, 1) + '\n');
}

main().catch((e) => {
  console.error(e.stack || e.message);
  process.exit(1);
});
