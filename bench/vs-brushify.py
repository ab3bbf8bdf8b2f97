#!/usr/bin/env python3
"""Paint with relief against paint without, and against G'MIC's Brushify.

Prints, for the same 1024 x 768 photo-like picture (a seeded plasma, blurred, as
vs-imagemagick.py makes it):
  - "Impasto" against "Velmorant" with the same seed, whole velmorant-batch processes run
    in pairs (one then the other), as the median of the per-pair time ratios;
  - "Impasto" against G'MIC's `fx_brushify` at the default parameters of its filter
    (BRUSHIFY below, taken from the filter's definition in G'MIC 2.9.4), paired the same way;
  - the peak resident size of a 4000 x 3000 "Impasto" run.

Usage: bench/vs-brushify.py [--batch build/velmorant-batch] [--pairs 5] [--gmic-pairs 3]
Needs ImageMagick's convert and, for the Brushify line, gmic (Debian package gmic).
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

# fx_brushify's parameters as its filter gives them by default: shape 7 (ellipse), ratio
# 0.25, 4 sizes, largest 64, smallest 25 %, 12 orientations, fuzzyness 0, smoothness 2,
# light type 4 (full), light strength 0.2, opacity 0.5, density 30 %, contour and
# orientation coherence 1, gradient smoothness 1, structure smoothness 5, primary angle 0,
# angle dispersion 0.2, preview brush 1.
BRUSHIFY = "7,0.25,4,64,25,12,0,2,4,0.2,0.5,30,1,1,1,5,0,0.2,1"


def run(argv):
    """Wall seconds and peak resident MiB of one process."""
    start = time.monotonic()
    proc = subprocess.Popen(argv, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    _, status, usage = os.wait4(proc.pid, 0)
    seconds = time.monotonic() - start
    err = proc.stderr.read().decode(errors="replace")
    proc.stderr.close()
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"{' '.join(argv)} failed: {err}")
    return seconds, usage.ru_maxrss / 1024.0


def make_photo(path, w, h):
    if not os.path.exists(path):
        subprocess.run(["convert", "-seed", "1", "-size", f"{w}x{h}", "plasma:fractal", "-blur", "0x1.5",
                        "-type", "truecolor", f"BMP3:{path}"], check=True)


def paired(a, b, pairs):
    """Median of b's time over a's, with the medians of each."""
    ta, tb, ratios = [], [], []
    for _ in range(pairs):
        sa, _ = run(a)
        sb, _ = run(b)
        ta.append(sa)
        tb.append(sb)
        ratios.append(sb / sa)
    return statistics.median(ta), statistics.median(tb), statistics.median(ratios)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser()
    ap.add_argument("--batch", default=os.path.join(here, "..", "build", "velmorant-batch"))
    ap.add_argument("--pairs", type=int, default=5)
    ap.add_argument("--gmic-pairs", type=int, default=3)
    args = ap.parse_args()
    scratch = tempfile.mkdtemp(prefix="vs-brushify-")
    photo = os.path.join(scratch, "photo-1024x768.bmp")
    make_photo(photo, 1024, 768)

    def ours(style, out="ours.png", picture=photo):
        return [args.batch, picture, os.path.join(scratch, out), "--style", style, "--seed", "1"]

    velmorant, impasto, ratio = paired(ours("velmorant"), ours("impasto"), args.pairs)
    print(f"1024 x 768: Velmorant {velmorant:.2f} s, Impasto {impasto:.2f} s, "
          f"Impasto / Velmorant {ratio:.2f} (median of {args.pairs} pairs; target at most 1.6)")

    if shutil.which("gmic"):
        brushify = ["gmic", photo, "fx_brushify", BRUSHIFY, "-o", os.path.join(scratch, "brushify.png")]
        ours_s, theirs_s, r = paired(ours("impasto"), brushify, args.gmic_pairs)
        print(f"1024 x 768: Impasto {ours_s:.2f} s, Brushify {theirs_s:.2f} s, "
              f"Brushify / Impasto {r:.1f} (median of {args.gmic_pairs} pairs; target at least 30)")
        print(f"  command: {' '.join(brushify)}")
    else:
        print("gmic is not installed (apt-get install gmic): no Brushify line")

    big = os.path.join(scratch, "photo-4000x3000.bmp")
    make_photo(big, 4000, 3000)
    seconds, mib = run(ours("impasto", "big.png", big))
    print(f"4000 x 3000 Impasto: {seconds:.1f} s, peak resident {mib:.0f} MiB (target at most 450 MB)")
    shutil.rmtree(scratch)


if __name__ == "__main__":
    main()
