// The page in a school's learning platform: the SCORM 1.2 package the web
// build writes (its manifest names the page it launches and every file, all
// in the zip, and packing the folder again gives the same bytes), and the
// package's page played in a frame of a platform's page whose API is
// scorm-again's, on the headless PC with a key script. Checked: the values
// the platform received, call by call, against the native run of the same
// script (its answer record and results); a platform that refuses values,
// where the game plays on with one line in the console; a frame with no
// platform above it, the same; and the page on its own, which says nothing.
//   node tests/web/scorm.mjs WEB_DIR NATIVE_GAME_DIR
// One line per check; status 0 when all pass, 1 when one fails, 2 for bad
// usage or a missing build.
import {spawnSync} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {check, exitWithChecks, launch, longWait, markFailed, needNativeGame, needWebBuild, open,
        serve, testArguments} from './browser.mjs';

const [webDir, gameDir] = testArguments('WEB_DIR NATIVE_GAME_DIR');
const driver = needNativeGame(gameDir);
const puppeteer = needWebBuild(webDir);
const packagePath = path.join(webDir, 'zun-geography-scorm.zip');
const platformScript = path.join(webDir, 'node', 'node_modules', 'scorm-again', 'dist',
                                 'scorm12.min.js');
for (const [file, what] of [[packagePath, 'tools/web-build.sh writes it'],
                            [platformScript, 'tools/web-test.sh installs scorm-again']]) {
  if (!fs.existsSync(file)) {
    console.error(`No ${file}: ${what}.`);
    process.exit(2);
  }
}

// Two activities: the landmarks quiz with three questions, each answered
// a, and two words of the word book; then the goodbye. The shorter cycle of
// the landmarks quiz alone serves where only the game's going on matters.
const twoActivities = 'Ann{enter}Lee{enter}x{down}{down}{enter}3{enter}aaakn' +
                      '{enter} a{wait 1}b{wait 1}{esc}kn{up}{enter}{wait 5}';
const oneActivity = 'Ann{enter}Lee{enter}x{down}{down}{enter}3{enter}aaakn{up}{enter}{wait 5}';
const learner = 'Lee, Ann';

// A record's rows by column name (the game's records quote no line ends).
function csvRows(text) {
  const fields = (line) => {
    const out = [];
    let field = '', quoted = false;
    for (let i = 0; i < line.length; ++i) {
      const c = line[i];
      if (quoted && c === '"' && line[i + 1] === '"') field += line[i++];
      else if (c === '"' && (quoted || field === '')) quoted = !quoted;
      else if (c === ',' && !quoted) out.push(field), field = '';
      else field += c;
    }
    return [...out, field];
  };
  const lines = (text || '').split(/\r?\n/).filter((line) => line);
  if (!lines.length) return [];
  const names = fields(lines[0]);
  return lines.slice(1).map((line) => Object.fromEntries(fields(line).map((v, i) => [names[i], v])));
}
// What the game recorded, less what the host's clock and the folder's origin give.
const played = (files) => JSON.stringify({
  results: csvRows(files['results.csv']).map(({time, ...rest}) => rest),
  answers: csvRows(files['answers.csv']).map(({time, computer, round, ...rest}) => rest),
});

const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'zun-scorm-'));

// The native run of a key script: its exit status and its play folder's records.
function nativeRun(name, keys) {
  const play = path.join(scratch, name);
  fs.mkdirSync(play);
  fs.writeFileSync(path.join(scratch, name + '.keys'), keys);
  const run = spawnSync(driver, ['--headless', '--keys', path.join(scratch, name + '.keys'),
                                 '--dir', play], {encoding: 'utf8', timeout: 120000});
  const files = {};
  for (const file of ['results.csv', 'answers.csv']) {
    files[file] = fs.existsSync(path.join(play, file))
                      ? fs.readFileSync(path.join(play, file), 'utf8') : '';
  }
  return {status: run.status ?? run.signal, files};
}

// The package: listed, unpacked, its manifest read.
function checkPackage(unpacked) {
  const listing = spawnSync('python3', ['-c', `
import json, sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as z:
    print(json.dumps(z.namelist()))
    z.extractall(sys.argv[2])`, packagePath, unpacked], {encoding: 'utf8'});
  if (listing.status !== 0) throw new Error(`the package does not unpack: ${listing.stderr.trim()}`);
  const names = JSON.parse(listing.stdout);
  const manifest = fs.readFileSync(path.join(unpacked, 'imsmanifest.xml'), 'utf8');
  check('the manifest is for SCORM 1.2',
        /<schema>ADL SCORM<\/schema>\s*<schemaversion>1\.2<\/schemaversion>/.test(manifest) &&
        manifest.includes('xmlns:adlcp="http://www.adlnet.org/xsd/adlcp_rootv1p2"'),
        'no ADL SCORM 1.2 metadata');
  const resources = [...manifest.matchAll(/<resource\s[^>]*>/g)].map((m) => m[0]);
  const sco = resources.filter((r) => /adlcp:scormtype="sco"/.test(r));
  const launchFile = sco.length === 1 && (sco[0].match(/\shref="([^"]+)"/) || [])[1];
  const scoId = sco.length === 1 && (sco[0].match(/\sidentifier="([^"]+)"/) || [])[1];
  check('one lesson launches the page', launchFile === 'index.html' &&
        new RegExp(`<item\\s[^>]*identifierref="${scoId}"`).test(manifest),
        `${sco.length} lessons, launching ${launchFile}`);
  const listed = [...manifest.matchAll(/<file href="([^"]+)"\/>/g)].map((m) => m[1]);
  const missing = listed.filter((name) => !names.includes(name));
  const unlisted = names.filter((name) => name !== 'imsmanifest.xml' && !listed.includes(name));
  check('every file the manifest lists is in the package, and only those',
        listed.length > 0 && listed.includes(launchFile) && !missing.length && !unlisted.length,
        `missing ${missing.join(', ')}; not listed ${unlisted.join(', ')}`);
  const site = fs.readdirSync(path.join(webDir, 'site')).sort();
  check('the package holds the folder to host', JSON.stringify(listed.slice().sort()) ===
        JSON.stringify(site), `${listed.join(', ')}, not ${site.join(', ')}`);
  const again = path.join(scratch, 'again.zip');
  const packed = spawnSync('python3', [new URL('../../tools/scorm-package.py', import.meta.url)
                                           .pathname, path.join(webDir, 'site'), again],
                           {encoding: 'utf8'});
  check('packing the folder again gives the same bytes', packed.status === 0 &&
        fs.readFileSync(again).equals(fs.readFileSync(packagePath)),
        packed.status === 0 ? 'the bytes differ' : `status ${packed.status}: ${packed.stderr}`);
}

// The platform's page: scorm-again's SCORM 1.2 API as window.API, each call
// to it noted, and the game in a frame. ?platform=refusing refuses the
// score, takes an interaction's result with an error and fails at each
// commit; none has no API.
const platformPage = `<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>A learning platform</title><link rel="icon" href="data:,">
<script src="scorm12.min.js"></script></head><body>
<script>
var params = new URLSearchParams(location.search);
var kind = params.get('platform');
window.calls = [];
if (kind !== 'none') {
  var platform = new Scorm12API({logLevel: 5, autocommit: false});
  platform.cmi.core.student_name = ${JSON.stringify(learner)};
  window.platform = platform;
  var refusedLast = false;
  window.API = {};
  ['LMSInitialize', 'LMSFinish', 'LMSGetValue', 'LMSSetValue', 'LMSCommit', 'LMSGetLastError',
   'LMSGetErrorString', 'LMSGetDiagnostic'].forEach(function (name) {
    window.API[name] = function () {
      var args = Array.prototype.slice.call(arguments);
      if (name === 'LMSGetLastError' && refusedLast) return '405';
      if (kind === 'refusing' && name === 'LMSCommit') {
        calls.push({name: name, args: args, answer: 'thrown'});
        throw new Error('the platform is down');
      }
      var answer = platform[name].apply(platform, args);
      if (name === 'LMSGetLastError' || name === 'LMSGetErrorString') return answer;
      refusedLast = false;
      if (kind === 'refusing' && name === 'LMSSetValue') {
        if (args[0] === 'cmi.core.score.raw') answer = 'false';
        if (/^cmi\\.interactions\\.\\d+\\.result$/.test(args[0])) refusedLast = true;
      }
      calls.push({name: name, args: args, answer: String(answer)});
      return answer;
    };
  });
}
var frame = document.createElement('iframe');
frame.width = 960;
frame.height = 720;
frame.src = params.has('keys') ? 'index.html?headless&keys=' + encodeURIComponent(params.get('keys'))
                               : 'index.html?mute';
document.body.appendChild(frame);
</script></body></html>
`;

// Plays a key script in the platform's page of a kind, each in a browser
// context of its own: the calls the platform had, the frame's console lines
// and errors, its exit status, records and the learner's line.
async function playInPlatform(browser, url, kind, keys) {
  const context = await browser.createIncognitoBrowserContext();
  const page = await context.newPage();
  const said = [];
  page.on('console', (message) => {
    if (message.type() !== 'log') said.push(`${message.type()}: ${message.text()}`);
  });
  page.on('pageerror', (error) => said.push(String(error)));
  await open(page, `${url}lms.html?platform=${kind}&keys=${encodeURIComponent(keys)}`);
  await page.waitForFunction(() => {
    const game = document.querySelector('iframe').contentWindow;
    return game && game.zunExitStatus !== undefined;
  }, {timeout: longWait});
  const got = await page.evaluate(() => {
    const game = document.querySelector('iframe').contentWindow;
    const files = {};
    for (const name of ['results.csv', 'answers.csv']) {
      try {
        files[name] = game.FS.readFile('/player/' + name, {encoding: 'utf8'});
      } catch (e) {
        files[name] = '';
      }
    }
    const hint = game.document.getElementById('learner');
    // Written, they are the platform's to read: its export shows them.
    const interactions = window.platform ? window.platform.cmi.interactions.childArray.map(
        (i) => JSON.parse(JSON.stringify(i))) : [];
    return {calls: window.calls, status: game.zunExitStatus, files,
            hint: hint ? hint.textContent : null, interactions,
            kept: window.platform ? {raw: platform.cmi.core.score.raw,
                                     status: platform.cmi.core.lesson_status} : null};
  });
  await context.close();
  return {...got, said};
}

// The page left in the middle of the game, which waits for the player on
// the real clock: the calls the platform had.
async function leaveInPlatform(browser, url) {
  const context = await browser.createIncognitoBrowserContext();
  const page = await context.newPage();
  await open(page, `${url}lms.html?platform=full`);
  await page.waitForFunction(() => {
    const game = document.querySelector('iframe').contentWindow;
    return game && game.zunWeb && game.zunWeb.firstFrameMs > 0;
  }, {timeout: longWait});
  await page.evaluate(() => new Promise((resolve) => {
    const frame = document.querySelector('iframe');
    frame.addEventListener('load', resolve, {once: true});
    frame.src = 'about:blank';
  }));
  const calls = await page.evaluate(() => window.calls.map((call) => call.name));
  await context.close();
  return calls;
}

// The calls a platform should get for a run whose records are these:
// the start, the reads, the lesson begun, then for each round its answers
// as interactions, its score, the lesson completed after the first, and a
// commit; the finish last.
function expectedCalls(files) {
  const answers = csvRows(files['answers.csv']);
  const results = csvRows(files['results.csv']);
  const set = (element, value) => ({name: 'LMSSetValue', args: [element, value]});
  const calls = [{name: 'LMSInitialize', args: ['']},
                 {name: 'LMSGetValue', args: ['cmi.interactions._count']},
                 {name: 'LMSGetValue', args: ['cmi.core.lesson_status']},
                 set('cmi.core.lesson_status', 'incomplete'),
                 {name: 'LMSGetValue', args: ['cmi.core.student_name']}];
  let n = 0;
  results.forEach((result, round) => {
    for (const answer of answers.filter((a) => a.activity === result.activity)) {
      const id = [answer.activity, answer.mode, answer.item]
                     .map((part) => part.replace(/[^A-Za-z0-9]+/g, '-').replace(/^-|-$/g, ''))
                     .filter((part) => part).join('_');
      calls.push(set(`cmi.interactions.${n}.id`, id),
                 set(`cmi.interactions.${n}.type`, 'fill-in'),
                 set(`cmi.interactions.${n}.student_response`, answer.answer),
                 set(`cmi.interactions.${n}.result`, answer.right === 'right' ? 'correct' : 'wrong'));
      ++n;
    }
    calls.push(set('cmi.core.score.min', '0'), set('cmi.core.score.max', '100'),
               set('cmi.core.score.raw', String(Math.round(100 * result.right / result.asked))));
    if (round === 0) calls.push(set('cmi.core.lesson_status', 'completed'));
    calls.push({name: 'LMSCommit', args: ['']});
  });
  calls.push({name: 'LMSFinish', args: ['']});
  return calls;
}

const started = Date.now();
let server = null;
let browser = null;
try {
  const unpacked = path.join(scratch, 'package');
  checkPackage(unpacked);
  fs.writeFileSync(path.join(unpacked, 'lms.html'), platformPage);
  fs.copyFileSync(platformScript, path.join(unpacked, 'scorm12.min.js'));

  const native = {two: nativeRun('two', twoActivities), one: nativeRun('one', oneActivity)};
  for (const [name, run] of Object.entries(native)) {
    if (run.status !== 0) throw new Error(`the native run of the ${name} ended with ${run.status}`);
  }
  // Two rounds of two activities, each with an answer right or wrong.
  const nativeResults = csvRows(native.two.files['results.csv']);
  if (nativeResults.length !== 2 || csvRows(native.two.files['answers.csv']).length !== 5)
    throw new Error(`the native run recorded ${native.two.files['results.csv']}`);

  server = await serve(unpacked, {base: '/lms/package/'});
  browser = await launch(puppeteer);
  const [full, refusing, none, left] = await Promise.all([
    playInPlatform(browser, server.url, 'full', twoActivities),
    playInPlatform(browser, server.url, 'refusing', oneActivity),
    playInPlatform(browser, server.url, 'none', oneActivity),
    leaveInPlatform(browser, server.url),
  ]);

  // The platform that takes everything.
  const want = expectedCalls(native.two.files);
  const got = full.calls;
  for (let i = 0; i < Math.max(want.length, got.length); ++i) {
    const w = want[i], g = got[i];
    const show = (call) => (call ? `${call.name}(${call.args.map((a) => JSON.stringify(a)).join(', ')})`
                                 : 'nothing');
    const same = w && g && w.name === g.name && JSON.stringify(w.args) === JSON.stringify(g.args);
    check(`platform call ${i + 1}: ${show(w)}`, same && (g.name === 'LMSGetValue' || g.answer === 'true'),
          same ? `answered ${g.answer}` : `got ${show(g)}`);
  }
  const read = got.find((call) => call.args[0] === 'cmi.core.student_name');
  check('the learner\'s name read', read && read.answer === learner, read && read.answer);
  check('the learner\'s name offered as the child types it',
        full.hint !== null && full.hint.includes('Ann Lee'), String(full.hint));
  check('the platform keeps the last score and the lesson completed',
        full.kept && full.kept.raw === '0' && full.kept.status === 'completed',
        JSON.stringify(full.kept));
  check('the platform keeps every interaction', full.interactions.length === 5 &&
        full.interactions.every((i) => /^[A-Za-z0-9_-]{1,255}$/.test(i.id) && i.type === 'fill-in'),
        JSON.stringify(full.interactions));
  check('in a platform the game plays as natively', full.status === 0 &&
        played(full.files) === played(native.two.files), `status ${full.status}`);
  check('in a platform the page says nothing', full.said.length === 0, full.said.join(' | '));

  // A platform that refuses values, and a frame with no platform above it.
  for (const [name, run, said] of [['a refusing platform', refusing, /refused/],
                                   ['no platform', none, /no learning platform/]]) {
    check(`with ${name} the game plays on as natively`, run.status === 0 &&
          played(run.files) === played(native.one.files), `status ${run.status}`);
    check(`with ${name} the page says one line`, run.said.length === 1 && said.test(run.said[0]),
          run.said.join(' | ') || 'nothing');
  }
  check('a refusing platform still hears of the round and its finish',
        refusing.calls.some((call) => call.name === 'LMSCommit') &&
        refusing.calls.filter((call) => call.name === 'LMSFinish').length === 1,
        JSON.stringify(refusing.calls.map((call) => call.name)));
  check('with no platform there is no learner\'s line', none.hint === null, String(none.hint));

  check('a page left in the middle of the game finishes once, last',
        left.filter((name) => name === 'LMSFinish').length === 1 && left.at(-1) === 'LMSFinish' &&
        !left.includes('LMSCommit'), left.join(', '));

  // The page on its own is no platform's: it looks for none and says nothing.
  const alone = await browser.createIncognitoBrowserContext();
  const page = await alone.newPage();
  const said = [];
  page.on('console', (message) => {
    if (message.type() !== 'log') said.push(message.text());  // the game's own lines are logs
  });
  await open(page, `${server.url}index.html?mute`);
  await page.waitForFunction(() => window.zunWeb && zunWeb.firstFrameMs > 0, {timeout: longWait});
  const learnerLine = await page.evaluate(() => !!document.getElementById('learner'));
  check('the page on its own says nothing and offers no name', !said.length && !learnerLine,
        said.join(' | ') || 'a learner\'s line');
  await alone.close();
} catch (e) {
  console.error(String(e.message || e));
  markFailed();
} finally {
  if (browser) await browser.close().catch(() => {});
  if (server) await server.stop();
  fs.rmSync(scratch, {recursive: true, force: true});
}
console.log(`the platform test took ${((Date.now() - started) / 1000).toFixed(1)} s`);
exitWithChecks();
