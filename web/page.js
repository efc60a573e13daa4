// The page's part: tells of loading and of problems, offers the player's
// choices and shows what the game printed; the game does the rest.

// The game's files carry their set's version in their names, which
// index.html gives (none when the page is run from its sources).
var zunVersion =
    (document.currentScript && document.currentScript.getAttribute('data-version')) || '';
function versionedName(name) {
  return zunVersion ? name.replace(/\.([a-z]+)$/, '.' + zunVersion + '.$1') : name;
}

var Module = {
  locateFile: function (path, prefix) { return prefix + versionedName(path); },
  print: function (text) { console.log(text); },
  printErr: function (text) { console.error(text); },
  onRuntimeInitialized: function () { sayReady(false); },
  setStatus: function (text) {
    if (text) document.getElementById('notice').textContent = text;
  },
  // The game's colour sets and its choices now, once it has started.
  showSettings: function (names, now) { showSettings(names, now); },
  // The game's screen as an ImageData, the picture being 4:3 in units of
  // unitWidth x unitHeight.
  showPicture: function (image, unitWidth, unitHeight) { showPicture(image, unitWidth, unitHeight); },
  // Only the part of the screen at x, y that changed since the last picture
  // (null: nothing did), of a screen of width x height; false when the page
  // needs the whole screen instead.
  showPicturePart: function (part, x, y, width, height, unitWidth, unitHeight) {
    return showPicturePart(part, x, y, width, height, unitWidth, unitHeight);
  },
  // A printout as pictures of its pages; false when the page cannot show it.
  showPrintout: function (printout) { return showPrintout(printout); },
  // The folder the game keeps the player's files in, which the page's
  // storage keeps across loads.
  playFolder: '/player',
};

// How the page starts the game: the player's files in the kept folder; a
// page reloaded during an activity starts again at the menu; and from the
// address, a key script (?keys=), no sound for this visit (?mute) and the
// headless PC (?headless). choices: [page-starts-game]
(function () {
  var params = new URLSearchParams(location.search);
  var script = params.get('keys');
  var args = ['--dir', Module.playFolder, '--resume'];
  if (script !== null) args.push('--keys', '/keys.txt');
  Module.muteThisVisit = params.get('mute') !== null;
  if (Module.muteThisVisit) args.push('--mute');
  if (params.get('headless') !== null) args.push('--headless');
  Module.arguments = args;
  Module.preRun = Module.preRun || [];
  Module.preRun.push(function () {
    if (script !== null) Module.FS.writeFile('/keys.txt', script);
  });
})();
// The game ends by unwinding with its exit status: that is no error.
function isGameEnd(error) { return !!error && error.name === 'ExitStatus'; }
var stoppedWithError = false;
window.addEventListener('error', function (event) {
  if (isGameEnd(event.error)) {
    event.preventDefault();
    return;
  }
  stoppedWithError = true;
  document.getElementById('notice').textContent = 'The game stopped with an error.';
});
window.addEventListener('unhandledrejection', function (event) {
  if (isGameEnd(event.reason)) event.preventDefault();
});

// What the notice line says while the game runs: how to get sound, until
// the player has pressed a key or clicked (the browser's rule), or when
// there is to be none.
var soundAllowed = false;
var muted = false;
function sayReady(mute) {
  muted = mute;
  if (stoppedWithError || window.zunExitStatus !== undefined) return;
  document.getElementById('notice').textContent =
      mute || soundAllowed ? 'Keys go to the game.'
                           : 'Click here or press any key for sound. Keys go to the game.';
}
['keydown', 'pointerdown'].forEach(function (name) {
  window.addEventListener(name, function allow() {
    window.removeEventListener(name, allow);
    if (soundAllowed) return;
    soundAllowed = true;
    if (byId('notice').textContent.indexOf('for sound') >= 0) sayReady(muted);
  });
});

// Plain words for the game's colour sets; a set without words shows its name.
// The page speaks American English like the game (ids keep the native
// option's name, colours).
var colourWords = {cga: 'Usual colors', contrast: 'Colors easy to tell apart'};
// Downloads are named after what the game prints and the printer's file name.
var printoutPrefix = 'zun-certificate-';

function byId(id) { return document.getElementById(id); }

// Only once the game has started do the controls reach it.
function changeSetting(name, value) {
  if (typeof zunWeb !== 'undefined') zunWeb.changeSetting(name, value);
}

function showSettings(names, now) {
  var colours = byId('colours');
  colours.textContent = '';
  names.forEach(function (name) {
    var option = document.createElement('option');
    option.value = name;
    option.textContent = colourWords[name] || name;
    colours.appendChild(option);
  });
  colours.value = now.colours;
  byId('mute').checked = now.mute;
  sayReady(now.mute);
  byId('volume').value = String(now.volume);
  ['colours', 'mute', 'volume', 'fill'].forEach(function (id) { byId(id).disabled = false; });
}

// A control used with the pointer lets go of the keyboard, so that the
// next key goes to the game; one used from the keyboard keeps it until the
// player leaves the controls. choices: [control-lets-go]
var usingKeyboard = false;
window.addEventListener('pointerdown', function () { usingKeyboard = false; }, true);
function letGo(event) {
  if (!usingKeyboard) event.currentTarget.blur();
}

// The key that takes the keyboard into the controls and on to the printout
// panel, and back to the game; Esc also goes back. The game never sees it,
// nor any key while the keyboard is in the bar or the panel.
// choices: [page-controls-key]
var controlsKey = 'F2';

function inPage(element) {
  return !!element && !!element.closest && !!element.closest('#bar, #printout, #results');
}

// The results view (results.js) covers the game, so it closes as the game
// takes the keyboard back.
function backToGame() {
  if (typeof zunResults !== 'undefined' && zunResults.isOpen()) zunResults.close();
  byId('screen').focus();
}

function firstControl(holder) {
  return holder.querySelector('select:enabled, input:enabled, button:enabled:not([hidden])');
}

// The report frame of the results view (results.js) gets the same keys.
function pageKey(event) {
  var at = document.activeElement;
  if (event.code === controlsKey && !event.ctrlKey && !event.altKey && !event.metaKey) {
    event.preventDefault();
    event.stopPropagation();
    usingKeyboard = true;
    var panel = byId('results').hidden ? byId('printout') : byId('results');
    var inBar = at && at.closest && at.closest('#bar');
    var inPanel = at && at.closest && at.closest('#printout, #results');
    if (!inBar && !inPanel) {
      (firstControl(byId('controls')) || byId('screen')).focus();
    } else if (inBar && !panel.hidden) {
      panel.focus();
    } else {
      backToGame();
    }
    return;
  }
  if (!inPage(at)) return;
  usingKeyboard = true;
  event.stopPropagation();  // the control's, never the game's
  if (event.key === 'Escape') {
    event.preventDefault();
    backToGame();
  }
}
window.addEventListener('keydown', pageKey, true);

(function () {
  ['colours', 'mute', 'volume', 'fill'].forEach(function (id) { byId(id).disabled = true; });
  byId('colours').addEventListener('change', function (event) {
    changeSetting('colours', event.currentTarget.value);
    letGo(event);
  });
  byId('mute').addEventListener('change', function (event) {
    changeSetting('mute', event.currentTarget.checked);
    sayReady(event.currentTarget.checked);
    letGo(event);
  });
  byId('volume').addEventListener('input', function (event) {
    changeSetting('volume', Number(event.currentTarget.value));
  });
  byId('volume').addEventListener('change', letGo);
  byId('fill').addEventListener('change', function (event) {
    changeSetting('fill', event.currentTarget.checked);
    drawPicture();
    letGo(event);
  });

  var screenButton = byId('fullscreen');
  var root = document.documentElement;
  if (document.fullscreenEnabled && root.requestFullscreen) {
    screenButton.hidden = false;
    screenButton.addEventListener('click', function (event) {
      letGo(event);
      var done = document.fullscreenElement ? document.exitFullscreen() : root.requestFullscreen();
      if (done && done.catch) done.catch(function () {});  // refused: the page stays as it is
    });
    document.addEventListener('fullscreenchange', function () {
      screenButton.textContent = document.fullscreenElement ? 'Leave full screen' : 'Full screen';
    });
  }

  byId('printout-save').addEventListener('click', function (event) {
    letGo(event);
    shown.pages.forEach(function (page) { download(page.url, printoutPrefix + page.name + '.png'); });
  });
  byId('printout-print').addEventListener('click', function (event) {
    letGo(event);
    window.print();
  });
  byId('printout-raw').addEventListener('click', function (event) {
    letGo(event);
    if (!shown.raw) return;
    var url = URL.createObjectURL(new Blob([shown.raw], {type: 'application/octet-stream'}));
    download(url, printoutPrefix + shown.rawName + '.prn');
    setTimeout(function () { URL.revokeObjectURL(url); }, 60000);
  });
  byId('printout-close').addEventListener('click', function (event) {
    letGo(event);
    closePrintout();
  });
})();

// The picture: the game's own pixels, kept so that the page can place them
// again whenever its size changes, and whether it now fills its space.
var picture = {pixels: null, surface: null, unitWidth: 320, unitHeight: 240, fill: false};
window.zunPicture = picture;

// What the picture is drawn on: the screen canvas's own drawing, handed to
// an OffscreenCanvas where the browser has one, whose frames go to the
// screen without the page's own frame work (in headless Chromium a fifth
// less of what the menu's blink costs the renderer); the canvas itself
// elsewhere. Its width and height are the drawing's.
// choices: [page-offscreen-surface]
function pictureSurface() {
  if (!picture.surface) {
    var canvas = byId('screen');
    picture.surface = canvas.transferControlToOffscreen ? canvas.transferControlToOffscreen()
                                                        : canvas;
  }
  return picture.surface;
}

function showPicture(image, unitWidth, unitHeight) {
  var part = changedPart(image, unitWidth, unitHeight);
  if (part) {
    if (part.width === 0 || part.height === 0) return;
    picture.pixels.getContext('2d').putImageData(image, 0, 0, part.x, part.y, part.width,
                                                 part.height);
    drawPart(part);
    return;
  }
  if (!picture.pixels) picture.pixels = document.createElement('canvas');
  if (picture.pixels.width !== image.width || picture.pixels.height !== image.height) {
    picture.pixels.width = image.width;
    picture.pixels.height = image.height;
  }
  picture.pixels.getContext('2d').putImageData(image, 0, 0);
  picture.unitWidth = unitWidth;
  picture.unitHeight = unitHeight;
  drawPicture();
}

// Draws the changed part the game found itself, copied alone, when the
// picture stands as changedPart requires; false when it needs a whole draw.
// choices: [page-part-copied]
function showPicturePart(part, x, y, width, height, unitWidth, unitHeight) {
  if (!partDrawable(width, height, unitWidth, unitHeight)) return false;
  // The last whole frame no longer is the picture.
  picture.last = null;
  if (!part) return true;
  picture.pixels.getContext('2d').putImageData(part, x, y);
  drawPart({x: x, y: y, width: part.width, height: part.height});
  return true;
}

// Whether a frame of width x height game pixels may draw only its changed
// part: the same size and unit as the picture, the canvas placed.
function partDrawable(width, height, unitWidth, unitHeight) {
  var canvas = pictureSurface(), pixels = picture.pixels;
  return !!pixels && pixels.width === width && pixels.height === height &&
         unitWidth === picture.unitWidth && unitHeight === picture.unitHeight &&
         canvas.width !== 0 && canvas.height !== 0 && canvas.width % width === 0 &&
         canvas.height % height === 0;
}

// The rectangle of a frame's pixels that differ from the last frame's, when
// only they need drawing (the same size and unit, the canvas placed); null
// for a whole draw. choices: [page-changed-part]
function changedPart(image, unitWidth, unitHeight) {
  var last = picture.last;
  picture.last = image;
  if (!last || last.width !== image.width || last.height !== image.height ||
      !partDrawable(image.width, image.height, unitWidth, unitHeight)) {
    return null;
  }
  var before = new Uint32Array(last.data.buffer), now = new Uint32Array(image.data.buffer);
  var width = image.width, height = image.height;
  var top = 0, bottom = height;
  var rowDiffers = function (y) {
    for (var i = y * width, end = i + width; i < end; ++i) if (before[i] !== now[i]) return true;
    return false;
  };
  while (top < bottom && !rowDiffers(top)) ++top;
  while (bottom > top && !rowDiffers(bottom - 1)) --bottom;
  var left = width, right = 0;
  for (var y = top; y < bottom; ++y) {
    for (var x = 0, i = y * width; x < left; ++x, ++i) if (before[i] !== now[i]) left = x;
    for (var x2 = width, j = y * width + width - 1; x2 > right; --x2, --j) {
      if (before[j] !== now[j]) right = x2;
    }
  }
  return {x: left, y: top, width: Math.max(0, right - left), height: bottom - top};
}

// Draws a changed rectangle, already in the picture's own pixels, exactly as
// a whole draw draws them.
function drawPart(part) {
  var pixels = picture.pixels, canvas = pictureSurface();
  var across = canvas.width / pixels.width, down = canvas.height / pixels.height;
  var context = canvas.getContext('2d');
  context.imageSmoothingEnabled = false;
  context.drawImage(pixels, part.x, part.y, part.width, part.height, part.x * across,
                    part.y * down, part.width * across, part.height * down);
}

// The gap around the printout panel, in CSS pixels.
var panelGap = 8;

// The space the picture may take, in CSS pixels: the page above the bar,
// less the printout panel's where it stands beside or below the picture.
function pictureArea() {
  var bar = byId('bar');
  var area = {left: 0, top: 0, width: window.innerWidth,
              height: Math.max(0, window.innerHeight - bar.offsetHeight)};
  var panel = byId('printout');
  if (panel.hidden) return area;
  panel.style.bottom = bar.offsetHeight + panelGap + 'px';
  var where = panelPlace(area, panel.offsetWidth + 2 * panelGap,
                         panel.offsetHeight + 2 * panelGap);
  panel.className = where;
  if (where === 'beside') area.width -= panel.offsetWidth + 2 * panelGap;
  if (where === 'below') area.height -= panel.offsetHeight + 2 * panelGap;
  return area;
}

// Where the printout panel goes: beside the picture or below it, whichever
// leaves the larger picture, or over it when neither leaves one unit's
// height (a small screen). choices: [page-printout-place]
function panelPlace(area, panelWidth, panelHeight) {
  var ratio = picture.unitHeight / picture.unitWidth;
  var beside = Math.min((area.width - panelWidth) * ratio, area.height);
  var below = Math.min(area.width * ratio, area.height - panelHeight);
  if (Math.max(beside, below) < picture.unitHeight) return 'over';
  return beside >= below ? 'beside' : 'below';
}

// Where the picture goes in width x height screen pixels, as the native
// window places it: whole multiples of the unit when one fits unless fill
// asks for the largest 4:3 picture, centred.
function placePicture(width, height, fill) {
  var unitWidth = picture.unitWidth, unitHeight = picture.unitHeight;
  var units = Math.min(Math.floor(width / unitWidth), Math.floor(height / unitHeight));
  var place = {width: 0, height: 0};
  if (!fill && units >= 1) {
    place = {width: units * unitWidth, height: units * unitHeight};
  } else if (width * unitHeight > height * unitWidth) {
    place = {width: Math.max(1, Math.floor(height * unitWidth / unitHeight)), height: height};
  } else {
    place = {width: width, height: Math.max(1, Math.floor(width * unitHeight / unitWidth))};
  }
  place.x = Math.floor((width - place.width) / 2);
  place.y = Math.floor((height - place.height) / 2);
  return place;
}

// Until the player chooses, the picture fills its space where whole
// multiples would leave more than a third of the height unused.
// choices: [page-picture-fill]
function fillsByDefault(width, height) {
  var whole = placePicture(width, height, false);
  return whole.width < picture.unitWidth || (height - whole.height) * 3 > height;
}

// Draws the game's pixels at a whole multiple of themselves, each one a
// sharp block, and lets the browser scale that smoothly by the last step
// (less than one pixel's width) to the place: every row and every column
// then takes the same share of the picture, where sharp scaling by 2.4
// alternates rows of 2 and 3. Placed in the screen's own pixels.
// choices: [page-even-rows]
function drawPicture() {
  var pixels = picture.pixels;
  if (!pixels) return;
  var canvas = byId('screen'), surface = pictureSurface();
  var ratio = window.devicePixelRatio || 1;
  var area = pictureArea();
  var width = Math.floor(area.width * ratio), height = Math.floor(area.height * ratio);
  if (width < 1 || height < 1) return;
  var chosen = typeof zunWeb !== 'undefined' ? zunWeb.settings.fill : null;
  picture.fill = typeof chosen === 'boolean' ? chosen : fillsByDefault(width, height);
  byId('fill').checked = picture.fill;
  var place = placePicture(width, height, picture.fill);
  var across = Math.max(1, Math.floor(place.width / pixels.width));
  var down = Math.max(1, Math.floor(place.height / pixels.height));
  if (surface.width !== pixels.width * across || surface.height !== pixels.height * down) {
    surface.width = pixels.width * across;
    surface.height = pixels.height * down;
  }
  var context = surface.getContext('2d');
  context.imageSmoothingEnabled = false;
  context.drawImage(pixels, 0, 0, surface.width, surface.height);
  canvas.style.left = area.left + place.x / ratio + 'px';
  canvas.style.top = area.top + place.y / ratio + 'px';
  canvas.style.width = place.width / ratio + 'px';
  canvas.style.height = place.height / ratio + 'px';
}

(function () {
  window.addEventListener('resize', drawPicture);
  // The bar grows when its line wraps.
  if (window.ResizeObserver) new ResizeObserver(drawPicture).observe(byId('bar'));
})();

// The printout the panel shows: its pages' picture addresses and the raw bytes.
var shown = {pages: [], raw: null, rawName: ''};
window.zunPrintout = shown;

function download(url, name) {
  var link = document.createElement('a');
  link.href = url;
  link.download = name;
  document.body.appendChild(link);
  link.click();
  link.remove();
}

// The printout panel closes when the next activity starts.
Module.programStarted = function () {
  if (!byId('printout').hidden) closePrintout();
};

// Screen readers read out each line the game prints, from a live region
// that keeps the latest lines. choices: [page-spoken-lines]
var spokenLines = 20;
Module.consoleLine = function (text) {
  var line = text.replace(/[^ -~]+/g, ' ').trim();
  if (!line) return;
  var spoken = byId('spoken');
  var said = document.createElement('p');
  said.textContent = line;
  spoken.appendChild(said);
  while (spoken.childNodes.length > spokenLines) spoken.removeChild(spoken.firstChild);
};

// What had the keyboard before the panel took it.
var focusBeforePanel = null;

function closePrintout() {
  var panel = byId('printout');
  if (!panel.hidden && inPage(document.activeElement) &&
      document.activeElement.closest('#printout')) {
    var back = focusBeforePanel && document.contains(focusBeforePanel) && !inPage(focusBeforePanel)
                   ? focusBeforePanel : byId('screen');
    back.focus();
  }
  focusBeforePanel = null;
  byId('printout').hidden = true;
  byId('printout').className = '';
  drawPicture();
  byId('printout-pages').textContent = '';
  shown.pages.forEach(function (page) { URL.revokeObjectURL(page.url); });
  shown.pages = [];
  shown.raw = null;
}

// A new printout takes the place of the one shown.
function showPrintout(printout) {
  var holder = byId('printout-pages');
  if (!holder || !window.Blob || !window.URL) return false;
  closePrintout();
  printout.pages.forEach(function (page, index) {
    var url = URL.createObjectURL(new Blob([page.png], {type: 'image/png'}));
    var image = document.createElement('img');
    image.src = url;
    image.width = page.width;
    image.height = page.height;
    image.alt = 'Printed page ' + (index + 1);
    holder.appendChild(image);
    shown.pages.push({url: url, name: page.name, width: page.width, height: page.height});
  });
  shown.raw = printout.raw;
  shown.rawName = printout.rawName;
  byId('printout-raw').hidden = !printout.raw;
  var before = document.activeElement;
  byId('printout').hidden = false;
  drawPicture();
  // The panel takes the keyboard, and gives it back when it closes.
  if (!inPage(before)) focusBeforePanel = before;
  byId('printout').focus();
  // The page's height is known once its picture is.
  holder.querySelectorAll('img').forEach(function (image) {
    image.addEventListener('load', drawPicture);
  });
  return true;
}

// The game is WebAssembly; a browser without it is told so rather than
// shown an error, and so is a page opened as a file, for which a browser
// fetches none of the game's files.
(function () {
  if (location.protocol === 'file:') {
    document.getElementById('notice').textContent =
        'This page must come from a web server, not a file: serve its folder with any web ' +
        'server (python3 -m http.server in it will do) and open that address.';
    return;
  }
  if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
    document.getElementById('notice').textContent =
        'This browser cannot run the game, because it has no WebAssembly.';
    return;
  }
  var game = document.createElement('script');
  game.src = versionedName('zungeo.js');
  document.body.appendChild(game);
  // After a first visit the page starts without the network, from the set
  // its service worker keeps. Browsers have service workers only where the
  // page is a secure context (https, or this computer): elsewhere it loads
  // from the network as ever, and says nothing of it.
  if (zunVersion && window.isSecureContext && navigator.serviceWorker) {
    window.addEventListener('load', function () {
      navigator.serviceWorker.register('sw.js').catch(function () {
        // Refused (storage off, say): the page plays from the network.
      });
    });
  }
})();
