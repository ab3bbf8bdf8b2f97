#!/usr/bin/env python3
"""Times velmorant-batch beside ImageMagick's `convert -paint 5` on the same photo-sized
pictures, in paired runs (ours, then theirs, in the same minutes), and prints per line the
median of the per-pair time ratios and both peak resident sizes.

Usage: bench/vs-imagemagick.py [--batch build/velmorant-batch] [--pairs 5] [--threads N]
The pictures are made with ImageMagick (a seeded plasma, blurred: smooth areas, soft
edges and noise, like a photo) into a scratch folder.
"""
import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time

LINES = [
    ("1024 x 768, Velmorant", 1024, 768, "velmorant"),
    ("1024 x 768, Expressionist", 1024, 768, "expressionist"),
    ("2048 x 1536, Velmorant", 2048, 1536, "velmorant"),
    ("4000 x 3000, Velmorant", 4000, 3000, "velmorant"),
]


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


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser()
    ap.add_argument("--batch", default=os.path.join(here, "..", "build", "velmorant-batch"))
    ap.add_argument("--pairs", type=int, default=5)
    ap.add_argument("--threads", type=int, default=0)
    ap.add_argument("--only", default="", help="run only lines whose label contains this")
    args = ap.parse_args()
    scratch = tempfile.mkdtemp(prefix="vs-im-")
    print(f"{'line':28} {'ours s':>8} {'convert s':>10} {'ratio':>7} {'ours MiB':>9} {'IM MiB':>7}")
    for label, w, h, style in LINES:
        if args.only and args.only not in label:
            continue
        photo = os.path.join(scratch, f"photo-{w}x{h}.bmp")
        make_photo(photo, w, h)
        ours_cmd = [args.batch, photo, os.path.join(scratch, "ours.bmp"), "--style", style, "--seed", "1",
                    "--threads", str(args.threads)]
        im_cmd = ["convert", photo, "-paint", "5", os.path.join(scratch, "im.bmp")]
        ratios, ours_t, im_t, ours_m, im_m = [], [], [], [], []
        for _ in range(args.pairs):
            t1, m1 = run(ours_cmd)
            t2, m2 = run(im_cmd)
            ratios.append(t1 / t2)
            ours_t.append(t1)
            im_t.append(t2)
            ours_m.append(m1)
            im_m.append(m2)
        print(f"{label:28} {statistics.median(ours_t):8.3f} {statistics.median(im_t):10.3f} "
              f"{statistics.median(ratios):7.3f} {max(ours_m):9.0f} {max(im_m):7.0f}", flush=True)


if __name__ == "__main__":
    main()
