#!/usr/bin/env python3
"""A hostile Music1.mid for the music benchmarks (music_stall.sh): one track of note events (on
and off by turns, under running status, at 480 ticks a quarter and 0.5 s a quarter), the end of
the track half a second after the last (so that the piece plays, and plays again, at once).

  tests/bench/dense_midi.py OUT.mid [--events N] [--at-once K]

By default 10,800,000 events all at delta 0 (about 31 MB). With --at-once, groups of K events at
the same tick, 11 ticks (11.5 ms) apart: with N = 99,999 and K = 1,000 the densest piece the game
still plays.
"""
import argparse
import struct

parser = argparse.ArgumentParser()
parser.add_argument("out")
parser.add_argument("--events", type=int, default=10_800_000)
parser.add_argument("--at-once", type=int, default=0)
args = parser.parse_args()

n = args.events
group = args.at_once if args.at_once > 0 else n


def event(i):
    # Keys that wander over the keyboard: on at odd events, off at even ones (of another key, so
    # that up to 80 notes overlap).
    delta = 11 if i > 0 and i % group == 0 else 0
    return bytes((delta, 24 + (i * 7) % 80, 100 if i % 2 else 0))


body = bytearray(b"\x00\x90\x3c\x64")  # the first event carries the status
if group >= n:
    # All at delta 0: the same 4,095 events over and over, quickly made.
    pattern = b"".join(event(i) for i in range(1, 4096))
    whole, rest = divmod(n - 1, 4095)
    body += pattern * whole + pattern[: 3 * rest]
else:
    body += b"".join(event(i) for i in range(1, n))
body += b"\x83\x60\xff\x2f\x00"  # the end of track a quarter note (0.5 s) later
header = b"MThd" + struct.pack(">IHHH", 6, 0, 1, 480)
with open(args.out, "wb") as f:
    f.write(header + b"MTrk" + struct.pack(">I", len(body)) + body)
print(f"{args.out}: {n} note events, {len(header) + 8 + len(body)} bytes")
