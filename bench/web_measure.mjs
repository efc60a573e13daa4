// Measures the web page: what it downloads (each file, and gzipped), the
// time from loading it to the first frame drawn (median of 5 loads, and of 5
// later visits served by its service worker with the network gone), and
// Chromium's processor share, all its processes together, while the game
// waits at the name entry, in the garage menu and at a states quiz question,
// against a blank page; muted, and once with sound, whose audio context rests
// while silent; and on a tablet's screen by touch, its on-screen keys shown.
// With idle, only the shares at the name entry and in the garage menu, RUNS
// times each (3 unless given), each split by Chromium's processes, and the
// floor under the menu's: a bare page that only changes a few pixels as
// often as the menu drew frames; give the measured browser cores of its own:
// taskset -c 2,3 node ...
//   node bench/web_measure.mjs WEB_DIR [idle [RUNS]]
// Needs the web build with puppeteer-core in WEB_DIR/node (tools/web-test.sh).
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import {launch, longWait, needWebBuild, open, serve, siteOf} from '../tests/web/browser.mjs';

const [webDir, mode, runsGiven, extra] = process.argv.slice(2);
const idleRuns = runsGiven === undefined ? 3 : Number(runsGiven);
if (!webDir || extra || (mode !== undefined && mode !== 'idle') || !(idleRuns >= 1)) {
  console.error('usage: node bench/web_measure.mjs WEB_DIR [idle [RUNS]]');
  process.exit(2);
}
const puppeteer = needWebBuild(webDir);
const loads = 5;
const sampleSeconds = mode === 'idle' ? 20 : 10;
// The idle figures wait and sample longer: for some 20 seconds after a load
// the browser still compiles the game's code anew and caches its files.
const settleMs = mode === 'idle' ? 20000 : 2000;
const ticksPerSecond = 100;  // USER_HZ, the unit of /proc/PID/stat's times

// Every file of the folder to host, the largest first.
function downloadSizes() {
  const site = siteOf(webDir);
  const files = fs.readdirSync(site).map((name) => ({name,
                                                     size: fs.statSync(path.join(site, name)).size}));
  files.sort((a, b) => b.size - a.size);
  let raw = 0, packed = 0;
  console.log('download:');
  for (const {name} of files) {
    const bytes = fs.readFileSync(path.join(site, name));
    const gzipped = zlib.gzipSync(bytes, {level: 9}).length;
    raw += bytes.length;
    packed += gzipped;
    console.log(`  ${name.padEnd(28)} ${String(bytes.length).padStart(9)} bytes, ` +
                `${String(gzipped).padStart(9)} gzipped`);
  }
  console.log(`  ${'total'.padEnd(28)} ${String(raw).padStart(9)} bytes, ` +
              `${String(packed).padStart(9)} gzipped`);
}

// A Chromium process's part: its --type (renderer, gpu-process, utility...),
// or browser for the first process.
function processKind(pid) {
  try {
    const found = /--type=([a-z-]+)/.exec(fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8'));
    return found ? found[1] : 'browser';
  } catch (e) {
    return 'ended';
  }
}

// utime + stime of a process and all its descendants, in clock ticks; with
// kinds, each process's ticks added to its kind's too.
function treeTicks(root, kinds = null) {
  const parents = new Map(), ticks = new Map();
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    let stat;
    try {
      stat = fs.readFileSync(`/proc/${entry}/stat`, 'utf8');
    } catch (e) {
      continue;  // ended meanwhile
    }
    const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
    parents.set(Number(entry), Number(fields[1]));
    ticks.set(Number(entry), Number(fields[11]) + Number(fields[12]));
  }
  let total = 0;
  for (const [pid, own] of ticks) {
    for (let p = pid; p > 1; p = parents.get(p)) {
      if (p === root) {
        total += own;
        if (kinds) {
          const kind = processKind(pid);
          kinds.set(kind, (kinds.get(kind) || 0) + own);
        }
        break;
      }
      if (!parents.has(p)) break;
    }
  }
  return total;
}

// The share of one core, and with parts, each kind of process's share in it.
async function share(browser, parts = null) {
  const pid = browser.process().pid;
  const kindsBefore = new Map(), kindsAfter = new Map();
  const before = treeTicks(pid, kindsBefore);
  const started = process.hrtime.bigint();
  await new Promise((resolve) => setTimeout(resolve, sampleSeconds * 1000));
  const seconds = Number(process.hrtime.bigint() - started) / 1e9;
  const percent = (ticks) => (100 * ticks) / ticksPerSecond / seconds;
  const total = percent(treeTicks(pid, kindsAfter) - before);
  if (parts) {
    for (const [kind, ticks] of kindsAfter) {
      parts.set(kind, percent(ticks - (kindsBefore.get(kind) || 0)));
    }
  }
  return total;
}

async function firstFrames(server) {
  const times = [];
  for (let i = 0; i < loads; ++i) {
    const browser = await launch(puppeteer);
    try {
      const page = await browser.newPage();
      await page.setViewport({width: 960, height: 720});
      await open(page, `${server.url}?mute`);
      await page.waitForFunction(() => window.zunWeb && zunWeb.firstFrameMs > 0,
                                 {timeout: longWait});
      times.push(await page.evaluate(() => zunWeb.firstFrameMs));
    } finally {
      await browser.close();
    }
  }
  report('first frame', times);
}

function report(label, times) {
  times.sort((a, b) => a - b);
  console.log(`${label}: median ${times[loads >> 1].toFixed(0)} ms after the load began ` +
              `(${times.map((t) => t.toFixed(0)).join(', ')})`);
}

// A later visit in one browser, the page's files from its service worker,
// with the server gone.
async function firstFramesOffline(server) {
  const times = [];
  const browser = await launch(puppeteer);
  try {
    const page = await browser.newPage();
    await page.setViewport({width: 960, height: 720});
    await open(page, `${server.url}?mute`);
    await page.evaluate(() => navigator.serviceWorker.ready);
    await page.waitForFunction(async () => (await caches.keys()).length > 0,
                               {timeout: longWait, polling: 100});
    await server.stop();
    for (let i = 0; i < loads; ++i) {
      await page.reload();
      await page.waitForFunction(() => window.zunWeb && zunWeb.firstFrameMs > 0,
                                 {timeout: longWait});
      times.push(await page.evaluate(() => zunWeb.firstFrameMs));
    }
  } finally {
    await browser.close();
  }
  report('first frame, a later visit without the network', times);
}

// How many frames the page draws while it waits: the game's pictures that
// changed anything.
function countFrames() {
  window.zunFramesDrawn = 0;
  const showPart = Module.showPicturePart, showWhole = Module.showPicture;
  Module.showPicturePart = function (part, ...rest) {
    const drawn = showPart(part, ...rest);
    if (drawn && part) ++zunFramesDrawn;
    return drawn;
  };
  Module.showPicture = function (...all) {
    ++zunFramesDrawn;
    return showWhole(...all);
  };
}

// A page that does nothing but change a block of 16x8 pixels of a 320x200
// picture perSecond times a second, drawn as the page draws the game's
// changed parts (put into the picture's own pixels, then drawn at twice and
// three times their size on an OffscreenCanvas where there is one): what
// showing that many frames costs the browser itself, the floor under the
// game's share.
function floorPage(perSecond) {
  return `<!doctype html><body style="margin:0;background:#000">
<canvas id="screen" width="640" height="600" style="width:640px;height:480px"></canvas>
<script>
  const canvas = document.getElementById('screen');
  const surface = canvas.transferControlToOffscreen ? canvas.transferControlToOffscreen() : canvas;
  const context = surface.getContext('2d');
  context.imageSmoothingEnabled = false;
  const pixels = document.createElement('canvas');
  pixels.width = 320;
  pixels.height = 200;
  const block = new ImageData(16, 8);
  const period = 1000 / ${perSecond};
  let next = performance.now() + period, lit = false;
  function change() {
    lit = !lit;
    block.data.fill(lit ? 255 : 0);
    for (let i = 3; i < block.data.length; i += 4) block.data[i] = 255;
    pixels.getContext('2d').putImageData(block, 100, 100);
    context.drawImage(pixels, 100, 100, 16, 8, 200, 300, 32, 24);
    next += period;
    setTimeout(change, Math.max(0, next - performance.now()));
  }
  setTimeout(change, period);
</script>`;
}

// The share while the page waits where the key script leaves it: the script
// ends on a shot there, and with a window the game then waits for keys.
// On a tablet (touch), the on-screen keys show what the game waits for.
// With a number for query, the floor page at that many frames a second.
async function waiting(server, label, query, keys, touch = false) {
  const browser = await launch(puppeteer);
  try {
    const page = await browser.newPage();
    await page.setViewport(touch ? {width: 768, height: 1024, hasTouch: true, isMobile: true}
                                 : {width: 960, height: 720});
    if (query === null) {
      await open(page, 'about:blank');
    } else if (typeof query === 'number') {
      await page.setContent(floorPage(query));
    } else {
      await open(page, `${server.url}?${query}keys=${encodeURIComponent(keys)}`);
      await page.waitForFunction(() => window.zunShots && window.zunShots.length >= 1,
                                 {timeout: longWait});
    }
    await new Promise((resolve) => setTimeout(resolve, settleMs));
    if (touch && !(await page.evaluate(() => zunTouch.shown))) {
      throw new Error(`${label}: no on-screen keys shown`);
    }
    const game = typeof query === 'string';
    if (game) await page.evaluate(countFrames);
    const parts = new Map();
    const percent = await share(browser, parts);
    const perSecond = game ? (await page.evaluate(() => zunFramesDrawn)) / sampleSeconds : 0;
    const split = [...parts].filter(([, p]) => p > 0).map(([kind, p]) => `${kind} ${p.toFixed(2)}`);
    const frames = game ? `, ${perSecond.toFixed(2)} frames a second` : '';
    console.log(`processor share, ${label}: ${percent.toFixed(2)} % of one core ` +
                `(all Chromium processes, ${sampleSeconds} s: ${split.join(', ')}${frames})`);
    return perSecond;
  } finally {
    await browser.close();
  }
}

const names = '{shot names}';
const menu = 'Ann{enter}Lee{enter}x{shot menu}';
const question = 'Ann{enter}Lee{enter}x{down}{enter}n{enter}1{enter}{shot question}';
// Everything, once each.
async function measureAll() {
  downloadSizes();
  server = await serve(siteOf(webDir));
  await firstFrames(server);
  await waiting(server, 'a blank page', null, '');
  await waiting(server, 'name entry, muted', 'mute&', names);
  await waiting(server, 'garage menu, muted', 'mute&', menu);
  await waiting(server, 'a states quiz question, muted', 'mute&', question);
  await waiting(server, 'name entry by touch, on-screen keys shown, muted', 'mute&', names, true);
  await waiting(server, 'garage menu by touch, on-screen keys shown, muted', 'mute&', menu, true);
  await waiting(server, 'name entry, with sound', '', names);
  await waiting(server, 'garage menu, with sound', '', menu);
  await firstFramesOffline(server);
}

// The game idling where it mostly waits, run after run.
async function measureIdle() {
  server = await serve(siteOf(webDir));
  await waiting(server, 'a blank page', null, '');
  for (let run = 1; run <= idleRuns; ++run) {
    await waiting(server, `name entry, muted, run ${run}`, 'mute&', names);
    const perSecond = await waiting(server, `garage menu, muted, run ${run}`, 'mute&', menu);
    if (perSecond > 0) {
      await waiting(server, `the floor: a bare page changing a few pixels as often, run ${run}`,
                    perSecond, '');
    }
  }
}

let server = null;
try {
  await (mode === 'idle' ? measureIdle() : measureAll());
} catch (e) {
  console.error(String(e.message || e));
  process.exitCode = 1;
} finally {
  if (server) server.stop();
}
