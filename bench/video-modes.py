#!/usr/bin/env python3
"""Paints three clips in every video mode and prints how much each flickers, how far it
strays from the source, how many pixels hold still, how fast it runs and its peak memory.

Usage: bench/video-modes.py [--build build] [--size 320x240] [--frames 48]
                            [--speed 1280x720] [--speed-frames 24] [--memory 1920x1080]
                            [--picture FILE] [--clip FILE] [--no-speed]
The clips are made with ffmpeg from a seeded ImageMagick plasma (a photo-like picture),
or from --picture (any picture ImageMagick reads, such as docs/example-source.png or
logo:, stretched to 1920 x 1440): a slow pan, a slow zoom and a still shot with noise.
--no-speed measures flicker and faithfulness only. Figures per clip and mode:
- warping error: mean squared difference (RGB 0..1) between output t and output t-1 carried
  by the SOURCE's optical flow, over non-occluded pixels (bench_video_flicker); the ratio
  to --independent with the same seed;
- colour error: mean squared difference to the source frames; the ratio to --independent;
- unchanged: pixels equal to the frame before, in the painted PNG frames.
Speed: frames a second of the whole process (decoding, painting, encoding .mp4) on the pan
at --speed, and its CPU seconds a frame (steadier on a busy machine). Memory: peak resident size of a paint-over run on the pan at --memory.
"""
import argparse
import os
import subprocess
import sys
import tempfile
import time

MODES = [
    ("independent", ["--independent"]),
    ("paint over", []),
    ("flow", ["--flow"]),
]


def run(argv, quiet=True, cpu=None):
    """Wall seconds and peak resident MiB of one process (its CPU seconds added to the
    list `cpu` when given); fails loudly."""
    start = time.monotonic()
    proc = subprocess.Popen(argv, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE if quiet else None)
    _, status, usage = os.wait4(proc.pid, 0)
    seconds = time.monotonic() - start
    if cpu is not None:
        cpu.append(usage.ru_utime + usage.ru_stime)
    err = proc.stderr.read().decode() if quiet else ""
    if status != 0:
        sys.exit(f"failed ({status}): {' '.join(argv)}\n{err}")
    return seconds, usage.ru_maxrss / 1024.0


def ffmpeg(*args):
    run(["ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-y", *args])


def make_clips(folder, photo, w, h, frames):
    """The three clips at w x h, 24 frames a second."""
    clips = {}
    pan = os.path.join(folder, f"pan-{w}x{h}.mp4")
    ffmpeg("-loop", "1", "-i", photo, "-vf", f"scale={2 * w}:-2,crop={w}:{h}:'n*{w / 160:.3f}':'n*{h / 240:.3f}'",
           "-r", "24", "-frames:v", str(frames), "-pix_fmt", "yuv420p", "-c:v", "libx264", "-crf", "12", pan)
    clips["pan"] = pan
    zoom = os.path.join(folder, f"zoom-{w}x{h}.mp4")
    ffmpeg("-loop", "1", "-i", photo, "-vf", f"scale={2 * w}:-2,zoompan=z='1+0.004*on':d=1:s={w}x{h}:fps=24",
           "-frames:v", str(frames), "-pix_fmt", "yuv420p", "-c:v", "libx264", "-crf", "12", zoom)
    clips["zoom"] = zoom
    still = os.path.join(folder, f"still-{w}x{h}.mp4")
    ffmpeg("-loop", "1", "-i", photo, "-vf", f"scale={w}:{h},noise=alls=10:allf=t", "-r", "24", "-frames:v",
           str(frames), "-pix_fmt", "yuv420p", "-c:v", "libx264", "-crf", "12", still)
    clips["still noisy"] = still
    return clips


def measure(flicker, source, frames_dir):
    out = subprocess.run([flicker, source, frames_dir], capture_output=True, text=True, check=True).stdout
    line = out.strip().splitlines()[-1].split()
    get = lambda key: float(line[line.index(key) + 2])
    return get("warping"), get("colour"), float(line[line.index("unchanged") + 1])


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", default="build")
    ap.add_argument("--size", default="320x240")
    ap.add_argument("--frames", type=int, default=48)
    ap.add_argument("--speed", default="1280x720")
    ap.add_argument("--speed-frames", type=int, default=24)
    ap.add_argument("--memory", default="1920x1080")
    ap.add_argument("--seed", default="1")
    ap.add_argument("--picture", help="the picture the clips are made from (default: a plasma)")
    ap.add_argument("--no-speed", action="store_true", help="skip the speed and memory runs")
    ap.add_argument("--clip", help="also a real clip (its first --frames frames, scaled to --size), such as "
                    "vtest.avi, people walking before a still camera, from Debian's opencv-doc package "
                    "(/usr/share/doc/opencv-doc/examples/data)")
    args = ap.parse_args()
    batch = os.path.join(args.build, "velmorant-batch")
    flicker = os.path.join(args.build, "bench_video_flicker")
    w, h = map(int, args.size.split("x"))
    with tempfile.TemporaryDirectory(prefix="velmorant-video-bench-") as tmp:
        photo = os.path.join(tmp, "photo.png")
        if args.picture:
            run(["convert", args.picture, "-resize", "1920x1440!", photo])
        else:
            run(["convert", "-seed", "7", "-size", "1920x1440", "plasma:", "-blur", "0x2", photo])
        print(f"Flicker and faithfulness, {w} x {h}, {args.frames} frames, seed {args.seed}")
        print(f"{'clip':<12} {'mode':<12} {'warp error':>11} {'vs indep':>9} {'colour err':>11} {'vs indep':>9} "
              f"{'unchanged':>10}")
        clips = make_clips(tmp, photo, w, h, args.frames)
        if args.clip:
            clips["real"] = os.path.join(tmp, f"real-{w}x{h}.mp4")
            ffmpeg("-i", args.clip, "-vf", f"scale={w}:{h}", "-frames:v", str(args.frames), "-pix_fmt", "yuv420p",
                   "-c:v", "libx264", "-crf", "12", clips["real"])
        for name, clip in clips.items():
            src_warp, _, src_same = measure(flicker, clip, clip)
            print(f"{name:<12} {'source':<12} {src_warp:11.6f} {'':>9} {'':>11} {'':>9} {src_same:9.2f}%")
            base = None
            for mode, flags in MODES:
                frames = os.path.join(tmp, f"frames-{name}-{mode}".replace(" ", "-"))
                run([batch, clip, os.path.join(tmp, "out.mp4"), "--seed", args.seed, "--frames", frames, *flags])
                warp, colour, same = measure(flicker, clip, frames)
                if base is None:
                    base = (warp, colour)
                print(f"{name:<12} {mode:<12} {warp:11.6f} {warp / base[0]:9.3f} {colour:11.6f} "
                      f"{colour / base[1]:9.3f} {same:9.2f}%")
            sys.stdout.flush()
        if args.no_speed:
            return

        sw, sh = map(int, args.speed.split("x"))
        pan = make_clips(tmp, photo, sw, sh, args.speed_frames)["pan"]
        print(f"\nSpeed, {sw} x {sh} pan, {args.speed_frames} frames, whole process to .mp4")
        for mode, flags in MODES + [("key every 1", ["--keyframe-every", "1"])]:
            cpu = []
            seconds, mib = run([batch, pan, os.path.join(tmp, "speed.mp4"), "--seed", args.seed, *flags], cpu=cpu)
            # CPU seconds a frame tell more than the wall clock on a shared machine.
            print(f"{mode:<14} {args.speed_frames / seconds:6.2f} frames/s  ({seconds:.1f} s, "
                  f"{cpu[0] / args.speed_frames:.3f} CPU s a frame, peak {mib:.0f} MiB)")
            sys.stdout.flush()

        mw, mh = map(int, args.memory.split("x"))
        for frames in (12, 36):
            pan = make_clips(tmp, photo, mw, mh, frames)["pan"]
            for mode, flags in MODES:
                seconds, mib = run([batch, pan, os.path.join(tmp, "memory.mp4"), "--seed", args.seed, *flags])
                print(f"Memory, {mw} x {mh}, {frames} frames, {mode}: peak {mib:.0f} MiB ({seconds:.1f} s)")
                sys.stdout.flush()


if __name__ == "__main__":
    main()
