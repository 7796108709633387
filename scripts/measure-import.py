#!/usr/bin/env python3
"""Charts real recordings with sprout-import and measures them against aubiotrack's beats.

    scripts/measure-import.py [--import build/bin/sprout-import] [--jobs N] AUDIO...

Per file: notes a second, the longest stretch without a note while the music plays (within
40 dB of the track's loud level, as the importer's gate), the share of notes within 50 ms of
aubiotrack's half-beats, the share on the division the chart chose (halves, or thirds when it
took the piece as triplet time), the first note and the import's speed (as sprout-import prints
it, processor time). Not a test: it needs recordings, which the repository does not hold.
Needs aubio-tools and libsndfile; reads local files only.
"""

import argparse
import bisect
import concurrent.futures
import ctypes
import ctypes.util
import json
import math
import os
import re
import subprocess
import sys
import tempfile
import warnings

with warnings.catch_warnings():
    warnings.simplefilter("ignore", DeprecationWarning)
    import audioop  # C-speed levels without numpy; in the standard library up to Python 3.12

BLOCK_SECONDS = 0.05
GATE_DB = 40.0
SILENCE_BREAK_SECONDS = 0.25  # a quiet stretch this long ends the music for the gap measure
TOLERANCE = 0.05
SFC_SET_SCALE_FLOAT_INT_READ = 0x1014


class SfInfo(ctypes.Structure):
    _fields_ = [("frames", ctypes.c_int64), ("samplerate", ctypes.c_int),
                ("channels", ctypes.c_int), ("format", ctypes.c_int),
                ("sections", ctypes.c_int), ("seekable", ctypes.c_int)]


def load_sndfile():
    lib = ctypes.CDLL(ctypes.util.find_library("sndfile") or "libsndfile.so.1")
    lib.sf_open.restype = ctypes.c_void_p
    lib.sf_open.argtypes = [ctypes.c_char_p, ctypes.c_int, ctypes.POINTER(SfInfo)]
    lib.sf_readf_short.restype = ctypes.c_int64
    lib.sf_readf_short.argtypes = [ctypes.c_void_p, ctypes.c_void_p, ctypes.c_int64]
    lib.sf_close.argtypes = [ctypes.c_void_p]
    lib.sf_command.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_void_p, ctypes.c_int]
    return lib


def block_levels(lib, path):
    """Level in dB of each 50 ms block of the file, mixed to mono."""
    info = SfInfo()
    handle = lib.sf_open(os.fsencode(path), 0x10, ctypes.byref(info))
    if not handle:
        raise RuntimeError("libsndfile cannot open " + path)
    lib.sf_command(handle, SFC_SET_SCALE_FLOAT_INT_READ, None, 1)  # float files read as 16-bit
    frames = max(1, int(BLOCK_SECONDS * info.samplerate))
    buffer = (ctypes.c_short * (frames * info.channels))()
    levels = []
    try:
        while True:
            got = lib.sf_readf_short(handle, buffer, frames)
            if got <= 0:
                break
            data = bytes(buffer)[: got * info.channels * 2]
            if info.channels == 2:
                data = audioop.tomono(data, 2, 0.5, 0.5)
            elif info.channels > 2:
                data = data[:: info.channels]  # the first channel is enough for a level
            rms = audioop.rms(data, 2)
            levels.append(20.0 * math.log10(max(rms, 1) / 32768.0))
    finally:
        lib.sf_close(handle)
    return levels


def longest_gap(notes, levels, lead_in):
    if not levels:
        return 0.0
    loud = sorted(levels)[int(0.95 * (len(levels) - 1))]
    audible = [level > loud - GATE_DB for level in levels]
    end = len(levels) * BLOCK_SECONDS
    bounds = [lead_in] + [t for t in notes if t >= lead_in] + [end]
    longest = 0.0
    for a, b in zip(bounds, bounds[1:]):
        run_start, quiet = None, 0
        i = int(a / BLOCK_SECONDS)
        last = min(len(levels), int(math.ceil(b / BLOCK_SECONDS)))
        while i < last:
            t = max(a, i * BLOCK_SECONDS)
            if audible[i]:
                if run_start is None:
                    run_start = t
                quiet = 0
                longest = max(longest, min(b, (i + 1) * BLOCK_SECONDS) - run_start)
            else:
                quiet += 1
                if quiet * BLOCK_SECONDS >= SILENCE_BREAK_SECONDS:
                    run_start = None
            i += 1
    return longest


def aubio_beats(path):
    out = subprocess.run(["aubiotrack", "-i", path], capture_output=True, text=True, check=True)
    return [float(x) for x in out.stdout.split()]


def share_on_grid(notes, beats, parts):
    if len(beats) < 2 or not notes:
        return 0.0
    on = 0
    for t in notes:
        i = bisect.bisect_right(beats, t)
        if i == 0:
            period = beats[1] - beats[0]
            base = beats[0] - math.ceil((beats[0] - t) / period) * period
        elif i == len(beats):
            period = beats[-1] - beats[-2]
            base = beats[-1] + math.floor((t - beats[-1]) / period) * period
        else:
            base, period = beats[i - 1], beats[i] - beats[i - 1]
        step = period / parts
        at = base + round((t - base) / step) * step
        on += abs(at - t) <= TOLERANCE
    return on / len(notes)


def measure(args, path, out_dir):
    run = subprocess.run([args.importer, path, "--out", out_dir], capture_output=True, text=True)
    if run.returncode != 0:
        return path, None, run.stderr.strip()
    stem = os.path.splitext(os.path.basename(path))[0]
    with open(os.path.join(out_dir, stem + ".onsets.json")) as f:
        track = json.load(f)
    notes = [o["timestamp"] for o in track["onsets"]]
    duration = track["duration"]
    triplets = bool(track.get("analysis", {}).get("triplets", False))
    speed = re.search(r"at ([0-9.]+)x real time", run.stdout)
    beats = aubio_beats(path)
    levels = block_levels(args.sndfile, path)
    row = {
        "seconds": duration,
        "rate": len(notes) / duration if duration > 0 else 0.0,
        "gap": longest_gap(notes, levels, 1.0),
        "half": 100.0 * share_on_grid(notes, beats, 2),
        "chosen": 100.0 * share_on_grid(notes, beats, 3 if triplets else 2),
        "triplets": triplets,
        "first": notes[0] if notes else float("nan"),
        "speed": float(speed.group(1)) if speed else float("nan"),
    }
    return path, row, ""


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--import", dest="importer", default="build/bin/sprout-import")
    parser.add_argument("--jobs", type=int, default=4)
    parser.add_argument("audio", nargs="+")
    args = parser.parse_args()
    args.sndfile = load_sndfile()
    failed = False
    with tempfile.TemporaryDirectory(prefix="sprout-measure-") as tmp:
        with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
            jobs = [pool.submit(measure, args, p, os.path.join(tmp, str(i)))
                    for i, p in enumerate(args.audio)]
            print(f"{'recording':34} {'length':>7} {'notes/s':>7} {'gap':>6} {'half-beat':>9} "
                  f"{'chart grid':>12} {'first':>6} {'speed':>6}")
            for job in jobs:
                path, row, error = job.result()
                name = os.path.basename(path)[:34]
                if row is None:
                    failed = True
                    print(f"{name:34} failed: {error}")
                    continue
                grid = f"{row['chosen']:5.1f}% {'3rds' if row['triplets'] else 'half'}"
                print(f"{name:34} {row['seconds']:6.1f}s {row['rate']:7.2f} {row['gap']:5.1f}s "
                      f"{row['half']:8.1f}% {grid:>12} {row['first']:5.2f}s "
                      f"{row['speed']:5.0f}x", flush=True)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
