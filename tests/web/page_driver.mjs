// Drives the browser build's page in headless Chromium the way a player does: real touch events
// through the browser's input, at the places that window.curbside reports.
// The browser: $CURBSIDE_CHROMIUM, else chromium-headless-shell or chromium on PATH.
import { spawn, execFileSync } from 'node:child_process';
import { createServer } from 'node:net';
import puppeteer from 'puppeteer-core';

export const width = 540, height = 960;

export function findBrowser() {
  if (process.env.CURBSIDE_CHROMIUM) return process.env.CURBSIDE_CHROMIUM;
  for (const name of ['chromium-headless-shell', 'chromium', 'chromium-browser']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`]).toString().trim();
    } catch {
      // not this one
    }
  }
  throw new Error('no Chromium on PATH (scripts/install-deps.sh installs chromium-headless-shell)');
}

export function freePort() {
  return new Promise((resolve, reject) => {
    const probe = createServer();
    probe.once('error', reject);
    probe.listen(0, '127.0.0.1', () => {
      const { port } = probe.address();
      probe.close(() => resolve(port));
    });
  });
}

export async function startServer(site, port) {
  const server = spawn('python3', ['-m', 'http.server', '--bind', '127.0.0.1', '--directory', site, String(port)],
                       { stdio: 'ignore' });
  for (let i = 0; i < 100; ++i) {
    try {
      const r = await fetch(`http://127.0.0.1:${port}/index.html`);
      if (r.ok) return server;
    } catch {
      // not listening yet
    }
    await sleep(100);
  }
  process.kill(server.pid);
  throw new Error('the static server did not start');
}

export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Named checks, each printed as it ends (`ok` or `FAIL` with why); `report` prints
// `N passed, M failed` and gives the exit status.
export function checks() {
  const results = [];
  return {
    async check(name, fn) {
      try {
        await fn();
        results.push(true);
        console.log(`ok   ${name}`);
      } catch (e) {
        results.push(false);
        console.log(`FAIL ${name}: ${e.message}`);
      }
    },
    // A failure outside any check (the run itself stopped).
    failed(e) {
      results.push(false);
      console.log('FAIL ' + (e.stack || e));
    },
    report() {
      const failed = results.filter((ok) => !ok).length;
      console.log(`${results.length - failed} passed, ${failed} failed`);
      return failed ? 1 : 0;
    },
  };
}

export function expect(cond, message) {
  if (!cond) throw new Error(message);
}

export async function launch(profile, onConsoleError = () => {}) {
  const args = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--disable-quic', '--no-first-run',
                '--disable-background-networking', '--disable-component-update', '--disable-sync',
                '--autoplay-policy=no-user-gesture-required'];
  if (process.getuid?.() === 0) args.push('--no-sandbox');  // Chromium refuses root otherwise
  const browser = await puppeteer.launch({ executablePath: findBrowser(), headless: 'shell', userDataDir: profile,
                                           args, defaultViewport: null });
  const page = await browser.newPage();
  await page.setViewport({ width, height, deviceScaleFactor: 1, hasTouch: true, isMobile: true });
  page.on('console', (m) => {
    if (m.type() === 'error') onConsoleError(m.text());
  });
  page.on('pageerror', (e) => onConsoleError(String(e)));
  const cdp = await page.createCDPSession();
  return { browser, page, cdp };
}

export const state = (page) => page.evaluate(() => window.curbside.state());

export async function until(page, what, test, seconds) {
  const end = Date.now() + seconds * 1000;
  for (;;) {
    const s = await state(page);
    if (s && test(s)) return s;
    if (Date.now() > end) throw new Error(`no ${what} within ${seconds} s`);
    await sleep(100);
  }
}

// Opens the page until its first frame; the service worker has its copy of the site by then.
export async function open(page, url) {
  await page.goto(url, { waitUntil: 'load' });
  await page.waitForFunction(() => window.curbside && window.curbside.started, { timeout: 60000 });
  await page.waitForFunction(async () => {
    await navigator.serviceWorker.ready;
    const keys = await caches.keys();
    return keys.length > 0 && (await (await caches.open(keys[0])).keys()).length > 1;
  }, { timeout: 60000 });
}

// A finger on the screen: a touch start, optional moves, the end, through the browser's input.
export async function touch(cdp, type, x, y, id = 1) {
  await cdp.send('Input.dispatchTouchEvent', { type, touchPoints: type === 'touchEnd' ? [] : [{ x, y, id }] });
}
export async function tap(cdp, rect) {
  const x = rect.x + rect.width / 2, y = rect.y + rect.height / 2;
  await touch(cdp, 'touchStart', x, y);
  await sleep(60);
  await touch(cdp, 'touchEnd', x, y);
  await sleep(60);
}
export async function find(page, test) {
  const s = await state(page);
  const control = Object.keys(s.controls).find(test);
  if (!control) throw new Error('no control like ' + test);
  return { path: control, rect: await page.evaluate((p) => window.curbside.find(p), control) };
}
export const hasPanel = (s, name) => s.panels.some((p) => p.endsWith(name));

export async function closeStartupAd(page, cdp) {
  await until(page, 'start-up ad', (s) => s.ads.shown, 20);
  const controls = await page.evaluate(() => window.curbside.adControls());
  await tap(cdp, controls.close);
  await until(page, 'game scene', (s) => s.scene !== 'Splash' && s.level, 20);
}

// Holds to drive, lifting the finger at each stop and pressing again once the input is back.
// A later first press (`delaySeconds`) meets the traffic at another phase.
export async function driveUntilPanel(page, cdp, seconds, delaySeconds = 0) {
  await sleep(delaySeconds * 1000);
  const hold = await page.evaluate(() => window.curbside.find('Canvas/MainScreen/HoldArea'));
  if (!hold) throw new Error('no hold area');
  const x = hold.x + hold.width / 2, y = hold.y + hold.height / 2;
  let held = false;
  const end = Date.now() + seconds * 1000;
  while (Date.now() < end) {
    const s = await state(page);
    if (hasPanel(s, 'WinPanel') || hasPanel(s, 'FailPanel')) {
      if (held) await touch(cdp, 'touchEnd', x, y);
      return s;
    }
    const stopped = s.level && s.level.flags.instantBrake;
    if (held && stopped) {
      await touch(cdp, 'touchEnd', x, y);
      held = false;
    } else if (!held && !stopped && s.gameState === 'GameResume') {
      await touch(cdp, 'touchStart', x, y);
      held = true;
    }
    await sleep(100);
  }
  throw new Error(`no win or fail panel within ${seconds} s`);
}

// Counts of road grey, car red and label white pixels in a screenshot, decoded by the page.
export async function pictureCounts(page, file) {
  if (file) await page.screenshot({ path: file });
  const png = await page.screenshot({ encoding: 'base64' });
  return page.evaluate(async (data) => {
    const image = new Image();
    image.src = 'data:image/png;base64,' + data;
    await image.decode();
    const c = document.createElement('canvas');
    c.width = image.width;
    c.height = image.height;
    const g = c.getContext('2d');
    g.drawImage(image, 0, 0);
    const px = g.getImageData(0, 0, c.width, c.height).data;
    let grey = 0, red = 0, white = 0;
    for (let i = 0; i < px.length; i += 4) {
      const [r, gr, b] = [px[i], px[i + 1], px[i + 2]];
      if (Math.abs(r - gr) < 12 && Math.abs(gr - b) < 16 && r > 50 && r < 150) ++grey;
      if (r > 150 && gr < 90 && b < 90) ++red;
      if (r > 235 && gr > 235 && b > 235) ++white;
    }
    return { grey, red, white, total: px.length / 4 };
  }, png);
}

// Drags the age slider with a finger and taps the consent button.
export async function answerConsent(page, cdp) {
  const slider = await find(page, (c) => c.endsWith('AgeSlider'));
  const r = slider.rect;
  const y = r.y + r.height / 2;
  await touch(cdp, 'touchStart', r.x + 2, y);
  for (let i = 1; i <= 10; ++i) {
    await touch(cdp, 'touchMove', r.x + 2 + (r.width * 0.6 - 2) * i / 10, y);
    await sleep(30);
  }
  await touch(cdp, 'touchEnd', r.x + r.width * 0.6, y);
  await until(page, 'a usable consent button', (s) => Object.entries(s.controls)
    .some(([c, v]) => c.endsWith('ConsentButton') && v.interactable), 5);
  await tap(cdp, (await find(page, (c) => c.endsWith('ConsentButton'))).rect);
}

