// Runs before the program: the player's folder lives in the browser's persistent storage
// (IndexedDB through emscripten's IDBFS), read back whole before main starts.
var Module = typeof Module !== 'undefined' ? Module : {};

Module.figforgeDataDir = '/figureforge';
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  var dir = Module.figforgeDataDir;
  FS.mkdir(dir);
  FS.mount(IDBFS, {}, dir);
  addRunDependency('figforge-saves');
  FS.syncfs(true, function (error) {
    // A browser without IndexedDB (a private window in some) still plays, on memory alone.
    if (error) console.warn('figforge: saved data could not be read: ' + error);
    removeRunDependency('figforge-saves');
  });
});

// Writes the player's folder to IndexedDB: one transaction holds every changed file, so a tab
// closed while it runs keeps the previous whole set. Calls made while one runs are folded into
// a single next one. `done` (optional) runs once what was written before the call is stored.
Module.figforgePersist = (function () {
  var running = false, again = false, waiting = [];
  function run() {
    running = Module.figforgeSaving = true;
    var callbacks = waiting;
    waiting = [];
    FS.syncfs(false, function (error) {
      if (error) console.warn('figforge: saving to the browser failed: ' + error);
      Module.figforgeSaves = (Module.figforgeSaves || 0) + 1;
      callbacks.forEach(function (cb) { cb(error); });
      running = Module.figforgeSaving = false;
      if (again) { again = false; run(); }
    });
  }
  return function (done) {
    if (done) waiting.push(done);
    if (running) { again = true; return; }
    run();
  };
})();

// Questions a test (or the console) may ask the running program. Direct calls, not ccall:
// between frames the program waits in an asynchronous call, and ccall would take the answer
// for the start of another one.
Module.figforgeWidgetPoint = function (name) {
  var text = allocateUTF8(name);
  var point = UTF8ToString(Module['_ff_web_widget_point'](text));
  _free(text);
  return point;
};
Module.figforgeSavedState = function () {
  return JSON.parse(UTF8ToString(Module['_ff_web_saved_state']()));
};
