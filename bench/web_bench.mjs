// Figures of the browser build in headless Chromium (SwiftShader's WebGL 2), on a local static
// server: the time from opening the page to its first drawn frame, and the frames per second of
// level 1 at 540x960 while the car drives. Run it as CI would, for example on two cores:
//   taskset -c 0,1 node bench/web_bench.mjs [SITE_DIR]   (default build-web/site)
// A benchmark, not a test: it prints what it measures and asserts nothing about speed.
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import {
  answerConsent, closeStartupAd, freePort, launch, open, sleep, startServer, state, touch, until,
} from '../tests/web/page_driver.mjs';

const site = path.resolve(process.argv[2] || 'build-web/site');
const port = await freePort();
const server = await startServer(site, port);
const profile = mkdtempSync(path.join(tmpdir(), 'curbside-bench-'));
const session = await launch(profile);
try {
  const { page, cdp } = session;
  await open(page, `http://127.0.0.1:${port}/`);
  const firstFrame = await page.evaluate(() => window.curbside.firstFrameMs);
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
  console.log(`first frame: ${firstFrame.toFixed(0)} ms after opening the page`);
  console.log(`level 1 at 540x960: ${((after.frame - before.frame) / seconds).toFixed(1)} frames per second`);
} finally {
  await session.browser.close();
  process.kill(server.pid);
  rmSync(profile, { recursive: true, force: true });
}
