// The page's part: tells of loading and of problems; the game does the rest.
var Module = {
  print: function (text) { console.log(text); },
  printErr: function (text) { console.error(text); },
  onRuntimeInitialized: function () {
    document.getElementById('notice').textContent =
        'Click here or press any key for sound. Keys go to the game.';
  },
  setStatus: function (text) {
    if (text) document.getElementById('notice').textContent = text;
  },
};
window.addEventListener('error', function () {
  document.getElementById('notice').textContent = 'The game stopped with an error.';
});

// The game is WebAssembly; a browser without it is told so rather than
// shown an error.
(function () {
  if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
    document.getElementById('notice').textContent =
        'This browser cannot run the game, because it has no WebAssembly.';
    return;
  }
  var game = document.createElement('script');
  game.src = 'zungeo.js';
  document.body.appendChild(game);
})();
