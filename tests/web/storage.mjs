// Checks the web build's storage in headless Chromium: a file written in the
// play folder in one page load is there in the next; a browser that refuses
// storage still plays and says its files will not be kept; one without
// WebAssembly says it cannot run the game; a reload during an activity
// starts again at the menu with the names kept; two tabs of the game, each
// loaded before the other saves, keep both children's results lines and one
// tab's printout; and the merge of a tab's results with the stored ones, case
// by case.
//   node tests/web/storage.mjs WEB_DIR
// Exit status 0 when every check passes, 1 otherwise.
import fs from 'node:fs';
import vm from 'node:vm';
import {check, exitWithChecks, launch, longWait, markFailed, needWebBuild, open, serve, siteOf,
        testArguments} from './browser.mjs';

const [webDir] = testArguments('WEB_DIR');
const puppeteer = needWebBuild(webDir);
const wait = {timeout: longWait};
let server = null;

async function openPage(context, query, before) {
  const page = await context.newPage();
  if (before) await page.evaluateOnNewDocument(before);
  await open(page, `${server.url}?mute${query || ''}`);
  return page;
}

// The page's merge of a results file: what the tab had in common with the
// storage, what it has now and what is stored now (choices: [results-merge]).
const webJs = {Module: {}};
vm.runInNewContext(fs.readFileSync(new URL('../../platform/host/web.js', import.meta.url),
                                   'utf8'), webJs);
const merge = (base, local, stored) => {
  try {
    return webJs.zunWeb.mergeLines(base, local, stored);
  } catch (e) {
    return String(e);
  }
};
const header = 'time,first name,last name,activity,right,asked\n';
const merges = [
  {name: 'new lines after the stored ones', base: header + 'a\n', local: header + 'a\nb\n',
   stored: header + 'a\nc\n', merged: header + 'a\nc\nb\n'},
  {name: 'two equal new lines stay two', base: header + 'a\n', local: header + 'a\na\na\n',
   stored: header + 'a\n', merged: header + 'a\na\na\n'},
  {name: 'the header once', base: '', local: header + 'b\n', stored: header + 'c\n',
   merged: header + 'c\nb\n'},
  {name: 'a line end before an added line', base: '', local: header + 'b\n',
   stored: header + 'c', merged: header + 'c\nb\n'},
  {name: 'nothing stored', base: '', local: header + 'b\n', stored: null, merged: header + 'b\n'},
  {name: 'nothing here', base: '', local: null, stored: header + 'c\n', merged: header + 'c\n'},
  {name: 'nothing new here', base: header + 'a\n', local: header + 'a\n',
   stored: header + 'a\nc\n', merged: header + 'a\nc\n'},
  {name: 'what this tab has is stored already', base: '', local: header + 'a\nb\n',
   stored: header + 'a\nb\n', merged: header + 'a\nb\n'},
  {name: 'what this tab has is stored, and more after it', base: '', local: header + 'a\n',
   stored: header + 'a\nc\n', merged: header + 'a\nc\n'},
];
for (const {name, base, local, stored, merged} of merges) {
  const got = merge(base, local, stored);
  check(`results merge: ${name}`, got === merged,
        `${JSON.stringify(got)}, not ${JSON.stringify(merged)}`);
}

let browser = null;
try {
  server = await serve(siteOf(webDir));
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

  // Two tabs of one browser, both loaded before either plays (the page's
  // game is held until zunGo() once its storage is loaded), then played one
  // after the other in front (a tab behind gets no frames): Ann prints her
  // certificate, Bob does not. A third tab finds both lines and Ann's
  // printout.
  const tabs = await browser.createIncognitoBrowserContext();
  // The page's script sets Module; the hold is added to it as it is set,
  // once, beside what the page runs before the game.
  const holdGame = () => {
    let module;
    Object.defineProperty(window, 'Module', {
      configurable: true,
      get: () => module,
      set: (value) => {
        module = value;
        if (module.testHold) return;
        module.testHold = true;
        (module.preRun = module.preRun || []).push(() => {
          addRunDependency('test-hold');
          window.zunGo = () => removeRunDependency('test-hold');
        });
      },
    });
  };
  const terms = (first, last, certificate) => '&headless&keys=' +
      encodeURIComponent(`${first}{enter}${last}{enter}x{enter}{esc}${certificate}{up}{enter}`);
  const loaded = () => window.zunWeb && zunWeb.storage && window.zunGo;
  const ann = await openPage(tabs, terms('Ann', 'Lee', 'kyYkk'), holdGame);
  await ann.waitForFunction(loaded, wait);
  const bob = await openPage(tabs, terms('Bob', 'Day', 'kn'), holdGame);
  await bob.waitForFunction(loaded, wait);
  for (const tab of [ann, bob]) {
    await tab.bringToFront();
    await tab.evaluate(() => zunGo());
    await tab.waitForFunction(() => window.zunExitStatus !== undefined &&
                                    (!zunWeb.storage || !zunWeb.unsaved && !zunWeb.saving), wait);
  }
  const printouts = await ann.evaluate(() => FS.readdir('/player/printouts')
                                                 .filter((name) => !name.startsWith('.')));
  const bobsResults = await bob.evaluate(() => FS.readFile('/player/results.csv',
                                                           {encoding: 'utf8'}));
  const third = await openPage(tabs);
  await third.waitForFunction(() => window.zunWeb && zunWeb.storage && window.FS, wait);
  const kept = await third.evaluate(() => ({
    results: FS.analyzePath('/player/results.csv').exists
                 ? FS.readFile('/player/results.csv', {encoding: 'utf8'}) : '',
    printouts: FS.analyzePath('/player/printouts').exists ? FS.readdir('/player/printouts') : [],
  }));
  const bothLines = (csv) => {
    const lines = csv.split('\n').filter((line) => line);
    return lines.length === 3 && lines[0] + '\n' === header &&
           lines.filter((line) => line.includes(',Ann,Lee,Terms,')).length === 1 &&
           lines.filter((line) => line.includes(',Bob,Day,Terms,')).length === 1;
  };
  check('two tabs keep both results lines', bothLines(kept.results),
        `results.csv ${JSON.stringify(kept.results)}`);
  check('a tab sees the other tab\'s lines in its own results file', bothLines(bobsResults),
        `results.csv ${JSON.stringify(bobsResults)}`);
  const lost = printouts.filter((name) => !kept.printouts.includes(name));
  check('a printout survives the other tab\'s save', printouts.length > 0 && lost.length === 0,
        printouts.length ? `lost ${lost.join(', ')}` : 'no printout was made');
  await tabs.close();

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
  markFailed();
} finally {
  if (browser) await browser.close().catch(() => {});
  if (server) server.stop();
}
exitWithChecks();
