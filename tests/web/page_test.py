#!/usr/bin/env python3
"""The browser page in a real headless Chromium, served on the loopback: the title shows, and its
picture is the simulator's pixel for pixel; Space starts stage 1 and its frames go on, P pauses
and goes on; a game played in the page and quit from the pause menu replays in the simulator
with every summary matching, and a recording made natively replays in the page the same way;
a setting changed on the options screen and a game entered in the score table are still there
after a reload, the address's settings win for their visit without being kept, the settings an
earlier page kept are moved into the settings file, and a storage that cannot be used is said
while the game goes on; the console shows no error all along.

    tests/web/page_test.py PAGE_FOLDER RECORDING BELLFIRE_SIM

Every wait is for the page's own events (a frame shown, the run's end), never for a time."""
import base64
import functools
import http.server
import os
import shutil
import subprocess
import sys
import tempfile
import threading

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from cdp import Browser, WATCH  # noqa: E402


class Server:
    """The page's folder on a free loopback port, with the test's own files under /test/."""

    def __init__(self, page, extra):
        self.root = tempfile.mkdtemp(prefix='bellfire-web-')
        page = os.path.abspath(page)
        for name in os.listdir(page):
            os.symlink(os.path.join(page, name), os.path.join(self.root, name))
        os.symlink(extra, os.path.join(self.root, 'test'))
        handler = functools.partial(Quiet, directory=self.root)
        self.httpd = http.server.ThreadingHTTPServer(('127.0.0.1', 0), handler)
        self.url = 'http://127.0.0.1:%d/' % self.httpd.server_address[1]
        threading.Thread(target=self.httpd.serve_forever, daemon=True).start()

    def close(self):
        self.httpd.shutdown()
        shutil.rmtree(self.root)


class Quiet(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


# The browser's word that the tab was hidden or shown again (%s: whether hidden). A headless
# chromium's one tab never goes behind another, so the test says it as the browser would.
VISIBILITY = """(() => {
  const hidden = %s;
  Object.defineProperty(document, 'hidden', { configurable: true, get: () => hidden });
  Object.defineProperty(document, 'visibilityState', { configurable: true,
                                                       get: () => hidden ? 'hidden' : 'visible' });
  document.dispatchEvent(new Event('visibilitychange'));
})()"""


# The page's word that the browser's storage holds the game's files as they are (s.kept counts).
KEPT = """window.addEventListener('bellfire-kept', () => {
  window.__bf.kept = (window.__bf.kept || 0) + 1; __bfCheck(); });"""


class Page:
    """One browser with the page loaded; console errors and exceptions are kept, and warnings.
    `before`: a script of the test's own, run in every page before the page's."""

    def __init__(self, url, before=None):
        self.errors = []
        self.warnings = []
        self.browser = Browser()
        self.browser.open_page()
        self.browser.on_event(self._event)
        self.browser.send('Emulation.setFocusEmulationEnabled', {'enabled': True})
        for script in (WATCH, KEPT, before):
            if script:
                self.browser.send('Page.addScriptToEvaluateOnNewDocument', {'source': script})
        self.browser.navigate(url)

    def _event(self, message):
        method = message.get('method')
        params = message.get('params', {})
        if method == 'Runtime.exceptionThrown':
            details = params['exceptionDetails']
            self.errors.append(details.get('exception', {}).get('description', details['text']))
        elif method == 'Runtime.consoleAPICalled' and params['type'] in ('error', 'assert'):
            self.errors.append(' '.join(str(a.get('value')) for a in params['args']))
        elif method == 'Log.entryAdded' and params['entry']['level'] == 'error':
            self.errors.append(params['entry']['text'])
        if method == 'Runtime.consoleAPICalled' and params['type'] == 'warning':
            self.warnings.append(' '.join(str(a.get('value')) for a in params['args']))

    def wait(self, condition):
        """Waits for a JavaScript condition on the gathered frames (s.frames, s.ended)."""
        return self.browser.evaluate('bfWait((s) => %s)' % condition)

    def key(self, key, code, vk, until=None):
        """A key pressed on the game's canvas, as the browser hands them on, and let go once the
        condition `until` on the gathered frames holds (the game reads its keys as they are at
        its frame: a key let go within the same frame is not seen). Returns what `until` gave.
        (Keys sent through the protocol's Input domain do not reach a headless page's
        listeners.)"""
        seen = None
        for kind in ('keydown', 'keyup'):
            self.browser.evaluate(
                'document.getElementById("canvas").dispatchEvent(new KeyboardEvent(%r, '
                '{key: %r, code: %r, keyCode: %d, which: %d, bubbles: true}))'
                % (kind, key, code, vk, vk))
            if kind == 'keydown' and until is not None:
                seen = self.wait(until)
        return seen

    def press(self, *keys):
        """Keys of the pause menu's pages, each let go once the page has shown its answer."""
        for key, code, vk in keys:
            shown = self.wait('s.frames.length')
            self.key(key, code, vk, 's.frames.length > %d' % shown)

    def kept(self):
        """How many times the storage has taken the game's files so far on this page."""
        return self.browser.evaluate('window.__bf.kept || 0')

    def file(self, path):
        """The text of a file of the page's file system, or None."""
        return self.browser.evaluate(
            '(() => { try { return new TextDecoder().decode(Module.FS.readFile(%r)); }'
            ' catch (e) { return null; } })()' % path)

    def canvas(self):
        """The canvas's pixels as they are now: (width, height, RGBA bytes)."""
        shot = self.browser.evaluate(
            '(() => { const c = document.getElementById("canvas");'
            ' const d = c.getContext("2d").getImageData(0, 0, c.width, c.height).data;'
            ' let s = ""; for (let i = 0; i < d.length; i += 8192)'
            ' s += String.fromCharCode.apply(null, d.subarray(i, i + 8192));'
            ' return {w: c.width, h: c.height, data: btoa(s)}; })()')
        return shot['w'], shot['h'], base64.b64decode(shot['data'])

    def close(self):
        self.browser.close()


def read_ppm(path):
    """(width, height, RGB bytes) of a binary PPM as the simulator writes it."""
    with open(path, 'rb') as f:
        magic, size, depth, pixels = f.read().split(b'\n', 3)
    assert magic == b'P6' and depth == b'255', path
    width, height = map(int, size.split())
    return width, height, pixels


def picture_differences(canvas, picture, skip, at=None):
    """Where in the canvas the picture lies, and its pixels that the canvas shows otherwise
    (outside the rectangles of `skip`, which the form draws over the picture): (offset, count),
    or (None, None) when it lies nowhere. With `at`, the count for the picture put there."""
    cw, ch, rgba = canvas
    pw, ph, rgb = picture
    def differing(ox, oy, rows):
        count = 0
        for y in rows:
            row = ((oy + y) * cw + ox) * 4
            for x in range(pw):
                if any(sx <= x < sx + sw and sy <= y < sy + sh for sx, sy, sw, sh in skip):
                    continue
                i = row + x * 4
                j = (y * pw + x) * 3
                if rgba[i:i + 3] != rgb[j:j + 3]:
                    count += 1
        return count
    if at is not None:
        return at, differing(at[0], at[1], range(ph))
    # The form lies centred, or near it: its place is found from a few rows, then checked whole.
    for oy in range(ch - ph + 1):
        for ox in range(cw - pw + 1):
            i, j = ((oy + ph // 2) * cw + ox + pw // 2) * 4, (ph // 2 * pw + pw // 2) * 3
            if rgba[i:i + 3] == rgb[j:j + 3] and differing(ox, oy, (ph // 2, ph // 3)) == 0:
                return (ox, oy), differing(ox, oy, range(ph))
    return None, None


def check(what, ok, failures):
    print(('ok    ' if ok else 'FAIL  ') + what, flush=True)
    if not ok:
        failures.append(what)


CONFIG = '/home/web_user/.config/bellfire/bellfire.conf'
SCORES = '/home/web_user/.local/share/bellfire/scores'
TITLE = "s.frames.find((f) => f.form === 'Form1' && f.source === 'pump')"
DOWN = ('ArrowDown', 'ArrowDown', 40)
# An earlier page kept the address's settings in the local storage: this visit's are seeded
# there once.
EARLIER = """if (!sessionStorage.getItem('seeded')) {
  sessionStorage.setItem('seeded', '1');
  localStorage.setItem('bellfire-settings', JSON.stringify({'sound.music-volume': '40'}));
}"""


def storage_checks(server, title, place, failures):
    """The settings file and the score table kept across visits in one browser's storage."""
    page = Page(server.url + 'index.html?frames=1', before=EARLIER)
    try:
        page.wait(TITLE)
        # The earlier page's settings, moved into the settings file and gone from where they were.
        page.wait('s.kept')
        earlier = page.browser.evaluate("localStorage.getItem('bellfire-settings')")
        check('the settings an earlier page kept are moved into the settings file (%s)'
              % ('left in the local storage' if earlier else 'gone from the local storage'),
              'music-volume = 40' in (page.file(CONFIG) or '') and earlier is None, failures)
        # The language changed on the options screen (pause menu, Options, the seventh item).
        kept = page.kept()
        page.press(('p', 'KeyP', 80), DOWN, ('Enter', 'Enter', 13), *[DOWN] * 6,
                   ('ArrowRight', 'ArrowRight', 39))
        page.wait('s.kept > %d' % kept)
        check('the options screen writes the language to the settings file',
              'language = en' in (page.file(CONFIG) or ''), failures)
        # Reloaded: the title is the English one, the settings file is still there.
        page.browser.navigate(server.url + 'index.html?frames=1')
        page.wait(TITLE)
        _, differing = picture_differences(page.canvas(), title, [(570, 0, 25, 41)], at=place)
        check('after a reload the language chosen is in force (%s pixels of the Japanese title '
              'differ)' % differing, differing and differing > 1000, failures)
        kept_file = page.file(CONFIG) or ''
        check('after a reload the settings file is the one written',
              'language = en' in kept_file and 'music-volume = 40' in kept_file, failures)
        # The address's language wins for its visit, and is not written.
        page.browser.navigate(server.url + 'index.html?frames=1&language=ja')
        page.wait(TITLE)
        _, differing = picture_differences(page.canvas(), title, [(570, 0, 25, 41)], at=place)
        check('the address\'s language wins for its visit (%s pixels differ)' % differing,
              differing == 0, failures)
        # A game played to its end (the ship left alone), entered in the table and named.
        page.key(' ', 'Space', 32, "s.frames.find((f) => f.form === 'Form2')")
        shown = page.wait("s.frames.findIndex((f) => f.form === 'Form2')")
        page.wait("s.frames.slice(%d).find((f) => f.source === 'pause')" % shown)
        kept = page.kept()
        page.press(('ArrowUp', 'ArrowUp', 38), *[(' ', 'Space', 32)] * 3)
        page.wait('s.kept > %d' % kept)
        table = page.file(SCORES) or ''
        check('the address\'s language is not written',
              'language = en' in (page.file(CONFIG) or ''), failures)
        check('a game played to its end enters the table under the name given (%r; %s)'
              % (table, '; '.join(page.warnings)[:300]),
              '\nname BAA\n' in table and ' BAA ' in table, failures)
        page.browser.navigate(server.url + 'index.html?frames=1')
        page.wait(TITLE)
        recording = table.split('\nentry ')[-1].split()[7] if '\nentry ' in table else '-'
        check('after a reload the score table is the one written, with its recording',
              page.file(SCORES) == table and
              page.file(os.path.dirname(SCORES) + '/recordings/' + recording) is not None,
              failures)
        # H on the title shows it.
        page.press(('h', 'KeyH', 72))
        check('H on the title shows the table',
              bool(page.wait("s.frames[s.frames.length - 1].source === 'pause'")), failures)
        check('no error on the console (%s)' % '; '.join(page.errors)[:600], not page.errors,
              failures)
    finally:
        page.close()

    # A storage that cannot be used: said once, and the game goes on.
    refused = """Object.defineProperty(window, 'indexedDB', { get() {
      throw new DOMException('The user denied permission to access the database.',
                             'SecurityError'); } });"""
    page = Page(server.url + 'index.html?frames=1', before=refused)
    try:
        shown = page.wait(TITLE)
        said = [w for w in page.warnings if 'storage cannot be used' in w]
        check('a storage that cannot be used is one line and the title still shows (%s)'
              % '; '.join(page.warnings)[:300], bool(shown) and len(said) == 1, failures)
        check('no error on the console (%s)' % '; '.join(page.errors)[:600], not page.errors,
              failures)
    finally:
        page.close()


def main():
    page_folder, recording = sys.argv[1], os.path.abspath(sys.argv[2])
    sim = os.path.abspath(sys.argv[3])
    server = Server(page_folder, os.path.dirname(recording))
    work = tempfile.mkdtemp(prefix='bellfire-web-test-')
    failures = []
    try:
        # Play: the title, then stage 1 with Space, then a pause and its end with P.
        page = Page(server.url + 'index.html?frames=1&reset-settings=1')
        # The title's loop, once its speed measurement is done, pumps the keys.
        title = page.wait("s.frames.find((f) => f.form === 'Form1' && f.source === 'pump')")
        check('the title is shown', bool(title), failures)
        # The title's picture, as the simulator draws it without a window, in the canvas pixel
        # for pixel (but for the quit button, a control of the form that lies over it).
        native = os.path.join(work, 'title.ppm')
        subprocess.run([sim, '--frames', '2', '--snapshot', native], check=True,
                       stdout=subprocess.DEVNULL)
        place, differing = picture_differences(page.canvas(), read_ppm(native),
                                               [(570, 0, 25, 41)])
        check('the title in the page is the native title pixel for pixel (at %s, %s differ)'
              % (place, differing), place is not None and differing == 0, failures)
        page.key(' ', 'Space', 32, "s.frames.find((f) => f.form === 'Form2')")
        stage = page.wait("s.frames.filter((f) => f.form === 'Form2').length >= 60 && "
                          "s.frames.filter((f) => f.form === 'Form2').length")
        check('Space starts stage 1 and its frames go on (%s shown)' % stage, bool(stage),
              failures)
        paused = page.key('p', 'KeyP', 80, "s.frames.findIndex((f) => f.source === 'pause') + 1")
        check('P pauses the game', bool(paused), failures)
        page.key('p', 'KeyP', 80)
        resumed = page.wait("s.frames.slice(%d).find((f) => f.source !== 'pause' && "
                            "f.form === 'Form2')" % paused)
        check('P again goes on', bool(resumed), failures)
        # The tab hidden (put behind another): the game pauses, as for a window that lost the
        # focus; shown again, a key goes on.
        shown = page.wait("s.frames.length")
        page.browser.evaluate(VISIBILITY % 'true')
        hidden = page.wait("s.frames.slice(%d).findIndex((f) => f.source === 'pause') + 1" % shown)
        check('a hidden tab pauses the game', bool(hidden), failures)
        page.browser.evaluate(VISIBILITY % 'false')
        page.key('ArrowLeft', 'ArrowLeft', 37)
        back = page.wait("s.frames.slice(%d).find((f) => f.source !== 'pause' && "
                         "f.form === 'Form2')" % (shown + hidden))
        check('shown again, a key goes on', bool(back), failures)
        # A little play (firing, moving), then Quit from the pause menu (the last entry, one
        # up from the first): the game played in the page, recorded in its memory, replays
        # without a window with every summary matching.
        shown = page.wait("s.frames.length")
        page.key(' ', 'Space', 32, "s.frames.length >= %d" % (shown + 90))
        page.key('ArrowLeft', 'ArrowLeft', 37, "s.frames.length >= %d" % (shown + 150))
        page.key('ArrowRight', 'ArrowRight', 39, "s.frames.length >= %d" % (shown + 200))
        page.key('p', 'KeyP', 80, "s.frames.slice(%d).find((f) => f.source === 'pause')"
                 % shown)
        page.key('ArrowUp', 'ArrowUp', 38)
        page.key('Enter', 'Enter', 13)
        ended = page.wait('s.ended')
        check('Quit in the pause menu ends the game (%s)' % ended, ended['how'] == 'ended',
              failures)
        played = os.path.join(work, 'played.rec')
        with open(played, 'wb') as f:
            f.write(base64.b64decode(page.browser.evaluate(
                'btoa(String.fromCharCode.apply(null, Module.FS.readFile(%r)))'
                % ended['detail'])))
        replay = subprocess.run([sim, '--replay', played], stdout=subprocess.PIPE,
                                stderr=subprocess.STDOUT, text=True)
        check('the game played in the page replays natively with every summary matching (%s)'
              % replay.stdout.strip()[-300:],
              replay.returncode == 0 and 'all match' in replay.stdout and
              ' 0 summaries' not in replay.stdout, failures)
        check('no error on the console (%s)' % '; '.join(page.errors)[:600], not page.errors,
              failures)
        page.close()

        # Replay: a recording made without a window, every summary matching in the page.
        page = Page(server.url + 'index.html?reset-settings=1&replay=test/' +
                    os.path.basename(recording))
        ended = page.wait('s.ended')
        check('the native recording replays in the page with every summary matching (%s: %s)'
              % (ended['how'], ended['detail'][:300]),
              ended['how'] == 'replayed' and int(ended['detail']) > 0, failures)
        check('no error on the console (%s)' % '; '.join(page.errors)[:600], not page.errors,
              failures)
        page.close()

        storage_checks(server, read_ppm(native), place, failures)
    finally:
        server.close()
        shutil.rmtree(work)
    if failures:
        print('%d of the page checks failed' % len(failures))
        return 1
    print('the page passed every check')
    return 0


if __name__ == '__main__':
    sys.exit(main())
