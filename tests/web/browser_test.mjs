// The browser build in headless Chromium, played with real touch events against the site on a
// local static server: the consent dialogue of a fresh profile, the start-up ad, level 1 driven to
// its win panel, the next level, progress kept across a relaunch, an offline visit from the service
// worker, and a console without errors. Prints `N passed, M failed` last; exits 1 on a failure.
//   node tests/web/browser_test.mjs [SITE_DIR]   (default build-web/site)
// CURBSIDE_WEB_SHOT=FILE also writes the picture of level 1 that the check looks at (the README's).
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import {
  answerConsent, checks, closeStartupAd, driveUntilPanel, expect, find, freePort, hasPanel, launch, open,
  pictureCounts, sleep, startServer, state, tap, until,
} from './page_driver.mjs';

const site = path.resolve(process.argv[2] || 'build-web/site');
const { check, failed, report } = checks();
const consoleErrors = [];

// A launch of the browser on `profile` that opens the page, runs `fn` and always closes.
async function visit(profile, url, fn) {
  const session = await launch(profile, (e) => consoleErrors.push(e));
  try {
    await open(session.page, url);
    await fn(session);
  } finally {
    await session.browser.close();
  }
}

async function main() {
  const port = await freePort();
  const url = `http://127.0.0.1:${port}/`;
  const profile = mkdtempSync(path.join(tmpdir(), 'curbside-profile-'));
  let server = await startServer(site, port);
  let session = null;
  let cash = null;
  try {
    session = await launch(profile, (e) => consoleErrors.push(e));
    const { page, cdp } = session;
    await open(page, url);

    await check('a fresh profile shows the consent dialogue', async () => {
      await until(page, 'consent dialogue', (s) => hasPanel(s, 'ConsentDialogue') ||
                  Object.keys(s.controls).some((c) => c.endsWith('AgeSlider')), 20);
    });
    await check('touches answer the consent dialogue and close the start-up ad', async () => {
      await answerConsent(page, cdp);
      await closeStartupAd(page, cdp);
    });
    await check('the screen shows the road, the car and the labels', async () => {
      const c = await pictureCounts(page, process.env.CURBSIDE_WEB_SHOT);
      expect(c.grey > c.total * 0.03, `road grey on ${c.grey} of ${c.total} pixels`);
      expect(c.red > 300, `car red on ${c.red} pixels`);
      expect(c.white > 200, `label white on ${c.white} pixels`);
      const labels = Object.values((await state(page)).labels);
      expect(labels.includes('Level 1'), 'labels ' + labels.join(', '));
    });
    await check('a hold drives level 1 to the win panel', async () => {
      await until(page, 'the level', (s) => s.level && s.gameState === 'GameResume', 20);
      // The traffic's timing follows the browser's frame pacing: after a crash the player retries
      // and waits a little longer before driving off.
      let s = null;
      for (let attempt = 0; attempt < 5; ++attempt) {
        s = await driveUntilPanel(page, cdp, 120, attempt * 0.9);
        if (hasPanel(s, 'WinPanel')) break;
        console.log(`     crashed at t = ${s.level && s.level.t.toFixed(3)}; retrying`);
        await until(page, 'retry button', (x) => Object.keys(x.controls).some((c) => c.endsWith('RetryButton')), 15);
        await tap(cdp, (await find(page, (c) => c.endsWith('RetryButton'))).rect);
        await sleep(500);
        const ad = await state(page);
        if (ad.ads.shown) await tap(cdp, (await page.evaluate(() => window.curbside.adControls())).close);
        await until(page, 'a new run', (x) => !hasPanel(x, 'FailPanel') && x.level && x.level.t === 0 &&
                    x.gameState === 'GameResume', 20);
      }
      expect(hasPanel(s, 'WinPanel'), 'the level ended in ' + s.panels.join(', '));
    });
    await check('Next shows "Level 2"', async () => {
      const won = await until(page, 'the win interstitial', (x) => x.ads.shown, 10).catch(() => null);
      if (won) await tap(cdp, (await page.evaluate(() => window.curbside.adControls())).close);
      await until(page, 'the win panel uncovered', (x) => !x.ads.shown, 10);
      await sleep(1000);  // the panel's buttons appear after its animation
      const next = await find(page, (c) => c.endsWith('NextButton'));
      await tap(cdp, next.rect);
      const s = await until(page, 'level 2', (x) => !hasPanel(x, 'WinPanel') &&
                            Object.values(x.labels).some((t) => /Level 2\b/.test(t)), 20);
      cash = s.prefs.Cash;
      expect(cash > 0, 'no cash after the win: ' + cash);
    });
    // The player closes the tab a moment later, then the browser.
    await sleep(1500);
    await page.close();
    await sleep(500);
    await session.browser.close();
    session = null;

    await check('a second launch with the same profile starts on level 2 with the cash kept', () =>
      visit(profile, url, async ({ page, cdp }) => {
        await closeStartupAd(page, cdp);
        const s = await until(page, 'level 2', (x) => Object.values(x.labels).some((t) => /Level 2\b/.test(t)), 20)
          .catch(async (e) => {
            const x = await state(page);
            throw new Error(`${e.message}: prefs ${JSON.stringify(x.prefs)}`);
          });
        expect(s.prefs.Cash === cash, `cash ${s.prefs.Cash}, was ${cash}`);
      }));

    process.kill(server.pid);
    server = null;
    await check('a visit with the server stopped plays from the service worker', () =>
      visit(profile, url, async ({ page, cdp }) => {
        await closeStartupAd(page, cdp);
        await until(page, 'a level', (x) => x.level && x.gameState === 'GameResume', 20);
      }));
    await check('the console shows no error', async () => {
      expect(consoleErrors.length === 0, consoleErrors.slice(0, 5).join(' | '));
    });
  } finally {
    if (session) await session.browser.close();
    if (server) process.kill(server.pid);
    rmSync(profile, { recursive: true, force: true });
  }
}

try {
  await main();
} catch (e) {
  failed(e);
}
process.exit(report());
