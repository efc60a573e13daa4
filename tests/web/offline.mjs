// Checks the web page's folder to host and its life without the network, in
// headless Chromium, served at a path of its own: the folder holds its set of
// files and nothing else, and its server lists no folder; the manifest makes
// the page installable; after a first visit the page starts with the server
// gone; an update (a new set written into the folder) is never mixed with the
// old set: a reload keeps the old one whole, and once no tab of it is open the
// next visit has the new one whole; where the page is not a secure context it
// plays from the network with nothing said; opened as a file it says in one
// sentence that it must be served.
//   node tests/web/offline.mjs WEB_DIR
// Exit status 0 when every check passes, 1 otherwise.
import {spawnSync} from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import {check, exitWithChecks, launch, longWait, markFailed, needWebBuild, open, serve, siteOf,
        testArguments} from './browser.mjs';

const [webDir] = testArguments('WEB_DIR');
const puppeteer = needWebBuild(webDir);
const wait = {timeout: longWait};
const poll = {timeout: longWait, polling: 100};  // for the checks that ask the browser's storage
const base = '/games/zun/';
// A name for this computer under which the page is no secure context.
const plainHost = 'school.test';

// The set the service worker keeps, as the build wrote it into sw.js.
function setOf(folder) {
  const line = fs.readFileSync(path.join(folder, 'sw.js'), 'utf8').split('\n')[0];
  const found = /^var zunSet = (.*);$/.exec(line);
  return found ? JSON.parse(found[1]) : null;
}

// The version in a file's name, null for a file without one.
const versionIn = (url) => (/\.([0-9a-f]{12})\.[a-z]+$/.exec(new URL(url).pathname) || [])[1] ||
                           null;

function statusOf(url) {
  return new Promise((resolve) => {
    http.get(url, (response) => {
      response.resume();
      resolve(response.statusCode);
    }).on('error', (e) => resolve(String(e)));
  });
}

// Opens the page and waits for the game's first frame; tells what it loaded:
// the version of each file with one, whether each came from the service
// worker, and what the page complained of.
async function play(browser, url) {
  const page = await browser.newPage();
  const loaded = [];
  const complaints = [];
  page.on('response', (response) => {
    loaded.push({url: response.url(), status: response.status(),
                 worker: response.fromServiceWorker()});
  });
  page.on('requestfailed', (request) => complaints.push(`${request.url()} failed`));
  page.on('console', (message) => {
    if (message.type() === 'error') complaints.push(message.text());
  });
  page.on('pageerror', (error) => complaints.push(String(error)));
  await open(page, url);
  await page.waitForFunction(() => window.zunWeb && zunWeb.firstFrameMs > 0, wait);
  const pageVersion = await page.evaluate(() => zunVersion);
  const game = loaded.filter((file) => versionIn(file.url));
  const versions = new Set([pageVersion, ...game.map((file) => versionIn(file.url))]);
  return {page, pageVersion, versions: [...versions], loaded, game, complaints,
          fromWorker: loaded.every((file) => file.worker)};
}

// A new set in the folder as a rebuild would write it: the same page with a
// changed zungeo.js.
function writeNewSet(folder, old) {
  const game = fs.mkdtempSync(path.join(os.tmpdir(), 'zun-game-'));
  for (const ext of ['js', 'wasm', 'data']) {
    fs.copyFileSync(path.join(folder, `zungeo.${old}.${ext}`), path.join(game, `zungeo.${ext}`));
  }
  fs.appendFileSync(path.join(game, 'zungeo.js'), '\n// rebuilt\n');
  const made = spawnSync('cmake', [`-DGAME=${game}`,
                                   `-DPAGE=${new URL('../../web', import.meta.url).pathname}`,
                                   `-DICONS=${folder}`, `-DSITE=${folder}`, '-P',
                                   new URL('../../web/site.cmake', import.meta.url).pathname],
                         {encoding: 'utf8'});
  fs.rmSync(game, {recursive: true, force: true});
  if (made.status !== 0) throw new Error(`site.cmake failed: ${made.stderr.trim()}`);
  return setOf(folder).version;
}

const root = fs.mkdtempSync(path.join(os.tmpdir(), 'zun-site-'));
let server = null;
let browser = null;
try {
  // The folder: its set, the worker, nothing else.
  const site = siteOf(webDir);
  const set = setOf(site);
  const held = fs.readdirSync(site).sort();
  const expected = set ? [...set.files, 'sw.js'].sort() : [];
  check('the folder holds its set and the worker alone',
        set && held.join(' ') === expected.join(' '),
        `holds ${held.join(', ')}, not ${expected.join(', ')}`);
  const unnamed = set ? set.files.filter((name) => /^(page|zungeo)\./.test(name) &&
                                                   versionIn('http://x/' + name) !== set.version)
                      : [];
  check('the page\'s and the game\'s files carry the set\'s version', set && !unnamed.length,
        `not in ${unnamed.join(', ')}`);

  fs.cpSync(site, root, {recursive: true});
  fs.mkdirSync(path.join(root, 'folder'));
  server = await serve(root, {base});
  const origin = server.url.slice(0, -base.length);
  const listings = {[`${base}folder/`]: 404, '/': 404, [base]: 200};
  for (const [at, want] of Object.entries(listings)) {
    const got = await statusOf(origin + at);
    check(`the server answers ${at} with ${want}`, got === want, `it answers ${got}`);
  }

  browser = await launch(puppeteer, [`--host-resolver-rules=MAP ${plainHost} 127.0.0.1`]);

  // The first visit: the game plays, and the worker keeps the whole set.
  const first = await play(browser, `${server.url}?mute`);
  check('a first visit plays its own set', first.versions.length === 1 &&
        first.pageVersion === set.version && !first.complaints.length,
        `versions ${first.versions.join(', ')}; ${first.complaints.join(' | ')}`);
  const cached = await first.page.evaluate(async () => {
    const registration = await navigator.serviceWorker.ready;
    const names = await caches.keys();
    const own = names.filter((name) => name.startsWith('zungeo ' + registration.scope));
    if (own.length !== 1) return {caches: own};
    const cache = await caches.open(own[0]);
    return {caches: own, files: (await cache.keys()).map((request) => request.url)};
  });
  const kept = (cached.files || []).map((url) => url.slice(server.url.length)).sort();
  check('the worker keeps the whole set', kept.join(' ') === [...set.files].sort().join(' '),
        `it keeps ${JSON.stringify(cached)}`);
  const client = await first.page.target().createCDPSession();
  const {installabilityErrors} = await client.send('Page.getInstallabilityErrors');
  check('the page can be installed as an app', installabilityErrors.length === 0,
        JSON.stringify(installabilityErrors));
  await first.page.close();

  // No network: the server ends, and the page starts all the same.
  await server.stop();
  const offline = await play(browser, `${server.url}?mute`);
  check('with the network gone the page starts from its set',
        offline.fromWorker && offline.pageVersion === set.version &&
        offline.versions.length === 1 && offline.game.length >= 5 && !offline.complaints.length,
        `${offline.complaints.join(' | ')}; versions ${offline.versions.join(', ')}, ` +
        `${offline.loaded.filter((file) => !file.worker).map((file) => file.url).join(', ')} ` +
        'not from the worker');

  // An update: a new set in the folder, served again. A reload keeps the old
  // set whole while the new one is fetched beside it.
  const update = writeNewSet(root, set.version);
  server = await serve(root, {base, port: server.port});
  const stillOld = fs.readdirSync(root).filter((name) => versionIn('http://x/' + name) ===
                                                         set.version);
  check('the update leaves no file of the old set in the folder', !stillOld.length,
        stillOld.join(', '));
  await offline.page.close();
  const reloaded = await play(browser, `${server.url}?mute`);
  check('a reload after an update keeps the old set whole',
        reloaded.versions.length === 1 && reloaded.pageVersion === set.version &&
        reloaded.fromWorker && !reloaded.complaints.length,
        `versions ${reloaded.versions.join(', ')}; ${reloaded.complaints.join(' | ')}`);
  await reloaded.page.evaluate(async () => {
    const registration = await navigator.serviceWorker.getRegistration();
    await registration.update();
  });
  await reloaded.page.waitForFunction(async (version) => {
    const registration = await navigator.serviceWorker.getRegistration();
    const names = await caches.keys();
    return !registration.installing && names.some((name) => name.endsWith(' ' + version));
  }, poll, update);
  const waiting = await reloaded.page.evaluate(async () => {
    const registration = await navigator.serviceWorker.getRegistration();
    return registration.waiting ? registration.waiting.state : 'none';
  });
  check('the new set waits while a tab of the old one is open', waiting === 'installed',
        `the new worker is ${waiting}`);
  await reloaded.page.close();

  // Every tab of the old set closed: the new set takes over, and the old is
  // dropped. A page of the server outside the page's path watches for it.
  const watcher = await browser.newPage();
  await open(watcher, `${origin}/`);
  await watcher.waitForFunction(async (scope, version) => {
    const registration = await navigator.serviceWorker.getRegistration(scope);
    const names = (await caches.keys()).filter((name) => name.startsWith('zungeo '));
    return registration && !registration.waiting && registration.active.state === 'activated' &&
           names.length === 1 && names[0].endsWith(' ' + version);
  }, poll, server.url, update);
  await watcher.close();
  const updated = await play(browser, `${server.url}?mute`);
  check('the next visit has the new set whole',
        updated.versions.length === 1 && updated.pageVersion === update && updated.fromWorker &&
        !updated.complaints.length,
        `versions ${updated.versions.join(', ')}; ${updated.complaints.join(' | ')}`);
  await updated.page.close();

  // Plain http under a name of the network: no worker, the network's set,
  // the usual words.
  // With sound, which has no AudioWorklet there: the older node plays it.
  const plain = await play(browser, `${server.url.replace('127.0.0.1', plainHost)}`);
  const said = await plain.page.evaluate(() => ({
    node: zunWeb.node && zunWeb.node.constructor.name,
    worker: 'serviceWorker' in navigator,
    notice: document.getElementById('notice').textContent,
    storage: document.getElementById('storage').hidden,
  }));
  check('where the page is no secure context it plays the new set from the network',
        !said.worker && plain.pageVersion === update && plain.versions.length === 1 &&
        !plain.loaded.some((file) => file.worker),
        `a worker: ${said.worker}, versions ${plain.versions.join(', ')}`);
  check('and plays its sound through the older audio node', said.node === 'ScriptProcessorNode',
        `through ${said.node}`);
  const usual = /^(Click here or press any key for sound\. )?Keys go to the game\.$/;
  check('and says nothing of it', usual.test(said.notice) && said.storage &&
        !plain.complaints.length, `"${said.notice}"; ${plain.complaints.join(' | ')}`);
  await plain.page.close();

  // Opened as a file: one sentence, and the game is not loaded.
  const file = await browser.newPage();
  const requested = [];
  file.on('request', (request) => requested.push(request.url()));
  await open(file, `file://${path.join(root, 'index.html')}`);
  await file.waitForFunction(() => document.readyState === 'complete', wait);
  const notice = await file.$eval('#notice', (line) => line.textContent);
  check('opened as a file it says it must be served',
        /must come from a web server/.test(notice) && !requested.some((url) => /zungeo\./.test(url)),
        `"${notice}"`);
  await file.close();
} catch (e) {
  console.error(String(e.stack || e));
  markFailed();
} finally {
  if (browser) await browser.close().catch(() => {});
  if (server) await server.stop();
  fs.rmSync(root, {recursive: true, force: true});
}
exitWithChecks();
