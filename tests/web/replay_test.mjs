// A session recorded in the browser build replays natively: headless Chromium plays a fresh
// profile with ?record (the consent dialogue, the start-up ad, a short drive) against the site on a
// local static server, the recording is taken from window.curbside.recording() into a file and
// downloaded with the page's Save button, and `curbside --headless --replay FILE` must reach the
// recorded hash at every checkpoint and at the end of each. Prints `N passed, M failed` last;
// exits 1 on a failure.
//   node tests/web/replay_test.mjs [SITE_DIR] [CURBSIDE]   (default build-web/site build/src/curbside)
// CURBSIDE_WEB_RECORDING=FILE keeps the recording there.
import { spawnSync } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import {
  answerConsent, checks, closeStartupAd, expect, freePort, launch, open, sleep, startServer, touch, until,
} from './page_driver.mjs';

const site = path.resolve(process.argv[2] || 'build-web/site');
const curbside = path.resolve(process.argv[3] || 'build/src/curbside');
const { check, failed, report } = checks();

const entries = (text) => text.split('\n').filter((l) => l).map((l) => JSON.parse(l));

// `curbside --replay` on `file` (recorded as `text`) must match every checkpoint and the end.
function expectReplayMatches(file, text) {
  const run = spawnSync(curbside, ['--headless', '--replay', file], { encoding: 'utf8' });
  const out = (run.stdout || '') + (run.stderr || '');
  const checks = entries(text).filter((e) => e.check !== undefined).length;
  const matched = (out.match(/\(checkpoint matches\)/g) || []).length;
  expect(run.status === 0, `exit status ${run.status}:\n${out}`);
  expect(matched === checks, `${matched} of ${checks} checkpoints matched:\n${out}`);
  expect(/\(end matches\)/.test(out), 'the end did not match:\n' + out);
}

// The Save button's download, once the browser has written it to `folder`.
async function saveRecording(session, folder) {
  const cdp = await session.browser.target().createCDPSession();
  mkdirSync(folder, { recursive: true });
  await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: folder });
  await session.page.click('#save');
  const file = path.join(folder, 'curbside-session.jsonl');
  for (let i = 0; i < 100 && !existsSync(file); ++i) await sleep(100);
  expect(existsSync(file), 'no download from the Save button');
  return file;
}

// The page's recording once it holds the first checkpoint and a few remote-configuration answers.
async function recordSession(page, cdp) {
  await until(page, 'consent dialogue', (s) => Object.keys(s.controls).some((c) => c.endsWith('AgeSlider')), 30);
  await answerConsent(page, cdp);
  await closeStartupAd(page, cdp);
  await until(page, 'the level', (s) => s.level && s.gameState === 'GameResume', 20);
  // A short hold: the car moves off, so the checkpoints see the road's time change.
  const hold = await page.evaluate(() => window.curbside.find('Canvas/MainScreen/HoldArea'));
  if (!hold) throw new Error('no hold area');
  const x = hold.x + hold.width / 2, y = hold.y + hold.height / 2;
  await touch(cdp, 'touchStart', x, y);
  await sleep(1500);
  await touch(cdp, 'touchEnd', x, y);
  const end = Date.now() + 60000;
  for (;;) {
    const text = await page.evaluate(() => window.curbside.recording());
    const lines = entries(text);
    const checks = lines.filter((e) => e.check !== undefined).length;
    const answers = lines.filter((e) => e.http !== undefined).length;
    if (checks >= 1 && answers >= 3) return text;
    if (Date.now() > end) throw new Error(`${checks} checkpoints and ${answers} HTTP answers after a minute`);
    await sleep(250);
  }
}

async function main() {
  const port = await freePort();
  const profile = mkdtempSync(path.join(tmpdir(), 'curbside-profile-'));
  const work = mkdtempSync(path.join(tmpdir(), 'curbside-replay-'));
  const server = await startServer(site, port);
  const consoleErrors = [];
  let session = null;
  try {
    session = await launch(profile, (e) => consoleErrors.push(e));
    const { page, cdp } = session;
    await open(page, `http://127.0.0.1:${port}/?record`);
    let text = '';
    let saved = null;
    await check('a recorded browser session holds its frames, touches, HTTP answers and checkpoints', async () => {
      text = await recordSession(page, cdp);
      const lines = entries(text);
      const header = lines[0];
      expect(header.host === 'browser', 'host ' + header.host);
      expect(lines.some((e) => e.touch === 'press' || e.pointer === 'press'), 'no press recorded');
      expect(lines.some((e) => e.dt !== undefined), 'no frame times recorded');
      const answer = lines.find((e) => e.http !== undefined);
      expect(answer.http === `GET http://127.0.0.1:${port}/remote_config.json` && answer.status === 200,
             'the first answer ' + JSON.stringify(answer));
      expect(lines[lines.length - 1].end !== undefined, 'no end hash at the recording\'s end');
    });
    await check('the Save button downloads the recording', async () => {
      saved = await saveRecording(session, path.join(work, 'downloads'));
      const lines = entries(readFileSync(saved, 'utf8'));
      expect(JSON.stringify(lines[0]) === JSON.stringify(entries(text)[0]), 'another header');
      expect(lines[lines.length - 1].end !== undefined, 'no end hash at the download\'s end');
    });
    await session.browser.close();
    session = null;
    // The page's server is gone too: the replay asks no network.
    process.kill(server.pid);

    await check('curbside --replay reaches the recorded hash at every checkpoint and at the end', async () => {
      expect(text, 'no recording');
      const file = process.env.CURBSIDE_WEB_RECORDING || path.join(work, 'recording.jsonl');
      writeFileSync(file, text);
      expectReplayMatches(file, text);
    });
    await check('so does the download', async () => {
      expect(saved, 'no download');
      expectReplayMatches(saved, readFileSync(saved, 'utf8'));
    });
    await check('the console shows no error', async () => {
      expect(consoleErrors.length === 0, consoleErrors.slice(0, 5).join(' | '));
    });
  } finally {
    if (session) await session.browser.close();
    try {
      process.kill(server.pid);
    } catch {
      // stopped already
    }
    rmSync(profile, { recursive: true, force: true });
    rmSync(work, { recursive: true, force: true });
  }
}

try {
  await main();
} catch (e) {
  failed(e);
}
process.exit(report());
