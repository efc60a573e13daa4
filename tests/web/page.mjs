// Checks the web page's printout panel and its controls in headless
// Chromium: a key script plays through to a printed certificate, the panel
// shows the page picture with ink, offers the picture and the printer's file
// and prints one US letter sheet; the colour control recolours the game at
// once and is kept across a reload, and still works when localStorage is
// refused.
//   node tests/web/page.mjs WEB_DIR
// Exit status 0 when every check passes, 1 otherwise.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {check, countKeysToGame, exitWithChecks, inPictures, launch, longWait, needWebBuild, open,
        serve, siteOf, testArguments} from './browser.mjs';

const [webDir] = testArguments('WEB_DIR');
const puppeteer = needWebBuild(webDir);

// The names, the doorbell, the states quiz (no instructions, mode 1, left
// at its first question), then the certificate: past it, a printout, on an
// Epson, the printer ready.
const keys = 'Ann{enter}Lee{enter}x{down}{enter}n{enter}1{enter}{esc}kyYkk';
const pageWidth = 1275, pageHeight = 1650;  // US letter at 150 dots an inch

const wait = {timeout: longWait};
let server = null;
const downloads = fs.mkdtempSync(path.join(os.tmpdir(), 'zun-page-'));

async function openPage(context, query, before) {
  const page = await context.newPage();
  await page.setViewport({width: 1280, height: 800});
  if (before) await page.evaluateOnNewDocument(before);
  page.said = [];  // what the page logged, warnings included
  page.on('console', (message) => page.said.push(message.text()));
  const client = await page.target().createCDPSession();
  await client.send('Page.setDownloadBehavior', {behavior: 'allow', downloadPath: downloads});
  await open(page, `${server.url}?mute${query || ''}`);
  return page;
}

// The distinct colours on the game's canvas once it shows the graphics
// screen, as 0xRRGGBB numbers.
async function screenColours(page) {
  await page.waitForFunction(() => {
    const canvas = window.zunPicture && zunPicture.pixels;
    return canvas && canvas.width === 320 && zunWeb.firstFrameMs > 0;
  }, wait);
  return page.evaluate(() => {
    const canvas = zunPicture.pixels;
    const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    const colours = new Set();
    for (let i = 0; i < data.length; i += 4) colours.add(data[i] << 16 | data[i + 1] << 8 | data[i + 2]);
    return [...colours];
  });
}

// Changes the colour control once the game offers it; true when the canvas
// soon shows none of the colours it showed before but black (the sets share
// only black).
async function chooseColours(page, name, before) {
  await page.waitForFunction(() => !document.getElementById('colours').disabled, wait);
  await page.select('#colours', name);
  return page.waitForFunction((before) => {
    const canvas = zunPicture.pixels;
    const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    let other = false;
    for (let i = 0; i < data.length; i += 4) {
      const colour = data[i] << 16 | data[i + 1] << 8 | data[i + 2];
      if (colour !== 0 && before.indexOf(colour) >= 0) return false;
      if (colour !== 0) other = true;
    }
    return other;
  }, {timeout: 10000}, before).then(() => true, () => false);
}

const hex = (colours) => colours.map((c) => c.toString(16)).join(',');

async function downloaded(pattern) {
  for (let i = 0; i < 200; ++i) {
    const name = fs.readdirSync(downloads).find((n) => pattern.test(n));
    if (name) return fs.readFileSync(path.join(downloads, name));
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  return null;
}

let browser = null;
try {
  server = await serve(siteOf(webDir));
  browser = await launch(puppeteer);
  const context = await browser.createIncognitoBrowserContext();
  let page = await openPage(context, `&keys=${encodeURIComponent(keys)}`);
  // Earlier printouts that fill the storage: the new one makes room.
  await page.waitForFunction(() => window.zunWeb && zunWeb.storage && window.FS, wait);
  await page.evaluate(() => {
    FS.mkdirTree('/player/printouts');
    for (let i = 0; i < 8; ++i) {
      const file = `/player/printouts/2000-01-01_00-00-0${i}.png`;
      FS.writeFile(file, new Uint8Array(300000));
      FS.utime(file, 946684800000 + i * 1000, 946684800000 + i * 1000);
    }
  });

  // The printout panel with the page's picture.
  await page.waitForFunction(() => !document.getElementById('printout').hidden, wait);
  const shown = await page.evaluate(() => [...document.querySelectorAll('#printout-pages img')]
                                              .map((image) => image.src));
  const picture = await inPictures(page, shown.slice(0, 1), ([{width, height, data}], pages) => {
    let ink = 0, white = 0;
    for (let i = 0; i < data.length; i += 4) {
      if (data[i] < 64 && data[i + 1] < 64 && data[i + 2] < 64) ++ink;
      if (data[i] === 255 && data[i + 1] === 255 && data[i + 2] === 255) ++white;
    }
    return {pages, width, height, ink, white};
  }, shown.length);
  check('the printout panel shows one page', picture.pages === 1, `${picture.pages} pages`);
  check('the page picture is US letter at 150 dots an inch',
        picture.width === pageWidth && picture.height === pageHeight,
        `${picture.width}x${picture.height}`);
  check('the page has ink on white paper',
        picture.ink > 10000 && picture.white > picture.width * picture.height / 2,
        `${picture.ink} ink and ${picture.white} white pixels`);
  const kept = await page.evaluate(() => {
    const file = '/player/printouts/' + zunPrintout.pages[0].name + '.png';
    try {
      return {file: file, size: FS.stat(file).size};
    } catch (e) {
      return {file: file, size: 0};
    }
  });
  check('the page picture is kept in the play folder', kept.size > 1000,
        `${kept.file}: ${kept.size} bytes`);
  const folder = await page.evaluate(() => {
    const names = FS.readdir('/player/printouts').filter((n) => n[0] !== '.');
    const bytes = names.reduce((sum, n) => sum + FS.stat('/player/printouts/' + n).size, 0);
    return {names: names, bytes: bytes, limit: zunWeb.printoutBytes};
  });
  check('old printouts make room in the page\'s storage',
        folder.bytes <= folder.limit && folder.names.some((n) => n.endsWith('.prn')) &&
            !folder.names.includes('2000-01-01_00-00-00.png'),
        `${folder.bytes} bytes in ${folder.names.join(', ')}`);

  // The panel stands beside the picture or below it where there is room,
  // over it only on a small screen.
  for (const [width, height, where] of [[1280, 800, 'beside'], [1024, 768, 'beside'],
                                         [768, 1024, 'below'], [480, 360, 'over']]) {
    await page.setViewport({width, height});
    const at = await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => {
      const box = (id) => document.getElementById(id).getBoundingClientRect();
      const panel = box('printout'), screen = box('screen'), bar = box('bar');
      const apart = (a, b) => a.right <= b.left || b.right <= a.left || a.bottom <= b.top ||
                              b.bottom <= a.top;
      resolve({where: document.getElementById('printout').className,
               clear: apart(panel, screen) && apart(panel, bar) && panel.top >= 0,
               screen: `${screen.width}x${screen.height}`, boxes: [panel, screen, bar]
                   .map((b) => [b.left, b.top, b.right, b.bottom].map(Math.round).join(','))});
    })));
    check(`at ${width}x${height} the panel is ${where} the picture`,
          at.where === where && at.clear === (where !== 'over'), JSON.stringify(at));
  }
  await page.setViewport({width: 1280, height: 800});

  // The picture and the printer's file are offered as downloads; a button
  // lets go of the keyboard once pressed.
  await page.click('#printout-raw');
  const raw = await downloaded(/^zun-certificate-.*\.prn$/);
  check('the printer\'s file is offered', raw && raw.length > 100 && raw[0] === 0x1b && raw[1] === 0x33,
        raw ? `${raw.length} bytes starting ${raw.subarray(0, 2).toString('hex')}` : 'no download');
  await page.click('#printout-save');
  const png = await downloaded(/^zun-certificate-.*\.png$/);
  check('the page picture is offered as a PNG',
        png && png.subarray(1, 4).toString() === 'PNG' && png.readUInt32BE(16) === pageWidth,
        png ? `${png.length} bytes` : 'no download');
  const focus = await page.evaluate(() => document.activeElement && document.activeElement.tagName);
  check('a pressed button does not keep the keyboard', focus !== 'BUTTON', focus);

  // The print stylesheet: the page picture alone, on one US letter sheet.
  const pdf = (await page.pdf({preferCSSPageSize: true, printBackground: true})).toString('latin1');
  const sheets = (pdf.match(/\/Type\s*\/Page[^s]/g) || []).length;
  const letter = /\/MediaBox\s*\[\s*0 0 612 792\s*\]/.test(pdf);
  const image = /\/Subtype\s*\/Image/.test(pdf);
  check('printing gives the page picture on one US letter sheet', sheets === 1 && letter && image,
        `${sheets} sheets, letter ${letter}, picture ${image}`);

  await page.click('#printout-close');
  check('the panel closes',
        await page.evaluate(() => document.getElementById('printout').hidden), 'still shown');

  // The panel closes when the next activity starts: the same printout,
  // then the states quiz again from the menu, on the headless PC.
  const next = await openPage(context, `&headless&keys=${encodeURIComponent(keys + '{enter}')}`);
  await next.evaluate(() => {
    window.panelSeen = false;
    new MutationObserver(() => {
      if (!document.getElementById('printout').hidden) window.panelSeen = true;
    }).observe(document.getElementById('printout'), {attributes: true});
  });
  await next.waitForFunction(() => window.zunExitStatus !== undefined, wait);
  const after = await next.evaluate(() => ({seen: window.panelSeen,
                                            hidden: document.getElementById('printout').hidden}));
  check('the panel closes when the next activity starts', after.seen && after.hidden,
        JSON.stringify(after));
  await next.close();

  // Colours: at once, and again after a reload; the words are American, as
  // the game's are.
  const words = await page.evaluate(() => document.getElementById('bar').innerText);
  check('the controls say "Colors"', /Colors/.test(words) && !/colour/i.test(words), words);
  const usual = await screenColours(page);
  check('the colour control recolours the game at once',
        await chooseColours(page, 'contrast', usual), `still ${hex(await screenColours(page))}`);
  await page.close();
  page = await openPage(context);
  const reloaded = await screenColours(page);
  const value = await page.evaluate(() => document.getElementById('colours').value);
  check('the colour choice is kept across a reload',
        value === 'contrast' && await chooseColours(page, 'cga', reloaded),
        `the control shows ${value}; ${hex(reloaded)} then ${hex(await screenColours(page))}`);

  // Sound: turned on live (the ?mute visit has no audio context yet), and
  // off again with the audio context suspended.
  await page.click('#mute');
  const opened = await page.waitForFunction(() => !!zunWeb.audio, {timeout: 10000})
                     .then(() => true, () => false);
  await page.click('#mute');
  const resting = await page.waitForFunction(
      () => zunWeb.audio && zunWeb.audio.state === 'suspended' && !zunWeb.sounding,
      {timeout: 10000}).then(() => true, () => false);
  check('sound turns on and off at once, the audio resting while off', opened && resting,
        `opened ${opened}, resting ${resting}`);
  // A secure context plays through an AudioWorklet, and nothing deprecated is used.
  await page.waitForFunction(() => zunWeb.node, {timeout: 10000}).catch(() => {});
  const node = await page.evaluate(() => zunWeb.node && zunWeb.node.constructor.name);
  const deprecated = page.said.filter((text) => /deprecat|ScriptProcessor/i.test(text));
  check('the sound goes through an AudioWorklet, with no deprecation logged',
        node === 'AudioWorkletNode' && !deprecated.length, `${node}; ${deprecated.join(' | ')}`);
  await page.close();
  await context.close();

  // Without localStorage the controls still work for the visit.
  const refused = await browser.createIncognitoBrowserContext();
  page = await openPage(refused, '', () => {
    Object.defineProperty(window, 'localStorage', {get() { throw new DOMException('refused', 'SecurityError'); }});
  });
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  const before = await screenColours(page);
  check('without localStorage the colour control still works',
        await chooseColours(page, 'contrast', before),
        `${hex(before)} then ${hex(await screenColours(page))} ${errors.join(' | ')}`);

  // A key typed into a control is the control's alone.
  await countKeysToGame(page);
  await page.focus('#volume');
  await page.keyboard.press('ArrowLeft');
  const inControl = await page.evaluate(() => ({keys: window.keysToGame, volume: zunWeb.settings.volume}));
  await page.evaluate(() => document.activeElement.blur());
  await page.keyboard.press('ArrowLeft');
  const toGame = await page.evaluate(() => window.keysToGame);
  check('a key typed into a control does not reach the game',
        inControl.keys === 0 && inControl.volume === 95 && toGame === 1,
        `${JSON.stringify(inControl)}, then ${toGame} to the game`);

  // Full screen from the control bar, the picture staying clear of the bar.
  await page.click('#fullscreen');
  const full = await page.waitForFunction(() => !!document.fullscreenElement, {timeout: 10000})
                   .then(() => true, () => false);
  const placed = await page.evaluate(() => new Promise((resolve) => setTimeout(() => {
    const screen = document.getElementById('screen').getBoundingClientRect();
    const bar = document.getElementById('bar').getBoundingClientRect();
    resolve({label: document.getElementById('fullscreen').textContent,
             clear: screen.bottom <= bar.top && screen.height > 0});
  }, 500)));
  check('the full screen control works and the picture stays above the bar',
        full && placed.label === 'Leave full screen' && placed.clear,
        `full screen ${full}, ${JSON.stringify(placed)}`);
  await refused.close();
} catch (e) {
  check('the page test ran', false, e.stack || String(e));
} finally {
  if (browser) await browser.close().catch(() => {});
  if (server) server.stop();
  fs.rmSync(downloads, {recursive: true, force: true});
}
exitWithChecks();
