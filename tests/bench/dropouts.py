#!/usr/bin/env python3
"""Counts the gaps in a capture of the game's sound (tests/bench/capture.py makes one).

    tests/bench/dropouts.py CAPTURE.raw [--min-ms 2] [--from S] [--to S] [--log SOUND.log]

CAPTURE.raw: 16-bit little-endian stereo at 44.1 kHz. A gap is a run of exact digital silence
(both channels 0) of at least --min-ms, with sound on both sides: the loudest sample within a
millisecond before and after it is above -42 dBFS, where music or an effect that ends by itself
fades out first. Runs at the very start or end of the capture are left out. With --log (the
game's BELLFIRE_SOUND_LOG, and CAPTURE.raw.times from capture.py), gaps that begin within 150 ms
after the game stopped or started its music are counted apart: the music was cut on purpose
(a change of screen or of piece), not lost on the way. Also prints the
level of the capture: samples at full scale, the loudest sample, the longest run of equal loud
samples (a flat top: 2 or more equal samples above -1 dBFS), and the RMS level.
"""
import argparse
import array
import math
import os
import sys

RATE = 44100
FRAME = 4  # bytes: two 16-bit samples


def main():
    ap = argparse.ArgumentParser(description="gaps of exact silence in a capture")
    ap.add_argument("capture")
    ap.add_argument("--min-ms", type=float, default=2.0)
    ap.add_argument("--from", dest="start", type=float, default=0.0, help="seconds")
    ap.add_argument("--to", dest="end", type=float, default=None, help="seconds")
    ap.add_argument("--edge", type=int, default=256, help="sound on a side: above this (of 32768)")
    ap.add_argument("--log", help="the game's sound log: music starts and stops")
    args = ap.parse_args()

    # The frames of the capture at which the game stopped or started its music.
    changes = []
    if args.log and not os.path.exists(args.log):
        print(f"dropouts: no sound log ({args.log}): music changes are not told apart", file=sys.stderr)
        args.log = None
    if args.log:
        arrivals = []
        with open(args.capture + ".times") as f:
            for line in f:
                got, at = line.split()
                arrivals.append((int(got) // FRAME, int(at)))
        with open(args.log) as f:
            for line in f:
                fields = line.split()
                if len(fields) >= 2 and fields[1] in ("music-start", "music-stop"):
                    at = int(fields[0])
                    arrived = [a for a, t in arrivals if t <= at]
                    if arrived:
                        changes.append(arrived[-1] - int(args.start * RATE))

    with open(args.capture, "rb") as f:
        data = f.read()
    first = int(args.start * RATE) * FRAME
    last = len(data) - len(data) % FRAME
    if args.end is not None:
        last = min(last, int(args.end * RATE) * FRAME)
    data = data[first:last]
    frames = len(data) // FRAME
    samples = array.array("h")
    samples.frombytes(data)
    if sys.byteorder != "little":
        samples.byteswap()

    min_frames = max(1, math.ceil(args.min_ms * RATE / 1000))
    probe = b"\0" * (min_frames * FRAME)
    edge_frames = RATE // 1000
    runs = []
    gaps = []
    cuts = []
    at = 0
    while True:
        hit = data.find(probe, at)
        if hit < 0:
            break
        begin = hit
        while begin > 0 and data[begin - 1] == 0:
            begin -= 1
        end = hit + len(probe)
        while end < len(data) and data[end] == 0:
            end += 1
        at = end
        f0 = (begin + FRAME - 1) // FRAME  # whole frames only
        f1 = end // FRAME
        if f1 - f0 < min_frames or f0 == 0 or f1 >= frames:
            continue
        before = max(abs(s) for s in samples[2 * max(0, f0 - edge_frames):2 * f0])
        after = max(abs(s) for s in samples[2 * f1:2 * min(frames, f1 + edge_frames)])
        run = (f0, f1 - f0, before, after)
        runs.append(run)
        if before > args.edge and after > args.edge:
            if any(0 <= f0 - c <= RATE * 15 // 100 for c in changes):
                cuts.append(run)
            else:
                gaps.append(run)

    seconds = frames / RATE
    print(f"capture: {seconds:.1f} s ({args.capture}, from {args.start:.1f} s)")
    print(f"runs of exact silence of {args.min_ms:g} ms or more inside the capture: {len(runs)}")
    if args.log:
        print(f"silences where the game stopped or changed its music: {len(cuts)}")
    print(f"gaps (sound above {args.edge} on both sides): {len(gaps)}")
    for f0, n, before, after in gaps[:40]:
        print(f"  at {args.start + f0 / RATE:9.3f} s: {1000 * n / RATE:6.2f} ms ({n} frames), "
              f"level {before} before, {after} after")
    if len(gaps) > 40:
        print(f"  ... and {len(gaps) - 40} more")

    loud = 29205  # -1 dBFS
    full = sum(1 for s in samples if s >= 32767 or s <= -32768) if samples else 0
    peak = max(max(samples), -min(samples)) if samples else 0
    longest = 0
    for channel in (0, 1):
        run = 1
        prev = None
        for s in samples[channel::2]:
            if prev is not None and s == prev and abs(s) >= loud:
                run += 1
                longest = max(longest, run)
            else:
                run = 1
            prev = s
    energy = sum(s * s for s in samples) / max(1, len(samples))
    rms = 10 * math.log10(energy / 32768.0 ** 2) if energy > 0 else float("-inf")
    loudest_db = 20 * math.log10(max(peak, 1) / 32768)
    flat = longest if longest > 1 else 0
    print(f"samples at full scale: {full}; loudest {peak} ({loudest_db:.2f} dBFS); "
          f"longest flat run above -1 dBFS: {flat} samples; RMS {rms:.1f} dBFS")
    return 0


if __name__ == "__main__":
    sys.exit(main())
