// Plays the start of the game in the web build in headless Chromium and
// compares its screenshots with the native headless run's, pixel for pixel.
// Not part of ./test: it needs a web build, Chromium and puppeteer-core.
//   node tests/web/shots.mjs WEB_DIR NATIVE_GAME_DIR
// Exit status 0 when every shot matches, 1 when one differs or is missing.
import {execFileSync, spawn} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {createRequire} from 'node:module';

const [webDir, gameDir] = process.argv.slice(2);
if (!webDir || !gameDir) {
  console.error('usage: node tests/web/shots.mjs WEB_DIR NATIVE_GAME_DIR');
  process.exit(2);
}
const require = createRequire(path.join(path.resolve(webDir), 'node', 'package.json'));
const puppeteer = require('puppeteer-core');

const keys = '{shot names}Ann{enter}Lee{enter}{shot door}x{shot menu}';
const shots = ['names', 'door', 'menu'];

// The native run: headless, its shots in a scratch folder.
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'zun-web-'));
fs.writeFileSync(path.join(scratch, 'keys.txt'), keys);
let nativeStatus = 0;
try {
  execFileSync(path.join(gameDir, 'zungeo'),
               ['--headless', '--keys', path.join(scratch, 'keys.txt'), '--dir', scratch],
               {env: {...process.env, ZUN_SHOTS: scratch}, stdio: 'ignore'});
} catch (e) {
  nativeStatus = e.status;
}
if (nativeStatus !== 124) {
  console.error(`the native run ended with ${nativeStatus}, not 124 (the keys used up)`);
  process.exit(1);
}

const port = 20000 + Math.floor(Math.random() * 20000);
const server = spawn('python3', ['-m', 'http.server', String(port), '--bind', '127.0.0.1',
                                 '--directory', webDir], {stdio: 'ignore'});
let failed = false;
const started = Date.now();
const browser = await puppeteer.launch({executablePath: '/usr/bin/chromium', headless: 'new',
                                        args: ['--no-sandbox', '--autoplay-policy=no-user-gesture-required']});
try {
  const page = await browser.newPage();
  await page.setViewport({width: 960, height: 720});
  for (let tries = 0;; ++tries) {
    try {
      await page.goto(`http://127.0.0.1:${port}/?mute&keys=${encodeURIComponent(keys)}`);
      break;
    } catch (e) {
      if (tries > 50) throw e;
      await new Promise((resolve) => setTimeout(resolve, 100));
    }
  }
  // With a window the game runs in real time (the title alone takes seconds),
  // and once the keys are used up it waits for the player.
  await page.waitForFunction((n) => window.zunShots && window.zunShots.length >= n,
                             {timeout: 120000}, shots.length);
  const status = await page.evaluate(() => window.zunExitStatus);
  if (status !== undefined) {
    console.error(`the web run ended (status ${status}) instead of waiting in the menu`);
    failed = true;
  }
  for (const name of shots) {
    const native = 'data:image/png;base64,' +
                   fs.readFileSync(path.join(scratch, name + '.png')).toString('base64');
    const result = await page.evaluate(async (name, native) => {
      const shot = window.zunShots.find((s) => s.name === name + '.png');
      if (!shot) return 'missing';
      const pixels = async (url) => {
        const image = new Image();
        image.src = url;
        await image.decode();
        const canvas = document.createElement('canvas');
        canvas.width = image.width;
        canvas.height = image.height;
        const context = canvas.getContext('2d');
        context.drawImage(image, 0, 0);
        return {w: image.width, h: image.height,
                data: context.getImageData(0, 0, image.width, image.height).data};
      };
      const a = await pixels(shot.url);
      const b = await pixels(native);
      if (a.w !== b.w || a.h !== b.h) return `size ${a.w}x${a.h}, not ${b.w}x${b.h}`;
      for (let i = 0; i < a.data.length; ++i) {
        if (a.data[i] !== b.data[i]) return `differs at pixel ${i >> 2}`;
      }
      return 'same';
    }, name, native);
    console.log(`${name}: ${result}`);
    if (result !== 'same') failed = true;
  }
} catch (e) {
  console.error(String(e));
  failed = true;
} finally {
  await browser.close();
  server.kill();
  fs.rmSync(scratch, {recursive: true, force: true});
}
console.log(`took ${((Date.now() - started) / 1000).toFixed(1)} s`);
process.exit(failed ? 1 : 0);
