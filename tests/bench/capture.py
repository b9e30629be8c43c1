#!/usr/bin/env python3
"""Records what the sound server plays, for the sound checks of tests/bench.

    tests/bench/capture.py OUT.raw [SOURCE]

Runs parec on SOURCE (default: the default sink's monitor) and writes the stream to OUT.raw
(16-bit little-endian stereo at 44.1 kHz, no header) until it is stopped (SIGINT or SIGTERM).
OUT.raw.times gets a line "BYTES REALTIME_NS" for every block read: how much had arrived by
that moment of the wall clock, which lets effect_latency.py place the capture in time.
"""
import os
import signal
import subprocess
import sys
import time


def main():
    if len(sys.argv) not in (2, 3):
        print(__doc__.strip(), file=sys.stderr)
        return 2
    out = sys.argv[1]
    source = sys.argv[2] if len(sys.argv) == 3 else "@DEFAULT_MONITOR@"
    rec = subprocess.Popen(
        ["parec", "-d", source, "--format=s16le", "--rate=44100", "--channels=2",
         "--latency-msec=2", "--raw"], stdout=subprocess.PIPE)
    stop = []
    signal.signal(signal.SIGTERM, lambda *_: stop.append(1))
    signal.signal(signal.SIGINT, lambda *_: stop.append(1))
    total = 0
    with open(out, "wb") as data, open(out + ".times", "w") as times:
        fd = rec.stdout.fileno()
        while not stop:
            try:
                block = os.read(fd, 4096)
            except InterruptedError:
                continue
            if not block:
                break
            now = time.clock_gettime_ns(time.CLOCK_REALTIME)
            data.write(block)
            total += len(block)
            times.write(f"{total} {now}\n")
    rec.terminate()
    rec.wait()
    return 0


if __name__ == "__main__":
    sys.exit(main())
