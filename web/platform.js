// The page in a school's learning platform (SCORM 1.2): started from one,
// it finds the platform's API in a window above it or in the one that
// opened it, offers the learner's name the platform knows, and reports each
// round the driver recorded: its score, and each answer as an interaction.
// Started from anywhere else it does nothing and says nothing. A platform
// that refuses a value costs one line in the console; the game plays on.
(function () {
  // How many windows up the API may be, as platforms nest their frames.
  var windowsUp = 7;
  // SCORM 1.2's lengths and words.
  var identifierLength = 255;
  var responseLength = 255;
  var finishedStatuses = ['completed', 'passed', 'failed'];

  var session = {api: null, finished: false, said: false, interactions: 0, completed: false};

  function say(line) {
    if (session.said) return;
    session.said = true;
    console.warn('zun: ' + line);
  }

  // The API in this window or one above it, or null; a window of another
  // site refuses the look, which is no API.
  function apiAbove(win) {
    for (var up = 0; win && up <= windowsUp; ++up) {
      try {
        if (win.API && typeof win.API.LMSInitialize === 'function') return win.API;
      } catch (e) {
        // Another site's window.
      }
      var parent;
      try {
        parent = win.parent;
      } catch (e) {
        return null;
      }
      if (!parent || parent === win) return null;
      win = parent;
    }
    return null;
  }

  function findApi() {
    var api = apiAbove(window);
    if (!api) {
      var opener = null;
      try {
        opener = window.opener;
      } catch (e) {
        opener = null;
      }
      if (opener) api = apiAbove(opener);
    }
    return api;
  }

  // A page in a frame or opened by another page may be in a platform;
  // a page on its own is not, and stays quiet. choices: [platform-quiet]
  function mayBeInPlatform() {
    try {
      return window.parent !== window || !!window.opener;
    } catch (e) {
      return true;
    }
  }

  // The platform's error after a call: 0 for none, or its number and words.
  function lastError() {
    try {
      var code = parseInt(String(session.api.LMSGetLastError()), 10);
      if (!code) return {code: 0, words: ''};
      var words = '';
      try {
        words = String(session.api.LMSGetErrorString(String(code)) || '');
      } catch (e) {
        words = '';
      }
      return {code: code, words: words};
    } catch (e) {
      return {code: -1, words: String(e.message || e)};
    }
  }

  // Calls the API; true when the platform took it. The first refusal is said.
  function call(name, what, args) {
    if (!session.api || session.finished) return false;
    var answer;
    try {
      answer = session.api[name].apply(session.api, args);
    } catch (e) {
      say('the learning platform failed at ' + what + ': ' + String(e.message || e) +
          '; the game plays on');
      return false;
    }
    var error = lastError();
    if (String(answer) === 'true' && error.code === 0) return true;
    say('the learning platform refused ' + what +
        (error.code ? ' (error ' + error.code + (error.words ? ': ' + error.words : '') + ')' : '') +
        '; the game plays on');
    return false;
  }

  function setValue(element, value) {
    return call('LMSSetValue', element + ' = "' + value + '"', [element, String(value)]);
  }

  // A value the platform has, or '' when it has none or refuses it.
  function getValue(element) {
    try {
      var value = session.api.LMSGetValue(element);
      return lastError().code === 0 && value !== null && value !== undefined ? String(value) : '';
    } catch (e) {
      return '';
    }
  }

  // One line of a record: its fields, quoted ones unquoted.
  function csvFields(line) {
    var fields = [];
    var field = '';
    var quoted = false;
    for (var i = 0; i < line.length; ++i) {
      var c = line[i];
      if (quoted) {
        if (c !== '"') {
          field += c;
        } else if (line[i + 1] === '"') {
          field += '"';
          ++i;
        } else {
          quoted = false;
        }
      } else if (c === '"' && field === '') {
        quoted = true;
      } else if (c === ',') {
        fields.push(field);
        field = '';
      } else {
        field += c;
      }
    }
    fields.push(field);
    return fields;
  }

  // A record's text (its header line first) as rows by column name.
  function csvRows(text) {
    var lines = String(text || '').split('\n').map(function (line) {
      return line.replace(/\r$/, '');
    }).filter(function (line) { return line !== ''; });
    if (!lines.length) return [];
    var names = csvFields(lines[0]);
    return lines.slice(1).map(function (line) {
      var row = {};
      csvFields(line).forEach(function (value, i) {
        if (i < names.length) row[names[i]] = value;
      });
      return row;
    });
  }

  // An interaction's id: the activity, its mode and the item, in letters,
  // digits and dashes, so that the same question asked again has the same
  // id. choices: [platform-interaction-id]
  function interactionId(row) {
    var parts = [row.activity, row.mode, row.item].map(function (part) {
      return String(part || '').replace(/[^A-Za-z0-9]+/g, '-').replace(/^-+|-+$/g, '');
    }).filter(function (part) { return part !== ''; });
    return (parts.join('_') || 'answer').substring(0, identifierLength);
  }

  function roundRecorded(answers, result) {
    if (!session.api || session.finished) return;
    csvRows(answers).forEach(function (row) {
      var n = 'cmi.interactions.' + session.interactions + '.';
      ++session.interactions;
      setValue(n + 'id', interactionId(row));
      // The record keeps the answer as words. choices: [platform-fill-in]
      setValue(n + 'type', 'fill-in');
      setValue(n + 'student_response', String(row.answer || '').substring(0, responseLength));
      if (row.right === 'right' || row.right === 'wrong')
        setValue(n + 'result', row.right === 'right' ? 'correct' : 'wrong');
    });
    // An activity without numbers (one that asks nothing) has no score.
    csvRows(result).forEach(function (row) {
      var right = Number(row.right), asked = Number(row.asked);
      if (/^\d+$/.test(row.right || '') && /^\d+$/.test(row.asked || '') && asked > 0) {
        setValue('cmi.core.score.min', '0');
        setValue('cmi.core.score.max', '100');
        setValue('cmi.core.score.raw', String(Math.min(100, Math.round(100 * right / asked))));
      }
      // choices: [platform-lesson-status]
      if (!session.completed) session.completed = setValue('cmi.core.lesson_status', 'completed');
    });
    call('LMSCommit', 'the commit', ['']);
  }

  // choices: [platform-finish-once]
  function finish() {
    if (!session.api || session.finished) return;
    call('LMSFinish', 'the finish', ['']);
    session.finished = true;
  }

  // The platform's name for the learner ("Last, First") as the child would
  // type it, beside the game's own question. choices: [platform-name-hint]
  function offerName(name) {
    var comma = name.indexOf(',');
    var shown = (comma < 0 ? name : name.substring(comma + 1) + ' ' + name.substring(0, comma))
                    .replace(/\s+/g, ' ').trim();
    var notice = document.getElementById('notice');
    if (!shown || !notice) return;
    var hint = document.createElement('p');
    hint.id = 'learner';
    hint.textContent = 'Your school knows you as ' + shown + ': type that name when Zun asks.';
    notice.parentNode.insertBefore(hint, notice.nextSibling);
  }

  function start() {
    var api = findApi();
    if (!api) {
      if (mayBeInPlatform()) say('no learning platform was found above this page; the game plays on');
      return;
    }
    session.api = api;
    if (!call('LMSInitialize', 'the start', [''])) {
      session.api = null;
      return;
    }
    var count = parseInt(getValue('cmi.interactions._count'), 10);
    session.interactions = count > 0 ? count : 0;
    var status = getValue('cmi.core.lesson_status');
    session.completed = status === 'completed' || status === 'passed';
    if (finishedStatuses.indexOf(status) < 0) setValue('cmi.core.lesson_status', 'incomplete');
    offerName(getValue('cmi.core.student_name'));
    window.addEventListener('pagehide', finish);
    window.addEventListener('beforeunload', finish);
  }

  if (typeof Module !== 'undefined') {
    Module.roundRecorded = roundRecorded;
    Module.gameEnded = finish;
  }
  start();
})();
