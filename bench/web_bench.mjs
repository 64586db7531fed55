// Figures of the browser build, each with the machine's load average beside it (the machine may be
// shared):
//  - a headless frame of every level while the car drives: the native bench (Google Benchmark's
//    BM_LevelFrame) and the same loop built for wasm and run under node, one level after the
//    other, with their ratio;
//  - the time from opening the page on a local static server to its first drawn frame in headless
//    Chromium (SwiftShader's WebGL 2), over fresh profiles;
//  - the frames per second of level 1 at 540x960 while the car drives;
//  - the site's transfer size with gzip.
// A benchmark, not a test: it prints what it measures and asserts nothing about speed. Run it as
// CI would, on two cores (scripts/web.sh --bench builds what it needs and runs it so):
//   taskset -c 0,1 node bench/web_bench.mjs [--site DIR] [--native EXE] [--wasm JS] [--launches N]
import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, readdirSync, readFileSync, rmSync } from 'node:fs';
import { loadavg, tmpdir } from 'node:os';
import path from 'node:path';
import { gzipSync } from 'node:zlib';
import {
  answerConsent, closeStartupAd, freePort, launch, open, sleep, startServer, state, touch, until,
} from '../tests/web/page_driver.mjs';

const options = { site: 'build-web/site', native: 'build/bench/bench_gameplay_bench',
                  wasm: 'build-web/src/bench_gameplay_wasm.js', launches: '3' };
for (let i = 2; i < process.argv.length; i += 2) {
  const key = process.argv[i].replace(/^--/, '');
  if (!(key in options) || process.argv[i + 1] === undefined) {
    console.error(`web_bench.mjs: unknown option ${process.argv[i]}`);
    process.exit(2);
  }
  options[key] = process.argv[i + 1];
}
const load = () => `load ${loadavg()[0].toFixed(1)}`;
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

// "BM_LevelFrame/3   1234.5 us   1230.1 us   567 ..." -> microseconds per frame.
function frameMicroseconds(output, name) {
  const m = new RegExp(`^${name}\\s+([\\d.]+) (ns|us|ms)`, 'm').exec(output);
  if (!m) throw new Error(`no ${name} in:\n${output}`);
  return Number(m[1]) * { ns: 1e-3, us: 1, ms: 1e3 }[m[2]];
}

function levelFrames() {
  for (const f of [options.native, options.wasm]) {
    if (!existsSync(f)) throw new Error(`${f} is missing (scripts/web.sh --bench builds it)`);
  }
  console.log('level  native us  wasm us  wasm/native');
  const ratios = [];
  for (let level = 0; level < 10; ++level) {
    const name = `BM_LevelFrame/${level}`;
    const args = [`--benchmark_filter=^${name}$`, '--benchmark_min_time=0.5'];
    const native = frameMicroseconds(execFileSync(options.native, args).toString(), name);
    const wasm = frameMicroseconds(
      execFileSync(process.execPath, ['--no-experimental-fetch', options.wasm, ...args]).toString(), name);
    ratios.push(wasm / native);
    console.log(`${String(level + 1).padStart(5)}  ${native.toFixed(1).padStart(9)}  ${wasm.toFixed(1).padStart(7)}` +
                `  ${(wasm / native).toFixed(2).padStart(11)}   ${load()}`);
  }
  console.log(`level frame wasm/native: median ${median(ratios).toFixed(2)}x, ` +
              `worst ${Math.max(...ratios).toFixed(2)}x (goal 1.5x)`);
}

// One launch on a fresh profile: the first frame, then (when asked) level 1 driven for 5 s.
async function visit(url, drive) {
  const profile = mkdtempSync(path.join(tmpdir(), 'curbside-bench-'));
  const session = await launch(profile);
  try {
    const { page, cdp } = session;
    await open(page, url);
    const firstFrame = await page.evaluate(() => window.curbside.firstFrameMs);
    if (!drive) return { firstFrame };
    await until(page, 'consent dialogue', (s) => Object.keys(s.controls).some((c) => c.endsWith('AgeSlider')), 30);
    await answerConsent(page, cdp);
    await closeStartupAd(page, cdp);
    await until(page, 'level 1', (s) => s.level && s.gameState === 'GameResume', 30);
    const hold = await page.evaluate(() => window.curbside.find('Canvas/MainScreen/HoldArea'));
    await touch(cdp, 'touchStart', hold.x + hold.width / 2, hold.y + hold.height / 2);
    const before = await state(page);
    const started = Date.now();
    await sleep(5000);
    const after = await state(page);
    const seconds = (Date.now() - started) / 1000;
    await touch(cdp, 'touchEnd', 0, 0);
    return { firstFrame, fps: (after.frame - before.frame) / seconds };
  } finally {
    await session.browser.close();
    rmSync(profile, { recursive: true, force: true });
  }
}

async function browserFigures() {
  const site = path.resolve(options.site);
  const port = await freePort();
  const server = await startServer(site, port);
  try {
    const url = `http://127.0.0.1:${port}/`;
    const firsts = [];
    for (let i = 0; i < Number(options.launches); ++i) {
      firsts.push((await visit(url, false)).firstFrame);
      console.log(`first frame: ${firsts.at(-1).toFixed(0)} ms after opening the page   ${load()}`);
    }
    console.log(`first frame: median ${median(firsts).toFixed(0)} ms of ${firsts.length} fresh profiles (goal 1500 ms)`);
    const { fps } = await visit(url, true);
    console.log(`level 1 at 540x960: ${fps.toFixed(1)} frames per second (goal 60)   ${load()}`);
  } finally {
    process.kill(server.pid);
  }
}

function transferSize() {
  const site = path.resolve(options.site);
  let total = 0;
  const parts = [];
  for (const f of readdirSync(site).sort()) {
    const bytes = gzipSync(readFileSync(path.join(site, f))).length;
    total += bytes;
    if (bytes > 20000) parts.push(`${f} ${(bytes / 1e6).toFixed(2)}`);
  }
  console.log(`site transfer size, gzip: ${(total / 1e6).toFixed(2)} MB (${parts.join(', ')}; goal 3 MB)`);
}

levelFrames();
await browserFigures();
transferSize();
