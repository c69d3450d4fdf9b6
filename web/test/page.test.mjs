// The browser build in Debian's headless Chromium, as a phone: a 390 x 844 portrait viewport
// at pixel ratio 3 with touch. A fresh player answers the privacy popup with a touch, then the
// bot plays the first level in the page (?autoplay=1&touches=page): the page shows each touch
// the bot would make and this test sends it, so that every touch goes through the browser's
// own touch handling, SDL and the game's input. After a reload the level, the gold and the
// figures are still there. Pictures of the shop, a fight and the win screen, and the page's
// measurements, go to the output folder (FF_WEB_TEST_OUT, default build/web/test-output).
//
//   node --test web/test/        (after scripts/web.sh; Chromium from PATH)

import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { test } from 'node:test';
import { fileURLToPath } from 'node:url';
import zlib from 'node:zlib';
import { chromium } from 'playwright-core';

const repo = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const site = process.env.FF_WEB_SITE || path.join(repo, 'build/web/site');
const out = process.env.FF_WEB_TEST_OUT || path.join(repo, 'build/web/test-output');
const kLevelSeconds = 240;  // the bot's first level, on a software renderer

// A plain static file server on loopback: no special headers, as any host would serve it.
// It counts what the page loads, for the download size.
function serve(folder) {
  const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm' };
  const served = new Map();
  const server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
    const file = path.join(folder, name.endsWith('/') ? name + 'index.html' : name);
    if (!file.startsWith(folder + path.sep)) { response.writeHead(403).end(); return; }
    fs.readFile(file, (error, body) => {
      if (error) { response.writeHead(404).end(); return; }
      served.set(path.relative(folder, file), body.length);
      response.writeHead(200, { 'content-type': types[path.extname(file)] || 'application/octet-stream' });
      response.end(body);
    });
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () =>
    resolve({ server, served, origin: `http://127.0.0.1:${server.address().port}` })));
}

function chromiumOnPath() {
  return execFileSync('sh', ['-c', 'command -v chromium'], { encoding: 'utf8' }).trim();
}

async function launch(userDataDir) {
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
                '--disable-background-networking', '--disable-component-update', '--disable-sync'];
  // Chromium's sandbox refuses to start as root; only then is it turned off.
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  return chromium.launchPersistentContext(userDataDir, {
    executablePath: chromiumOnPath(), args, headless: true,
    viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true,
  });
}

// Opens the page and waits until the program runs; the console lines are kept in `lines`.
async function open(page, url, lines) {
  page.removeAllListeners('console');
  page.on('console', (message) => lines.push(message.text()));
  await page.goto(url);
  await page.waitForFunction(() => window.Module && Module.figforgeState === 'running', null,
                             { timeout: 60_000 });
}

// Where the page says a widget is, in CSS pixels of the viewport; null while none is shown.
function widgetPoint(page, name) {
  return page.evaluate((widget) => {
    const text = Module.figforgeWidgetPoint(widget);
    if (!text) return null;
    const [x, y] = text.split(' ').map(Number);
    const canvas = document.getElementById('canvas');
    const box = canvas.getBoundingClientRect();
    return { x: box.left + x * box.width / canvas.width, y: box.top + y * box.height / canvas.height };
  }, name);
}

// A finger's tap through the browser's input pipeline, as a phone's touch screen sends it.
async function touchTap(session, point) {
  const touchPoints = [{ x: point.x, y: point.y, id: 0, radiusX: 4, radiusY: 4, force: 1 }];
  await session.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints });
  await new Promise((resolve) => setTimeout(resolve, 120));
  await session.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
}

// Sends the bot's touches as the page shows them (Module.onFigforgeTouch), each once and in
// order, through the browser's touch input; counts them by kind.
async function sendTouchesOf(page, session) {
  const kinds = { press: 'touchStart', move: 'touchMove', release: 'touchEnd', cancel: 'touchCancel' };
  const sent = { press: 0, move: 0, release: 0, cancel: 0 };
  const fingers = new Map();
  let last = 0, queue = Promise.resolve();
  const send = async (touch) => {
    if (touch.sequence <= last) return;
    last = touch.sequence;
    if (touch.action === 'press' || touch.action === 'move') {
      fingers.set(touch.finger, { x: touch.x, y: touch.y, id: touch.finger, radiusX: 4, radiusY: 4, force: 1 });
    } else {
      fingers.delete(touch.finger);
    }
    const type = kinds[touch.action];
    const touchPoints = type === 'touchEnd' || type === 'touchCancel' ? [] : [...fingers.values()];
    await session.send('Input.dispatchTouchEvent', { type, touchPoints });
    sent[touch.action] += 1;
  };
  await page.exposeFunction('figforgeSendTouch', (touch) => (queue = queue.then(() => send(touch))));
  return sent;
}

// Hands the page's touches to the sender from now on, the one shown already first.
const takeTouches = (page) => page.evaluate(() => {
  Module.onFigforgeTouch = (touch) => window.figforgeSendTouch(touch);
  if (Module.figforgeNextTouch) Module.onFigforgeTouch(Module.figforgeNextTouch);
});

async function waitFor(check, seconds, what) {
  const until = Date.now() + seconds * 1000;
  for (;;) {
    const value = await check();
    if (value) return value;
    if (Date.now() > until) throw new Error(`no ${what} within ${seconds} s`);
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}

const savedState = (page) => page.evaluate(() => Module.figforgeSavedState());

test('the first level plays to the win in the page and its saves survive a reload', { timeout: 600_000 }, async () => {
  fs.mkdirSync(out, { recursive: true });
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'figforge-chromium-'));
  const { server, served, origin } = await serve(site);
  const context = await launch(profile);
  try {
    let page = context.pages()[0] || await context.newPage();
    const session = await context.newCDPSession(page);
    const lines = [];

    // A new player: the privacy popup over the shop, answered by a touch.
    await open(page, `${origin}/?seed=1`, lines);
    const accept = await waitFor(() => widgetPoint(page, 'Accept Button'), 60, 'privacy popup');
    const timing = await page.evaluate(() => ({
      firstFrame: performance.getEntriesByName('figforge-first-frame')[0]?.startTime,
    }));
    await touchTap(session, accept);
    await waitFor(async () => !(await widgetPoint(page, 'Accept Button')), 20, 'popup closing');
    await page.waitForFunction(() => performance.getEntriesByName('figforge-shop-ready').length > 0,
                               null, { timeout: 60_000 });
    timing.shopReady = await page.evaluate(() =>
      performance.getEntriesByName('figforge-shop-ready')[0].startTime);
    await page.screenshot({ path: path.join(out, 'shop.png') });
    const loaded = [...served.entries()];

    // The bot plays the first level in the page, every touch through the browser; pictures as
    // its screens come up.
    const touches = await sendTouchesOf(page, session);
    const pictures = [];
    await page.exposeFunction('figforgePicture', async (moment) => {
      if (!['fight', 'win'].includes(moment) || pictures.includes(moment)) return;
      pictures.push(moment);
      await page.screenshot({ path: path.join(out, `${moment}.png`) });
    });
    await open(page, `${origin}/?autoplay=1&seed=1&touches=page`, lines);
    await page.evaluate(() => { Module.onFigforgeMoment = (level, moment) => window.figforgePicture(moment); });
    await takeTouches(page);
    await waitFor(() => lines.some((l) => l.startsWith('autoplay: done') || l.startsWith('autoplay: stopped')),
                  kLevelSeconds, 'end of the bot\'s level');
    const levelLine = lines.find((l) => /^autoplay: level 1 /.test(l));
    assert.match(levelLine || '', /^autoplay: level 1 win gold \d+ rank \d+ play 1$/, lines.filter((l) => l.startsWith('autoplay')).join('\n'));
    assert.ok(lines.includes('autoplay: done'), 'the bot stopped: ' + lines.filter((l) => l.startsWith('autoplay')).join('\n'));
    // The level's taps and drags came through the browser: the shop, the crafting and the
    // fight take dozens of each.
    assert.ok(touches.press >= 10 && touches.move >= 100 && touches.release === touches.press,
              `touches sent: ${JSON.stringify(touches)}`);
    await page.waitForFunction(() => Module.figforgeState === 'stopped', null, { timeout: 30_000 });
    const before = await savedState(page);
    assert.equal(before.level, 2);
    assert.ok(before.figures.length >= 1, JSON.stringify(before));
    const gold = Number(levelLine.split(' ')[5]);
    assert.equal(before.gold, gold);

    // The tab dies without a chance to save (a crash, a killed browser): what the bot saved
    // must already be in the browser's storage, and is read back by a new tab.
    await page.waitForFunction(() => !Module.figforgeSaving, null, { timeout: 10_000 });
    // The crash never answers: the page and its session are gone.
    session.send('Page.crash').catch(() => {});
    await new Promise((resolve) => setTimeout(resolve, 1000));
    page = await context.newPage();
    await open(page, `${origin}/?seed=2`, lines);
    const after = await savedState(page);
    // A returning player: no popup, so the shop takes a touch as soon as it is ready.
    await page.waitForFunction(() => performance.getEntriesByName('figforge-shop-ready').length > 0,
                               null, { timeout: 60_000 });
    const reload = await page.evaluate(() => ({
      firstFrame: performance.getEntriesByName('figforge-first-frame')[0].startTime,
      shopReady: performance.getEntriesByName('figforge-shop-ready')[0].startTime,
    }));
    assert.deepEqual(after, before);
    assert.ok(pictures.includes('fight') && pictures.includes('win'), `pictures: ${pictures}`);

    const sizes = loaded.map(([name, bytes]) => {
      const gzipped = zlib.gzipSync(fs.readFileSync(path.join(site, name)), { level: 9 }).length;
      return { name, bytes, gzipped };
    });
    const report = { viewport: '390x844 at 3x, touch', loaded: sizes,
                     gzipTotal: sizes.reduce((sum, s) => sum + s.gzipped, 0),
                     firstStart: { firstFrameMs: timing.firstFrame, shopReadyMs: timing.shopReady },
                     returning: { firstFrameMs: reload.firstFrame, shopReadyMs: reload.shopReady },
                     touchesSent: touches,
                     // Every press the bot makes must be one a finger can make on this screen.
                     pressesOffTheScreen: lines.filter((l) => l.includes('a press off the screen')).length,
                     before, after };
    fs.writeFileSync(path.join(out, 'measurements.json'), JSON.stringify(report, null, 2) + '\n');
    console.log(`web: ${(report.gzipTotal / 1e6).toFixed(2)} MB gzipped; first start: first frame ` +
                `${Math.round(timing.firstFrame)} ms, shop ready ${Math.round(timing.shopReady)} ms; ` +
                `returning: first frame ${Math.round(reload.firstFrame)} ms, shop ready ` +
                `${Math.round(reload.shopReady)} ms`);
    assert.ok(report.gzipTotal <= 8e6, `the page loads ${report.gzipTotal} bytes gzipped`);
    assert.equal(report.pressesOffTheScreen, 0, 'presses the bot aimed past the screen\'s edge');
  } finally {
    await context.close();
    server.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
});

// The popup's privacy and terms buttons open the pages of the player's language, which are
// served beside the game's page, in a tab of their own.
test('the privacy popup opens the pages of the player\'s language beside the game', { timeout: 180_000 }, async () => {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'figforge-chromium-'));
  const { server, origin } = await serve(site);
  const context = await launch(profile);
  try {
    const page = context.pages()[0] || await context.newPage();
    const session = await context.newCDPSession(page);
    await open(page, `${origin}/?seed=1&locale=de`, []);
    for (const [button, file, title] of [['Privacy Policy Button', 'privacy-policy.html', 'Datenschutzerklärung'],
                                         ['Terms of Service Button', 'terms-of-service.html', 'Nutzungsbedingungen']]) {
      const point = await waitFor(() => widgetPoint(page, button), 60, button);
      const opened = context.waitForEvent('page', { timeout: 20_000 });
      await touchTap(session, point);
      const tab = await opened;
      await tab.waitForLoadState();
      assert.equal(new URL(tab.url()).pathname, `/legal/de/${file}`);
      assert.equal(await tab.evaluate(() => document.documentElement.lang), 'de');
      assert.match(await tab.title(), new RegExp(title));
      await tab.close();
    }
  } finally {
    await context.close();
    server.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
});
