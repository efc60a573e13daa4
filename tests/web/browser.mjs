// What the web tests and the web measures share: puppeteer-core from the web
// build's node/ folder, a local server for the build that is always ended,
// headless Chromium, the pixel comparison of two pictures, and the native
// headless run that a page's play is held against.
import {spawn, spawnSync} from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import {createRequire} from 'node:module';

export const chromiumPath = process.env.ZUN_CHROMIUM || '/usr/bin/chromium';

// A wait for the game in real time: the title and the greeting alone take
// seconds, and a busy machine may take many times as long.
export const longWait = 300000;

// The folder to host in a web build's folder: all that is served.
export function siteOf(webDir) {
  return path.join(webDir, 'site');
}

// Ends the process with status 2 and one line when the web build, the browser
// or puppeteer-core is missing: there is nothing to test.
export function needWebBuild(webDir) {
  if (!fs.existsSync(path.join(siteOf(webDir), 'index.html')) ||
      !fs.existsSync(path.join(siteOf(webDir), 'sw.js'))) {
    console.error(`No web build in ${webDir}: run tools/web-build.sh ${webDir} first.`);
    process.exit(2);
  }
  if (!fs.existsSync(chromiumPath)) {
    console.error(`No Chromium at ${chromiumPath}: install Debian's chromium (tools/web-test.sh ` +
                  'does) or set ZUN_CHROMIUM.');
    process.exit(2);
  }
  const require = createRequire(path.join(path.resolve(webDir), 'node', 'package.json'));
  try {
    return require('puppeteer-core');
  } catch (e) {
    console.error(`No puppeteer-core in ${path.join(webDir, 'node')}: tools/web-test.sh ` +
                  'installs it there.');
    process.exit(2);
  }
}

// Every server started here, so that an interrupted run ends them too.
const servers = new Set();
function endServers() {
  for (const server of servers) server.kill();
  servers.clear();
}
process.on('exit', endServers);
for (const signal of ['SIGINT', 'SIGTERM', 'SIGHUP']) {
  process.on(signal, () => {
    endServers();
    process.exit(1);
  });
}

function freePort() {
  return new Promise((resolve, reject) => {
    const probe = net.createServer();
    probe.on('error', reject);
    probe.listen(0, '127.0.0.1', () => {
      const {port} = probe.address();
      probe.close(() => resolve(port));
    });
  });
}

function answers(url) {
  return new Promise((resolve) => {
    const request = http.get(url, (response) => {
      response.resume();
      resolve(response.statusCode === 200);
    });
    request.on('error', () => resolve(false));
    request.setTimeout(2000, () => request.destroy());
  });
}

const serverScript = new URL('../../tools/web-serve.py', import.meta.url).pathname;

// Serves a folder to host (siteOf(a web build's folder)) as tools/web-serve.sh
// does, at the address path base, on a free local port unless one is given;
// resolves once the page is served. stop() ends the server (and every exit
// of this process does).
export async function serve(siteDir, {base = '/', port = 0} = {}) {
  if (!port) port = await freePort();
  const server = spawn('python3', [serverScript, siteDir, String(port), '--path', base],
                       {stdio: ['ignore', 'ignore', 'pipe']});
  servers.add(server);
  let said = '';
  server.stderr.on('data', (chunk) => { said = (said + chunk).slice(-2000); });
  let ended = null;
  server.on('exit', (code) => { ended = code; });
  server.on('error', (e) => { ended = String(e); });
  const url = `http://127.0.0.1:${port}${base}`;
  const deadline = Date.now() + 30000;
  while (!(await answers(url))) {
    if (ended !== null || Date.now() > deadline) {
      server.kill();
      servers.delete(server);
      const last = said.trim().split('\n').pop() || `status ${ended}`;
      throw new Error(`the web server (tools/web-serve.py) did not start: ${last}`);
    }
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  return {
    url,
    port,
    // Resolves once the server has ended, so that its port is free again.
    stop() {
      servers.delete(server);
      if (ended !== null) return Promise.resolve();
      const gone = new Promise((resolve) => server.once('exit', resolve));
      server.kill();
      return gone;
    },
  };
}

export async function launch(puppeteer, args = []) {
  try {
    return await puppeteer.launch({
      executablePath: chromiumPath,
      headless: 'new',
      timeout: 120000,
      protocolTimeout: longWait,
      // Root in a container: no sandbox, and /dev/shm may be too small for it.
      args: ['--no-sandbox', '--disable-dev-shm-usage', ...args],
    });
  } catch (e) {
    throw new Error(`Chromium (${chromiumPath}) did not start: ${String(e.message || e)}`);
  }
}

// A test program's arguments, as its usage names them ('WEB_DIR
// NATIVE_GAME_DIR'); status 2 and the usage line when they are not just those.
export function testArguments(usage) {
  const given = process.argv.slice(2);
  if (given.length !== usage.split(' ').length || given.some((argument) => !argument)) {
    console.error(`usage: node tests/web/${path.basename(process.argv[1])} ${usage}`);
    process.exit(2);
  }
  return given;
}

// A test program's checks: one line each, and its exit status at the end.
let anyFailed = false;
export function check(name, ok, detail) {
  console.log(`${name}: ${ok ? 'ok' : 'FAILED: ' + (detail ?? '')}`);
  if (!ok) anyFailed = true;
}
// The test stopped short (what stopped it is said by the caller).
export function markFailed() { anyFailed = true; }
export function exitWithChecks() { process.exit(anyFailed ? 1 : 0); }

// Counts in window.keysToGame, from 0, every key the page hands the game.
export function countKeysToGame(page) {
  return page.evaluate(() => {
    window.keysToGame = 0;
    const push = zunWeb.keys.push;
    zunWeb.keys.push = function () {
      ++window.keysToGame;
      return push.apply(this, arguments);
    };
  });
}

// Decodes a picture (a URL the page can load) in the page: its width, height
// and RGBA bytes. Runs in the page, so it uses nothing of this module.
async function decodePicture(url) {
  const image = new Image();
  image.src = url;
  await image.decode();
  const canvas = document.createElement('canvas');
  canvas.width = image.width;
  canvas.height = image.height;
  const context = canvas.getContext('2d');
  context.drawImage(image, 0, 0);
  return {width: image.width, height: image.height,
          data: context.getImageData(0, 0, image.width, image.height).data};
}

// What fn(pictures, ...args) gives, run in the page on the pictures at urls
// decoded there; fn and args must stand alone, as page.evaluate's do.
export function inPictures(page, urls, fn, ...args) {
  return page.evaluate(`Promise.all(${JSON.stringify(urls)}.map(${decodePicture}))` +
                       `.then((pictures) => (${fn})(pictures, ...${JSON.stringify(args)}))`);
}

// "same", or what differs between two pictures given as data URLs.
export function comparePictures(page, url, expectedUrl) {
  return inPictures(page, [url, expectedUrl], ([a, b]) => {
    if (a.width !== b.width || a.height !== b.height) {
      return `size ${a.width}x${a.height}, not ${b.width}x${b.height}`;
    }
    let first = -1, count = 0;
    for (let i = 0; i < a.data.length; i += 4) {
      if (a.data[i] !== b.data[i] || a.data[i + 1] !== b.data[i + 1] ||
          a.data[i + 2] !== b.data[i + 2] || a.data[i + 3] !== b.data[i + 3]) {
        if (first < 0) first = i >> 2;
        ++count;
      }
    }
    if (count === 0) return 'same';
    return `${count} pixels differ, the first at x ${first % a.width}, y ${Math.floor(first / a.width)}`;
  });
}

// Opens the page at url, retrying while the server settles.
export async function open(page, url) {
  for (let tries = 0;; ++tries) {
    try {
      await page.goto(url, {timeout: 60000});
      return;
    } catch (e) {
      if (tries >= 20) throw e;
      await new Promise((resolve) => setTimeout(resolve, 250));
    }
  }
}

// The native driver in gameDir, or status 2 and one line when it is missing.
export function needNativeGame(gameDir) {
  const driver = path.resolve(gameDir, 'zungeo');
  if (!fs.existsSync(driver)) {
    console.error(`No zungeo in ${gameDir}: build the game first (tools/build.sh).`);
    process.exit(2);
  }
  return driver;
}

// Plays a key script with the native driver, headless on its virtual clock,
// in a scratch folder: its exit status, what it printed, the play folder's
// files (by lower-case name) and the folder of its shots. remove() deletes it
// all.
export function runNative(driver, keys) {
  const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'zun-native-'));
  const play = path.join(scratch, 'play');
  const shots = path.join(scratch, 'shots');
  fs.mkdirSync(play);
  fs.writeFileSync(path.join(scratch, 'keys.txt'), keys);
  const run = spawnSync(driver, ['--headless', '--keys', path.join(scratch, 'keys.txt'), '--dir',
                                 play],
                        {env: {...process.env, ZUN_SHOTS: shots}, encoding: 'utf8',
                         timeout: 120000});
  const files = {};
  for (const name of fs.readdirSync(play)) {
    const file = path.join(play, name);
    if (fs.statSync(file).isFile()) files[name.toLowerCase()] = fs.readFileSync(file, 'utf8');
  }
  return {status: run.status ?? run.signal, stdout: run.stdout || '',
          lastError: (run.stderr || '').trim().split('\n').pop(), files, shots,
          remove() { fs.rmSync(scratch, {recursive: true, force: true}); }};
}

// runNative's run of a key script that ends with the goodbye; status 1 and
// one line when the native game ends otherwise, for then nothing compares.
export function runNativeToGoodbye(driver, keys) {
  const native = runNative(driver, keys);
  if (native.status !== 0) {
    console.error(`the native run ended with ${native.status}, not 0 (the goodbye): ` +
                  native.lastError);
    native.remove();
    process.exit(1);
  }
  return native;
}

// Printed text as lines without their trailing blanks, empty lines left out.
export const printedLines = (text) =>
  text.split('\n').map((line) => line.trimEnd()).filter((line) => line);

// Holds the page's shots (window.zunShots) against the native run's of the
// same names, pixel for pixel, and checks that the browser's own encoder
// compressed each (a plain screen takes a few kilobytes, where stored pixels
// would take three bytes each). check(name, ok, detail) reports.
export async function checkShots(page, nativeShots, names, check) {
  const taken = await page.evaluate(() => window.zunShots.map((shot) => shot.name));
  const unexpected = taken.filter((name) => !names.includes(name.replace(/\.png$/, '')));
  check('shots taken', unexpected.length === 0, `unexpected ${unexpected.join(', ')}`);
  for (const name of names) {
    const file = path.join(nativeShots, name + '.png');
    if (!fs.existsSync(file)) {
      check(`shot ${name}`, false, 'the native run took no such shot');
      continue;
    }
    const expected = 'data:image/png;base64,' + fs.readFileSync(file).toString('base64');
    const url = await page.evaluate(
        (name) => (window.zunShots.find((shot) => shot.name === name + '.png') || {}).url, name);
    const result = url ? await comparePictures(page, url, expected) : 'missing';
    check(`shot ${name}`, result === 'same', result);
    if (url) {
      const png = Buffer.from(url.substring(url.indexOf(',') + 1), 'base64');
      const pixels = png.readUInt32BE(16) * png.readUInt32BE(20);
      check(`shot ${name} is compressed`, png.length < pixels / 2, `${png.length} bytes`);
    }
  }
}

// The driver's files as a page's play and a native one can agree on: the
// results rows without their date and time, and the answer record without
// its time, computer and round, which are the host's and the play folder's
// own.
export const untimedResults = (csv) => csv.split(/\r?\n/).filter((line) => line)
    .map((line, i) => (i === 0 ? line : line.replace(/^[^,]*,/, '*,')));
export const unplacedAnswers = (csv) => csv.split(/\r?\n/).filter((line) => line)
    .map((line, i) => (i === 0 ? line : line.replace(/^[^,]*,[^,]*,[^,]*,/, '*,*,*,')));

// The play folder's files in a page, by lower-case name.
export function pageFiles(page) {
  return page.evaluate(() => {
    const files = {};
    for (const name of FS.readdir('/player')) {
      if (name === '.' || name === '..') continue;
      if (FS.isFile(FS.stat('/player/' + name).mode)) {
        files[name.toLowerCase()] = FS.readFile('/player/' + name, {encoding: 'utf8'});
      }
    }
    return files;
  });
}
