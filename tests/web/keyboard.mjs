// Checks the web page from the keyboard alone in headless Chromium: F2 takes
// the keyboard into the bar, every control there works from the keys and
// keeps them while used, F2 goes on to the printout panel, which takes the
// keyboard when it opens and gives it back when it closes, and Esc goes back
// to the game; the results view takes the keyboard likewise and closes as
// the keyboard goes back to the game; no key reaches the game meanwhile.
// Also that the canvas has a name and that the game's lines reach the
// screen readers' live region.
//   node tests/web/keyboard.mjs WEB_DIR
// One line per check; status 0 when all pass, 1 when one fails, 2 for bad
// usage or a missing build.
import {check, countKeysToGame, exitWithChecks, launch, longWait, needWebBuild, open, serve, siteOf,
        testArguments} from './browser.mjs';

const [webDir] = testArguments('WEB_DIR');
const puppeteer = needWebBuild(webDir);

let server = null;
let browser = null;
try {
  server = await serve(siteOf(webDir));
  browser = await launch(puppeteer);
  const page = await browser.newPage();
  await page.setViewport({width: 1280, height: 800});
  const printed = [];
  page.on('console', (message) => {
    if (message.type() === 'log') printed.push(message.text().trim());
  });
  await open(page, `${server.url}?mute`);
  await page.waitForFunction(() => window.zunWeb && !document.getElementById('colours').disabled,
                             {timeout: longWait});
  // Every key the game would get is counted.
  await countKeysToGame(page);
  const state = () => page.evaluate(() => ({
    focus: document.activeElement && (document.activeElement.id || document.activeElement.tagName),
    keys: window.keysToGame, settings: {...zunWeb.settings},
    full: !!document.fullscreenElement, panel: !document.getElementById('printout').hidden,
    results: !document.getElementById('results').hidden}));

  await page.focus('#screen');
  await page.keyboard.press('F2');
  let now = await state();
  check('F2 takes the keyboard into the bar', now.focus === 'colours' && now.keys === 0,
        JSON.stringify(now));
  const colours = now.settings.colours;
  await page.keyboard.press('ArrowDown');
  now = await state();
  check('the colour control works from the keys and keeps them',
        now.focus === 'colours' && now.settings.colours && now.settings.colours !== colours,
        JSON.stringify(now));

  // A table of the other controls: the keys pressed on each, and what they
  // must have done.
  const controls = [
    {id: 'mute', keys: ['Space'], done: (s) => s.settings.mute === false},  // ?mute: on at first
    {id: 'volume', keys: ['ArrowLeft', 'ArrowLeft', 'ArrowLeft', 'ArrowLeft'],
     done: (s) => s.settings.volume === 80},
    {id: 'fill', keys: ['Space', 'Space', 'Space'], done: (s) => typeof s.settings.fill === 'boolean'},
    {id: 'fullscreen', keys: ['Enter'], done: (s) => s.full},
    {id: 'fullscreen', keys: ['Enter'], done: (s) => !s.full, again: true},
  ];
  for (const control of controls) {
    if (!control.again) await page.keyboard.press('Tab');
    for (const key of control.keys) await page.keyboard.press(key);
    await new Promise((resolve) => setTimeout(resolve, 300));  // full screen settles
    now = await state();
    check(`${control.id}: ${control.keys.join(' ')} works and keeps the keyboard`,
          now.focus === control.id && control.done(now) && now.keys === 0, JSON.stringify(now));
  }

  await page.keyboard.press('Escape');
  now = await state();
  check('Esc gives the keyboard back to the game', now.focus === 'screen' && now.keys === 0,
        JSON.stringify(now));
  await page.keyboard.press('KeyA');
  now = await state();
  check('then keys reach the game again', now.keys === 1, JSON.stringify(now));

  // A printout: the panel takes the keyboard and gives it back.
  await page.evaluate(async () => {
    window.keysToGame = 0;
    const sheet = document.createElement('canvas');
    sheet.width = 17;
    sheet.height = 22;
    const url = sheet.toDataURL('image/png');
    const png = Uint8Array.from(atob(url.split(',')[1]), (c) => c.charCodeAt(0));
    Module.showPrintout({name: 'test', pages: [{name: 'test', png, width: 17, height: 22}],
                         raw: new Uint8Array([27, 64]), rawName: 'test'});
  });
  now = await state();
  check('the panel takes the keyboard when it opens', now.focus === 'printout' && now.panel,
        JSON.stringify(now));
  await page.keyboard.press('Tab');
  await page.keyboard.press('Tab');
  now = await state();
  check('Tab moves among the panel\'s buttons', now.focus === 'printout-print' && now.keys === 0,
        JSON.stringify(now));
  await page.keyboard.press('F2');
  now = await state();
  check('F2 goes from the panel to the game', now.focus === 'screen', JSON.stringify(now));
  await page.keyboard.press('F2');
  await page.keyboard.press('F2');
  now = await state();
  check('F2 goes from the bar to the open panel', now.focus === 'printout' && now.keys === 0,
        JSON.stringify(now));
  await page.keyboard.press('Tab');
  await page.keyboard.press('Tab');
  await page.keyboard.press('Tab');
  await page.keyboard.press('Tab');
  now = await state();
  check('the panel\'s Close button is reached', now.focus === 'printout-close', JSON.stringify(now));
  await page.keyboard.press('Enter');
  now = await state();
  check('closed, the panel gives the keyboard back to the game',
        !now.panel && now.focus === 'screen' && now.keys === 0, JSON.stringify(now));

  // The results view: it takes the keyboard when it opens, Tab moves among
  // its buttons and into its report, whose keys F2 and Esc are the page's,
  // and going back to the game closes it.
  const tabs = async (count) => {
    for (let i = 0; i < count; ++i) await page.keyboard.press('Tab');
  };
  await page.keyboard.press('F2');
  await tabs(5);
  now = await state();
  check('Tab reaches Results in the bar', now.focus === 'results-open', JSON.stringify(now));
  await page.keyboard.press('Enter');
  now = await state();
  check('the results view takes the keyboard when it opens',
        now.results && now.focus === 'results' && now.keys === 0, JSON.stringify(now));
  await page.keyboard.press('Tab');
  await page.keyboard.press('Tab');
  now = await state();
  check('Tab moves among the view\'s buttons', now.focus === 'results-save' && now.keys === 0,
        JSON.stringify(now));
  await page.keyboard.down('Shift');
  await tabs(2);
  await page.keyboard.up('Shift');
  await page.keyboard.press('F2');
  now = await state();
  check('F2 goes from the bar to the open results view', now.focus === 'results' && now.results,
        JSON.stringify(now));
  await page.waitForFunction(() => {
    const doc = document.getElementById('results-report').contentDocument;
    return doc && doc.body && doc.body.textContent.includes('what each child learned');
  }, {timeout: longWait, polling: 100});
  await tabs(5);
  now = await state();
  check('Tab goes on into the report', now.focus === 'results-report', JSON.stringify(now));
  await page.keyboard.press('Escape');
  now = await state();
  check('Esc in the report closes the view and gives the keyboard back to the game',
        !now.results && now.focus === 'screen' && now.keys === 0, JSON.stringify(now));
  await page.keyboard.press('F2');
  await tabs(5);
  await page.keyboard.press('Space');
  await page.keyboard.press('F2');
  now = await state();
  check('F2 from the view goes back to the game and closes it',
        !now.results && now.focus === 'screen' && now.keys === 0, JSON.stringify(now));

  // For screen readers: the canvas's name, and the game's lines in the live region.
  const name = await page.evaluate(() => document.getElementById('screen').getAttribute('aria-label'));
  check('the canvas has a name', !!name && /game/.test(name), name);
  await page.waitForFunction(() => document.getElementById('spoken').childNodes.length > 0,
                             {timeout: longWait});
  const spoken = await page.evaluate(
      () => [...document.getElementById('spoken').childNodes].map((p) => p.textContent));
  check('the game\'s lines are in the live region',
        spoken.length > 0 && spoken.every((line) => printed.includes(line)) &&
            await page.evaluate(() => document.getElementById('spoken').getAttribute('aria-live')) ===
                'polite',
        `${JSON.stringify(spoken)} of ${JSON.stringify(printed)}`);
  console.log(`read out: ${JSON.stringify(spoken)}`);
} catch (e) {
  check('the keyboard test ran', false, e.stack || String(e));
} finally {
  if (browser) await browser.close().catch(() => {});
  if (server) server.stop();
}
exitWithChecks();
