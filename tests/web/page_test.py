#!/usr/bin/env python3
"""The browser page in a real headless Chromium, served on the loopback: the title shows, Space
starts stage 1 and its frames go on, P pauses and goes on, a recording made natively replays
with every summary matching, and the console shows no error all along.

    tests/web/page_test.py PAGE_FOLDER RECORDING

Every wait is for the page's own events (a frame shown, the run's end), never for a time."""
import functools
import http.server
import os
import shutil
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


class Page:
    """One browser with the page loaded; console errors and exceptions are kept."""

    def __init__(self, url):
        self.errors = []
        self.browser = Browser()
        self.browser.open_page()
        self.browser.on_event(self._event)
        self.browser.send('Emulation.setFocusEmulationEnabled', {'enabled': True})
        self.browser.send('Page.addScriptToEvaluateOnNewDocument', {'source': WATCH})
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

    def close(self):
        self.browser.close()


def check(what, ok, failures):
    print(('ok    ' if ok else 'FAIL  ') + what, flush=True)
    if not ok:
        failures.append(what)


def main():
    page_folder, recording = sys.argv[1], os.path.abspath(sys.argv[2])
    server = Server(page_folder, os.path.dirname(recording))
    failures = []
    try:
        # Play: the title, then stage 1 with Space, then a pause and its end with P.
        page = Page(server.url + 'index.html?frames=1&reset-settings=1')
        # The title's loop, once its speed measurement is done, pumps the keys.
        title = page.wait("s.frames.find((f) => f.form === 'Form1' && f.source === 'pump')")
        check('the title is shown', bool(title), failures)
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
    finally:
        server.close()
    if failures:
        print('%d of the page checks failed' % len(failures))
        return 1
    print('the page passed every check')
    return 0


if __name__ == '__main__':
    sys.exit(main())
