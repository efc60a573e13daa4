// The page side of the PC in a browser: the key queue, the wake-up of a
// resting program, the speaker's audio context and the key script from the
// address. Runs before the program starts.
var zunWeb = {
  keys: [],
  wake: null,
  resized: true,
  audio: null,
  node: null,
  buffer: 0,
  shots: {},
  // Keys the browser would take for itself; the PC has them all.
  ownKeys: /^(Tab|Backspace|Enter|Escape|Arrow|Page|Home|End|Insert|Delete|F[0-9]|Numpad|Space)/,
};

(function () {
  // In node the command line is the program's own.
  if (typeof location === 'undefined') return;
  var params = new URLSearchParams(location.search);
  var script = params.get('keys');
  Module['arguments'] = Module['arguments'] || [];
  if (script !== null) Module['arguments'].push('--keys', '/keys.txt');
  if (params.get('mute') !== null) Module['arguments'].push('--mute');
  Module['preRun'] = Module['preRun'] || [];
  Module['preRun'].push(function () {
    ENV['ZUN_SHOTS'] = '/shots';
    FS.mkdir('/shots');
    if (script !== null) FS.writeFile('/keys.txt', script);
  });
  if (typeof window === 'undefined') return;
  window.zunShots = [];
  window.addEventListener('keydown', function (event) {
    if (event.key === 'F11' || event.key === 'F12') return;  // the browser's own
    var flags = (event.shiftKey ? 1 : 0) | (event.ctrlKey ? 2 : 0) | (event.altKey ? 4 : 0) |
                (event.getModifierState && event.getModifierState('NumLock') ? 8 : 0);
    zunWeb.keys.push({code: event.code, key: event.key, flags: flags});
    if (zunWeb.ownKeys.test(event.code) || event.key.length === 1) event.preventDefault();
    zunWeb.allowSound();
    zunWeb.wakeUp();
  });
  window.addEventListener('pointerdown', function () { zunWeb.allowSound(); });
  window.addEventListener('resize', function () {
    zunWeb.resized = true;
    zunWeb.wakeUp();
  });
})();

// Browsers let sound start only after the player has done something.
zunWeb.allowSound = function () {
  if (zunWeb.audio && zunWeb.audio.state === 'suspended' && zunWeb.sounding) zunWeb.audio.resume();
};

zunWeb.wakeUp = function () {
  if (zunWeb.wake) {
    var wake = zunWeb.wake;
    zunWeb.wake = null;
    wake();
  }
};

// Every shot the program saved, as a data URL the page (or a test) can read.
zunWeb.collectShots = function () {
  if (typeof window === 'undefined') return;
  var names;
  try {
    names = FS.readdir('/shots');
  } catch (e) {
    return;
  }
  names.forEach(function (name) {
    if (name === '.' || name === '..' || zunWeb.shots[name]) return;
    var bytes = FS.readFile('/shots/' + name);
    var text = '';
    for (var i = 0; i < bytes.length; i += 8192) {
      text += String.fromCharCode.apply(null, bytes.subarray(i, i + 8192));
    }
    zunWeb.shots[name] = true;
    window.zunShots.push({name: name, url: 'data:image/png;base64,' + btoa(text)});
  });
};

Module['onExit'] = function (status) {
  zunWeb.collectShots();
  if (typeof window === 'undefined') return;
  window.zunExitStatus = status;
  var notice = document.getElementById('notice');
  if (notice) notice.textContent = 'The game has ended. Reload the page to play again.';
};
