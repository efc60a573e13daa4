// Plays a whole cycle of the game in the web build in headless Chromium (the
// names, the doorbell, the menu, the landmarks quiz to its end, the
// certificate, the menu again and the goodbye) and holds it against a native
// headless run of the same key script: the shots pixel for pixel, the exit
// status, what the game printed, the play folder's files (the results row
// without its time, the answer record without its time, computer and round)
// and the last screen, drawn at the end. The page is served at a path of its
// own, as a school's server may hold it.
//   node tests/web/cycle.mjs WEB_DIR NATIVE_GAME_DIR
// One line per check; status 0 when all pass, 1 when one fails, 2 for bad
// usage or a missing build.
import {check, checkShots, exitWithChecks, launch, longWait, markFailed, needNativeGame,
        needWebBuild, open, pageFiles, printedLines, runNativeToGoodbye, serve, siteOf,
        testArguments, unplacedAnswers, untimedResults} from './browser.mjs';

const [webDir, gameDir] = testArguments('WEB_DIR NATIVE_GAME_DIR');
const driver = needNativeGame(gameDir);
const puppeteer = needWebBuild(webDir);

// The landmarks quiz with three questions, each answered a; the certificate
// without a printout; the goodbye, whose shot is timed since it looks at no
// keys before the game ends.
const keys = '{shot names}Ann{enter}Lee{enter}{shot door}x{shot menu}' +
             '{down}{down}{enter}{shot count}3{enter}{shot question}a{shot second}a{shot third}a' +
             '{shot certificate}kn{shot back}{up}{enter}{wait 5}{shot goodbye}';
const shots = ['names', 'door', 'menu', 'count', 'question', 'second', 'third', 'certificate',
               'back', 'goodbye'];

// The native run, headless on its virtual clock.
const native = runNativeToGoodbye(driver, keys);
const nativeFiles = native.files;

const started = Date.now();
let server = null;
let browser = null;
try {
  server = await serve(siteOf(webDir), {base: '/games/zun/'});
  browser = await launch(puppeteer);
  const page = await browser.newPage();
  await page.setViewport({width: 960, height: 720});
  const printed = [];
  const complaints = [];
  page.on('console', (message) => {
    if (message.type() === 'log') printed.push(message.text());
    if (message.type() === 'error') complaints.push(message.text());
  });
  page.on('pageerror', (error) => complaints.push(String(error)));
  // The page's headless PC: the virtual clock from 12:00:00 as natively, so
  // the same script draws the same questions.
  await open(page, `${server.url}?headless&keys=${encodeURIComponent(keys)}`);
  await page.waitForFunction(() => window.zunExitStatus !== undefined, {timeout: longWait});

  const status = await page.evaluate(() => window.zunExitStatus);
  check('exit status', status === native.status, `${status}, not ${native.status}`);

  // The goodbye ends on the cleared text screen (80x25 cells of 8x8 pixels),
  // which the page still shows below its end message.
  const last = await page.evaluate(() => {
    const canvas = zunPicture.pixels;
    const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    let lit = 0;
    for (let i = 0; i < data.length; i += 4) if (data[i] || data[i + 1] || data[i + 2]) ++lit;
    return {width: canvas.width, height: canvas.height, lit,
            notice: document.getElementById('notice').textContent};
  });
  check('the last frame drawn at the end', last.width === 640 && last.height === 200 &&
        last.lit === 0 && /has ended/.test(last.notice),
        `a ${last.width}x${last.height} picture with ${last.lit} pixels lit, "${last.notice}"`);

  await checkShots(page, native.shots, shots, check);

  // The transcript holds the questions drawn, so it also tells whether the
  // random numbers were the native run's.
  const expectedText = printedLines(native.stdout);
  const text = printedLines(printed.join('\n'));
  const at = expectedText.findIndex((line, i) => line !== text[i]);
  check('printed text', at < 0 && text.length === expectedText.length,
        at < 0 ? `${text.length} lines, not ${expectedText.length}`
               : `line ${at + 1} is "${text[at] ?? ''}", not "${expectedText[at]}"`);
  check('no errors in the page', complaints.length === 0, complaints.join(' | '));

  const webFiles = await pageFiles(page);
  const names = (files) => Object.keys(files).sort().join(', ');
  check('play folder', names(webFiles) === names(nativeFiles),
        `holds ${names(webFiles)}, not ${names(nativeFiles)}`);
  for (const name of Object.keys(nativeFiles).sort()) {
    if (!(name in webFiles)) continue;
    if (name === 'results.csv') {
      const got = untimedResults(webFiles[name]), want = untimedResults(nativeFiles[name]);
      check('results.csv', got.join('\n') === want.join('\n'),
            `${JSON.stringify(got)}, not ${JSON.stringify(want)}`);
      const when = webFiles[name].split(/\r?\n/)[1] || '';
      check('results.csv time', /^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d,/.test(when),
            `the row starts "${when.split(',')[0]}"`);
    } else if (name === 'answers.csv') {
      const got = unplacedAnswers(webFiles[name]), want = unplacedAnswers(nativeFiles[name]);
      check('answers.csv', got.join('\n') === want.join('\n'),
            `${JSON.stringify(got)}, not ${JSON.stringify(want)}`);
      const placed = webFiles[name].split(/\r?\n/)[1] || '';
      check('answers.csv time, computer and round',
            /^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d,[0-9a-f]{16},\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3},/.test(placed),
            `the row starts "${placed.split(',').slice(0, 3).join(',')}"`);
    } else if (name === 'zungeo.id') {
      check(name, /^[0-9a-f]{16}\n$/.test(webFiles[name]), JSON.stringify(webFiles[name]));
    } else {
      check(name, webFiles[name] === nativeFiles[name],
            `${JSON.stringify(webFiles[name])}, not ${JSON.stringify(nativeFiles[name])}`);
    }
  }
} catch (e) {
  console.error(String(e.message || e));
  markFailed();
} finally {
  if (browser) await browser.close().catch(() => {});
  if (server) server.stop();
  native.remove();
}
console.log(`the web cycle took ${((Date.now() - started) / 1000).toFixed(1)} s`);
exitWithChecks();
