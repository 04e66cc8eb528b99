// The web build played in Debian's chromium, headless, at a phone's viewport
// with touch: the first Playing frame, a touch stroke that clears Level 1,
// a reload that resumes on level 2, the player bot through the page, the
// no-connection window following the browser's online state, and the debug
// menu opened by touch with its sound switch silencing the game. Every
// failure names its step. Prints the figures of the run (cold start, frame
// CPU time and allocations) at the end.
//
//   node tests/web/harness.mjs [--out DIR] [--native PATH/TO/tanglet]
//
// With --native the desktop program's headless cold start (to its first
// drawn frame) is measured in the same run and the ratio printed.
//
// Needs build/web (scripts/build-web) and scripts/serve-web; chromium from
// /usr/bin/chromium or $TANGLET_CHROMIUM.

import { spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import puppeteer from 'puppeteer-core';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const args = process.argv.slice(2);
const option = (name, fallback) => {
  const i = args.indexOf(name);
  return i >= 0 && i + 1 < args.length ? args[i + 1] : fallback;
};
const outDir = path.resolve(option('--out', path.join(root, 'build/web-harness')));
const nativeProgram = option('--native', '');
const chromium = process.env.TANGLET_CHROMIUM || '/usr/bin/chromium';
let activePage = null;
const phone = { width: 412, height: 915, deviceScaleFactor: 2.625, isMobile: true, hasTouch: true };

class StepFailure extends Error {}
let currentStep = 'set-up';
const fail = (why) => { throw new StepFailure(`step ${currentStep}: ${why}`); };
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// --- the server ----------------------------------------------------------
function startServer() {
  return new Promise((resolve, reject) => {
    const server = spawn('python3', [path.join(root, 'scripts/serve-web'), '--port', '0', '--quiet'],
                         { stdio: ['ignore', 'pipe', 'inherit'] });
    let text = '';
    server.stdout.on('data', (d) => {
      text += d;
      const m = text.match(/http:\/\/127\.0\.0\.1:(\d+)\//);
      if (m) resolve({ server, url: `http://127.0.0.1:${m[1]}/` });
    });
    server.on('exit', (code) => reject(new Error(`scripts/serve-web ended with status ${code}`)));
  });
}

// --- the page's console ----------------------------------------------------
class Console {
  constructor() { this.lines = []; this.waiters = []; }
  attach(page) {
    page.on('console', (m) => this.add(m.text()));
    page.on('pageerror', (e) => this.add(`pageerror: ${e.message}`));
  }
  add(text) {
    this.lines.push({ text, at: Date.now() });
    fs.appendFileSync(path.join(outDir, 'console.log'), text + '\n');
    for (const w of [...this.waiters]) if (w.test(text)) w.done(text);
  }
  mark() { return this.lines.length; }
  // The first line from `since` on that matches.
  wait(pattern, seconds, since = this.mark()) {
    const test = (t) => (typeof pattern === 'string' ? t.includes(pattern) : pattern.test(t));
    const found = this.lines.slice(since).find((l) => test(l.text));
    if (found) return Promise.resolve(found.text);
    return new Promise((resolve, reject) => {
      const w = { test, done: (t) => { clearTimeout(timer); this.waiters.splice(this.waiters.indexOf(w), 1); resolve(t); } };
      const timer = setTimeout(() => {
        this.waiters.splice(this.waiters.indexOf(w), 1);
        reject(new StepFailure(`step ${currentStep}: no console line ${pattern} within ${seconds} s ` +
                               `(last: ${this.lines.slice(-3).map((l) => l.text).join(' | ')})`));
      }, seconds * 1000);
      this.waiters.push(w);
    });
  }
}

// --- touch -----------------------------------------------------------------
// One finger dragged through the points (CSS pixels), as a phone sends it.
async function stroke(cdp, points, stepMs = 16) {
  const touch = (p) => [{ x: p[0], y: p[1], id: 1, radiusX: 4, radiusY: 4, force: 1 }];
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: touch(points[0]) });
  for (let i = 1; i < points.length; i++) {
    const [a, b] = [points[i - 1], points[i]];
    const n = Math.max(1, Math.round(Math.hypot(b[0] - a[0], b[1] - a[1]) / 8));
    for (let k = 1; k <= n; k++) {
      await sleep(stepMs);
      await cdp.send('Input.dispatchTouchEvent', {
        type: 'touchMove', touchPoints: touch([a[0] + ((b[0] - a[0]) * k) / n, a[1] + ((b[1] - a[1]) * k) / n]),
      });
    }
  }
  await sleep(stepMs);
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
}
// Held over a few frames, as a finger is: the press and the release reach
// the game in different frames even when software rendering makes them slow.
const tap = (cdp, x, y) => stroke(cdp, [[x, y], [x, y]], 250);

// The same with a mouse, as on a desktop browser.
async function mouseStroke(page, points) {
  await page.mouse.move(points[0][0], points[0][1]);
  await page.mouse.down();
  for (const [x, y] of points.slice(1)) await page.mouse.move(x, y, { steps: 12 });
  await sleep(50);
  await page.mouse.up();
}

// --- screenshots and what they show ------------------------------------------
async function screenshot(page, name) {
  const file = path.join(outDir, `${name}.png`);
  await page.screenshot({ path: file });
  return file;
}

// Pixel counts of a screenshot's regions (fractions of the width and
// height), read back in a blank page's 2D canvas.
async function regionStats(browser, file, regions) {
  const page = await browser.newPage();
  try {
    const data = fs.readFileSync(file).toString('base64');
    return await page.evaluate(async (src, regions) => {
      const img = new Image();
      img.src = src;
      await img.decode();
      const c = document.createElement('canvas');
      c.width = img.width; c.height = img.height;
      const g = c.getContext('2d');
      g.drawImage(img, 0, 0);
      const out = {};
      for (const [name, [x0, y0, x1, y1]] of Object.entries(regions)) {
        const x = Math.round(x0 * img.width), y = Math.round(y0 * img.height);
        const w = Math.max(1, Math.round((x1 - x0) * img.width)), h = Math.max(1, Math.round((y1 - y0) * img.height));
        const px = g.getImageData(x, y, w, h).data;
        let pink = 0, dark = 0, colours = new Set();
        for (let i = 0; i < px.length; i += 4) {
          const [r, gg, b] = [px[i], px[i + 1], px[i + 2]];
          if (r > 180 && gg < 150 && b > 90) pink++;
          if (r + gg + b < 450) dark++;
          colours.add((r >> 4) * 256 + (gg >> 4) * 16 + (b >> 4));
        }
        out[name] = { pink: pink / (w * h), dark: dark / (w * h), colours: colours.size };
      }
      return out;
    }, `data:image/png;base64,${data}`, regions);
  } finally {
    await page.close();
  }
}

// The desktop program from its start to its first drawn frame (written as a
// screenshot), headless, on a fresh data folder: seconds.
function nativeColdStart(program) {
  return new Promise((resolve, reject) => {
    const data = fs.mkdtempSync(path.join(os.tmpdir(), 'tanglet-native-'));
    const started = process.hrtime.bigint();
    const child = spawn(program, ['--headless', '--data-dir', data, '--screenshot', path.join(data, 'first.png')],
                        { stdio: ['ignore', 'pipe', 'pipe'] });
    let text = '', seconds = 0;
    child.stdout.on('data', (d) => {
      text += d;
      if (!seconds && /^wrote .*first\.png/m.test(text)) seconds = Number(process.hrtime.bigint() - started) / 1e9;
    });
    child.on('exit', (code) => {
      fs.rmSync(data, { recursive: true, force: true });
      if (code === 0 && seconds) resolve(seconds); else reject(new Error(`${program} ended with status ${code}`));
    });
  });
}

// The frame figures of a whole window of frames that starts `windows - 1`
// windows after now (the first seconds start the SDK stand-ins, make the
// level's goal image and warm its lists, as the native frame benchmark skips
// them): the game's own CPU time per frame and its main-thread heap
// allocations.
async function steadyFrames(page, seconds, windows = 2) {
  const figures = () => page.evaluate(() => window.tanglet.module && window.tanglet.module.frameFigures);
  const start = (await figures()) || { frames: 0, window: 60 };
  const until = Date.now() + seconds * 1000;
  for (;;) {
    const now = await figures();
    if (now && now.frames >= start.frames + windows * now.window) return now;
    if (Date.now() > until) fail(`fewer than ${windows * start.window} frames in ${seconds} s`);
    await sleep(250);
  }
}

async function storageSettled(page, seconds) {
  const until = Date.now() + seconds * 1000;
  while (Date.now() < until) {
    const s = await page.evaluate(() => window.tanglet && window.tanglet.storage);
    if (s && !s.pending && !s.running) return s;
    await sleep(100);
  }
  fail(`the data folder was still being saved to IndexedDB after ${seconds} s`);
}

// Level 1's surplus rope is the left one: a stroke across it at 41% of the
// screen's height, clear of the right rope.
const level1Cut = (vw, vh) => [[vw * 0.18, vh * 0.41], [vw * 0.46, vh * 0.42]];

// The result panel's next button.
const nextButton = (vw, vh) => [vw * 0.5, vh * 0.543];

async function main() {
  fs.rmSync(outDir, { recursive: true, force: true });
  fs.mkdirSync(outDir, { recursive: true });
  if (!fs.existsSync(path.join(root, 'build/web/index.html'))) fail('no build/web: run scripts/build-web');
  const { server, url } = await startServer();
  const userDataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'tanglet-chromium-'));
  const flags = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--disable-background-networking',
                 '--disable-component-update', '--disable-sync', '--no-first-run', '--no-default-browser-check',
                 '--autoplay-policy=user-gesture-required'];
  if (process.getuid?.() === 0) flags.push('--no-sandbox');
  const browser = await puppeteer.launch({ executablePath: chromium, headless: true, userDataDir, args: flags });
  const figures = {};
  const log = new Console();
  try {
    const page = await browser.newPage();
    activePage = page;
    await page.emulate({ viewport: phone, userAgent: 'Mozilla/5.0 (Linux; Android 14; Pixel) Mobile Safari/537.36' });
    log.attach(page);
    const cdp = await page.createCDPSession();
    const { width: vw, height: vh } = phone;

    // 1. The first Playing frame, with the goal thumbnail and the level number drawn.
    currentStep = '1-first-frame';
    let since = log.mark();
    const navigated = Date.now();
    await page.goto(url, { waitUntil: 'load' });
    await log.wait(/^game: Playing level 1 gems 0/, 60, since);
    const start = await page.evaluate(() => ({ playing: window.tanglet.playingAt, first: window.tanglet.firstFrameAt }));
    figures.coldStartSeconds = (start.playing || (Date.now() - navigated)) / 1000;
    await sleep(500);
    const first = await screenshot(page, 'level1-before-cut');
    const stats = await regionStats(browser, first, {
      goal: [0.38, 0.02, 0.62, 0.13], level: [0.05, 0.025, 0.29, 0.05], sky: [0.4, 0.18, 0.6, 0.22],
    });
    if (stats.goal.pink < 0.04 || stats.goal.colours < 8) fail(`no goal thumbnail drawn at the top (${JSON.stringify(stats.goal)})`);
    if (stats.level.pink < 0.01 || stats.level.colours < 4) fail(`no level number drawn top left (${JSON.stringify(stats.level)})`);
    console.log(`web harness: 1 first Playing frame after ${figures.coldStartSeconds.toFixed(2)} s; goal and level drawn`);

    // 2. A touch stroke cuts the surplus rope; the level clears with 50 gems.
    currentStep = '2-touch-cut';
    since = log.mark();
    await stroke(cdp, level1Cut(vw, vh));
    await sleep(400);
    await screenshot(page, 'level1-after-cut');
    await log.wait(/^game: (ShowingComplete|Result) level 1 gems 50/, 30, since);
    await log.wait(/^game: Result level 1 gems 50/, 30, since);
    await sleep(1200);
    await screenshot(page, 'level1-result');
    // Steady frames on the result panel: the game's own CPU time per frame.
    figures.steadyFrame = await steadyFrames(page, 120);
    console.log('web harness: 2 the stroke cut the rope; level 1 cleared with 50 gems');

    // 3. On to level 2 with the result panel's next button, then a reload
    // resumes there: level 2 on stage with 50 gems.
    currentStep = '3-reload';
    since = log.mark();
    await tap(cdp, ...nextButton(vw, vh));
    await log.wait(/^game: Playing level 2 gems 50/, 30, since);
    await storageSettled(page, 10);
    // A save that IndexedDB refuses is logged and leaves the saved state as it was.
    since = log.mark();
    await page.evaluate(() => {
      // Until the reload, which brings the browser's own put back.
      IDBObjectStore.prototype.put = function () { throw new DOMException('refused by the harness', 'QuotaExceededError'); };
      window.tanglet.module.FS.writeFile('/data/harness-probe.txt', 'not saved');
    });
    await log.wait(/^storage: saving \/data to IndexedDB failed/, 10, since);
    since = log.mark();
    await page.reload({ waitUntil: 'load' });
    await log.wait(/^game: Playing level 2 gems 50/, 60, since);
    if (await page.evaluate(() => window.tanglet.module.FS.analyzePath('/data/harness-probe.txt').exists))
      fail('the file of the refused save came back after the reload');
    await sleep(300);
    await screenshot(page, 'level2-after-reload');
    figures.playingFrame = await steadyFrames(page, 240, 8);
    console.log('web harness: 3 a refused save was logged; the reload resumed on level 2 with 50 gems');

    // 4. The player bot through the page: three levels to their clears (a
    // loaded machine draws the software-rendered page slowly).
    currentStep = '4-autoplay';
    since = log.mark();
    await page.goto(url + '?autoplay=3', { waitUntil: 'load' });
    for (let n = 0; n < 3; n++) await log.wait(new RegExp(`^level +${n + 1} .* cleared in`), 240, since);
    await log.wait(/^tanglet: the run ended with status 0/, 60, since);
    console.log('web harness: 4 the bot cleared three levels in the page');

    // My Room, from the result panel of the fifth level on: the bot clears
    // level 4 again (its run ended on that result panel) and level 5, then
    // buys a piece.
    currentStep = '4-my-room';
    await storageSettled(page, 10);
    since = log.mark();
    await page.goto(url + '?autoplay=2&buy', { waitUntil: 'load' });
    await log.wait(/^game: MyRoom /, 180, since);
    await sleep(1500);
    await screenshot(page, 'my-room');
    await log.wait(/^tanglet: the run ended with status 0/, 120, since);
    console.log('web harness: 4 My Room opened and the bot bought a piece');

    // 5. Offline after 30 s of play: the no-connection window shows at the
    // next level; back online it goes. A fresh browser profile starts on Level 1,
    // cut with the mouse this time.
    currentStep = '5-offline';
    const context = await browser.createBrowserContext();
    const fresh = await context.newPage();
    activePage = fresh;
    await fresh.emulate({ viewport: phone, userAgent: 'Mozilla/5.0 (Linux; Android 14; Pixel) Mobile Safari/537.36' });
    const log5 = new Console();
    log5.attach(fresh);
    const cdp5 = await fresh.createCDPSession();
    await fresh.goto(url, { waitUntil: 'load' });
    await log5.wait(/^game: Playing level 1 gems 0/, 60);
    await sleep(30000);
    await cdp5.send('Network.enable');
    await cdp5.send('Network.emulateNetworkConditions', { offline: true, latency: 0, downloadThroughput: -1, uploadThroughput: -1 });
    if (await fresh.evaluate(() => navigator.onLine)) fail('the DevTools switch did not take the page offline');
    await sleep(33000);
    since = log5.mark();
    // This time the mouse cuts: it is the one pointer too.
    await mouseStroke(fresh, level1Cut(vw, vh));
    await log5.wait(/^game: Result level 1 gems 50/, 30, since);
    await sleep(3000);
    await tap(cdp5, ...nextButton(vw, vh));
    await log5.wait(/^game: no-connection window shown/, 20, since);
    await sleep(800);
    const window5 = await screenshot(fresh, 'no-connection');
    const dim = await regionStats(browser, window5, { middle: [0.2, 0.4, 0.8, 0.6] });
    if (dim.middle.colours < 4) fail(`the no-connection window is not drawn (${JSON.stringify(dim.middle)})`);
    since = log5.mark();
    await cdp5.send('Network.emulateNetworkConditions', { offline: false, latency: 0, downloadThroughput: -1, uploadThroughput: -1 });
    await log5.wait(/^game: no-connection window hidden/, 20, since);
    await context.close();
    activePage = null;
    console.log('web harness: 5 offline the no-connection window showed; online it went');
    // 6. The debug menu by touch (the hidden code 1 3 7 9: bottom left,
    // bottom right, top left, top right) and the sound switch in it: with
    // sound on the tune plays once the page is touched; switched off it
    // stops, the save record keeps it off, and after a reload a touch
    // plays nothing. The page's Web Audio nodes are counted as they start.
    currentStep = '6-debug-menu-sound';
    const context6 = await browser.createBrowserContext();
    const page6 = await context6.newPage();
    activePage = page6;
    await page6.emulate({ viewport: phone, userAgent: 'Mozilla/5.0 (Linux; Android 14; Pixel) Mobile Safari/537.36' });
    await page6.evaluateOnNewDocument(() => {
      const audio = (window.harnessAudio = { starts: 0, stops: 0 });
      const start = AudioBufferSourceNode.prototype.start;
      const stop = AudioBufferSourceNode.prototype.stop;
      AudioBufferSourceNode.prototype.start = function (...a) { audio.starts++; return start.apply(this, a); };
      AudioBufferSourceNode.prototype.stop = function (...a) { audio.stops++; return stop.apply(this, a); };
    });
    const log6 = new Console();
    log6.attach(page6);
    const cdp6 = await page6.createCDPSession();
    const audio6 = () => page6.evaluate(() => ({ ...window.harnessAudio }));
    await page6.goto(url, { waitUntil: 'load' });
    await log6.wait(/^game: Playing level 1 gems 0/, 60);
    await sleep(1000);
    // Each press of the code away from the ropes of level 1 and the buttons.
    const code = [[0.1, 0.72], [0.9, 0.72], [0.1, 0.27], [0.9, 0.27]];
    since = log6.mark();
    await tap(cdp6, vw * code[0][0], vh * code[0][1]);
    await sleep(1500);
    if ((await audio6()).starts < 1) fail('no sound started after the first touch with the sound switch on');
    for (const [x, y] of code.slice(1)) await tap(cdp6, vw * x, vh * y);
    const menuLine = await log6.wait(/^game: debug menu shown on a screen of \d+x\d+/, 20, since);
    const [, screenW, screenH] = menuLine.match(/(\d+)x(\d+)/).map(Number);
    const soundLine = await log6.wait(/^game: debug switch "Sound" /, 10, since);
    const closeLine = await log6.wait(/^game: debug menu close at /, 10, since);
    // The game's pixels count from the bottom left.
    const onPage = (line) => {
      const [, x, y] = line.match(/at (-?\d+) (-?\d+)$/).map(Number);
      return [(x / screenW) * vw, (1 - y / screenH) * vh];
    };
    if (!/ on at /.test(soundLine)) fail(`the sound switch is not on in the debug menu (${soundLine})`);
    await sleep(500);
    await screenshot(page6, 'debug-menu');
    const before = await audio6();
    since = log6.mark();
    await tap(cdp6, ...onPage(soundLine));
    await log6.wait(/DebugMenu: Sound off/, 10, since);
    await sleep(1000);
    const after = await audio6();
    if (after.stops <= before.stops) fail('the tune did not stop when the sound switch went off');
    await tap(cdp6, ...onPage(closeLine));
    await log6.wait(/^game: debug menu hidden/, 10, since);
    await storageSettled(page6, 10);
    const record = await page6.evaluate(() => {
      const FS = window.tanglet.module.FS;
      return FS.readdir('/data').filter((f) => f.endsWith('.json'))
        .map((f) => FS.readFile(`/data/${f}`, { encoding: 'utf8' })).join('\n');
    });
    if (!/soundEnabled\\?"\s*:\s*false/.test(record)) fail('the save record does not keep the sound switched off');
    since = log6.mark();
    await page6.reload({ waitUntil: 'load' });
    await log6.wait(/^game: Playing level 1 gems 0/, 60, since);
    await sleep(1000);
    await tap(cdp6, vw * code[0][0], vh * code[0][1]);
    await sleep(2500);
    const reloaded = await audio6();
    if (reloaded.starts !== 0) fail(`sound played after the reload with the sound switch off (${reloaded.starts} sources)`);
    await context6.close();
    activePage = null;
    console.log('web harness: 6 the debug menu opened by touch; its sound switch silenced the game, also after a reload');
    if (nativeProgram) {
      currentStep = 'figures';
      const native = [];
      for (let i = 0; i < 3; i++) native.push(await nativeColdStart(nativeProgram));
      native.sort((a, b) => a - b);
      figures.nativeColdStartSeconds = native[1];
      figures.coldStartRatio = figures.coldStartSeconds / native[1];
    }
  } catch (e) {
    if (activePage) await activePage.screenshot({ path: path.join(outDir, 'failure.png') }).catch(() => {});
    throw e;
  } finally {
    await browser.close();
    server.kill();
    fs.rmSync(userDataDir, { recursive: true, force: true });
    fs.writeFileSync(path.join(outDir, 'figures.json'), JSON.stringify(figures, null, 2));
  }
  return figures;
}

main().then((figures) => {
  console.log(`web harness: figures ${JSON.stringify(figures)}`);
  console.log('6 passed, 0 failed');
}).catch((e) => {
  console.error(`web harness: ${e instanceof StepFailure ? e.message : `step ${currentStep}: ${e.stack || e}`}`);
  console.error(`web harness: screenshots and the console in ${outDir}`);
  console.log('0 passed, 1 failed');
  process.exit(1);
});
