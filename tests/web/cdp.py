"""A small client of Chromium's DevTools protocol over --remote-debugging-pipe: one headless
Debian chromium, one page, its console gathered, commands sent and answered in order."""
import json
import os
import subprocess
import tempfile
import threading


class Browser:
    # Flags for a quiet, self-contained headless run: no network of its own, a fresh profile.
    FLAGS = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
             '--disable-background-networking', '--disable-component-update', '--disable-sync',
             '--remote-debugging-pipe', '--autoplay-policy=no-user-gesture-required']

    def __init__(self, width=800, height=700, chromium='/usr/bin/chromium'):
        self.profile = tempfile.TemporaryDirectory(prefix='bellfire-chromium-')
        flags = list(self.FLAGS) + ['--user-data-dir=' + self.profile.name,
                                    '--window-size=%d,%d' % (width, height)]
        if os.geteuid() == 0:
            flags.append('--no-sandbox')  # chromium refuses root without it
        to_browser_r, self._to_browser = os.pipe()
        self._from_browser, from_browser_w = os.pipe()
        # The protocol's pipe is the child's descriptors 3 (its input) and 4 (its output).
        def wire():
            os.dup2(to_browser_r, 3)
            os.dup2(from_browser_w, 4)
        self.proc = subprocess.Popen([chromium] + flags + ['about:blank'], preexec_fn=wire,
                                     pass_fds=(3, 4), stdout=subprocess.DEVNULL,
                                     stderr=subprocess.DEVNULL)
        os.close(to_browser_r)
        os.close(from_browser_w)
        self._next = 0
        self._cond = threading.Condition()
        self._answers = {}
        self._events = []
        self._listeners = []
        self._closed = False
        self._reader = threading.Thread(target=self._read, daemon=True)
        self._reader.start()
        self.session = None

    def _read(self):
        buf = b''
        with os.fdopen(self._from_browser, 'rb', buffering=0) as pipe:
            while True:
                chunk = pipe.read(65536)
                if not chunk:
                    break
                buf += chunk
                while b'\0' in buf:
                    raw, buf = buf.split(b'\0', 1)
                    message = json.loads(raw)
                    with self._cond:
                        if 'id' in message:
                            self._answers[message['id']] = message
                        else:
                            for listener in self._listeners:
                                listener(message)
                            self._events.append(message)
                        self._cond.notify_all()
        with self._cond:
            self._closed = True
            self._cond.notify_all()

    def on_event(self, listener):
        with self._cond:
            self._listeners.append(listener)

    def send(self, method, params=None, session=True, timeout=300):
        """Sends a command and waits for its answer (the timeout only guards against a hang)."""
        with self._cond:
            self._next += 1
            ident = self._next
        message = {'id': ident, 'method': method, 'params': params or {}}
        if session and self.session:
            message['sessionId'] = self.session
        os.write(self._to_browser, json.dumps(message).encode() + b'\0')
        with self._cond:
            if not self._cond.wait_for(lambda: ident in self._answers or self._closed, timeout):
                raise TimeoutError(method)
            if ident not in self._answers:
                raise RuntimeError('the browser went away during ' + method)
            answer = self._answers.pop(ident)
        if 'error' in answer:
            raise RuntimeError('%s: %s' % (method, answer['error']))
        return answer.get('result', {})

    def navigate(self, url, timeout=300):
        """Loads url and waits for its load event (its scripts have run)."""
        with self._cond:
            mark = len(self._events)
        self.send('Page.navigate', {'url': url})
        with self._cond:
            if not self._cond.wait_for(lambda: self._closed or any(
                    e.get('method') == 'Page.loadEventFired' for e in self._events[mark:]),
                    timeout):
                raise TimeoutError('loading ' + url)

    def open_page(self):
        """Attaches to the one page target; Runtime, Log and Page events flow from then on."""
        targets = self.send('Target.getTargets', session=False)['targetInfos']
        page = next(t for t in targets if t['type'] == 'page')
        self.session = self.send('Target.attachToTarget',
                                 {'targetId': page['targetId'], 'flatten': True},
                                 session=False)['sessionId']
        for domain in ('Runtime', 'Log', 'Page'):
            self.send(domain + '.enable')

    def evaluate(self, expression, timeout=300):
        """The value of a JavaScript expression, awaited when it is a promise."""
        result = self.send('Runtime.evaluate', {'expression': expression, 'awaitPromise': True,
                                                'returnByValue': True}, timeout=timeout)
        if 'exceptionDetails' in result:
            raise RuntimeError('page: %s' % json.dumps(result['exceptionDetails'])[:800])
        return result['result'].get('value')

    def close(self):
        try:
            self.send('Browser.close', session=False, timeout=30)
        except (RuntimeError, TimeoutError, OSError):
            pass
        try:
            self.proc.wait(timeout=30)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
        os.close(self._to_browser)
        self.profile.cleanup()


# Put in every page before its scripts: the game's frames and its end, gathered as they come, and
# a promise for a condition on them that settles on the event that makes it true.
WATCH = r'''
window.__bf = { frames: [], ended: null, waiters: [] };
function __bfCheck() { window.__bf.waiters = window.__bf.waiters.filter((w) => !w()); }
window.addEventListener('bellfire-frame', (e) => { window.__bf.frames.push(Object.assign({ t: performance.now() }, e.detail)); __bfCheck(); });
window.addEventListener('bellfire-ended', (e) => { window.__bf.ended = e.detail; __bfCheck(); });
window.bfWait = (test) => new Promise((resolve) => {
  const w = () => { const v = test(window.__bf); if (v) { resolve(v); return true; } return false; };
  if (!w()) window.__bf.waiters.push(w);
});
'''
