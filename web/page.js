// The page around the game: its settings from the address and the browser's storage, a
// recording to replay (?replay=URL), the download of the game just played, the keys that stay
// the browser's, and the notice once the game has ended.
'use strict';

(function () {
  const canvas = document.getElementById('canvas');
  const bar = document.getElementById('bar');
  const params = new URLSearchParams(location.search);
  const kStore = 'bellfire-settings';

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

  // The address's settings are kept: the next visit without them plays with them too.
  function settingsInForce() {
    let kept = {};
    try {
      kept = JSON.parse(localStorage.getItem(kStore) || '{}') || {};
    } catch (e) {
      kept = {};
    }
    if (params.has('reset-settings')) kept = {};
    for (const [key, value] of params) {
      if (kPageOnly.has(key)) continue;
      const name = kShort[key] || key;
      if (!/^[a-z]+\.[A-Za-z-]+$/.test(name) || /[\r\n]/.test(value)) continue;
      kept[name] = value;
    }
    try {
      localStorage.setItem(kStore, JSON.stringify(kept));
    } catch (e) {
      // Storage refused (private window): the settings hold for this visit.
    }
    return kept;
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
      FS.mkdirTree('/settings');
      FS.writeFile('/settings/bellfire.conf', settingsFileText(settingsInForce()));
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
