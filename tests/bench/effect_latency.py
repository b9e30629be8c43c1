#!/usr/bin/env python3
"""How soon the game's effects are heard: each play in the game's effect log against its onset
in a capture of the sound.

    tests/bench/effect_latency.py CAPTURE.raw SOUND.log [--threshold 64]

CAPTURE.raw and CAPTURE.raw.times come from capture.py; SOUND.log from the game (or
bench_effect_latency) run with BELLFIRE_SOUND_LOG=SOUND.log (lines "REALTIME_NS effect BUFFER").
The capture is placed on the wall clock by its arrival times: a sound was played by the server at
the latest when the block holding its onset arrived, so the times given are upper bounds (add the
server's sink latency for when it would leave a sound card: `pacmd list-sinks`). Only plays that
come alone in silence can be timed: a play counts when the capture was silent (every sample at
most --threshold) from 20 ms before it to the onset, the first louder sample, the onset comes
within 300 ms, and no other effect was played 300 ms before it or 100 ms after it.
"""
import argparse
import array
import bisect
import sys

RATE = 44100


def main():
    ap = argparse.ArgumentParser(description="effect plays against their onsets")
    ap.add_argument("capture")
    ap.add_argument("log")
    ap.add_argument("--threshold", type=int, default=64)
    args = ap.parse_args()

    # (frames arrived so far, wall clock ns) of each block: a frame was played by the server at
    # the latest when the first block holding it arrived.
    arrivals = []
    with open(args.capture + ".times") as f:
        for line in f:
            got, at = line.split()
            arrivals.append((int(got) // 4, int(at)))
    if not arrivals:
        print("effect_latency: the capture is empty", file=sys.stderr)
        return 1
    # Where each play falls in the capture: the last frame that had arrived by then.
    arrived_at = [a for a, _ in arrivals]
    times = [t for _, t in arrivals]
    samples = array.array("h")
    with open(args.capture, "rb") as f:
        data = f.read()
    samples.frombytes(data[:len(data) - len(data) % 4])
    frames = len(samples) // 2
    loud = bytearray(frames)
    for i in range(frames):
        if abs(samples[2 * i]) > args.threshold or abs(samples[2 * i + 1]) > args.threshold:
            loud[i] = 1

    plays = []
    try:
        log = open(args.log)
    except OSError as e:
        print(f"effect_latency: no effect log ({e.strerror}: {args.log})", file=sys.stderr)
        return 1
    with log as f:
        for line in f:
            fields = line.split()
            if len(fields) >= 2 and fields[1] == "effect":
                plays.append(int(fields[0]))
    latencies = []
    k = 0
    plays.sort()
    for n, at in enumerate(plays):
        # Alone: no other play 300 ms before it (whose sound could still be coming) or 100 ms after.
        if (n > 0 and at - plays[n - 1] < 300_000_000) or \
                (n + 1 < len(plays) and plays[n + 1] - at < 100_000_000):
            continue
        while k < len(times) and times[k] <= at:
            k += 1
        if k == 0 or k >= len(times):
            continue
        frame = arrived_at[k - 1]  # every frame after this one was played after the play call
        quiet_from = frame - RATE // 50
        if quiet_from < 0 or frame >= frames:
            continue
        onset = loud.find(1, quiet_from, min(frames, frame + RATE * 3 // 10))
        if onset < 0 or onset <= frame:
            continue
        j = bisect.bisect_left(arrived_at, onset + 1)  # the first block that brought the onset
        if j >= len(times):
            continue
        latencies.append((times[j] - at) / 1e6)
    print(f"effects played: {len(plays)}; timed (played alone, in silence): {len(latencies)}")
    if latencies:
        latencies.sort()
        n = len(latencies)
        mean = sum(latencies) / n
        print(f"play to onset: min {latencies[0]:.1f} ms, median {latencies[n // 2]:.1f} ms, "
              f"mean {mean:.1f} ms, 95th percentile {latencies[min(n - 1, n * 95 // 100)]:.1f} ms, "
              f"max {latencies[-1]:.1f} ms")
    return 0


if __name__ == "__main__":
    sys.exit(main())
