// Checks the web build's storage in headless Chromium: a file written in the
// play folder in one page load is there in the next; a browser that refuses
// storage still plays and says its files will not be kept; one without
// WebAssembly says it cannot run the game; a reload during an activity
// starts again at the menu with the names kept.
//   node tests/web/storage.mjs WEB_DIR
// Exit status 0 when every check passes, 1 otherwise.
import {launch, longWait, needWebBuild, open, serve} from './browser.mjs';

const [webDir] = process.argv.slice(2);
if (!webDir) {
  console.error('usage: node tests/web/storage.mjs WEB_DIR');
  process.exit(2);
}
const puppeteer = needWebBuild(webDir);
const wait = {timeout: longWait};
let server = null;

async function openPage(context, query, before) {
  const page = await context.newPage();
  if (before) await page.evaluateOnNewDocument(before);
  await open(page, `${server.url}?mute${query || ''}`);
  return page;
}

let failed = false;
function check(name, ok, detail) {
  console.log(`${name}: ${ok ? 'ok' : 'FAILED ' + detail}`);
  if (!ok) failed = true;
}

let browser = null;
try {
  server = await serve(webDir);
  browser = await launch(puppeteer);
  // Kept: written and saved in one load, read back in the next.
  const context = await browser.createIncognitoBrowserContext();
  const stamp = String(Date.now());
  let page = await openPage(context);
  await page.waitForFunction(() => window.zunWeb && zunWeb.storage && window.FS, wait);
  await page.evaluate((stamp) => FS.writeFile('/player/probe.txt', stamp), stamp);
  await page.waitForFunction(() => zunWeb.saves >= 1 && !zunWeb.unsaved, wait);
  await page.close();
  page = await openPage(context);
  await page.waitForFunction(() => window.zunWeb && zunWeb.storage && window.FS, wait);
  const read = await page.evaluate(() => {
    try {
      return FS.readFile('/player/probe.txt', {encoding: 'utf8'});
    } catch (e) {
      return 'missing';
    }
  });
  check('kept across a reload', read === stamp, `read ${read}`);
  const hidden = await page.$eval('#storage', (line) => line.hidden);
  check('no storage sentence when kept', hidden, 'the sentence is shown');
  await context.close();

  // Cut off in the landmarks quiz (the keys end there), then reloaded: the
  // menu at once, whose goodbye item is the first key, with the names kept.
  const cut = await browser.createIncognitoBrowserContext();
  page = await openPage(cut, '&headless&keys=' +
                        encodeURIComponent('Ann{enter}Lee{enter}x{down}{down}{enter}'));
  await page.waitForFunction(() => window.zunExitStatus !== undefined && !zunWeb.unsaved &&
                                   !zunWeb.saving, wait);
  await page.close();
  page = await openPage(cut, '&headless&keys=' + encodeURIComponent('{up}{enter}'));
  await page.waitForFunction(() => window.zunExitStatus !== undefined, wait);
  const resumed = await page.evaluate(() => ({
    status: window.zunExitStatus,
    names: FS.readFile('/player/out.dat', {encoding: 'utf8'}),
  }));
  check('a reload during an activity goes back to the menu with the names',
        resumed.status === 0 && resumed.names === 'Ann\r\nLee\r\n5\r\n',
        `status ${resumed.status}, out.dat ${JSON.stringify(resumed.names)}`);
  await cut.close();

  // Refused: the game still plays, and the page says the files are not kept.
  const refused = await browser.createIncognitoBrowserContext();
  page = await openPage(refused, '&keys=' + encodeURIComponent('{shot names}'),
                    () => Object.defineProperty(window, 'indexedDB', {value: undefined}));
  await page.waitForFunction(() => window.zunShots && window.zunShots.length >= 1, wait);
  const sentence = await page.$eval('#storage', (line) => line.hidden ? '' : line.textContent);
  check('plays and says so without storage', /will be lost/.test(sentence),
        `the page says "${sentence}"`);
  await refused.close();

  // No WebAssembly: one plain sentence, and no error.
  const plain = await browser.createIncognitoBrowserContext();
  page = await openPage(plain, '', () => { delete window.WebAssembly; });
  await page.waitForFunction(() => document.readyState === 'complete', wait);
  const notice = await page.$eval('#notice', (line) => line.textContent);
  check('says so without WebAssembly', /no WebAssembly/.test(notice), `the page says "${notice}"`);
  await plain.close();
} catch (e) {
  console.error(String(e));
  failed = true;
} finally {
  if (browser) await browser.close().catch(() => {});
  if (server) server.stop();
}
process.exit(failed ? 1 : 0);
