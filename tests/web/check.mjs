// The browser tests of the web build: node check.mjs SITE_DIR [OUT_DIR]
// Serves SITE_DIR on 127.0.0.1, drives Debian's Chromium (headless, WebGL 2 through SwiftShader) with
// puppeteer-core, plays the page as a phone player would (taps, touches, tilt) and prints the size and
// speed figures. Screenshots go to OUT_DIR (default SITE_DIR/../check). Exits 0 when every check passed.
import { mkdirSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import puppeteer from 'puppeteer-core';
import { serve } from './serve.mjs';

const site = resolve(process.argv[2] || '../../build/web/site');
const out = resolve(process.argv[3] || join(site, '..', 'check'));
mkdirSync(out, { recursive: true });

const sleep = (ms) => new Promise((ok) => setTimeout(ok, ms));
const results = [];
const figures = [];
function check(name, ok, detail = '') {
  results.push({ name, ok });
  console.log(`${ok ? 'PASS' : 'FAIL'} ${name}${detail ? ': ' + detail : ''}`);
  return ok;
}

// ---------------------------------------------------------------- the page and the game's state

const server = await serve(site, 0);
const base = `http://127.0.0.1:${server.address().port}/`;
const profile = mkdtempSync(join(tmpdir(), 'pg-web-check-'));
const args = [
  '--headless=new', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
  '--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run',
  '--disable-quic', `--user-data-dir=${profile}`,
  // Frames keep coming while the page is not in front (it never is, headless).
  '--disable-background-timer-throttling', '--disable-renderer-backgrounding',
];
if (process.getuid && process.getuid() === 0) args.push('--no-sandbox'); // Chromium refuses root otherwise
const browser = await puppeteer.launch({ executablePath: '/usr/bin/chromium', headless: true, args });

let page;
let cdp;
const logLines = [];
async function openPage(viewport) {
  if (page) await page.close();
  page = await browser.newPage();
  await page.setViewport({ hasTouch: true, isMobile: false, ...viewport });
  page.on('console', (m) => logLines.push(m.text()));
  page.on('pageerror', (e) => logLines.push('pageerror: ' + e.message));
  cdp = await page.createCDPSession();
  await cdp.send('Network.enable');
}

// The game's state (the desktop's --dump JSON), or null before the game runs.
const state = () => page.evaluate(() => (window.Module && Module.gameState ? Module.gameState() : null)).catch(() => null);

// Polls `test(state)` every 100 ms until it returns something truthy or `ms` pass.
async function waitFor(test, ms) {
  const end = Date.now() + ms;
  while (Date.now() < end) {
    const s = await state();
    const got = s && test(s);
    if (got) return got;
    await sleep(100);
  }
  return null;
}

const active = (s, path) => s.objects.find((o) => o.active && o.path === path);
const endsWith = (s, tail) => s.objects.find((o) => o.active && o.path.endsWith(tail));
const car = (s) => s.objects.find((o) => o.path === 'PlayerCar' && o.components && o.components.CarController);
const label = (s, tail) => {
  const o = endsWith(s, tail);
  return o && o.components && o.components.Label ? o.components.Label.text : null;
};

// The centre of a UI element in CSS pixels. Rects are [x, y from the bottom, width, height] in the units
// of the element's canvas, whose full-screen panels give the units' size in drawable pixels; the page's
// CSS pixels are those over the canvas's drawable pixels a CSS pixel (the device pixel ratio, capped).
async function centreOf(o) {
  const [x, y, w, h] = o.components.RectTransform.rect;
  const { width, height, dpr } = await page.evaluate(() => ({
    width: Module.canvas.width, height: Module.canvas.height,
    dpr: Module.canvas.width / Module.canvas.getBoundingClientRect().width,
  }));
  const root = o.path.split('/')[0] + '/';
  const s = await state();
  const full = s.objects.find((f) => {
    const r = f.active && f.path.startsWith(root) && f.components && f.components.RectTransform;
    return r && r.anchorMin[0] === 0 && r.anchorMin[1] === 0 && r.anchorMax[0] === 1 && r.anchorMax[1] === 1 &&
      r.sizeDelta[0] === 0 && r.sizeDelta[1] === 0;
  });
  const scale = full ? width / full.components.RectTransform.rect[2] : 1;
  const unitsHigh = height / scale;
  return { x: ((x + w / 2) * scale) / dpr, y: ((unitsHigh - (y + h / 2)) * scale) / dpr };
}

async function touch(type, points) {
  await cdp.send('Input.dispatchTouchEvent', { type, touchPoints: points });
}
async function tap(o) {
  const p = await centreOf(o);
  await touch('touchStart', [{ x: p.x, y: p.y, id: 1 }]);
  await sleep(150);
  await touch('touchEnd', []);
}

// Pixel statistics of a PNG screenshot, worked out in the page: the spread of brightness and the share
// of strongly coloured pixels. A blank or single-colour page has a spread near 0.
async function pixelStats(png) {
  return page.evaluate(async (b64) => {
    const img = new Image();
    img.src = 'data:image/png;base64,' + b64;
    await img.decode();
    const c = document.createElement('canvas');
    c.width = img.width;
    c.height = img.height;
    const g = c.getContext('2d');
    g.drawImage(img, 0, 0);
    const d = g.getImageData(0, 0, c.width, c.height).data;
    let n = 0, sum = 0, sq = 0, colourful = 0;
    for (let i = 0; i < d.length; i += 16) {
      const l = 0.299 * d[i] + 0.587 * d[i + 1] + 0.114 * d[i + 2];
      sum += l;
      sq += l * l;
      if (Math.max(d[i], d[i + 1], d[i + 2]) - Math.min(d[i], d[i + 1], d[i + 2]) > 60) colourful++;
      n++;
    }
    const mean = sum / n;
    return { mean, spread: Math.sqrt(Math.max(0, sq / n - mean * mean)), colourful: colourful / n };
  }, Buffer.from(png).toString('base64'));
}

async function shot(name) {
  const file = join(out, name + '.png');
  const png = await page.screenshot({ path: file });
  return { file, stats: await pixelStats(png) };
}

// ---------------------------------------------------------------- 1. first start: size, time, consent

let failed = false;
try {
  await openPage({ width: 1280, height: 720, deviceScaleFactor: 1 });
  let transferred = 0;
  cdp.on('Network.loadingFinished', (e) => (transferred += e.encodedDataLength));
  const started = Date.now();
  await page.goto(base, { waitUntil: 'load' });
  const consentShown = await waitFor((s) => s.frames > 2 && endsWith(s, 'consentad_untickpanel/ButtonConsentOk'), 60000);
  const toConsent = (Date.now() - started) / 1000;
  check('the page loads and runs the game', consentShown !== null);
  figures.push(`navigation to consent page: ${toConsent.toFixed(2)} s (goal: at most 3 s)`);
  await sleep(500);
  figures.push(`transferred size of the page with its assets (gzip): ${(transferred / 1e6).toFixed(2)} MB (goal: at most 12 MB)`);
  const consent = await shot('consent-1280x720');
  check('the consent page shows', consentShown && consent.stats.spread > 20 && consent.stats.colourful > 0.005,
    `${consent.file}, brightness spread ${consent.stats.spread.toFixed(1)}, coloured ${(consent.stats.colourful * 100).toFixed(1)}%`);

  // ---------------------------------------------------------------- 2. OK reaches the menu; PLAY starts level 1
  // A phone's browser holds the page's sound (SDL's audio context) until the player's first gesture;
  // headless Chromium does not, so the context is held here as a phone would, and the first touch must
  // start it.
  const audioState = () => page.evaluate(() => (Module.SDL2 && Module.SDL2.audioContext ? Module.SDL2.audioContext.state : 'none'));
  await page.evaluate(() => Module.SDL2 && Module.SDL2.audioContext && Module.SDL2.audioContext.suspend());
  const audioBefore = await audioState();
  let s = await state();
  await tap(endsWith(s, 'consentad_untickpanel/ButtonConsentOk'));
  s = await waitFor((t) => t.scene.name === 'Menu' && endsWith(t, 'panelMain/ButtonPlay') && t, 60000);
  check('a tap on OK reaches the menu', s !== null, s ? `level shown: ${label(s, 'textCurrentLevel')}` : '');
  if (!s) throw new Error('no menu');
  const audioAfter = await audioState();
  check('the sound starts on the first touch', audioBefore === 'suspended' && audioAfter === 'running',
    `audio ${audioBefore} before the tap, ${audioAfter} after`);
  // A page cannot close its own tab: the menu offers no QUIT.
  check('the menu offers no QUIT in the browser', s.objects.some((o) => o.path.endsWith('panelMain/ButtonQuit')) &&
    !endsWith(s, 'panelMain/ButtonQuit'));
  await sleep(1000);
  await tap(endsWith(await state(), 'panelMain/ButtonPlay'));
  s = await waitFor((t) => t.scene.buildIndex === 2 && car(t) && car(t).components.CarController.engineRunning && t, 120000);
  check('PLAY starts level 1 and the driver starts the engine', s !== null && s.StaticVariables.currentLevel === 0);
  if (!s) throw new Error('no level');

  // ---------------------------------------------------------------- 3. frame rate of level 1 at 1280x720 (before the drive, in the level's own view)
  const f0 = await state();
  const t0 = Date.now();
  await sleep(5000);
  const f1 = await state();
  const fps = (f1.frames - f0.frames) / ((Date.now() - t0) / 1000);
  figures.push(`level 1 at 1280x720 in SwiftShader: ${fps.toFixed(1)} frames per second (goal: at least 30)`);
  const game = await shot('level1-1280x720');
  check('level 1 draws', game.stats.spread > 20, game.file);

  // ---------------------------------------------------------------- 4. fingers on the gas pedal and the wheel
  s = await state();
  const before = car(s).position;
  const gas = await centreOf(active(s, 'GameCanvas/uiControls/GasPedal'));
  const wheel = await centreOf(active(s, 'GameCanvas/uiControls/SteeringWheel'));
  // Two fingers at once: one holds the pedal, the other turns the wheel to the right.
  await touch('touchStart', [{ x: gas.x, y: gas.y, id: 1 }]);
  await touch('touchStart', [{ x: gas.x, y: gas.y, id: 1 }, { x: wheel.x, y: wheel.y - 40, id: 2 }]);
  for (let i = 1; i <= 10; i++) {
    await touch('touchMove', [{ x: gas.x, y: gas.y - 2 * i, id: 1 }, { x: wheel.x + 6 * i, y: wheel.y - 40 + 2 * i, id: 2 }]);
    await sleep(50);
  }
  let steeringSeen = 0;
  for (let i = 0; i < 15; i++) {
    await sleep(200);
    const t = await state();
    if (t && car(t)) steeringSeen = Math.max(steeringSeen, car(t).components.CarController.steering);
  }
  await touch('touchEnd', []);
  s = await state();
  const after = car(s).position;
  const moved = Math.hypot(after[0] - before[0], after[2] - before[2]);
  check('touches on the gas pedal and the wheel drive the car', moved > 0.5 && steeringSeen > 0.1,
    `moved ${moved.toFixed(2)} m, steering up to ${steeringSeen.toFixed(2)}`);

  // ---------------------------------------------------------------- 5. the automatic driver wins level 1
  await openPage({ width: 1280, height: 720, deviceScaleFactor: 1 });
  await page.goto(base + '?autopilot=1', { waitUntil: 'load' });
  s = await waitFor((t) => t.prefs && t.prefs.currentLevel && t.prefs.currentLevel.value >= 1 && t, 240000);
  check('the automatic driver wins level 1 in the page', s !== null);
  await shot('autopilot-won');
  // Every committed write is copied to IndexedDB before the page goes.
  await page.waitForFunction(() => !Module.persistPending(), { timeout: 10000 }).catch(() => {});
  await sleep(300);

  // ---------------------------------------------------------------- 6. after a reload the menu shows level 2
  await page.goto(base, { waitUntil: 'load' });
  s = await waitFor((t) => t.scene.name === 'Menu' && label(t, 'textCurrentLevel') && t, 60000);
  const shown = s ? label(s, 'textCurrentLevel').trim() : '';
  check('after a reload the menu shows level 2 (progress kept)', shown.startsWith('2/'), `level shown: ${shown}`);

  // ---------------------------------------------------------------- 7. tilt in TILT mode
  // TILT is chosen under CAR & CONTROLS; then the tilt steers the standing car of the next level.
  const tapLabel = async (text) => {
    const t = await state();
    const o = t.objects.find((x) => x.active && x.components && x.components.Label && x.components.Label.text.trim() === text);
    if (!o) throw new Error(`no "${text}" on the screen`);
    await tap(o);
  };
  await tapLabel('CAR & CONTROLS');
  await waitFor((t) => endsWith(t, 'imageSensor'), 30000);
  await sleep(1000);
  await tapLabel('TILT');
  await sleep(1000);
  check('TILT is chosen as the control type', (await state()).prefs.Control?.value === 0);
  await tapLabel('DONE');
  await sleep(1000);
  await tap(endsWith(await state(), 'panelMain/ButtonPlay'));
  s = await waitFor((t) => t.scene.buildIndex >= 2 && car(t) && car(t).components.CarController.engineRunning && t, 120000);
  if (!s) throw new Error('no level in TILT mode');
  // The steering follows the tilt at the car's own rate: the phone is held tilted for up to 3 s (an
  // event every 100 ms, as a phone sends them) and the furthest steering is kept.
  const tilt = async (gamma) => {
    const side = Math.sign(gamma);
    let furthest = -Infinity; // the steering furthest toward the tilt's side, signed toward it
    for (let i = 0; i < 30; i++) {
      await page.evaluate((g) => {
        window.dispatchEvent(new DeviceOrientationEvent('deviceorientation', { alpha: 0, beta: 20, gamma: g }));
      }, gamma);
      await sleep(100);
      const t = await state();
      furthest = Math.max(furthest, side * car(t).components.CarController.steering);
      if (furthest > 0.3) break;
    }
    return side * furthest;
  };
  const right = await tilt(35);
  const left = await tilt(-35);
  // Level again, so the tilt does not steer the drive below.
  await page.evaluate(() =>
    window.dispatchEvent(new DeviceOrientationEvent('deviceorientation', { alpha: 0, beta: 20, gamma: 0 })));
  await sleep(1500);
  check('a device-orientation event steers the car (tilt)', right > 0.2 && left < -0.2,
    `steering ${right.toFixed(2)} tilted right, ${left.toFixed(2)} tilted left`);

  // ---------------------------------------------------------------- 8. phone screens
  for (const [w, h] of [[390, 844], [844, 390]]) {
    await openPage({ width: w, height: h, deviceScaleFactor: 3, isMobile: true });
    await page.goto(base, { waitUntil: 'load' });
    const menu = await waitFor((t) => t.scene.name === 'Menu' && t.frames > 5 && t, 90000);
    await sleep(1500);
    const size = await page.evaluate(() => {
      const box = Module.canvas.getBoundingClientRect();
      return [Module.canvas.width, Module.canvas.height, box.width, box.height];
    });
    const phone = await shot(`menu-${w}x${h}-dpr3`);
    // The canvas covers the screen; its backing store follows the device pixel ratio up to 2.
    check(`the menu fills a ${w}x${h} screen at device pixel ratio 3`,
      menu !== null && size[2] === w && size[3] === h && size[0] === w * 2 && size[1] === h * 2 &&
        phone.stats.spread > 20,
      `canvas ${size[2]}x${size[3]} CSS pixels drawn at ${size[0]}x${size[1]}, ${phone.file}`);
    if (menu) {
      // The rect as it is now: the menu's panels may still have been moving when `menu` was read.
      await tap(endsWith(await state(), 'panelMain/ButtonPlay'));
      // At three device pixels a CSS pixel the software renderer is slow: a few frames of the level do.
      const level = await waitFor((t) => t.scene.buildIndex === 2 && car(t) && t.frames > menu.frames + 20, 120000);
      await sleep(500);
      const shotLevel = await shot(`level1-${w}x${h}-dpr3`);
      check(`level 1 shows on a ${w}x${h} screen`, level !== null && shotLevel.stats.spread > 20, shotLevel.file);
      // A phone has no keyboard: the desktop's keys hint is built but hidden.
      const now = await state();
      const hint = now && now.objects.find((o) => o.path.endsWith('uiControls/KeysHint'));
      check(`the keys hint does not show on a ${w}x${h} touch phone`, hint !== undefined && !hint.active,
        hint ? `KeysHint ${hint.active ? 'shown' : 'hidden'}` : 'no KeysHint in the level');
    }
  }
} catch (e) {
  check('the checks ran to the end', false, e.message);
}

await browser.close();
server.close();
rmSync(profile, { recursive: true, force: true });

console.log('');
for (const f of figures) console.log('figure: ' + f);
const errors = logLines.filter((l) => /pageerror|Aborted|RuntimeError/.test(l));
if (errors.length) console.log('page errors:\n  ' + errors.slice(0, 10).join('\n  '));
const passed = results.filter((r) => r.ok).length;
failed = failed || passed !== results.length;
console.log(`web: ${passed} passed, ${results.length - passed} failed`);
process.exit(failed ? 1 : 0);
