// Checks the web build's storage in headless Chromium: a file written in the
// play folder in one page load is there in the next; a browser that refuses
// storage still plays and says its files will not be kept; one without
// WebAssembly says it cannot run the game.
// Not part of ./test: it needs a web build, Chromium and puppeteer-core.
//   node tests/web/storage.mjs WEB_DIR
// Exit status 0 when every check passes, 1 otherwise.
import {spawn} from 'node:child_process';
import path from 'node:path';
import {createRequire} from 'node:module';

const [webDir] = process.argv.slice(2);
if (!webDir) {
  console.error('usage: node tests/web/storage.mjs WEB_DIR');
  process.exit(2);
}
const require = createRequire(path.join(path.resolve(webDir), 'node', 'package.json'));
const puppeteer = require('puppeteer-core');

const port = 20000 + Math.floor(Math.random() * 20000);
const server = spawn('python3', ['-m', 'http.server', String(port), '--bind', '127.0.0.1',
                                 '--directory', webDir], {stdio: 'ignore'});
const address = (query) => `http://127.0.0.1:${port}/?mute${query || ''}`;
const wait = {timeout: 120000};

async function open(context, query, before) {
  const page = await context.newPage();
  if (before) await page.evaluateOnNewDocument(before);
  for (let tries = 0;; ++tries) {
    try {
      await page.goto(address(query));
      return page;
    } catch (e) {
      if (tries > 50) throw e;
      await new Promise((resolve) => setTimeout(resolve, 100));
    }
  }
}

let failed = false;
function check(name, ok, detail) {
  console.log(`${name}: ${ok ? 'ok' : 'FAILED ' + detail}`);
  if (!ok) failed = true;
}

const browser = await puppeteer.launch({executablePath: '/usr/bin/chromium', headless: 'new',
                                        args: ['--no-sandbox']});
try {
  // Kept: written and saved in one load, read back in the next.
  const context = await browser.createIncognitoBrowserContext();
  const stamp = String(Date.now());
  let page = await open(context);
  await page.waitForFunction(() => window.zunWeb && zunWeb.storage && window.FS, wait);
  await page.evaluate((stamp) => FS.writeFile('/player/probe.txt', stamp), stamp);
  await page.waitForFunction(() => zunWeb.saves >= 1 && !zunWeb.unsaved, wait);
  await page.close();
  page = await open(context);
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

  // Refused: the game still plays, and the page says the files are not kept.
  const refused = await browser.createIncognitoBrowserContext();
  page = await open(refused, '&keys=' + encodeURIComponent('{shot names}'),
                    () => Object.defineProperty(window, 'indexedDB', {value: undefined}));
  await page.waitForFunction(() => window.zunShots && window.zunShots.length >= 1, wait);
  const sentence = await page.$eval('#storage', (line) => line.hidden ? '' : line.textContent);
  check('plays and says so without storage', /will be lost/.test(sentence),
        `the page says "${sentence}"`);
  await refused.close();

  // No WebAssembly: one plain sentence, and no error.
  const plain = await browser.createIncognitoBrowserContext();
  page = await open(plain, '', () => { delete window.WebAssembly; });
  await page.waitForFunction(() => document.readyState === 'complete', wait);
  const notice = await page.$eval('#notice', (line) => line.textContent);
  check('says so without WebAssembly', /no WebAssembly/.test(notice), `the page says "${notice}"`);
  await plain.close();
} catch (e) {
  console.error(String(e));
  failed = true;
} finally {
  await browser.close();
  server.kill();
}
process.exit(failed ? 1 : 0);
