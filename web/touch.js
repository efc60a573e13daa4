// Large on-screen keys for a tablet or a whiteboard: at every wait the game
// says what it takes (zunWeb.expect), and these show just those keys below
// the picture. A tap types exactly the key a keyboard would, through the
// page's own key queue. A typed answer may come from the device's own
// keyboard too. choices: [touch-keys-shown] [touch-device-keyboard]
var zunTouch = (function () {
  var letterRows = ['qwertyuiop', 'asdfghjkl', 'zxcvbnm'];
  // The named keys as the run-time names them: the page's key code and label.
  var named = {
    enter: {code: 'Enter', key: 'Enter', label: 'Enter \u21b5'},
    esc: {code: 'Escape', key: 'Escape', label: 'Esc'},
    bs: {code: 'Backspace', key: 'Backspace', label: '\u2190 Back'},
    space: {code: 'Space', key: ' ', label: 'Space'},
    up: {code: 'ArrowUp', key: 'ArrowUp', label: '\u2191'},
    down: {code: 'ArrowDown', key: 'ArrowDown', label: '\u2193'},
  };
  var shown = false;
  var expected = {kind: 'none', characters: '', named: ''};
  var drawn = null;  // what the keys on the page show now, as text
  var waits = 0;  // declarations so far; the keys show the one numbered holder.dataset.wait
  var holder = null;
  var pending = false;  // a draw is asked for the browser's next frame
  // The last row, kept from wait to wait with the field that opens the
  // device's keyboard, which would close if the field left the page.
  var lastRow = null;
  var device = null;

  function press(code, key) {
    // An upper-case letter is typed with Shift, as on a keyboard.
    var shift = key.length === 1 && key >= 'A' && key <= 'Z' ? 1 : 0;
    if (typeof zunWeb !== 'undefined') zunWeb.typeKey(code, key, shift);
  }

  function button(label, code, key, wide) {
    var b = document.createElement('button');
    b.type = 'button';
    b.tabIndex = -1;  // never the keyboard's: keys typed go on to the game
    b.textContent = label;
    b.dataset.key = key;
    if (wide) b.className = 'wide';
    b.addEventListener('pointerdown', function (event) { event.preventDefault(); });
    b.addEventListener('click', function () { press(code, key); });
    return b;
  }

  function row(buttons, big) {
    var r = document.createElement('div');
    r.className = big ? 'touch-row big' : 'touch-row';
    buttons.forEach(function (b) { r.appendChild(b); });
    return r;
  }

  // The character a key types: lower case where the wait takes it (answers
  // are checked in either case), else as given.
  function characterKeys(characters) {
    var keys = [];
    for (var i = 0; i < characters.length; ++i) {
      var c = characters[i];
      var lower = c.toLowerCase();
      if (c !== lower && characters.indexOf(lower) >= 0) continue;
      var upper = c.toUpperCase();
      if (c !== upper && keys.indexOf(upper) >= 0) keys.splice(keys.indexOf(upper), 1);
      if (keys.indexOf(c) < 0) keys.push(c);
    }
    return keys;
  }

  function labelOf(c) { return c === ' ' ? 'Space' : c.toUpperCase(); }

  function layout() {
    var rows = [];
    var keys = characterKeys(expected.characters);
    var letters = keys.filter(function (c) { return /[a-z]/i.test(c); });
    var others = keys.filter(function (c) { return !/[a-z]/i.test(c); });
    var big = keys.length <= 6;  // a few answers: big buttons of their own
    if (big && keys.length) {
      rows.push(row(keys.map(function (c) { return button(labelOf(c), '', c); }), true));
    } else if (keys.length) {
      var digits = others.filter(function (c) { return /[0-9]/.test(c); });
      var marks = others.filter(function (c) { return !/[0-9]/.test(c); });
      if (digits.length) rows.push(row(digits.map(function (c) { return button(c, '', c); })));
      letterRows.forEach(function (line) {
        var inRow = [];
        for (var i = 0; i < line.length; ++i) {
          var lower = line[i], upper = lower.toUpperCase();
          var c = letters.indexOf(lower) >= 0 ? lower : letters.indexOf(upper) >= 0 ? upper : null;
          if (c) inRow.push(button(upper, '', c));
        }
        if (inRow.length) rows.push(row(inRow));
      });
      if (marks.length) {
        rows.push(row(marks.map(function (c) { return button(labelOf(c), '', c, c === ' '); })));
      }
    }
    var names = expected.named ? expected.named.split(' ') : [];
    var namedKeys = names.filter(function (name) { return named[name]; }).map(function (name) {
      var k = named[name];
      return button(k.label, k.code, k.key, true);
    });
    return {rows: rows, named: namedKeys, bigNamed: !keys.length || big,
            keyboard: expected.kind === 'typing' && !big && keys.length > 0,
            digits: keys.length > 0 && keys.every(function (c) { return /[0-9]/.test(c); })};
  }

  // The device's own keyboard types into a field that keeps nothing: each
  // character it types goes on as that key, and Enter, Backspace, Esc and
  // the other keys the PC has go on as themselves, so the game gets exactly
  // the keys a keyboard would give it.
  function makeDevice() {
    var field = document.createElement('input');
    field.type = 'text';
    field.id = 'touch-device';
    field.tabIndex = -1;
    field.placeholder = '\u2328 Keyboard';
    field.setAttribute('aria-label', 'Type with this device\'s keyboard');
    ['autocomplete', 'autocorrect', 'autocapitalize'].forEach(function (name) {
      field.setAttribute(name, 'off');
    });
    field.spellcheck = false;
    field.setAttribute('enterkeyhint', 'enter');
    var composing = false;
    function typeWhatCame() {
      var text = field.value;
      field.value = '';
      for (var i = 0; i < text.length; ++i) press('', text[i]);
    }
    field.addEventListener('compositionstart', function () { composing = true; });
    field.addEventListener('compositionend', function () {
      composing = false;
      typeWhatCame();
    });
    field.addEventListener('input', function () { if (!composing) typeWhatCame(); });
    field.addEventListener('keydown', function (event) {
      if (composing || event.isComposing || event.key.length === 1 || event.code === 'Tab') return;
      if (typeof zunWeb === 'undefined' || !zunWeb.ownKeys.test(event.code)) return;
      event.preventDefault();
      var flags = (event.shiftKey ? 1 : 0) | (event.ctrlKey ? 2 : 0) | (event.altKey ? 4 : 0);
      zunWeb.typeKey(event.code, event.key, flags);
    });
    // A keyboard without Backspace's own key event still deletes.
    field.addEventListener('beforeinput', function (event) {
      if (event.inputType !== 'deleteContentBackward' || field.value) return;
      event.preventDefault();
      press('Backspace', 'Backspace');
    });
    return field;
  }

  function draw() {
    if (!holder) return;
    holder.dataset.wait = String(waits);
    var now = shown ? JSON.stringify(expected) : '';
    if (now === drawn) return;
    drawn = now;
    while (holder.firstChild !== lastRow) holder.removeChild(holder.firstChild);
    [].slice.call(lastRow.querySelectorAll('button')).forEach(function (b) { lastRow.removeChild(b); });
    holder.dataset.kind = expected.kind;
    var keys = shown ? layout() : {rows: [], named: [], keyboard: false};
    keys.rows.forEach(function (r) { holder.insertBefore(r, lastRow); });
    keys.named.forEach(function (b) { lastRow.insertBefore(b, device); });
    lastRow.className = keys.bigNamed ? 'touch-row big' : 'touch-row';
    var typing = document.activeElement === device;
    // Between two waits the device's keyboard stays open; a wait for other
    // keys closes it, so that it covers none of them.
    if (typing && expected.kind !== 'typing' && expected.kind !== 'none') {
      device.blur();
      typing = false;
    }
    device.hidden = !keys.keyboard && !typing;
    if (keys.keyboard) device.inputMode = keys.digits ? 'numeric' : 'text';
    lastRow.hidden = !keys.named.length && device.hidden;
  }

  // The keys take their place once the player plays by touch or pointer;
  // the picture then goes above them (the game measures the bar).
  function show() {
    if (shown || !holder) return;
    shown = true;
    holder.hidden = false;
    drawn = null;
    draw();
    window.dispatchEvent(new Event('resize'));
  }

  // The keys' own look, kept here with them; one height whatever they show,
  // so that the picture above stays put from wait to wait.
  var style = '#touch { flex: 1 0 100%; box-sizing: border-box; height: min(300px, 40vh); ' +
      'display: flex; flex-direction: column; justify-content: center; gap: 6px; padding: 6px 0; }' +
      '.touch-row { display: flex; justify-content: center; gap: 6px; flex: 1 1 0; ' +
      'max-height: 64px; }' +
      '.touch-row.big { max-height: 120px; }' +
      '.touch-row button { flex: 0 1 64px; min-width: 0; border: 0; border-radius: 8px; ' +
      'background: #3a3a3a; color: #fff; font: 22px sans-serif; touch-action: manipulation; ' +
      'user-select: none; -webkit-user-select: none; }' +
      '.touch-row button.wide { flex-basis: 150px; }' +
      '.touch-row.big button { flex-basis: 170px; font-size: 34px; }' +
      '.touch-row button:active { background: #6a6a6a; }' +
      '.touch-row[hidden], .touch-row input[hidden] { display: none; }' +
      '.touch-row input { flex: 0 1 170px; min-width: 0; box-sizing: border-box; border: 0; ' +
      'border-radius: 8px; background: #23415f; color: #fff; font: 22px sans-serif; ' +
      'text-align: center; }' +
      '.touch-row input::placeholder { color: #cfe0f0; }';

  function start() {
    holder = document.getElementById('touch');
    if (!holder) return;
    holder.textContent = '';
    device = makeDevice();
    lastRow = row([device]);
    lastRow.hidden = true;
    holder.appendChild(lastRow);
    var sheet = document.createElement('style');
    sheet.textContent = style;
    document.head.appendChild(sheet);
    var coarse = window.matchMedia && window.matchMedia('(any-pointer: coarse)').matches;
    if (coarse || navigator.maxTouchPoints > 0 || /[?&]touch\b/.test(location.search)) show();
    window.addEventListener('pointerdown', function (event) {
      if (event.pointerType !== 'mouse') show();
    });
    var screen = document.getElementById('screen');
    if (screen) screen.addEventListener('click', show);  // a whiteboard's pointer is a mouse
  }

  if (document.readyState === 'loading') {
    document.addEventListener('DOMContentLoaded', start);
  } else {
    start();
  }

  return {
    // What the program waits for now; drawn before the browser's next frame.
    expect: function (now) {
      expected = now;
      ++waits;
      if (pending) return;
      pending = true;
      requestAnimationFrame(function () {
        pending = false;
        draw();
      });
    },
    get expected() { return expected; },
    get shown() { return shown; },
    get waits() { return waits; },
  };
})();
