// The page around the game's wasm module: checks for WebGL 2, downloads the
// module and the packed data with a loading bar, hands the game its options
// from the address's query, the phone's screen (size, pixel ratio, safe area)
// and a persistent data folder in IndexedDB, which is saved after every
// change the game makes to it.
//
// Query parameters: ?autoplay=N (the player bot clears N levels; &buy:
// and buys furniture in My Room after clears),
// ?device=NAME (a fixed device profile instead of this screen), ?fresh
// (forget the saved progress first), ?fixed-delta (1/60 s of game time a
// frame whatever the frame rate, so that a run repeats frame for frame),
// ?frame-deltas (every frame's delta kept in tanglet.module.frameDeltas).
'use strict';

(function () {
  const dataFolder = '/data';
  const query = new URLSearchParams(location.search);
  const loading = document.getElementById('loading');
  const fill = document.getElementById('loading-fill');
  const loadingText = document.getElementById('loading-text');
  const canvas = document.getElementById('canvas');

  // What the harness and the developer read back.
  const page = (window.tanglet = {
    startedAt: performance.now(),
    firstFrameAt: 0,
    playingAt: 0,
    storage: { syncs: 0, failures: 0, pending: false, lastError: '' },
    lines: [],
  });

  function showMessage(text) {
    loading.hidden = true;
    const message = document.getElementById('message');
    message.textContent = text;
    message.hidden = false;
  }

  function webgl2Available() {
    try {
      return !!document.createElement('canvas').getContext('webgl2');
    } catch (e) {
      return false;
    }
  }

  // The game's options: the bot and the device from the query, the data folder.
  function programArguments() {
    const args = ['--data-dir', dataFolder];
    const levels = query.get('autoplay');
    if (levels !== null) args.push('--autoplay', '--levels', String(parseInt(levels, 10) || 3));
    if (levels !== null && query.has('buy')) args.push('--buy');
    if (query.get('device')) args.push('--device', query.get('device'));
    if (query.has('fixed-delta')) args.push('--fixed-delta');
    return args;
  }

  // The screen as the game sees it: CSS pixels times the device pixel ratio,
  // and the browser's safe-area insets in the same pixels.
  function screenInfo() {
    const ratio = window.devicePixelRatio || 1;
    const probe = getComputedStyle(document.getElementById('safe-area-probe'));
    const inset = (side) => Math.round((parseFloat(probe['padding' + side]) || 0) * ratio);
    return {
      width: Math.round(window.innerWidth * ratio),
      height: Math.round(window.innerHeight * ratio),
      ratio: ratio,
      top: inset('Top'), right: inset('Right'), bottom: inset('Bottom'), left: inset('Left'),
    };
  }
  page.screenInfo = screenInfo;

  // Downloads with progress; the bar shows the bytes of every file together.
  const progress = { loaded: {}, total: {} };
  function showProgress() {
    let loaded = 0, total = 0;
    for (const k in progress.total) { loaded += progress.loaded[k] || 0; total += progress.total[k]; }
    const share = total > 0 ? Math.min(1, loaded / total) : 0;
    fill.style.width = (share * 100).toFixed(1) + '%';
    loadingText.textContent = total > 0 ? `Loading ${(loaded / 1048576).toFixed(1)} of ${(total / 1048576).toFixed(1)} MB` : 'Loading…';
  }
  async function download(url, expected) {
    progress.total[url] = expected || 0;
    const response = await fetch(url);
    if (!response.ok) throw new Error(`${url}: ${response.status} ${response.statusText}`);
    // Compressed transfers report the compressed length: the expected size wins.
    const length = Number(response.headers.get('X-Uncompressed-Length') || response.headers.get('Content-Length')) || expected || 0;
    progress.total[url] = Math.max(length, expected || 0);
    if (!response.body) return new Uint8Array(await response.arrayBuffer());
    const reader = response.body.getReader();
    const parts = [];
    let received = 0;
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      parts.push(value);
      received += value.length;
      progress.loaded[url] = received;
      if (received > progress.total[url]) progress.total[url] = received;
      showProgress();
    }
    const bytes = new Uint8Array(received);
    let at = 0;
    for (const p of parts) { bytes.set(p, at); at += p.length; }
    return bytes;
  }

  // The data folder in IndexedDB. Every change the game makes under it (a
  // file closed after writing, renamed or removed) schedules a save; saves
  // never overlap, and a change during one is saved after it. IndexedDB
  // writes a save in one transaction: a failed one leaves the last good
  // state in place, and the next change tries again.
  function persistentStorage(Module) {
    const FS = Module.FS;
    const IDBFS = FS.filesystems.IDBFS;
    FS.mkdir(dataFolder);
    FS.mount(IDBFS, {}, dataFolder);
    let dirty = false, timer = 0;
    const storage = page.storage;
    function save() {
      timer = 0;
      if (storage.running) { dirty = true; return; }
      dirty = false;
      storage.running = true;
      FS.syncfs(false, (error) => {
        storage.running = false;
        if (error) {
          storage.failures++;
          storage.lastError = String(error && (error.message || error.errno || error));
          console.error(`storage: saving ${dataFolder} to IndexedDB failed (${storage.lastError}); the last saved state is kept`);
        } else {
          storage.syncs++;
        }
        if (dirty) schedule(); else storage.pending = false;
      });
    }
    function schedule() {
      storage.pending = true;
      dirty = true;
      if (!timer) timer = setTimeout(save, 50);
    }
    page.flushStorage = () => { if (storage.pending && !storage.running) { clearTimeout(timer); save(); } };
    const inData = (path) => typeof path === 'string' && (path === dataFolder || path.startsWith(dataFolder + '/'));
    // The file system's own calls (the game's writes, proxied from its
    // worker threads too) pass through these; reading the saved state back
    // does not count as a change.
    let restoring = true;
    const watch = (name, paths) => {
      const original = FS[name];
      FS[name] = function () {
        const result = original.apply(this, arguments);
        if (!restoring && paths(arguments).some(inData)) schedule();
        return result;
      };
    };
    watch('write', (a) => [a[0] && a[0].path]);
    watch('rename', (a) => [a[0], a[1]]);
    watch('unlink', (a) => [a[0]]);
    watch('rmdir', (a) => [a[0]]);
    watch('mkdir', (a) => [a[0]]);
    watch('truncate', (a) => [a[0]]);
    watch('ftruncate', (a) => [FS.getStream(a[0]) && FS.getStream(a[0]).path]);
    document.addEventListener('visibilitychange', () => { if (document.hidden) page.flushStorage(); });

    Module.addRunDependency('tanglet-storage');
    const restore = (attempt) => FS.syncfs(true, (error) => {
      restoring = false;
      if (error) console.error(`storage: reading the saved data from IndexedDB failed (${error.message || error}); starting without it`);
      if (query.has('fresh') && attempt === 0) {
        // Forget the saved progress: empty the folder and save that.
        const wipe = (dir) => {
          for (const name of FS.readdir(dir)) {
            if (name === '.' || name === '..') continue;
            const path = dir + '/' + name;
            if (FS.isDir(FS.stat(path).mode)) { wipe(path); FS.rmdir(path); } else FS.unlink(path);
          }
        };
        wipe(dataFolder);
        FS.syncfs(false, () => Module.removeRunDependency('tanglet-storage'));
        return;
      }
      Module.removeRunDependency('tanglet-storage');
    });
    restore(0);
  }

  function onLine(text, isError) {
    if (!page.playingAt && text.startsWith('game: Playing')) page.playingAt = performance.now();
    page.lines.push(text);
    if (page.lines.length > 2000) page.lines.splice(0, 1000);
    (isError ? console.error : console.log)(text);
  }

  async function start() {
    if (!webgl2Available()) {
      showMessage('Tanglet needs WebGL 2, which this browser does not offer (or has turned off). ' +
                  'Try a current Chrome, Firefox or Safari, with hardware acceleration on.');
      return;
    }
    if (!window.crossOriginIsolated) {
      showMessage('Tanglet needs its page served cross-origin isolated (COOP/COEP headers) for its worker ' +
                  'threads: start it with scripts/serve-web.');
      return;
    }
    let sizes = {};
    try {
      sizes = await (await fetch('sizes.json')).json();
    } catch (e) {
      sizes = {};
    }
    let wasm, data;
    try {
      [wasm, data] = await Promise.all([download('tanglet.wasm', sizes['tanglet.wasm']),
                                         download('tanglet.data', sizes['tanglet.data'])]);
    } catch (e) {
      showMessage(`The game could not be downloaded (${e.message}). Check the connection and reload the page.`);
      return;
    }
    loadingText.textContent = 'Starting…';
    const screen = screenInfo();
    const config = {
      arguments: programArguments(),
      canvas: canvas,
      wasmBinary: wasm,
      mainScriptUrlOrBlob: 'tanglet.js',
      getPreloadedPackage: (name) => (name.endsWith('tanglet.data') ? data.buffer : null),
      // ?frame-deltas: every frame's delta (seconds) kept in Module.frameDeltas.
      frameDeltas: query.has('frame-deltas') ? [] : undefined,
      print: (text) => onLine(text, false),
      printErr: (text) => onLine(text, true),
      preRun: [(Module) => {
        Module.ENV.TANGLET_SCREEN = `${screen.width}x${screen.height}@${screen.ratio}`;
        Module.ENV.TANGLET_SAFE_AREA = `${screen.top},${screen.right},${screen.bottom},${screen.left}`;
        persistentStorage(Module);
      }],
      // The game calls this once its first frame is drawn.
      firstFrame: () => {
        if (!page.firstFrameAt) page.firstFrameAt = performance.now();
        loading.hidden = true;
      },
      onAbort: (what) => showMessage(`The game stopped: ${what}`),
    };
    try {
      await loadScript('tanglet.js');
      page.module = await window.TangletModule(config);
    } catch (e) {
      showMessage(`The game could not start: ${e.message || e}`);
    }
  }

  function loadScript(src) {
    return new Promise((resolve, reject) => {
      const s = document.createElement('script');
      s.src = src;
      s.onload = resolve;
      s.onerror = () => reject(new Error(`${src} did not load`));
      document.body.appendChild(s);
    });
  }

  // No pinch zoom, double-tap zoom or pull-to-refresh on the game.
  for (const type of ['touchmove', 'gesturestart', 'dblclick']) {
    document.addEventListener(type, (e) => e.preventDefault(), { passive: false });
  }
  start();
})();
