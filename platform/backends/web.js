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
  playFolder: '/player',
  storage: false,  // the play folder is loaded from the page's storage and saved to it
  unsaved: false,
  saving: false,
  saves: 0,  // finished saves, for the page's tests
  // Keys the browser would take for itself; the PC has them all.
  ownKeys: /^(Tab|Backspace|Enter|Escape|Arrow|Page|Home|End|Insert|Delete|F[0-9]|Numpad|Space)/,
};

(function () {
  // In node the command line is the program's own.
  if (typeof location === 'undefined') return;
  var params = new URLSearchParams(location.search);
  var script = params.get('keys');
  Module['arguments'] = Module['arguments'] || [];
  // The player's files live in the page's own storage, kept across loads.
  Module['arguments'].push('--dir', zunWeb.playFolder);
  if (script !== null) Module['arguments'].push('--keys', '/keys.txt');
  if (params.get('mute') !== null) Module['arguments'].push('--mute');
  Module['preRun'] = Module['preRun'] || [];
  Module['preRun'].push(function () {
    ENV['ZUN_SHOTS'] = '/shots';
    FS.mkdir('/shots');
    if (script !== null) FS.writeFile('/keys.txt', script);
    zunWeb.openStorage();
  });
  if (typeof window === 'undefined') return;
  window.zunShots = [];
  window.addEventListener('pagehide', function () { zunWeb.save(); });
  document.addEventListener('visibilitychange', function () {
    if (document.visibilityState === 'hidden') zunWeb.save();
  });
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

// Mounts the page's storage at the play folder and loads it before the
// program starts. Without storage the folder is the page's memory: the game
// plays and says its files will not be kept.
zunWeb.openStorage = function () {
  FS.mkdir(zunWeb.playFolder);
  zunWeb.watchWrites();
  var Storage;
  try {
    Storage = typeof indexedDB === 'undefined' ? undefined : indexedDB;
  } catch (e) {
    Storage = undefined;  // some browsers refuse even the look
  }
  if (!Storage) {
    zunWeb.storageRefused();
    return;
  }
  try {
    FS.mount(IDBFS, {}, zunWeb.playFolder);
  } catch (e) {
    zunWeb.storageRefused();
    return;
  }
  addRunDependency('zun-storage');
  FS.syncfs(true, function (error) {
    if (error) {
      zunWeb.storageRefused();
    } else {
      zunWeb.storage = true;
    }
    removeRunDependency('zun-storage');
  });
};

// Every file written and closed, moved or removed is saved at the browser's
// next turn: a program's end, the driver's results and a page hide all pass
// through here.
zunWeb.watchWrites = function () {
  var watch = function (name, changes) {
    var original = FS[name];
    FS[name] = function () {
      var changed = changes(arguments[0]);
      try {
        return original.apply(FS, arguments);
      } finally {
        if (changed) zunWeb.changed();
      }
    };
  };
  watch('close', function (stream) { return !!stream && (stream.flags & 3) !== 0; });
  watch('rename', function () { return true; });
  watch('unlink', function () { return true; });
  watch('rmdir', function () { return true; });
};

zunWeb.changed = function () {
  if (!zunWeb.storage) return;
  if (!zunWeb.unsaved) setTimeout(zunWeb.save, 0);
  zunWeb.unsaved = true;
};

// One save at a time; changes made meanwhile are saved after it.
zunWeb.save = function () {
  if (!zunWeb.storage || !zunWeb.unsaved || zunWeb.saving) return;
  zunWeb.unsaved = false;
  zunWeb.saving = true;
  FS.syncfs(false, function (error) {
    zunWeb.saving = false;
    if (error) {
      zunWeb.storageRefused();
      return;
    }
    ++zunWeb.saves;
    if (zunWeb.unsaved) zunWeb.save();
  });
};

zunWeb.storageRefused = function () {
  zunWeb.storage = false;
  if (typeof document === 'undefined') return;
  var line = document.getElementById('storage');
  if (!line) return;
  line.textContent = 'This browser keeps no storage for this page, so your names and ' +
                     'results will be lost when you leave it.';
  line.hidden = false;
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
  zunWeb.save();
  window.zunExitStatus = status;
  var notice = document.getElementById('notice');
  if (notice) notice.textContent = 'The game has ended. Reload the page to play again.';
};
