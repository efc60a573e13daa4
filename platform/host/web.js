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
  // The page's folder for the player's files, kept in the page's storage.
  playFolder: Module['playFolder'] || null,
  storage: false,  // the play folder is loaded from the page's storage and saved to it
  unsaved: false,
  saving: false,
  saves: 0,  // finished saves, for the page's tests
  // Files that only grow by whole lines (the driver's results), by path,
  // each with the text this tab and the storage last had in common.
  records: {},
  removed: {},  // the modification time (ms) of each file this tab removed, by path
  merging: false,  // what another tab saved is being copied in: no change to save
  // The storage's mark of its last clear when this tab loaded (null: never
  // cleared), kept under a key no path can be.
  cleared: null,
  clearKey: ['cleared'],
  firstFrameMs: 0,  // on the page's clock, for measuring the load
  // The player's choices in the page: the colour set's name, mute, volume
  // and the largest picture, which is the page's own (null: not chosen).
  // settingsChanged tells the backend to read them.
  settings: {colours: null, mute: null, volume: null, fill: null},
  kept: {},  // what localStorage keeps of them, without this visit's ?mute
  settingsChanged: true,
  colourNames: [],
  // The printouts folder in the page's storage is kept within this many
  // bytes, the oldest files going first.
  printoutBytes: 1 << 20,
  // Keys the browser would take for itself; the PC has them all.
  ownKeys: /^(Tab|Backspace|Enter|Escape|Arrow|Page|Home|End|Insert|Delete|F[0-9]|Numpad|Space)/,
};

(function () {
  // In node the command line is the program's own.
  if (typeof location === 'undefined') return;
  // The headless PC's clock starts at ?clock= (12:00:00 unless given), so
  // that a key script plays exactly as it does natively.
  var params = new URLSearchParams(location.search);
  var clock = params.get('clock');
  // ?headless&taps: the headless PC goes on with the page's own keys (taps,
  // or typed) where its key script ends.
  zunWeb.taps = params.get('taps') !== null && params.get('headless') !== null;
  Module['preRun'] = Module['preRun'] || [];
  Module['preRun'].push(function () {
    ENV['ZUN_SHOTS'] = '/shots';
    if (clock !== null) ENV['ZUN_CLOCK'] = clock;
    FS.mkdir('/shots');
    zunWeb.openStorage();
    zunWeb.loadSettings();
    if (Module['muteThisVisit']) zunWeb.settings.mute = true;  // not kept
  });
  if (typeof window === 'undefined') return;
  window.zunShots = [];
  window.addEventListener('pagehide', function () { zunWeb.save(); });
  document.addEventListener('visibilitychange', function () {
    if (document.visibilityState === 'hidden') zunWeb.save();
  });
  window.addEventListener('keydown', function (event) {
    if (event.key === 'F11' || event.key === 'F12') return;  // the browser's own
    // A key typed into one of the page's controls is the control's, not the game's.
    var target = event.target;
    if (target && target.closest && target.closest('input, select, button, textarea')) return;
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

// What the program waits for, as the run-time says at each change: the
// page's on-screen keys (touch.js) show just those.
zunWeb.expect = function (kind, characters, named) {
  if (typeof zunTouch !== 'undefined') {
    zunTouch.expect({kind: kind, characters: characters, named: named});
  }
};
// With ?taps, key script text (a {shot}, a {wait}) in line with the page's
// keys, for the page's tests; without, nothing (no other PC would take it).
zunWeb.addScript = function (text) {
  if (!zunWeb.taps) return;
  zunWeb.keys.push({script: String(text)});
  zunWeb.wakeUp();
};
// A key from the page itself, as the keyboard would send it.
zunWeb.typeKey = function (code, key, flags) {
  zunWeb.keys.push({code: code, key: key, flags: flags});
  zunWeb.allowSound();
  zunWeb.wakeUp();
};

// The speaker's audio: an AudioWorklet where the page may have one (a secure
// context), else the older ScriptProcessorNode. The worklet's thread cannot
// call into the game, so it asks the page for each block of samples while it
// still holds a block to play; the page fills the block from the speaker
// feed at once and posts it over. Opens the context suspended and gives its
// sample rate, or 0 without one.
zunWeb.openAudio = function (blockSamples) {
  var Context = window.AudioContext || window.webkitAudioContext;
  if (!Context) return 0;
  try {
    zunWeb.audio = new Context();
  } catch (e) {
    return 0;
  }
  zunWeb.buffer = _malloc(blockSamples * 4);
  zunWeb.audio.suspend();
  var audio = zunWeb.audio;
  var fallBack = function () {
    if (zunWeb.audio === audio) zunWeb.connectScriptNode(blockSamples);
  };
  if (!audio.audioWorklet || typeof AudioWorkletNode === 'undefined') {
    fallBack();
  } else {
    var source = '(' + zunWeb.speakerWorklet.toString() + ')();';
    var url = URL.createObjectURL(new Blob([source], {type: 'text/javascript'}));
    audio.audioWorklet.addModule(url).then(function () {
      URL.revokeObjectURL(url);
      if (zunWeb.audio === audio) zunWeb.connectWorklet(blockSamples);
    }, function () {
      URL.revokeObjectURL(url);
      fallBack();
    });
  }
  return audio.sampleRate | 0;
};

// The samples of the speaker feed's next count, from the game's memory.
zunWeb.fillSamples = function (count) {
  _zun_web_fill(zunWeb.buffer, count);
  return HEAPF32.subarray(zunWeb.buffer >> 2, (zunWeb.buffer >> 2) + count);
};

zunWeb.connectWorklet = function (blockSamples) {
  try {
    zunWeb.node = new AudioWorkletNode(zunWeb.audio, 'zun-speaker', {
      numberOfInputs: 0,
      numberOfOutputs: 1,
      outputChannelCount: [1],
      processorOptions: {block: blockSamples},
    });
  } catch (e) {
    zunWeb.connectScriptNode(blockSamples);
    return;
  }
  zunWeb.node.port.onmessage = function () {
    var block = zunWeb.fillSamples(blockSamples).slice();
    zunWeb.node.port.postMessage(block, [block.buffer]);
  };
  zunWeb.node.connect(zunWeb.audio.destination);
};

zunWeb.connectScriptNode = function (blockSamples) {
  zunWeb.node = zunWeb.audio.createScriptProcessor(blockSamples, 0, 1);
  zunWeb.node.onaudioprocess = function (event) {
    var out = event.outputBuffer.getChannelData(0);
    out.set(zunWeb.fillSamples(out.length));
  };
  zunWeb.node.connect(zunWeb.audio.destination);
};

// Starts or rests the audio. A worklet drops the blocks it held from before
// a rest, so that the next note waits for no stale silence.
zunWeb.runAudio = function (run) {
  zunWeb.sounding = !!run;
  if (!zunWeb.audio) return;
  if (run) {
    if (zunWeb.node && zunWeb.node.port) zunWeb.node.port.postMessage('flush');
    zunWeb.audio.resume();
  } else {
    zunWeb.audio.suspend();
  }
};

// The worklet's own script, run in the audio thread's scope: it plays the
// blocks the page sent, silence when none has come, and keeps between one
// and two blocks held or asked for.
zunWeb.speakerWorklet = function () {
  class ZunSpeaker extends AudioWorkletProcessor {
    constructor(options) {
      super();
      this.block = options.processorOptions.block;
      this.blocks = [];
      this.offset = 0;  // into the first block
      this.held = 0;    // samples held, not yet played
      this.asked = 0;   // samples asked for, not yet come
      this.port.onmessage = (event) => {
        if (event.data === 'flush') {
          this.blocks = [];
          this.offset = 0;
          this.held = 0;
          return;
        }
        this.asked = Math.max(0, this.asked - event.data.length);
        this.held += event.data.length;
        this.blocks.push(event.data);
      };
    }
    process(inputs, outputs) {
      const out = outputs[0][0];
      let done = 0;
      while (done < out.length && this.blocks.length) {
        const first = this.blocks[0];
        const count = Math.min(out.length - done, first.length - this.offset);
        out.set(first.subarray(this.offset, this.offset + count), done);
        done += count;
        this.offset += count;
        this.held -= count;
        if (this.offset === first.length) {
          this.blocks.shift();
          this.offset = 0;
        }
      }
      out.fill(0, done);
      while (this.held + this.asked <= this.block) {
        this.asked += this.block;
        this.port.postMessage(this.block);
      }
      return true;
    }
  }
  registerProcessor('zun-speaker', ZunSpeaker);
};

// Mounts the page's storage at the play folder and loads it before the
// program starts. Without storage the folder is the page's memory: the game
// plays and says its files will not be kept.
zunWeb.openStorage = function () {
  if (!zunWeb.playFolder) {
    zunWeb.storageRefused();
    return;
  }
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
  zunWeb.load(function (error) {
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
  var removes = function (path) {
    try {
      var resolved = PATH_FS.resolve(path);
      zunWeb.removed[resolved] = FS.stat(resolved).mtime.getTime();
    } catch (e) {
      // Nothing there to remove.
    }
    return true;
  };
  watch('close', function (stream) { return !!stream && (stream.flags & 3) !== 0; });
  watch('rename', removes);
  watch('unlink', removes);
  watch('rmdir', removes);
};

zunWeb.changed = function () {
  if (!zunWeb.storage || zunWeb.merging) return;
  if (!zunWeb.unsaved) setTimeout(zunWeb.save, 0);
  zunWeb.unsaved = true;
};

// One save at a time; changes made meanwhile are saved after it.
zunWeb.save = function () {
  if (!zunWeb.storage || !zunWeb.unsaved || zunWeb.saving) return;
  zunWeb.unsaved = false;
  zunWeb.saving = true;
  zunWeb.push(function (error) {
    zunWeb.saving = false;
    if (error) {
      zunWeb.storageRefused();
      return;
    }
    ++zunWeb.saves;
    if (zunWeb.unsaved) zunWeb.save();
  });
};

// The play folder's store in the page's storage (the one IDBFS keeps for
// the mount: entries {timestamp, mode, contents} by path), in one
// transaction. IndexedDB never lets a tab's transaction overlap another
// tab's that writes the store, so a save reads, merges and writes with no
// other save in between, and a load never sees half of one.
zunWeb.transact = function (mode, work, done) {
  var finished = false;
  var finish = function (error) {
    if (finished) return;
    finished = true;
    done(error);
  };
  IDBFS.getDB(zunWeb.playFolder, function (error, db) {
    if (error) return finish(error);
    var transaction;
    try {
      transaction = db.transaction([IDBFS.DB_STORE_NAME], mode);
    } catch (e) {
      return finish(e);
    }
    transaction.oncomplete = function () { finish(null); };
    // A failed request aborts the transaction: nothing of it is written.
    transaction.onerror = transaction.onabort = function (event) {
      finish((event && event.target.error) || transaction.error ||
             new Error('the page\'s storage stopped'));
    };
    // Every step runs guarded: a failing one ends the transaction unwritten.
    var step = function (run) {
      return function (event) {
        try {
          run(event);
        } catch (e) {
          finish(e);
          try {
            transaction.abort();
          } catch (ignored) {
            // Already ended.
          }
        }
      };
    };
    step(function () { work(transaction.objectStore(IDBFS.DB_STORE_NAME), step); })();
  });
};

// Copies what the storage holds into the play folder, folders first.
zunWeb.load = function (done) {
  zunWeb.transact('readonly', function (store, step) {
    store.get(zunWeb.clearKey).onsuccess = step(function (got) {
      zunWeb.cleared = zunWeb.clearMark(got.target.result);
    });
    store.openCursor().onsuccess = step(function (event) {
      var cursor = event.target.result;
      if (!cursor) return;
      if (typeof cursor.primaryKey === 'string') zunWeb.copyIn(cursor.primaryKey, cursor.value);
      cursor.continue();
    });
  }, done);
};

zunWeb.clearMark = function (entry) {
  return entry && typeof entry.cleared === 'string' ? entry.cleared : null;
};

// Removes the play folder's every file from the page's storage and marks it
// cleared, in one transaction; this tab saves nothing after it, and a tab
// that loaded before it saves nothing it had (push), so that no name or
// record comes back from a tab's memory. choices: [page-clear-results]
zunWeb.clearStorage = function (done) {
  if (!zunWeb.storage) return done(null);
  zunWeb.storage = false;
  var mark = Date.now() + '-' + Math.random().toString(36).slice(2);
  zunWeb.transact('readwrite', function (store, step) {
    store.openCursor().onsuccess = step(function (event) {
      var cursor = event.target.result;
      if (cursor) {
        cursor.delete();
        cursor.continue();
        return;
      }
      store.put({cleared: mark}, zunWeb.clearKey);
    });
  }, function (error) {
    if (error) zunWeb.storage = true;  // nothing was removed: this tab saves on
    done(error);
  });
};

// Another tab cleared the storage since this one loaded: this tab saves no
// more, and the page is told so (it starts again from the storage).
zunWeb.clearedElsewhere = function () {
  zunWeb.storage = false;
  if (Module['storageCleared']) Module['storageCleared']();
};

zunWeb.copyIn = function (path, entry) {
  FS.mkdirTree(PATH.dirname(path));
  IDBFS.storeLocalEntry(path, entry, function (error) {
    if (error) throw error;
  });
};

// Saves the play folder without undoing what another tab of the page saved
// since this one loaded: a record gets this tab's new lines after the stored
// ones; files in the folder's subfolders (the printouts) that another tab
// saved are copied in, and kept, unless this tab removed them; the files at
// the top of the folder (the programs' hand-off) are this tab's, as a set,
// so the names a reload during an activity resumes with are the ones of the
// tab that was in it. Nothing is saved once another tab has cleared the
// storage since this one loaded.
zunWeb.push = function (done) {
  var cleared = false;
  var merge = function (store, step) {
    var stored = {};  // modification time by path
    store.index('timestamp').openKeyCursor().onsuccess = step(function (event) {
      var cursor = event.target.result;
      if (cursor) {
        stored[cursor.primaryKey] = cursor.key.getTime();
        cursor.continue();
        return;
      }
      var local = {};
      IDBFS.getLocalSet({mountpoint: zunWeb.playFolder}, function (error, set) {
        if (error) throw error;
        local = set.entries;
      });
      Object.keys(zunWeb.records).forEach(function (path) {
        store.get(path).onsuccess = step(function (got) {
          zunWeb.mergeRecord(store, path, got.target.result);
        });
      });
      Object.keys(local).forEach(function (path) {
        if (path in zunWeb.records || stored[path] === local[path].timestamp.getTime()) return;
        IDBFS.loadLocalEntry(path, function (error, entry) {
          if (!error) store.put(entry, path);  // gone meanwhile: the next save removes it
        });
      });
      Object.keys(stored).forEach(function (path) {
        if (path in zunWeb.records || path in local) return;
        if (zunWeb.removed[path] === stored[path]) {
          store.delete(path);
          return;
        }
        store.get(path).onsuccess = step(function (got) {
          var entry = got.target.result;
          if (!entry || FS.analyzePath(path).exists) return;
          if (FS.isFile(entry.mode) && PATH.dirname(path) === zunWeb.playFolder) {
            store.delete(path);
            return;
          }
          zunWeb.merging = true;
          try {
            zunWeb.copyIn(path, entry);
          } finally {
            zunWeb.merging = false;
          }
        });
      });
    });
  };
  zunWeb.transact('readwrite', function (store, step) {
    store.get(zunWeb.clearKey).onsuccess = step(function (got) {
      cleared = zunWeb.clearMark(got.target.result) !== zunWeb.cleared;
      if (!cleared) merge(store, step);
    });
  }, function (error) {
    if (!error && cleared) zunWeb.clearedElsewhere();
    done(error);
  });
};

// A record's stored lines with this tab's new ones after them, in this
// tab's play folder and in the storage.
zunWeb.mergeRecord = function (store, path, entry) {
  var stored = entry && FS.isFile(entry.mode) ? zunWeb.bytesToText(entry.contents) : null;
  var local = zunWeb.readText(path);
  var merged = zunWeb.mergeLines(zunWeb.records[path], local, stored);
  if (merged === null) return;
  zunWeb.records[path] = merged;
  if (merged !== local) {
    zunWeb.merging = true;
    try {
      FS.writeFile(path, zunWeb.textToBytes(merged));
    } finally {
      zunWeb.merging = false;
    }
  }
  if (merged === stored) return;
  IDBFS.loadLocalEntry(path, function (error, saved) {
    if (error) throw error;
    store.put(saved, path);
  });
};

// The lines this tab added to a record since `base` (what it had in common
// with the storage), counted so that two equal lines stay two, after the
// stored text: the header line once, and a line end before each added
// line. Null when neither has the record.
zunWeb.mergeLines = function (base, local, stored) {
  if (local === null || stored === null) return local === null ? stored : local;
  // What this tab has is stored already, whatever it last knew of the storage
  // (choices: [record-stored-already]): a line of its own is never added twice.
  if (stored.startsWith(local)) return stored;
  var lines = function (text) {
    var all = text.split('\n');
    if (all[all.length - 1] === '') all.pop();
    return all;
  };
  var had = {};
  lines(base).forEach(function (line) { had[line] = (had[line] || 0) + 1; });
  var added = lines(local).filter(function (line) {
    if (!had[line]) return true;
    --had[line];
    return false;
  });
  // A record this tab began has its own header first, which the stored one has already.
  if (lines(base).length === 0 && added.length && added[0] === lines(stored)[0]) added.shift();
  var merged = stored;
  added.forEach(function (line) {
    if (merged !== '' && merged[merged.length - 1] !== '\n') merged += '\n';
    merged += line + '\n';
  });
  return merged;
};

// The driver's records, by name in the play folder; what the tab has of one
// now is what it loaded.
zunWeb.keepRecord = function (name) {
  var path = PATH_FS.resolve(name);
  zunWeb.records[path] = zunWeb.readText(path) || '';
};

// A file's bytes as a string of char codes 0-255 (the programs' own bytes,
// never decoded) and back; null for no file.
zunWeb.readText = function (path) {
  try {
    return zunWeb.bytesToText(FS.readFile(path));
  } catch (e) {
    return null;
  }
};

zunWeb.bytesToText = function (bytes) {
  bytes = bytes instanceof Uint8Array ? bytes : new Uint8Array(bytes);
  var text = '';
  for (var i = 0; i < bytes.length; i += 8192) {
    text += String.fromCharCode.apply(null, bytes.subarray(i, i + 8192));
  }
  return text;
};

zunWeb.textToBytes = function (text) {
  var bytes = new Uint8Array(text.length);
  for (var i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i);
  return bytes;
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
    var text = zunWeb.bytesToText(FS.readFile('/shots/' + name));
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
  if (Module['gameEnded']) Module['gameEnded'](status);
};

// The player's choices from localStorage, each checked; a browser that
// refuses localStorage keeps them for this visit only.
zunWeb.settingsKey = 'zun-settings';
zunWeb.loadSettings = function () {
  var kept = null;
  try {
    kept = JSON.parse(window.localStorage.getItem(zunWeb.settingsKey) || 'null');
  } catch (e) {
    kept = null;
  }
  if (!kept || typeof kept !== 'object') return;
  if (typeof kept.colours === 'string' && kept.colours.length < 32)
    zunWeb.kept.colours = zunWeb.settings.colours = kept.colours;
  if (typeof kept.mute === 'boolean') zunWeb.kept.mute = zunWeb.settings.mute = kept.mute;
  if (Number.isInteger(kept.volume) && kept.volume >= 0 && kept.volume <= 100)
    zunWeb.kept.volume = zunWeb.settings.volume = kept.volume;
  if (typeof kept.fill === 'boolean') zunWeb.kept.fill = zunWeb.settings.fill = kept.fill;
};

// Takes effect at the program's next look (it is woken for it) and is kept.
zunWeb.changeSetting = function (name, value) {
  zunWeb.settings[name] = value;
  zunWeb.kept[name] = value;
  zunWeb.settingsChanged = true;
  try {
    window.localStorage.setItem(zunWeb.settingsKey, JSON.stringify(zunWeb.kept));
  } catch (e) {
    // Refused: the choice holds for this visit.
  }
  zunWeb.wakeUp();
};

// The backend's colour sets and what it now uses, for the page's controls.
zunWeb.offerSettings = function (names, colours, mute, volume) {
  zunWeb.colourNames = names;
  if (Module['showSettings']) Module['showSettings'](names, {colours: colours, mute: mute, volume: volume});
};

// A canvas as a PNG file's bytes, by the browser's own encoder: toDataURL,
// which unlike toBlob has them before the program goes on; null when the
// browser gives no PNG.
zunWeb.canvasPng = function (canvas) {
  var url = canvas.toDataURL('image/png');
  var prefix = 'data:image/png;base64,';
  if (url.indexOf(prefix) !== 0) return null;
  return zunWeb.textToBytes(atob(url.substring(prefix.length)));
};

// The same written as a file; its bytes, or null.
zunWeb.writeCanvasPng = function (canvas, path) {
  var bytes = zunWeb.canvasPng(canvas);
  if (bytes) FS.writeFile(path, bytes);
  return bytes;
};

// Pixels (0xAARRGGBB words, `stride` of them from one row's start to the
// next; opaque unless withAlpha) as a PNG file's bytes, by the browser's
// encoder; null when there is no page to encode it.
zunWeb.encodePng = function (pixels, width, height, stride, withAlpha) {
  if (typeof document === 'undefined') return null;
  try {
    var canvas = document.createElement('canvas');
    canvas.width = width;
    canvas.height = height;
    var context = canvas.getContext('2d');
    var image = context.createImageData(width, height);
    for (var y = 0; y < height; ++y) {
      for (var x = 0; x < width; ++x) {
        var pixel = pixels[y * stride + x], i = 4 * (y * width + x);
        image.data[i] = pixel >>> 16 & 255;
        image.data[i + 1] = pixel >>> 8 & 255;
        image.data[i + 2] = pixel & 255;
        image.data[i + 3] = withAlpha ? pixel >>> 24 : 255;
      }
    }
    context.putImageData(image, 0, 0);
    return zunWeb.canvasPng(canvas);
  } catch (e) {
    return null;
  }
};

// The PC's pixels (0xRRGGBB words, row by row) as a PNG file, for the
// screenshots; false when there is no page to encode it or it cannot be
// written.
zunWeb.writePng = function (path, pixels, width, height) {
  var bytes = zunWeb.encodePng(pixels, width, height, width, false);
  if (!bytes) return false;
  try {
    FS.writeFile(path, bytes);
    return true;
  } catch (e) {
    return false;
  }
};

// Puts a printout on paper in the page: each page drawn on a canvas as the
// native page maker draws it, written beside the raw file as base.png,
// base-2.png ..., and handed to the page's Module.showPrintout with the raw
// file's bytes. False when there is no page to show it or a page cannot be
// made, so the printout is never claimed when the player did not get it.
zunWeb.printPages = function (p) {
  if (typeof document === 'undefined' || !Module['showPrintout']) return false;
  var pages = [];
  try {
    var scale = p.dotsPerInch;
    var radius = p.diameter * scale / 2;
    var ink = p.ink.map(function (v) { return Math.round(v * 255); });
    for (var page = 0; page < p.pageCount; ++page) {
      var canvas = document.createElement('canvas');
      canvas.width = p.width;
      canvas.height = p.height;
      var context = canvas.getContext('2d');
      context.fillStyle = '#fff';
      context.fillRect(0, 0, p.width, p.height);
      context.fillStyle = 'rgb(' + ink.join(',') + ')';
      context.beginPath();
      for (var i = 0; i < p.dots.length; i += 3) {
        if (p.dots[i] !== page) continue;
        var x = p.dots[i + 1] * scale, y = p.dots[i + 2] * scale;
        context.moveTo(x + radius, y);
        context.arc(x, y, radius, 0, 2 * Math.PI);
      }
      context.fill();
      var path = page === 0 ? p.base + '.png' : p.base + '-' + (page + 1) + '.png';
      var bytes = zunWeb.writeCanvasPng(canvas, path);
      if (!bytes) return false;
      pages.push({path: path, png: bytes, width: p.width, height: p.height});
    }
  } catch (e) {
    console.error('zun: the printed page could not be drawn: ' + e);
    return false;
  }
  var raw = null;
  try {
    if (p.raw) raw = FS.readFile(p.raw);
  } catch (e) {
    raw = null;
  }
  var keep = pages.map(function (page) { return PATH_FS.resolve(page.path); });
  if (p.raw) keep.push(PATH_FS.resolve(p.raw));
  zunWeb.prunePrintouts(PATH.dirname(p.base), keep);
  var name = function (path) { return PATH.basename(path).replace(/\.[a-z]+$/, ''); };
  return Module['showPrintout']({
    name: name(p.base),
    pages: pages.map(function (page) {
      return {name: name(page.path), png: page.png, width: page.width, height: page.height};
    }),
    raw: raw,
    rawName: raw ? name(p.raw) : '',
  }) !== false;
};

// Keeps a folder within zunWeb.printoutBytes: the player sees a printout in
// the page when it is made, so old ones need not fill the page's storage.
// The files in keep stay.
zunWeb.prunePrintouts = function (folder, keep) {
  var files = [];
  var total = 0;
  try {
    FS.readdir(folder).forEach(function (entry) {
      var path = folder + '/' + entry;
      var info = FS.stat(path);
      if (!FS.isFile(info.mode)) return;
      total += info.size;
      if (keep.indexOf(PATH_FS.resolve(path)) < 0) files.push({path: path, size: info.size, time: info.mtime.getTime()});
    });
  } catch (e) {
    return;
  }
  files.sort(function (a, b) { return a.time - b.time || (a.path < b.path ? -1 : 1); });
  for (var i = 0; i < files.length && total > zunWeb.printoutBytes; ++i) {
    try {
      FS.unlink(files[i].path);
      total -= files[i].size;
    } catch (e) {
      return;
    }
  }
};
