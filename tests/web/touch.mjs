// Plays the game in headless Chromium at 768x1024 by touch alone, never a key
// event: the names, the doorbell, the menu, a typed answer of the states
// quiz, a landmarks choice, the certificates and the goodbye, checking at
// each wait the on-screen keys shown (just what the game takes there), that
// they sit below the picture, and what the game printed on the way.
//   node tests/web/touch.mjs WEB_DIR
// One line per check; status 0 when all pass, 1 when one fails, 2 for bad
// usage or a missing build.
import {launch, longWait, needWebBuild, open, serve, siteOf} from './browser.mjs';

const [webDir, extra] = process.argv.slice(2);
if (!webDir || extra) {
  console.error('usage: node tests/web/touch.mjs WEB_DIR');
  process.exit(2);
}
const puppeteer = needWebBuild(webDir);

let failed = false;
function check(name, ok, detail) {
  console.log(`${name}: ${ok ? 'ok' : 'FAILED: ' + detail}`);
  if (!ok) failed = true;
}

const letters = 'QWERTYUIOPASDFGHJKLZXCVBNM'.split('').map((c) => c.toLowerCase());
// Real time: the title and the garage take seconds, a busy machine many times as long.
const waitMs = Number(process.env.ZUN_TOUCH_WAIT_MS) || longWait;
const sorted = (keys) => [...keys].sort().join(' ');

const started = Date.now();
let server = null;
let browser = null;
let page = null;
try {
  server = await serve(siteOf(webDir));
  browser = await launch(puppeteer);
  page = await browser.newPage();
  await page.setViewport({width: 768, height: 1024, hasTouch: true, isMobile: true});
  const printed = [];
  const complaints = [];
  page.on('console', (message) => {
    if (message.type() === 'log') printed.push(message.text());
    if (message.type() === 'error') complaints.push(message.text());
  });
  page.on('pageerror', (error) => complaints.push(String(error)));
  await page.evaluateOnNewDocument(() => {
    window.zunKeyEvents = 0;
    for (const name of ['keydown', 'keyup', 'keypress']) {
      window.addEventListener(name, () => { ++window.zunKeyEvents; }, true);
    }
  });
  await open(page, `${server.url}?mute`);
  check('the page is laid out at the tablet\'s width',
        await page.evaluate(() => window.innerWidth) === 768, 'another width');

  // What the game printed at some waits, checked in order once it has ended
  // (the game's transcript gives a line once the cursor leaves it).
  const screens = [];
  let seen = 0;  // the declarations of waits before the one played now
  // Waits for the next wait of this kind whose keys are drawn, and checks
  // that the keys shown are exactly `keys` (as the keys they type).
  async function reach(name, kind, keys, printedText) {
    await page.waitForFunction((seen, kind) => {
      const holder = document.getElementById('touch');
      return typeof zunTouch !== 'undefined' && zunTouch.waits > seen &&
             zunTouch.expected.kind === kind && holder.dataset.wait === String(zunTouch.waits);
    }, {timeout: waitMs}, seen, kind);
    const state = await page.evaluate(() => {
      const holder = document.getElementById('touch');
      const keys = [...holder.querySelectorAll('button')].map((b) => b.dataset.key);
      const screen = document.getElementById('screen').getBoundingClientRect();
      const below = holder.getBoundingClientRect();
      return {keys, waits: zunTouch.waits, hidden: holder.hidden,
              above: screen.bottom <= below.top + 0.5 && screen.height > 0,
              smallest: Math.min(...[...holder.querySelectorAll('button')].map((b) => {
                const box = b.getBoundingClientRect();
                return Math.min(box.width, box.height);
              }))};
    });
    seen = state.waits;
    check(`${name}: the keys shown`, !state.hidden && sorted(state.keys) === sorted(keys),
          `${state.keys.join(' ')}, not ${keys.join(' ')}`);
    check(`${name}: below the picture, each large enough to tap`,
          state.above && state.smallest >= 40, `above ${state.above}, smallest ${state.smallest}`);
    if (printedText) screens.push({name, printedText});
  }
  async function tap(...keys) {
    for (const key of keys) {
      const box = await page.evaluate((key) => {
        const b = [...document.querySelectorAll('#touch button')].find((b) => b.dataset.key === key);
        if (!b) return null;
        const r = b.getBoundingClientRect();
        return {x: r.left + r.width / 2, y: r.top + r.height / 2};
      }, key);
      if (!box) throw new Error(`no on-screen key ${JSON.stringify(key)} to tap`);
      await page.touchscreen.tap(box.x, box.y);
    }
  }

  const typed = ['Enter', 'Backspace'];
  const answer = [...typed, 'Escape'];
  const menu = ['ArrowUp', 'ArrowDown', 'Enter'];
  await reach('first name', 'typing', [...letters, ...typed]);
  // A key is tapped only while its wait is on: between waits there are none.
  await tap('a', 'n', 'n', 'Enter');
  await reach('last name', 'typing', [...letters, ...typed]);
  await tap('l', 'e', 'e', 'Enter');
  await reach('doorbell', 'any_key', ['Enter'], 'Press a Key To Ring Doorbell');
  await tap('Enter');
  await reach('menu', 'menu', menu);
  await tap('ArrowDown', 'Enter');
  await reach('states quiz: instructions?', 'typing', ['y', 'n', ...answer],
              'Do you want instructions (Y/N)?');
  await tap('n', 'Enter');
  await reach('states quiz: the mode', 'typing', ['1', '2', '3', ...answer], 'Your choice? (1-3)');
  await tap('3', 'Enter');
  const free = [...letters, ...'0123456789'.split(''), ' ', '\'', '-', '.', '/', ':', ...answer];
  await reach('states quiz: a typed answer', 'typing', free);
  await tap('x', 'x', 'Enter');
  await reach('states quiz: the next question', 'typing', free, 'Better luck');
  await tap('Escape');
  await reach('states quiz: its end', 'choice', ['Enter']);
  await tap('Enter');
  await reach('certificate', 'any_key', ['Enter']);
  await tap('Enter');
  await reach('printout?', 'choice', ['y', 'n'], 'Would You Like A Printout');
  await tap('n');
  await reach('menu again', 'menu', menu);
  await tap('ArrowDown', 'ArrowDown', 'Enter');
  await reach('landmarks: how many', 'typing', [...'0123456789'.split(''), ...answer],
              'Landmarks & Cities');
  await tap('3', 'Enter');
  await reach('landmarks: a question', 'choice', ['a', 'b', 'c', 'Escape']);
  await tap('a');
  await reach('landmarks: the next question', 'choice', ['a', 'b', 'c', 'Escape']);
  await tap('Escape');
  await reach('certificate again', 'any_key', ['Enter']);
  await tap('Enter');
  await reach('printout? again', 'choice', ['y', 'n']);
  await tap('n');
  await reach('menu at the end', 'menu', menu);
  await tap('ArrowUp', 'Enter');
  await page.waitForFunction(() => window.zunExitStatus !== undefined, {timeout: longWait});
  const status = await page.evaluate(() => window.zunExitStatus);
  check('the goodbye ends the game', status === 0, `status ${status}`);
  let from = 0;
  for (const {name, printedText} of screens) {
    const at = printed.findIndex((line, i) => i >= from && line.includes(printedText));
    check(`${name}: the screen reached`, at >= 0, `nothing printed "${printedText}" after line ${from}`);
    if (at >= 0) from = at;
  }
  const keyEvents = await page.evaluate(() => window.zunKeyEvents);
  check('no key event ever', keyEvents === 0, `${keyEvents} key events`);
  check('no errors in the page', complaints.length === 0, complaints.join(' | '));
} catch (e) {
  console.error(String(e.message || e));
  if (page) {
    const at = await page.evaluate(() => typeof zunTouch === 'undefined' ? null : zunTouch.expected)
                   .catch(() => null);
    console.error(`the game waited for ${JSON.stringify(at)}`);
    if (process.env.ZUN_TOUCH_SHOT) await page.screenshot({path: process.env.ZUN_TOUCH_SHOT});
  }
  failed = true;
} finally {
  if (browser) await browser.close().catch(() => {});
  if (server) server.stop();
}
console.log(`the touch play took ${((Date.now() - started) / 1000).toFixed(1)} s`);
process.exit(failed ? 1 : 0);
