// Checks where the web page puts the game's picture in headless Chromium: its
// size at 1280x720, 1366x657 and 1920x1080 (a laptop with the browser's bars
// among them) by default and with each choice of the "Largest picture"
// control, and that its rows and columns stay even and sharp where the
// picture is scaled by no whole number; and that a changed part of a frame,
// drawn alone, leaves the picture as the whole frame draws it.
//   node tests/web/layout.mjs WEB_DIR
// One line per check; status 0 when all pass, 1 when one fails, 2 for bad
// usage or a missing build.
import {check, exitWithChecks, inPictures, launch, longWait, needWebBuild, open, serve, siteOf,
        testArguments} from './browser.mjs';

const [webDir] = testArguments('WEB_DIR');
const puppeteer = needWebBuild(webDir);

// The picture's place for each choice: null is the player's none.
async function placed(page, fill) {
  return page.evaluate((fill) => {
    zunWeb.settings.fill = fill;
    drawPicture();
    const rect = document.getElementById('screen').getBoundingClientRect();
    const bar = document.getElementById('bar').getBoundingClientRect();
    return {x: rect.left, y: rect.top, width: rect.width, height: rect.height,
            areaWidth: window.innerWidth, areaHeight: bar.top,
            checked: document.getElementById('fill').checked};
  }, fill);
}

// The brightness (0 to 1) of the picture on the screen along one line
// across its middle: down its rows, or along its columns.
async function profile(page, rows) {
  const rect = await page.evaluate(() => {
    const r = document.getElementById('screen').getBoundingClientRect();
    return {x: r.left, y: r.top, width: r.width, height: r.height};
  });
  const shot = await page.screenshot({clip: rect, encoding: 'base64'});
  return inPictures(page, ['data:image/png;base64,' + shot], ([{width, height, data}], rows) => {
    const values = [];
    const count = rows ? height : width;
    for (let i = 0; i < count; ++i) {
      const x = rows ? width >> 1 : i, y = rows ? i : height >> 1;
      values.push(data[(y * width + x) * 4] / 255);
    }
    return values;
  }, rows);
}

// A test picture of the game's size: every seventh row (or column) white,
// a period that whole-number steps of 2.4 do not repeat.
async function showLines(page, rows) {
  await page.evaluate((rows) => {
    const image = new ImageData(320, 200);
    for (let y = 0; y < 200; ++y) {
      for (let x = 0; x < 320; ++x) {
        const lit = (rows ? y : x) % 7 === 3;
        image.data.set([lit ? 255 : 0, lit ? 255 : 0, lit ? 255 : 0, 255], (y * 320 + x) * 4);
      }
    }
    Module.showPicture(image, zunPicture.unitWidth, zunPicture.unitHeight);
  }, rows);
}

// Each white line's weight (its screen pixels' brightness summed) and its
// fully white screen pixels, from a profile of `lines` game pixels.
function lineWeights(values, lines) {
  const step = values.length / lines;
  const weights = [];
  for (let line = 3; line + 4 <= lines; line += 7) {
    let weight = 0, full = 0;
    for (let i = Math.floor((line - 3) * step); i < Math.floor((line + 4) * step); ++i) {
      weight += values[i];
      if (values[i] > 0.98) ++full;
    }
    weights.push({weight, full});
  }
  return weights;
}

let server = null;
let browser = null;
try {
  server = await serve(siteOf(webDir));
  browser = await launch(puppeteer);
  const page = await browser.newPage();
  // The headless PC with no keys ends at once: no frame of the game's comes
  // between the page's test pictures.
  await open(page, `${server.url}?mute&headless&keys=`);
  await page.waitForFunction(() => window.zunExitStatus !== undefined && zunPicture.pixels,
                             {timeout: longWait});

  const cases = [
    {width: 1280, height: 720},
    {width: 1366, height: 657},
    {width: 1920, height: 1080},
  ];
  for (const {width, height} of cases) {
    await page.setViewport({width, height});
    const size = `${width}x${height}`;
    const whole = await placed(page, false);
    const units = Math.min(Math.floor(whole.areaWidth / 320), Math.floor(whole.areaHeight / 240));
    check(`${size}: whole multiples of 320x240`,
          whole.width === units * 320 && whole.height === units * 240 && !whole.checked,
          `${whole.width}x${whole.height} in ${whole.areaWidth}x${whole.areaHeight}`);
    const fill = await placed(page, true);
    const largest = Math.min(fill.areaWidth * 3 / 4, fill.areaHeight);
    check(`${size}: the largest 4:3 picture`,
          Math.abs(fill.height - largest) < 1 && Math.abs(fill.width - fill.height * 4 / 3) < 1 &&
              fill.checked && fill.y >= 0 && fill.y + fill.height <= fill.areaHeight,
          `${fill.width}x${fill.height} in ${fill.areaWidth}x${fill.areaHeight}`);
    const chosen = await placed(page, null);
    const fills = (whole.areaHeight - whole.height) * 3 > whole.areaHeight;
    const expected = fills ? fill : whole;
    check(`${size}: by default ${fills ? 'the largest' : 'whole multiples'}`,
          chosen.width === expected.width && chosen.height === expected.height &&
              chosen.checked === fills,
          `${chosen.width}x${chosen.height}`);
    console.log(`${size}: the picture is ${chosen.width}x${chosen.height} by default, ` +
                `${fill.width}x${fill.height} at its largest`);
  }

  // Rows and columns even: every white line weighs the same to within a
  // third of a screen pixel, as it would not if sharp scaling by 2.4 gave
  // some lines 2 screen pixels and others 3; and each keeps a fully white
  // screen pixel.
  await page.setViewport({width: 1280, height: 720});
  for (const fill of [false, true]) {
    await placed(page, fill);
    for (const rows of [true, false]) {
      await showLines(page, rows);
      const weights = lineWeights(await profile(page, rows), rows ? 200 : 320);
      const all = weights.map((w) => w.weight);
      const spread = Math.max(...all) - Math.min(...all);
      check(`${fill ? 'largest' : 'whole multiples'}: ${rows ? 'rows' : 'columns'} even and sharp`,
            spread < 1 / 3 && weights.every((w) => w.full >= 1),
            `weights ${Math.min(...all).toFixed(2)} to ${Math.max(...all).toFixed(2)}, ` +
                `${Math.min(...weights.map((w) => w.full))} fully white`);
    }
  }

  // The garage menu blinks: each changed part the game hands over alone is
  // drawn, then held against the same frame drawn whole (the page asks for
  // it by refusing the part after drawing it); on an OffscreenCanvas, and on
  // the canvas itself in a browser without one. choices: [page-part-copied]
  // [page-offscreen-surface]
  for (const offscreen of [true, false]) {
    const menu = await browser.newPage();
    await menu.setViewport({width: 960, height: 720});
    if (!offscreen) {
      await menu.evaluateOnNewDocument(() => {
        delete HTMLCanvasElement.prototype.transferControlToOffscreen;
      });
    }
    await menu.evaluateOnNewDocument(() => {
      window.zunPartChecks = {parts: 0, wrong: []};
      const pixelsOf = (canvas) =>
          canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
      let drawnPart = null;
      const watch = () => {
        if (!window.Module || !Module.showPicturePart) return setTimeout(watch, 10);
        const showPart = Module.showPicturePart, showWhole = Module.showPicture;
        Module.showPicturePart = function (part, ...rest) {
          if (!showPart(part, ...rest)) return false;
          if (part) {
            drawnPart = {pixels: pixelsOf(zunPicture.pixels),
                         screen: pixelsOf(zunPicture.surface)};
          }
          return !part;
        };
        Module.showPicture = function (image, ...rest) {
          showWhole(image, ...rest);
          if (!drawnPart) return;
          const same = (a, b) => a.length === b.length && a.every((v, i) => v === b[i]);
          const wrong = [];
          if (!same(drawnPart.pixels, image.data)) wrong.push('game pixels');
          if (!same(drawnPart.screen, pixelsOf(zunPicture.surface))) {
            wrong.push('screen pixels');
          }
          ++zunPartChecks.parts;
          if (wrong.length) zunPartChecks.wrong.push(wrong.join(' and '));
          drawnPart = null;
        };
      };
      watch();
    });
    await open(menu, `${server.url}?mute&keys=${encodeURIComponent('Ann{enter}Lee{enter}x')}`);
    await menu.waitForFunction(() => zunPartChecks.parts >= 3, {timeout: longWait});
    const parts = await menu.evaluate(() => ({
      ...zunPartChecks, offscreen: zunPicture.surface instanceof OffscreenCanvas}));
    const surface = (on) => (on ? 'an OffscreenCanvas' : 'the canvas itself');
    check(`the menu's changed parts drawn alone as whole frames draw them, on ${surface(offscreen)}`,
          parts.wrong.length === 0 && parts.offscreen === offscreen,
          `${parts.wrong.length} of ${parts.parts} differ: ` +
              `${parts.wrong.slice(0, 4).join(', ')}; drawn on ${surface(parts.offscreen)}`);
    await menu.close();
  }
} catch (e) {
  check('the layout test ran', false, e.stack || String(e));
} finally {
  if (browser) await browser.close().catch(() => {});
  if (server) server.stop();
}
exitWithChecks();
