// Runs inside the game's module before it starts (emcc --pre-js): the command line from the page's
// address, the persistent data folder, and the hooks the page and its tests use.
(function () {
  var query = new URLSearchParams(window.location.search);
  // Only these switches come from the address, each checked, so a link cannot point the game at other
  // folders or files.
  var args = ['--data-dir', '/data', '--assets', '/assets'];
  if (query.get('autopilot') === '1') args.push('--continue', '--autopilot');
  var level = query.get('level');
  if (level !== null && /^[0-9]{1,3}$/.test(level)) args.push('--level', level);
  var steer = query.get('steer');
  if (steer === 'left' || steer === 'right') args.push('--steer', steer);
  Module['arguments'] = args;

  // The data folder (settings store, log, caches) lives in the browser's IndexedDB: loaded before the
  // game starts, copied back after each committed write.
  Module['preRun'] = (Module['preRun'] || []).concat([function () {
    FS.mkdir('/data');
    FS.mount(IDBFS, {}, '/data');
    addRunDependency('pg-data');
    FS.syncfs(true, function (err) {
      if (err) console.error('data folder not loaded from the browser storage: ' + err);
      removeRunDependency('pg-data');
    });
  }]);

  // One copy to IndexedDB at a time; writes during a copy ask for one more, which then takes them all.
  var persisting = false;
  var again = false;
  Module['persistWrites'] = function () {
    if (persisting) {
      again = true;
      return;
    }
    persisting = true;
    FS.syncfs(false, function (err) {
      persisting = false;
      if (err) console.error('data folder not saved to the browser storage: ' + err);
      if (Module['onPersisted']) Module['onPersisted'](err);
      if (again) {
        again = false;
        Module['persistWrites']();
      }
    });
  };
  // True while a copy is running or queued (the tests wait for false before reloading).
  Module['persistPending'] = function () {
    return persisting || again;
  };

  // The game's state as the desktop's --dump writes it, or null before the first frame.
  Module['gameState'] = function () {
    var text = UTF8ToString(Module['_pg_game_state']());
    return text ? JSON.parse(text) : null;
  };
})();
