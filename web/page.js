// The page around the game: the settings taken from the address, the player's settings file
// and score table kept in the browser's storage, a recording to replay (?replay=URL), the
// download of the game just played, the keys that stay the browser's, and the notice once the
// game has ended.
'use strict';

(function () {
  const canvas = document.getElementById('canvas');
  const bar = document.getElementById('bar');
  const params = new URLSearchParams(location.search);
  // Where an earlier page kept the address's settings (now moved into the settings file).
  const kEarlierStore = 'bellfire-settings';

  // The settings of the settings file, by the short names the address may use; any other
  // setting is named "section.name" (keys.Up=W,Up).
  const kShort = {
    'fullscreen': 'window.fullscreen',
    'scale': 'window.scale',
    'pause-on-focus-loss': 'window.pause-on-focus-loss',
    'clean-drawing': 'game.clean-drawing',
    'language': 'game.language',
    'music-volume': 'sound.music-volume',
    'effects-volume': 'sound.effects-volume',
  };
  const kPageOnly = new Set(['replay', 'frames', 'reset-settings']);

  // The address's settings: in force for this visit, as the desktop's command line is.
  function addressSettings() {
    const settings = {};
    for (const [key, value] of params) {
      if (kPageOnly.has(key)) continue;
      const name = kShort[key] || key;
      if (!/^[a-z]+\.[A-Za-z-]+$/.test(name) || /[\r\n]/.test(value)) continue;
      settings[name] = value;
    }
    return settings;
  }

  // What an earlier page kept of the address's settings, or null.
  function earlierSettings() {
    try {
      const kept = JSON.parse(localStorage.getItem(kEarlierStore) || 'null');
      return kept && typeof kept === 'object' && Object.keys(kept).length ? kept : null;
    } catch (e) {
      return null;
    }
  }

  function forgetEarlierSettings() {
    try {
      localStorage.removeItem(kEarlierStore);
    } catch (e) {
      // Nothing to forget where the storage is refused.
    }
  }

  function settingsFileText(settings) {
    const sections = {};
    for (const [name, value] of Object.entries(settings)) {
      const dot = name.indexOf('.');
      const section = name.slice(0, dot);
      (sections[section] = sections[section] || []).push(name.slice(dot + 1) + ' = ' + value);
    }
    let text = '';
    for (const [section, lines] of Object.entries(sections)) {
      text += '[' + section + ']\n' + lines.join('\n') + '\n';
    }
    return text;
  }

  // ---- The browser's storage ----------------------------------------------------------------
  // The game keeps its settings file and score table where the desktop does (the folders under
  // XDG_CONFIG_HOME and XDG_DATA_HOME). Their files are kept in the browser's IndexedDB, one
  // record a file: loaded before the game starts, and stored again after each file the game has
  // written there (and when the tab is hidden or left). A storage that cannot be used is said
  // once; the game goes on, its settings and scores lasting for the visit.
  const kConfigHome = '/home/web_user/.config';
  const kDataHome = '/home/web_user/.local/share';
  const kKeptFolders = [kConfigHome + '/bellfire', kDataHome + '/bellfire'];
  const kSettingsFile = kConfigHome + '/bellfire/bellfire.conf';
  const storage = {
    db: null,
    stored: new Map(),  // path -> the file's node and time as last stored
    busy: false,
    again: false,
    waiting: [],        // told once the files as they are now are stored
    failedOnce: false,
    said: '',
  };

  function storageProblem(what, error) {
    const reason = (error && (error.message || error.name)) || String(error || 'refused');
    const line = what + ' (' + reason + ')';
    if (line === storage.said) return;
    storage.said = line;
    console.warn('bellfire: ' + line);
    say(line.replace(/&/g, '&amp;').replace(/</g, '&lt;'));
    return reason;
  }

  function openStorage() {
    return new Promise((resolve, reject) => {
      let request;
      try {
        request = indexedDB.open('bellfire', 1);
      } catch (e) {
        reject(e);
        return;
      }
      request.onupgradeneeded = () => request.result.createObjectStore('files');
      request.onsuccess = () => resolve(request.result);
      request.onerror = () => reject(request.error);
    });
  }

  // Every file below the kept folders: path -> {node, timestamp}.
  function keptFiles() {
    const FS = Module.FS;
    const files = new Map();
    const visit = (folder) => {
      let names;
      try {
        names = FS.readdir(folder);
      } catch (e) {
        return;  // not made yet
      }
      for (const name of names) {
        if (name === '.' || name === '..' || name[0] === '.') continue;  // the writes' own
        const path = folder + '/' + name;
        const node = FS.lookupPath(path).node;
        if (FS.isDir(node.mode)) {
          visit(path);
        } else if (FS.isFile(node.mode)) {
          files.set(path, { node, timestamp: node.timestamp });
        }
      }
    };
    kKeptFolders.forEach(visit);
    return files;
  }

  function loadKept(db) {
    return new Promise((resolve, reject) => {
      const FS = Module.FS;
      const transaction = db.transaction('files', 'readonly');
      const cursor = transaction.objectStore('files').openCursor();
      cursor.onsuccess = () => {
        const at = cursor.result;
        if (!at) return;
        const path = String(at.key);
        if (kKeptFolders.some((folder) => path.startsWith(folder + '/'))) {
          FS.mkdirTree(path.slice(0, path.lastIndexOf('/')));
          FS.writeFile(path, new Uint8Array(at.value));
        }
        at.continue();
      };
      transaction.oncomplete = () => {
        storage.stored = keptFiles();
        resolve(db);
      };
      transaction.onabort = () => reject(transaction.error);
    });
  }

  // Stores the kept files that changed since they were last stored, and forgets those the game
  // removed, in one transaction; `then` is told once it is done.
  function keep(then) {
    if (!storage.db) return;
    if (then) storage.waiting.push(then);
    if (storage.busy) {
      storage.again = true;
      return;
    }
    storage.busy = true;
    const told = storage.waiting;
    storage.waiting = [];
    const files = keptFiles();
    const finished = (error) => {
      storage.busy = false;
      if (error) {
        // Once more at once (a file may have gone between the look and the store), then said.
        if (!storage.failedOnce) {
          storage.failedOnce = true;
          storage.waiting = told.concat(storage.waiting);
          keep();
          return;
        }
        storageProblem('the browser\'s storage refused the settings and scores: they last ' +
                       'for this visit only', error);
        storage.failedOnce = false;
        storage.waiting = told.concat(storage.waiting);
      } else {
        storage.failedOnce = false;
        storage.stored = files;
        told.forEach((f) => f());
        window.dispatchEvent(new CustomEvent('bellfire-kept'));
      }
      if (storage.again) {
        storage.again = false;
        keep();
      }
    };
    let transaction;
    try {
      transaction = storage.db.transaction('files', 'readwrite');
      const store = transaction.objectStore('files');
      for (const [path, now] of files) {
        const was = storage.stored.get(path);
        if (was && was.node === now.node && was.timestamp === now.timestamp) continue;
        store.put(Module.FS.readFile(path), path);
      }
      for (const path of storage.stored.keys()) {
        if (!files.has(path)) store.delete(path);
      }
    } catch (e) {
      if (transaction) transaction.abort();
      finished(e);
      return;
    }
    transaction.oncomplete = () => finished(null);
    transaction.onabort = () => finished(transaction.error || new Error('aborted'));
  }

  // A file the game has written (the settings, the table, a recording): kept once the game's
  // frame is over (a change of the table writes and removes several files at once).
  let keepSoon = false;
  function fileWritten(path) {
    if (!storage.db || keepSoon || !kKeptFolders.some((f) => path.startsWith(f + '/'))) return;
    keepSoon = true;
    setTimeout(() => {
      keepSoon = false;
      keep();
    }, 0);
  }
  window.addEventListener('pagehide', () => keep());
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState === 'hidden') keep();
  });

  // Before the game starts: the kept files in place, then the settings files the game reads
  // first. Without a storage the earlier page's settings still hold, under the address's.
  function prepareFiles() {
    const FS = Module.FS;
    const earlier = earlierSettings();
    const address = addressSettings();
    FS.mkdirTree('/page');
    if (params.has('reset-settings')) {
      forgetEarlierSettings();
      try {
        FS.unlink(kSettingsFile);
      } catch (e) {
        // No settings file yet.
      }
      keep();
    } else if (earlier && storage.db) {
      FS.writeFile('/page/earlier.conf', settingsFileText(earlier));
    } else if (earlier) {
      for (const [name, value] of Object.entries(earlier)) {
        if (!(name in address)) address[name] = value;
      }
    }
    FS.writeFile('/page/address.conf', settingsFileText(address));
  }

  function prepareStorage() {
    const FS = Module.FS;
    Module.ENV.XDG_CONFIG_HOME = kConfigHome;
    Module.ENV.XDG_DATA_HOME = kDataHome;
    Module.addRunDependency('storage');
    openStorage().then(loadKept).then((db) => {
      storage.db = db;
    }).catch((error) => {
      storage.db = null;
      Module.ENV.BELLFIRE_STORAGE_PROBLEM = storageProblem(
        'the browser\'s storage cannot be used: the settings and scores last for this visit only',
        error);
    }).then(() => {
      prepareFiles();
      Module.removeRunDependency('storage');
    });
  }
  // Keys the browser keeps: with Ctrl, Alt or Meta held, and the function keys. They never reach
  // the game, whose keys are plain ones.
  window.addEventListener('keydown', browserKey, true);
  window.addEventListener('keyup', browserKey, true);
  function browserKey(event) {
    if (event.ctrlKey || event.altKey || event.metaKey || /^F([1-9]|1[0-2])$/.test(event.key)) {
      event.stopImmediatePropagation();
    }
  }

  // The game's frames, as the back end logs them, for whoever listens (the page's tests and its
  // benchmark): a "bellfire-frame" event with the form and what presented it.
  let frameLine = '';
  function frameLogByte(byte) {
    if (byte !== 10) {
      frameLine += String.fromCharCode(byte);
      return;
    }
    const [, form, source] = frameLine.split(' ');
    frameLine = '';
    window.dispatchEvent(new CustomEvent('bellfire-frame', { detail: { form, source } }));
  }

  function say(html) {
    bar.innerHTML = html;
  }

  function offerRecording() {
    let bytes = null;
    try {
      bytes = Module.FS.readFile('/recording/game.rec');
    } catch (e) {
      return;
    }
    const url = URL.createObjectURL(new Blob([bytes], { type: 'text/plain' }));
    say('<a id="download" href="' + url + '" download="bellfire.rec">Download the recording of this game</a>');
  }

  // The quit button cannot close the tab: the run ends with this notice over the last picture.
  function showEnded(text) {
    const ctx = canvas.getContext('2d');
    const w = canvas.width, h = canvas.height;
    const size = Math.max(14, Math.round(Math.min(w, h) / 24));
    ctx.save();
    ctx.fillStyle = 'rgba(0, 0, 0, 0.7)';
    ctx.fillRect(0, 0, w, h);
    ctx.fillStyle = '#fff';
    ctx.font = size + 'px sans-serif';
    ctx.textAlign = 'center';
    ctx.textBaseline = 'middle';
    ctx.fillText(text, w / 2, h / 2);
    ctx.restore();
    canvas.addEventListener('click', () => location.reload(), { once: true });
  }

  // A browser lets a page make sound only after a key or click: SDL's sound runs silent until
  // the first one, then goes on from there (the game never waits for it, and no box says so).
  window.autoResumeAudioContext = function (context) {
    const kinds = ['keydown', 'mousedown', 'touchstart'];
    const resume = () => {
      if (context.state === 'suspended') context.resume();
      kinds.forEach((kind) => document.removeEventListener(kind, resume, true));
    };
    kinds.forEach((kind) => document.addEventListener(kind, resume, true));
  };

  window.bellfire = { ended: null };

  window.Module = {
    canvas: canvas,
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
    preRun: [() => {
      const FS = Module.FS;
      prepareStorage();
      if (params.has('frames')) {
        FS.createDevice('/dev', 'frames', null, frameLogByte);
        Module.ENV.BELLFIRE_FRAME_LOG = '/dev/frames';
      }
      const replay = params.get('replay');
      if (replay) {
        Module.addRunDependency('replay');
        fetch(replay).then((response) => {
          if (!response.ok) throw new Error(replay + ': ' + response.status);
          return response.arrayBuffer();
        }).then((data) => {
          FS.mkdirTree('/replay');
          FS.writeFile('/replay/game.rec', new Uint8Array(data));
          Module.removeRunDependency('replay');
        }).catch((error) => {
          console.warn('bellfire: cannot fetch the recording ' + error.message);
          Module.removeRunDependency('replay');
        });
      }
    }],
    onRuntimeInitialized: () => canvas.focus(),
    fileWritten: fileWritten,
    // The settings an earlier page kept are in the settings file: forgotten once it is stored.
    earlierSettingsMoved: () => keep(forgetEarlierSettings),
    // How the run ended: "ended", "replayed", "desync" or "failed", and what it said.
    runEnded: (how, detail) => {
      window.bellfire.ended = { how, detail };
      window.dispatchEvent(new CustomEvent('bellfire-ended', { detail: { how, detail } }));
      if (how === 'ended') offerRecording();
      if (how === 'replayed') say('The replay matched the recording all through (' + detail + ' checks).');
      if (how === 'desync' || how === 'failed') say('The replay stopped: ' + detail.replace(/&/g, '&amp;').replace(/</g, '&lt;'));
      setTimeout(() => showEnded('Game ended \u2014 click to play again'), 0);
    },
  };
  canvas.addEventListener('mousedown', () => canvas.focus());
})();
