// The teacher's controls: the report of this browser's answer record, made
// by the game's own report code in the running game, with other computers'
// saved records merged into it; the record saved as a file to gather; and
// every name and record cleared from this browser, for a shared computer.

var zunResults = {
  // The report and the records given to it, in the page's memory only.
  folder: '/results-report',
  given: [],    // other computers' records: {name, bytes}
  shown: null,  // the report's address in the frame
  channel: typeof BroadcastChannel === 'function' ? new BroadcastChannel('zun-results') : null,
};
window.zunResults = zunResults;

// The record's file in the play folder and the file that names this
// computer in it, as the game keeps them.
zunResults.recordName = 'answers.csv';
zunResults.computerName = 'zungeo.id';

function resultsById(id) { return document.getElementById(id); }

zunResults.say = function (lines) {
  resultsById('results-notes').textContent = lines.join('\n');
};

zunResults.isOpen = function () { return !resultsById('results').hidden; };

zunResults.place = function () {
  resultsById('results').style.bottom = resultsById('bar').offsetHeight + 'px';
};

zunResults.open = function () {
  var view = resultsById('results');
  view.hidden = false;
  zunResults.place();
  view.focus();
  zunResults.make();
};

zunResults.close = function () {
  resultsById('results').hidden = true;
  resultsById('results-report').removeAttribute('src');
  if (zunResults.shown) URL.revokeObjectURL(zunResults.shown);
  zunResults.shown = null;
};

// The game's code is there to run while the game rests, which is whenever
// the page has its turn, from the start of the game to its end.
// choices: [page-results-in-game]
zunResults.gameRuns = function () {
  return typeof Module !== 'undefined' && typeof Module._zun_web_report === 'function' &&
         !!Module.calledRun && window.zunExitStatus === undefined;
};

zunResults.playPath = function (name) { return Module.playFolder + '/' + name; };

zunResults.exists = function (path) {
  try {
    return Module.FS.analyzePath(path).exists;
  } catch (e) {
    return false;
  }
};

// Makes the report of this browser's record and the records given, and
// shows it with a line for each record that could not be read.
zunResults.make = function () {
  if (!zunResults.gameRuns()) {
    zunResults.say([window.zunExitStatus === undefined
                        ? 'The results can be seen once the game has started.'
                        : 'The game has ended: reload the page to see the results.']);
    return;
  }
  var FS = Module.FS;
  var folder = zunResults.folder;
  var files = [];
  var own = zunResults.playPath(zunResults.recordName);
  if (zunResults.exists(own)) files.push(own);
  zunResults.given.forEach(function (record, index) {
    var path = folder + '/given/' + (index + 1) + '/' + record.name;
    if (!zunResults.exists(path)) {
      FS.mkdirTree(folder + '/given/' + (index + 1));
      FS.writeFile(path, record.bytes);
    }
    files.push(path);
  });
  // What the report says it could not read goes to the game's error lines.
  var said = [];
  var error = console.error;
  console.error = function (text) {
    said.push(String(text));
    return error.apply(console, arguments);
  };
  var status;
  try {
    Module.resultsRequest = {out: folder, files: files};
    status = Module._zun_web_report();
  } catch (e) {
    status = -1;
    said.push('zungeo: the report stopped: ' + e);
  } finally {
    console.error = error;
    Module.resultsRequest = null;
  }
  var lines = said.map(function (line) {
    return line.replace(/^zungeo: /, '').split(folder + '/given/').join('')
               .replace(/(^|[ ,])\d+\//g, '$1');
  });
  var report = folder + '/report.html';
  if (status !== 0 || !zunResults.exists(report)) {
    zunResults.say(lines.length ? lines : ['The report could not be made.']);
    return;
  }
  zunResults.say(lines);
  var html = FS.readFile(report);
  FS.unlink(report);
  if (zunResults.shown) URL.revokeObjectURL(zunResults.shown);
  zunResults.shown = URL.createObjectURL(new Blob([html], {type: 'text/html'}));
  resultsById('results-report').src = zunResults.shown;
};

// Other computers' records, chosen or dropped: a name of plain letters in
// the page's memory, whatever the file was called. choices: [page-results-merge]
zunResults.add = function (files) {
  var reads = Array.prototype.map.call(files, function (file) {
    return file.arrayBuffer().then(function (buffer) {
      var name = String(file.name).replace(/[^A-Za-z0-9._ -]/g, '_').replace(/^\.+/, '')
                     .slice(0, 80) || 'record.csv';
      zunResults.given.push({name: name, bytes: new Uint8Array(buffer)});
    }, function () {
      return file.name + ' could not be read.';
    });
  });
  return Promise.all(reads).then(function (problems) {
    zunResults.make();
    problems = problems.filter(function (line) { return line; });
    if (problems.length) {
      var notes = resultsById('results-notes');
      notes.textContent = (notes.textContent ? notes.textContent + '\n' : '') + problems.join('\n');
    }
  });
};

// The record as a file to gather from every computer, named by the computer.
// choices: [page-results-save]
zunResults.save = function () {
  var FS = Module.FS;
  var own = zunResults.playPath(zunResults.recordName);
  if (!zunResults.exists(own)) {
    zunResults.say(['There are no results on this computer yet.']);
    return;
  }
  var computer = '';
  try {
    computer = FS.readFile(zunResults.playPath(zunResults.computerName), {encoding: 'utf8'})
                   .trim().slice(0, 6).replace(/[^0-9a-f]/g, '');
  } catch (e) {
    computer = '';
  }
  var url = URL.createObjectURL(new Blob([FS.readFile(own)], {type: 'text/csv'}));
  download(url, 'zun-answers' + (computer ? '-' + computer : '') + '.csv');
  setTimeout(function () { URL.revokeObjectURL(url); }, 60000);
};

zunResults.clear = function () {
  if (!window.confirm('Clear this computer\'s results?\n\nThis removes every name, result and ' +
                      'printout that this browser keeps for the game. The color and sound ' +
                      'settings stay.')) {
    return;
  }
  zunWeb.clearStorage(function (error) {
    if (error) {
      zunResults.say(['The results could not be cleared: ' + (error.message || error)]);
      return;
    }
    if (zunResults.channel) zunResults.channel.postMessage('cleared');
    location.reload();
  });
};

// Another tab cleared the storage: this one starts again from it.
Module.storageCleared = function () { location.reload(); };
if (zunResults.channel) {
  zunResults.channel.onmessage = function (event) {
    if (event.data !== 'cleared' || typeof zunWeb === 'undefined') return;
    zunWeb.clearedElsewhere();
  };
}

// The report's frame runs no script of its own; the page gives it the
// page's keys (F2, Esc) and takes the records dropped on it.
zunResults.listen = function (target) {
  target.addEventListener('dragover', function (event) {
    event.preventDefault();
    if (event.dataTransfer) event.dataTransfer.dropEffect = 'copy';
  });
  target.addEventListener('drop', function (event) {
    event.preventDefault();
    if (event.dataTransfer && event.dataTransfer.files.length) zunResults.add(event.dataTransfer.files);
  });
};

(function () {
  zunResults.listen(resultsById('results'));
  var frame = resultsById('results-report');
  frame.addEventListener('load', function () {
    var inside = frame.contentWindow;
    if (!inside || !frame.contentDocument) return;
    inside.addEventListener('keydown', pageKey, true);
    zunResults.listen(frame.contentDocument);
  });
  var buttons = {
    'results-open': zunResults.open,
    'results-add': function () { resultsById('results-files').click(); },
    'results-save': zunResults.save,
    'results-clear': zunResults.clear,
    'results-close': backToGame,
  };
  Object.keys(buttons).forEach(function (id) {
    // The view covers the game: its buttons keep the keyboard in it.
    resultsById(id).addEventListener('click', function () {
      buttons[id]();
      var view = resultsById('results');
      if (!view.hidden && !view.contains(document.activeElement)) view.focus();
    });
  });
  resultsById('results-files').addEventListener('change', function (event) {
    var files = event.currentTarget.files;
    if (files && files.length) zunResults.add(files).then(function () { event.target.value = ''; });
  });
  window.addEventListener('resize', function () {
    if (zunResults.isOpen()) zunResults.place();
  });
})();
