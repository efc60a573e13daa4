// Checks the page's teacher's controls in headless Chromium: after a round of
// the states quiz, Results shows the report of this browser's record with the
// child's row and a map, pixel for pixel the one the native report draws of
// the same record, the state named right in the mostly-right colour; Save
// results downloads the record; another computer's record dropped on the
// report is merged into it, and a file that is no record gets one line;
// Clear asks, then removes every name and record, and neither a tab told of
// it nor one that missed the word brings them back.
//   node tests/web/results.mjs WEB_DIR NATIVE_GAME_DIR
// One line per check; status 0 when all pass, 1 when one fails, 2 for bad
// usage or a missing build.
import {spawnSync} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {check, comparePictures, countKeysToGame, exitWithChecks, inPictures, launch, longWait,
        needNativeGame, needWebBuild, open, serve, siteOf, testArguments} from './browser.mjs';

const [webDir, gameDir] = testArguments('WEB_DIR NATIVE_GAME_DIR');
const driver = needNativeGame(gameDir);
const puppeteer = needWebBuild(webDir);
// Polled, not by frames: a tab behind others gets none.
const wait = {timeout: longWait, polling: 100};

// At 09:30:00 the states quiz asks New Mexico, named right, then Delaware, missed.
const round = 'Ann{enter}Lee{enter}x{down}{enter}n{enter}1{enter}new mexico{enter}x{enter}' +
              '{esc}{enter}kn{up}{enter}';
const header = 'time,computer,round,first name,last name,activity,mode,item,answer,right';
const otherComputer = `${header}\n2026-05-04T09:30:01,bbbbbbbbbbbbbbbb,2026-05-04T09:30:00.000,` +
                      'Cy,Fox,"States, Etc.",state,Ohio,ohio,right\n';
// The report's looks, as the report draws them: mostly right and mostly missed.
const rightColour = [0x00, 0x72, 0xB2];
const missedColour = [0xE6, 0x9F, 0x00];

const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'zun-results-'));
let server = null;
let browser = null;

async function openPage(context, query) {
  const page = await context.newPage();
  await open(page, `${server.url}?mute${query || ''}`);
  return page;
}

// A page whose game runs and waits for keys, its storage loaded.
const storageLoaded = () => window.zunWeb && zunWeb.storage && window.zunResults;
const gameWaits = () => window.zunWeb && zunWeb.storage && window.zunResults &&
                        zunResults.gameRuns() && !document.getElementById('colours').disabled;

// The report in the frame once it shows what `ready` looks for.
function report(page) {
  return page.evaluate(() => {
    const frame = document.getElementById('results-report');
    const doc = frame.src && frame.contentDocument;
    if (!doc || !doc.body) return null;
    return {
      rows: [...doc.querySelectorAll('section.class tr')].map(
          (row) => [...row.cells].map((cell) => cell.textContent)),
      maps: [...doc.querySelectorAll('img.map')].map((image) => image.src),
      scripts: doc.scripts.length,
      text: doc.body.textContent,
      notes: document.getElementById('results-notes').textContent,
    };
  });
}

const hasRow = (shown, child) => !!shown && shown.rows.some(
    (row) => row[0] === child && row[1] === 'States, Etc.');

// How many pixels of each look a map shows.
function looks(page, url) {
  return inPictures(page, [url], ([{data}], right, missed) => {
    const count = (rgb) => {
      let n = 0;
      for (let i = 0; i < data.length; i += 4) {
        if (data[i] === rgb[0] && data[i + 1] === rgb[1] && data[i + 2] === rgb[2]) ++n;
      }
      return n;
    };
    return {right: count(right), missed: count(missed)};
  }, rightColour, missedColour);
}

// What the page's storage keeps of the play folder: the files' paths.
function storedFiles(page) {
  return page.evaluate(() => new Promise((resolve) => {
    zunWeb.transact('readonly', (store, step) => {
      const files = [];
      store.openCursor().onsuccess = step((event) => {
        const cursor = event.target.result;
        if (!cursor) return resolve(files);
        if (typeof cursor.primaryKey === 'string' && FS.isFile(cursor.value.mode)) {
          files.push(cursor.primaryKey);
        }
        cursor.continue();
      });
    }, (error) => { if (error) resolve([String(error)]); });
  }));
}

const playFiles = (page) => page.evaluate(
    () => ['answers.csv', 'results.csv', 'out.dat', 'in.dat', 'underway.dat', 'printouts']
              .filter((name) => FS.analyzePath('/player/' + name).exists));

try {
  server = await serve(siteOf(webDir));
  browser = await launch(puppeteer);
  const context = await browser.createIncognitoBrowserContext();

  // A round played on the headless PC; the game ends with the script.
  let page = await openPage(context, `&headless&clock=09:30:00&keys=${encodeURIComponent(round)}`);
  await page.waitForFunction(() => window.zunExitStatus !== undefined && !zunWeb.unsaved &&
                                   !zunWeb.saving, wait);
  const record = await page.evaluate(() => FS.readFile('/player/answers.csv', {encoding: 'utf8'}));
  check('the round is recorded', /,Ann,Lee,"States, Etc\.",state,New Mexico,new mexico,right/.test(record),
        JSON.stringify(record));
  await page.click('#results-open');
  let notes = await page.$eval('#results-notes', (line) => line.textContent);
  check('after the game\'s end Results says to reload', /reload the page/.test(notes), notes);

  // The page again, its game waiting for keys: Results shows the report.
  await open(page, `${server.url}?mute`);
  await page.waitForFunction(gameWaits, wait);
  await page.evaluate(() => {
    window.saved = [];
    HTMLAnchorElement.prototype.click = function () {
      const name = this.download;
      fetch(this.href).then((r) => r.text()).then((text) => window.saved.push({name, text}));
    };
  });
  await countKeysToGame(page);
  await page.click('#results-open');
  await page.waitForFunction(() => {
    const doc = document.getElementById('results-report').contentDocument;
    return doc && doc.querySelector('img.map');
  }, wait);
  let shown = await report(page);
  check('Results shows the child\'s row', hasRow(shown, 'Ann Lee'), JSON.stringify(shown.rows));
  check('the report runs no script and has the class map and the child\'s',
        shown.scripts === 0 && shown.maps.length === 2 &&
            shown.maps.every((url) => url.startsWith('data:image/png;base64,')),
        `${shown.scripts} scripts, maps ${shown.maps.map((url) => url.slice(0, 30))}`);
  const counted = await looks(page, shown.maps[0]);
  check('the map shows the state named right as mostly right and the missed one as missed',
        counted.right > 100 && counted.missed > 0, JSON.stringify(counted));

  await page.click('#results-save');
  await page.waitForFunction(() => window.saved.length === 1, wait);
  const saved = await page.evaluate(() => window.saved[0]);
  const own = await page.evaluate(() => FS.readFile('/player/answers.csv', {encoding: 'utf8'}));
  check('Save results downloads the record, named by the computer',
        /^zun-answers-[0-9a-f]{6}\.csv$/.test(saved.name) && saved.text === own,
        `${saved.name}: ${JSON.stringify(saved.text)}`);

  // The native report of the saved record draws the same map.
  fs.writeFileSync(path.join(scratch, 'answers.csv'), saved.text);
  const native = spawnSync(driver, ['--report', 'answers.csv', '--dir', scratch, '--out', 'out'],
                           {cwd: scratch, encoding: 'utf8', env: {...process.env, ZUN_HEADLESS: '1'}});
  const nativeHtml = native.status === 0
                         ? fs.readFileSync(path.join(scratch, 'out', 'report.html'), 'utf8') : '';
  const nativeMap = (nativeHtml.match(/<img class="map" src="([^"]+)"/) || [])[1];
  check('the native report of the saved record ran', native.status === 0 && !!nativeMap,
        `status ${native.status}: ${native.stderr}`);
  if (nativeMap) {
    const same = await comparePictures(page, shown.maps[0], nativeMap);
    check('the page\'s map is the native report\'s', same === 'same', same);
  }

  // Another computer's record and a file that is none, dropped on the report.
  await page.evaluate((otherComputer) => {
    const files = new DataTransfer();
    files.items.add(new File([otherComputer], 'room 2.csv', {type: 'text/csv'}));
    files.items.add(new File(['a,b\n1,2\n'], 'notes.csv', {type: 'text/csv'}));
    document.getElementById('results').dispatchEvent(
        new DragEvent('drop', {dataTransfer: files, bubbles: true, cancelable: true}));
  }, otherComputer);
  await page.waitForFunction(() => {
    const doc = document.getElementById('results-report').contentDocument;
    return doc && doc.body && doc.body.textContent.includes('Cy Fox');
  }, wait);
  shown = await report(page);
  check('a dropped record is merged: both children in the table',
        hasRow(shown, 'Ann Lee') && hasRow(shown, 'Cy Fox'), JSON.stringify(shown.rows));
  check('a dropped file that is no record gets one line',
        shown.notes.split('\n').length === 1 && /^notes\.csv is not an answer record/.test(shown.notes),
        JSON.stringify(shown.notes));
  check('no key reached the game meanwhile',
        await page.evaluate(() => window.keysToGame) === 0, 'keys reached the game');

  // Clear, with two more tabs open: one is told, the other missed the word.
  const told = await openPage(context);
  const missed = await openPage(context);
  // Behind the first tab, their games get no frames; their storage is loaded.
  for (const tab of [told, missed]) await tab.waitForFunction(storageLoaded, wait);
  await missed.evaluate(() => zunResults.channel && zunResults.channel.close());
  await page.bringToFront();
  page.once('dialog', (dialog) => dialog.dismiss());
  await page.click('#results-clear');
  check('Clear asks first: refused, nothing goes',
        (await playFiles(page)).includes('answers.csv') &&
            (await storedFiles(page)).includes('/player/answers.csv'),
        JSON.stringify(await storedFiles(page)));
  page.once('dialog', (dialog) => dialog.accept());
  await Promise.all([page.waitForNavigation(wait), told.waitForNavigation(wait),
                     page.click('#results-clear')]);
  // The tab that missed the word saves what it has, and is turned back instead.
  await Promise.all([missed.waitForNavigation(wait), missed.evaluate(() => {
    zunWeb.unsaved = true;
    zunWeb.save();
  })]);
  for (const [name, tab] of [['the clearing tab', page], ['the tab told', told],
                             ['the tab that missed the word', missed]]) {
    await tab.waitForFunction(tab === page ? gameWaits : storageLoaded, wait);
    const left = await playFiles(tab);
    check(`${name} starts again with no names or records`, left.length === 0, left.join(', '));
  }
  // The lock a running game holds in its folder is all it keeps.
  const stored = (await storedFiles(page)).filter((file) => file !== '/player/zungeo.lock');
  check('the storage keeps no name or record', stored.length === 0, stored.join(', '));
  await page.click('#results-open');
  await page.waitForFunction(() => {
    const doc = document.getElementById('results-report').contentDocument;
    return doc && doc.body && doc.body.textContent.includes('No answers recorded yet');
  }, wait);
  check('Results then shows no results', true, '');
  await context.close();
} catch (e) {
  check('the results test ran', false, e.stack || String(e));
} finally {
  if (browser) await browser.close().catch(() => {});
  if (server) server.stop();
  fs.rmSync(scratch, {recursive: true, force: true});
}
exitWithChecks();
