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
