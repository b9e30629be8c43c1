#!/usr/bin/env python3
"""The browser page's benchmark (not a test): in a headless chromium, how much the page
transfers, how soon its first frame shows, how many frames a second stage 1 shows and how
evenly, and how much processor chromium takes for it; with --shots, screenshots of the title (Japanese and English)
and of stage 1; with --replay, screenshots of a recording played back in the page, every
--every frames of a screen (--screen, Form8 by default) from its --from'th on, to find the final
boss in a whole game.

    tests/web/bench.py PAGE_FOLDER [--seconds N] [--shots DIR] [--replay RECORDING]
                       [--screen FORM] [--every N] [--from N]
"""
import argparse
import base64
import gzip
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from page_test import Page, Server  # noqa: E402

PAGE_FILES = ('index.html', 'page.js', 'bellfire.js', 'bellfire.wasm', 'bellfire.data')


def transfer(folder):
    raw = packed = 0
    for name in PAGE_FILES:
        with open(os.path.join(folder, name), 'rb') as f:
            data = f.read()
        raw += len(data)
        packed += len(gzip.compress(data, 6))
    return raw, packed


def descendants(pid):
    """pid and every process below it."""
    children = {}
    for entry in os.listdir('/proc'):
        if not entry.isdigit():
            continue
        try:
            with open('/proc/%s/stat' % entry) as f:
                fields = f.read().rsplit(')', 1)[1].split()
        except OSError:
            continue
        children.setdefault(int(fields[1]), []).append(int(entry))
    found, todo = [], [pid]
    while todo:
        p = todo.pop()
        found.append(p)
        todo.extend(children.get(p, []))
    return found


def cpu_seconds(pid):
    """The processor time of pid and every process below it, user and system."""
    total = 0
    for p in descendants(pid):
        try:
            with open('/proc/%d/stat' % p) as f:
                fields = f.read().rsplit(')', 1)[1].split()
        except OSError:
            continue
        total += int(fields[11]) + int(fields[12])
    return total / os.sysconf('SC_CLK_TCK')


def shot(page, path):
    data = page.browser.send('Page.captureScreenshot', {'format': 'png'})['data']
    with open(path, 'wb') as f:
        f.write(base64.b64decode(data))
    print('screenshot', path, flush=True)


def hold(page, key, code, vk, down):
    page.browser.evaluate(
        'document.getElementById("canvas").dispatchEvent(new KeyboardEvent(%r, '
        '{key: %r, code: %r, keyCode: %d, which: %d, bubbles: true}))'
        % ('keydown' if down else 'keyup', key, code, vk, vk))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('page')
    parser.add_argument('--seconds', type=float, default=10)
    parser.add_argument('--shots')
    parser.add_argument('--replay')
    parser.add_argument('--screen', default='Form8')
    parser.add_argument('--every', type=int, default=1200)
    parser.add_argument('--from', dest='start', type=int, default=0)
    args = parser.parse_args()
    extra = os.path.dirname(os.path.abspath(args.replay)) if args.replay else args.page
    server = Server(args.page, extra)
    try:
        if args.replay:
            page = Page(server.url + 'index.html?frames=1&reset-settings=1&replay=test/' +
                        os.path.basename(args.replay))
            # A whole game takes its time (minutes): looked at every second, not waited for.
            taken = args.start // args.every
            while True:
                run, ended = page.browser.evaluate(
                    '(() => { const f = window.__bf.frames; let n = 0;'
                    ' for (let i = f.length - 1; i >= 0 && f[i].form === %r; i--) n++;'
                    ' return [n, window.__bf.ended]; })()' % args.screen)
                if ended:
                    print('the replay ended:', ended)
                    break
                if run >= (taken + 1) * args.every:
                    taken = run // args.every
                    shot(page, os.path.join(args.shots, 'replay-%s-%05d.png' % (args.screen, run)))
                time.sleep(1)
            page.close()
            return 0

        raw, packed = transfer(args.page)
        print('transfer: %.1f MB as stored, %.1f MB compressed (gzip -6)'
              % (raw / 1e6, packed / 1e6))
        started = time.monotonic()
        page = Page(server.url + 'index.html?frames=1&reset-settings=1')
        first = page.wait('s.frames[0]')
        title = page.wait("s.frames.find((f) => f.form === 'Form1' && f.source === 'pump')")
        print('first frame %.0f ms after the navigation began (the title ready for keys at %.0f ms;'
              ' %.0f ms on the test\'s clock)' % (first['t'], title['t'],
                                                  (time.monotonic() - started) * 1000))
        if args.shots:
            shot(page, os.path.join(args.shots, 'title.png'))
        hold(page, ' ', 'Space', 32, True)  # held: it starts the stage, then fires
        page.wait("s.frames.find((f) => f.form === 'Form2')")
        # The stage's fly-in over, then the measurement.
        page.wait("s.frames.filter((f) => f.form === 'Form2').length >= 300")
        frames0 = page.browser.evaluate('window.__bf.frames.length')
        t0 = page.browser.evaluate('performance.now()')
        cpu0, wall0 = cpu_seconds(page.browser.proc.pid), time.monotonic()
        time.sleep(args.seconds)  # a benchmark's measured stretch
        frames1 = page.browser.evaluate('window.__bf.frames.length')
        t1 = page.browser.evaluate('performance.now()')
        cpu1, wall1 = cpu_seconds(page.browser.proc.pid), time.monotonic()
        forms = page.browser.evaluate(
            'JSON.stringify([...new Set(window.__bf.frames.slice(%d).map((f) => f.form))])'
            % frames0)
        print('stage 1: %.1f frames shown a second over %.0f s (%s)'
              % ((frames1 - frames0) / ((t1 - t0) / 1000), (t1 - t0) / 1000, forms))
        # The gaps between frames shown, as the page saw them: how evenly the frames come.
        times = page.browser.evaluate(
            'window.__bf.frames.slice(%d, %d).map((f) => f.t)' % (frames0, frames1))
        gaps = sorted(b - a for a, b in zip(times, times[1:]))
        if gaps:
            print('gaps between frames: median %.1f ms, 99th percentile %.1f ms, longest %.1f ms;'
                  ' %.1f %% over 20 ms, %.1f %% over 33 ms'
                  % (gaps[len(gaps) // 2], gaps[len(gaps) * 99 // 100], gaps[-1],
                     100 * sum(g > 20 for g in gaps) / len(gaps),
                     100 * sum(g > 33 for g in gaps) / len(gaps)))
        print('chromium: %.0f %% of one core (%.1f s of processor in %.1f s, all its processes)'
              % (100 * (cpu1 - cpu0) / (wall1 - wall0), cpu1 - cpu0, wall1 - wall0))
        if args.shots:
            shot(page, os.path.join(args.shots, 'stage1.png'))
        hold(page, ' ', 'Space', 32, False)
        if args.shots:
            shown = page.browser.evaluate('window.__bf.frames.length')
            hold(page, 'p', 'KeyP', 80, True)
            page.wait("s.frames.slice(%d).find((f) => f.source === 'pause')" % shown)
            hold(page, 'p', 'KeyP', 80, False)
            shot(page, os.path.join(args.shots, 'pause-menu.png'))
        page.close()

        if args.shots:
            page = Page(server.url + 'index.html?frames=1&reset-settings=1&language=en')
            page.wait("s.frames.find((f) => f.form === 'Form1' && f.source === 'pump')")
            shot(page, os.path.join(args.shots, 'title-en.png'))
            page.close()
    finally:
        server.close()
    return 0


if __name__ == '__main__':
    sys.exit(main())
