// Plays the whole game in headless Chromium at 768x1024 by touch alone, never
// a key event: the names, the doorbell, the states quiz in each of its modes,
// the landmarks quiz, Terms, Timeline and Your Life, each certificate with
// its printout questions (no printout, a printout, a printer that is no
// Epson) and the goodbye. At each wait it checks the on-screen keys shown
// (just what the game takes there), that they sit below the picture, each
// large enough to tap, and takes a shot; and it holds the play against the
// native headless run of the same keys: every shot pixel for pixel, what
// the game printed, the answer record and the exit status. The page's
// headless PC plays on its virtual clock and takes the taps where its empty
// key script ends (?taps), each as the script's next key would arrive, so no
// check waits on real time.
//   node tests/web/touch.mjs WEB_DIR NATIVE_GAME_DIR
// One line per check; status 0 when all pass, 1 when one fails, 2 for bad
// usage or a missing build.
import {checkShots, launch, longWait, needNativeGame, needWebBuild, open, pageFiles, printedLines,
        runNative, serve, siteOf, unplacedAnswers} from './browser.mjs';

const [webDir, gameDir, extra] = process.argv.slice(2);
if (!webDir || !gameDir || extra) {
  console.error('usage: node tests/web/touch.mjs WEB_DIR NATIVE_GAME_DIR');
  process.exit(2);
}
const driver = needNativeGame(gameDir);
const puppeteer = needWebBuild(webDir);

let failed = false;
function check(name, ok, detail) {
  console.log(`${name}: ${ok ? 'ok' : 'FAILED: ' + detail}`);
  if (!ok) failed = true;
}

// The keys each wait shows, as the keys they type.
const letters = 'qwertyuiopasdfghjklzxcvbnm'.split('');
const digits = '0123456789'.split('');
const name = [...letters, 'Enter', 'Backspace'];
const answer = ['Enter', 'Backspace', 'Escape'];
const free = [...letters, ...digits, ' ', '\'', '-', '.', '/', ':', ...answer];
const words = [...letters, ' ', ...answer];  // Your Life's neighbours
const yesNo = ['y', 'n', ...answer];
const menu = ['ArrowUp', 'ArrowDown', 'Enter'];
const space = [' ', 'Escape'];
const enter = ['Enter'];

// The play: at each wait its name, the kind of wait, the keys shown and the
// keys tapped there.
const steps = [];
const wait = (what, kind, shown, ...taps) => steps.push({what, kind, shown, taps});
const certificate = (...printout) => {
  wait('certificate', 'any_key', enter, 'Enter');
  wait('printout?', 'choice', ['y', 'n'], printout[0]);
  if (printout[0] === 'n') return;
  wait('an Epson printer?', 'choice', ['y', 'n'], printout[1]);
  wait(printout[1] === 'y' ? 'printer ready?' : 'no Epson', 'any_key', enter, 'Enter');
};
const item = (number) => wait('menu', 'menu', menu, ...Array(number).fill('ArrowDown'), 'Enter');

wait('first name', 'typing', name, 'a', 'n', 'n', 'Enter');
wait('last name', 'typing', name, 'l', 'e', 'e', 'Enter');
wait('doorbell', 'any_key', enter, 'Enter');
// The states quiz by name, with its instructions.
item(1);
wait('states: instructions?', 'typing', yesNo, 'y', 'Enter');
for (const n of [1, 2, 3]) wait(`states: instructions ${n}`, 'choice', space, ' ');
wait('states: the mode', 'typing', ['1', '2', '3', ...answer], '1', 'Enter');
wait('states by name: an answer', 'typing', free, 'o', 'h', 'i', 'o', 'Enter');
wait('states by name: the next', 'typing', free, 'Escape');
wait('states: its end', 'choice', enter, 'Enter');
certificate('n');
// By capital, printed.
item(1);
wait('states: instructions?', 'typing', yesNo, 'n', 'Enter');
wait('states: the mode', 'typing', ['1', '2', '3', ...answer], '2', 'Enter');
wait('states by capital: an answer', 'typing', free, 'x', 'Enter');
wait('states by capital: the next', 'typing', free, 'Escape');
wait('states: its end', 'choice', enter, 'Enter');
certificate('y', 'y');
// By abbreviation, and a printer that is no Epson.
item(1);
wait('states: instructions?', 'typing', yesNo, 'n', 'Enter');
wait('states: the mode', 'typing', ['1', '2', '3', ...answer], '3', 'Enter');
wait('states by abbreviation: an answer', 'typing', free, 'x', 'x', 'Enter');
wait('states by abbreviation: the next', 'typing', free, 'Escape');
wait('states: its end', 'choice', enter, 'Enter');
certificate('y', 'n');
item(2);
wait('landmarks: how many', 'typing', [...digits, ...answer], '3', 'Enter');
for (const n of [1, 2, 3]) wait(`landmarks: question ${n}`, 'choice', ['a', 'b', 'c', 'Escape'], 'a');
certificate('n');
item(0);
wait('Terms: its start', 'choice', space, ' ');
wait('Terms: a word', 'choice', ['a', 'b', 'c', 'Escape'], 'b');
wait('Terms: the next word', 'choice', ['a', 'b', 'c', 'Escape'], 'Escape');
certificate('n');
item(3);
wait('Timeline: its start', 'choice', space, ' ');
wait('Timeline: a state', 'choice', ['a', 'b', 'Escape'], 'a');
wait('Timeline: the next state', 'choice', ['a', 'b', 'Escape'], 'Escape');
wait('Timeline: its end', 'choice', ['Enter', 'Escape'], 'Enter');
certificate('n');
item(4);
wait('Your Life: the state', 'typing', free, 'o', 'h', 'i', 'o', 'Enter');
wait('Your Life: a neighbour', 'typing', words, 'i', 'n', 'd', 'i', 'a', 'n', 'a', 'Enter');
wait('Your Life: the next neighbour', 'typing', words, 'Enter');
wait('Your Life: its end', 'choice', ['Enter', 'Escape'], 'Enter');
certificate('n');
wait('menu: the goodbye', 'menu', menu, 'ArrowUp', 'Enter');

// The same keys as a key script, a shot at each wait.
const named = {Enter: '{enter}', Escape: '{esc}', Backspace: '{bs}', ' ': '{space}',
               ArrowUp: '{up}', ArrowDown: '{down}'};
const shotName = (i) => `wait${String(i + 1).padStart(2, '0')}`;
const keys = steps.map((step, i) => `{shot ${shotName(i)}}` +
                                    step.taps.map((key) => named[key] || key).join('')).join('');
const native = runNative(driver, keys);
if (native.status !== 0) {
  console.error(`the native run ended with ${native.status}, not 0 (the goodbye): ` +
                native.lastError);
  native.remove();
  process.exit(1);
}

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
  await open(page, `${server.url}?headless&taps`);
  check('the page is laid out at the tablet\'s width',
        await page.evaluate(() => window.innerWidth) === 768, 'another width');

  let seen = 0;  // the declarations of waits before the one played now
  // Waits until the game waits for the page's keys at the next wait of this
  // kind with its keys drawn, and checks the keys shown.
  async function reach(i, {what, kind, shown}) {
    await page.waitForFunction((seen, kind) => {
      const holder = document.getElementById('touch');
      return typeof zunTouch !== 'undefined' && zunTouch.waits > seen && zunWeb.waitingForTaps &&
             zunTouch.expected.kind === kind && holder.dataset.wait === String(zunTouch.waits);
    }, {timeout: longWait}, seen, kind);
    const state = await page.evaluate(() => {
      const holder = document.getElementById('touch');
      const buttons = [...holder.querySelectorAll('button')];
      const screen = document.getElementById('screen').getBoundingClientRect();
      const below = holder.getBoundingClientRect();
      return {keys: buttons.map((b) => b.dataset.key), waits: zunTouch.waits,
              hidden: holder.hidden, above: screen.bottom <= below.top + 0.5 && screen.height > 0,
              smallest: Math.min(...buttons.map((b) => {
                const box = b.getBoundingClientRect();
                return Math.min(box.width, box.height);
              }))};
    });
    seen = state.waits;
    const label = `${shotName(i)} ${what}`;
    check(`${label}: the keys shown`, !state.hidden && sorted(state.keys) === sorted(shown),
          `${state.keys.join(' ')}, not ${shown.join(' ')}`);
    check(`${label}: below the picture, each large enough to tap`,
          state.above && state.smallest >= 40, `above ${state.above}, smallest ${state.smallest}`);
  }
  // Taps the on-screen key that types key; between waits there are none.
  // The page lays itself out again when a printout's picture has come, so
  // a wait's first key is looked for after the next frame; each must be
  // where nothing covers it.
  async function tap(key, first) {
    const box = await page.evaluate(async (key, first) => {
      if (first) await new Promise((resolve) => requestAnimationFrame(resolve));
      const b = [...document.querySelectorAll('#touch button')].find((b) => b.dataset.key === key);
      if (!b) return null;
      const r = b.getBoundingClientRect();
      const x = r.left + r.width / 2, y = r.top + r.height / 2;
      return {x, y, open: b.contains(document.elementFromPoint(x, y))};
    }, key, first);
    if (!box) throw new Error(`no on-screen key ${JSON.stringify(key)} to tap`);
    if (!box.open) throw new Error(`the on-screen key ${JSON.stringify(key)} is covered`);
    await page.touchscreen.tap(box.x, box.y);
  }

  for (const [i, step] of steps.entries()) {
    await reach(i, step);
    await page.evaluate((name) => zunWeb.addScript(`{shot ${name}}`), shotName(i));
    for (const [k, key] of step.taps.entries()) await tap(key, k === 0);
  }
  await page.waitForFunction(() => window.zunExitStatus !== undefined, {timeout: longWait});
  const status = await page.evaluate(() => window.zunExitStatus);
  check('the goodbye ends the game', status === native.status, `status ${status}`);

  await checkShots(page, native.shots, steps.map((step, i) => shotName(i)), check);
  // The printout's file is the host's own: a page keeps a picture of it.
  const unfiled = (line) => line.replace(/(the printed certificate is in ).*/, '$1...');
  const expectedText = printedLines(native.stdout).map(unfiled);
  const text = printedLines(printed.join('\n')).map(unfiled);
  const at = expectedText.findIndex((line, i) => line !== text[i]);
  check('printed text', at < 0 && text.length === expectedText.length,
        at < 0 ? `${text.length} lines, not ${expectedText.length}`
               : `line ${at + 1} is "${text[at] ?? ''}", not "${expectedText[at]}"`);
  const answers = (await pageFiles(page))['answers.csv'] || '';
  const want = unplacedAnswers(native.files['answers.csv'] || '');
  check('the answers recorded', unplacedAnswers(answers).join('\n') === want.join('\n') &&
        want.length > 1, `${JSON.stringify(unplacedAnswers(answers))}, not ${JSON.stringify(want)}`);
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
  native.remove();
}
console.log(`the touch play took ${((Date.now() - started) / 1000).toFixed(1)} s`);
process.exit(failed ? 1 : 0);
