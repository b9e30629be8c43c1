#!/usr/bin/env python3
"""How soon the game's effects are heard: each play in the game's effect log against its onset
in a capture of the sound.

    tests/bench/effect_latency.py CAPTURE.raw SOUND.log [--threshold 64]

CAPTURE.raw and CAPTURE.raw.times come from capture.py; SOUND.log from the game run with
BELLFIRE_SOUND_LOG=SOUND.log (lines "REALTIME_NS effect BUFFER"). The capture is placed on the wall
clock by its arrival times (the earliest arrival of each block bounds when it was played). Only
plays that come in silence can be timed, so play the stage with the music off: a play counts
when the capture was silent (every sample at most --threshold) from 20 ms before it to the onset,
the first louder sample, and the onset comes within 300 ms.
"""
import argparse
import array
import sys

RATE = 44100


def main():
    ap = argparse.ArgumentParser(description="effect plays against their onsets")
    ap.add_argument("capture")
    ap.add_argument("log")
    ap.add_argument("--threshold", type=int, default=64)
    args = ap.parse_args()

    origin = None  # wall clock (ns) of the capture's first frame
    with open(args.capture + ".times") as f:
        for line in f:
            got, at = line.split()
            frame_time = int(at) - int(got) // 4 * 1_000_000_000 // RATE
            origin = frame_time if origin is None else min(origin, frame_time)
    if origin is None:
        print("effect_latency: the capture is empty", file=sys.stderr)
        return 1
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
    for at in plays:
        frame = (at - origin) * RATE // 1_000_000_000
        quiet_from = frame - RATE // 50
        if quiet_from < 0 or frame >= frames:
            continue
        onset = loud.find(1, quiet_from, min(frames, frame + RATE * 3 // 10))
        if onset < 0 or onset < frame:
            continue
        latencies.append((onset - frame) * 1000.0 / RATE)
    print(f"effects played: {len(plays)}; timed (played in silence): {len(latencies)}")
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
