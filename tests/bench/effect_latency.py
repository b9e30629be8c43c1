#!/usr/bin/env python3
"""How soon the game's effects are heard: each play in the game's effect log against its onset
in a capture of the sound.

    tests/bench/effect_latency.py CAPTURE.raw SOUND.log [--threshold 64] [--rise 4] [--window 100]

CAPTURE.raw and CAPTURE.raw.times come from capture.py; SOUND.log from the game (or
bench_effect_latency) run with BELLFIRE_SOUND_LOG=SOUND.log (lines "REALTIME_NS effect BUFFER").
The capture is placed on the wall clock by its arrival times: a sound was played by the server at
the latest when the block holding its onset arrived, so the times given are upper bounds (add the
server's sink latency for when it would leave a sound card: `pacmd list-sinks`). Effects are
timed in normal play, over the music and the sounds before them: the onset of a play is the
first millisecond of the capture after it whose energy is --rise times that of the loudest
millisecond of the 20 ms before the play (and whose samples go over --threshold), within
--window ms (default 100: the output queues 30 ms; a later rise is the music's as likely).
A play is timed when no other effect was played 50 ms before or after it (its onset would be
theirs), and when its onset stands out so; the report says how many did.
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
    ap.add_argument("--rise", type=float, default=4.0)
    ap.add_argument("--window", type=int, default=100)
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
    # The energy of every millisecond (44 frames) and whether a sample in it goes over the
    # threshold.
    step = RATE // 1000
    energy = []
    loud = []
    for start in range(0, frames - step + 1, step):
        block = samples[2 * start:2 * (start + step)]
        energy.append(sum(v * v for v in block))
        loud.append(max(block) > args.threshold or -min(block) > args.threshold)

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
        # Alone: no other play within 50 ms of it.
        if (n > 0 and at - plays[n - 1] < 50_000_000) or \
                (n + 1 < len(plays) and plays[n + 1] - at < 50_000_000):
            continue
        while k < len(times) and times[k] <= at:
            k += 1
        if k == 0 or k >= len(times):
            continue
        frame = arrived_at[k - 1]  # every frame after this one was played after the play call
        first = frame // step + 1  # the first whole millisecond after the play
        if first - 20 < 0 or first >= len(energy):
            continue
        before = max(energy[first - 20:first])
        onset = -1
        for m in range(first, min(len(energy), first + args.window)):
            if loud[m] and energy[m] > args.rise * before:
                onset = m * step
                break
        if onset < 0:
            continue
        j = bisect.bisect_left(arrived_at, onset + 1)  # the first block that brought the onset
        if j >= len(times):
            continue
        latencies.append((times[j] - at) / 1e6)
    print(f"effects played: {len(plays)}; timed (none other within 50 ms, onset standing out): "
          f"{len(latencies)}")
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
