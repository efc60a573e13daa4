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
import {check, checkShots, exitWithChecks, launch, markFailed, needNativeGame, needWebBuild, open,
        pageFiles, printedLines, runNativeToGoodbye, serve, siteOf, testArguments,
        unplacedAnswers} from './browser.mjs';

const [webDir, gameDir] = testArguments('WEB_DIR NATIVE_GAME_DIR');
const driver = needNativeGame(gameDir);
const puppeteer = needWebBuild(webDir);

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
// The state typed on the device's own keyboard, which types no key events.
wait('Your Life: the state', 'typing', free, {device: 'ohio'}, 'Enter');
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
                                    step.taps.map((key) => key.device || named[key] || key)
                                        .join('')).join('');
const native = runNativeToGoodbye(driver, keys);

const sorted = (keys) => [...keys].sort().join(' ');
// On the virtual clock each wait comes a moment after the keys before it
// (the whole play takes seconds): one that has not come in a minute never
// will.
const waitMs = Number(process.env.ZUN_TOUCH_WAIT_MS) || 60000;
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
  // Waits until the game, past the last wait, waits for the page's keys with
  // the keys of its wait drawn, and checks that wait and the keys shown. The
  // game looks at the keyboard only where it declares a wait, so a wait of
  // another kind is one the play did not foresee: the play ends there.
  async function reach(i, {what, kind, shown}) {
    const label = `${shotName(i)} ${what}`;
    await page.waitForFunction((seen) => {
      const holder = document.getElementById('touch');
      return typeof zunTouch !== 'undefined' && zunTouch.waits > seen && zunWeb.waitingForTaps &&
             holder.dataset.wait === String(zunTouch.waits);
    }, {timeout: waitMs}, seen).catch((e) => {
      throw new Error(`${label}: the wait never came (${e.message})`);
    });
    const waiting = await page.evaluate(() => zunTouch.expected.kind);
    if (waiting !== kind) throw new Error(`${label}: a wait for ${waiting}, not ${kind}`);
    const state = await page.evaluate(() => {
      const holder = document.getElementById('touch');
      const buttons = [...holder.querySelectorAll('button')];
      const screen = document.getElementById('screen').getBoundingClientRect();
      const below = holder.getBoundingClientRect();
      const device = document.getElementById('touch-device');
      return {keys: buttons.map((b) => b.dataset.key), waits: zunTouch.waits,
              device: !!device && device.offsetParent !== null,
              hidden: holder.hidden, above: screen.bottom <= below.top + 0.5 && screen.height > 0,
              smallest: Math.min(...buttons.map((b) => {
                const box = b.getBoundingClientRect();
                return Math.min(box.width, box.height);
              }))};
    });
    seen = state.waits;
    check(`${label}: the keys shown`, !state.hidden && sorted(state.keys) === sorted(shown),
          `${state.keys.join(' ')}, not ${shown.join(' ')}`);
    // The field for the device's keyboard comes with the on-screen keyboard.
    const keyboard = kind === 'typing' && shown.filter((key) => key.length === 1).length > 6;
    check(`${label}: the device's keyboard ${keyboard ? 'offered' : 'not offered'}`,
          state.device === keyboard, `shown ${state.device}`);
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

  // Types text with the device's keyboard, as a tablet's does: a tap on the
  // field opens it, and the text comes without key events.
  async function typeOnDevice(text) {
    const box = await page.evaluate(() => {
      const r = document.getElementById('touch-device').getBoundingClientRect();
      return {x: r.left + r.width / 2, y: r.top + r.height / 2};
    });
    await page.touchscreen.tap(box.x, box.y);
    await page.keyboard.sendCharacter(text);
    const left = await page.evaluate(() => document.getElementById('touch-device').value);
    check('the device\'s keyboard leaves nothing in its field', left === '', JSON.stringify(left));
  }

  for (const [i, step] of steps.entries()) {
    await reach(i, step);
    await page.evaluate((name) => zunWeb.addScript(`{shot ${name}}`), shotName(i));
    for (const [k, key] of step.taps.entries()) {
      if (key.device) await typeOnDevice(key.device);
      else await tap(key, k === 0);
    }
  }
  await page.waitForFunction(() => window.zunExitStatus !== undefined, {timeout: waitMs});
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
  markFailed();
} finally {
  if (browser) await browser.close().catch(() => {});
  if (server) server.stop();
  native.remove();
}
console.log(`the touch play took ${((Date.now() - started) / 1000).toFixed(1)} s`);
exitWithChecks();
