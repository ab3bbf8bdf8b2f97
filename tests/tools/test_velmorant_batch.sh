#!/usr/bin/env bash
# velmorant-batch from the outside: exit codes, messages, reproducible paintings.
# Usage: test_velmorant_batch.sh <path-to-velmorant-batch> <scratch-dir>
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
EXPECT_SHORT=1

convert -size 96x64 gradient:'#203080'-'#c08040' -fill '#a02020' -draw 'circle 70,40 70,52' \
  -fill '#e0d070' -draw 'rectangle 8,6 40,24' -type truecolor BMP3:src.bmp || exit 1

# Help lists every option with its range.
expect 0 "" "$batch" --help
for opt in --style --threshold --curvature --blur --grid-size --alpha --min-stroke --max-stroke --layers \
  --r0-level --jitter-r --jitter-g --jitter-b --jitter-h --jitter-s --jitter-v --stroke --seed --brush --size \
  --line-width --line-angle --brush-alpha --spacing --stroke-direction --edge-clipping --size-rand --edge-threshold \
  --preset --save-preset; do
  grep -q -- "$opt " out.txt || fail "--help does not list $opt"
done
grep -q -- '--threshold 0\.\.250' out.txt || fail "--help does not show the threshold's range"

# Same seed, same painting; another seed, another painting; every style and brush paints.
expect 0 "" "$batch" src.bmp a.bmp --seed 7
expect 0 "" "$batch" src.bmp b.bmp --seed 7
expect 0 "" "$batch" src.bmp c.bmp --seed 8
cmp -s a.bmp b.bmp || fail "the same seed gave two paintings"
cmp -s a.bmp c.bmp && fail "two seeds gave the same painting"
[ "$(identify -format '%w %h' a.bmp)" = "96 64" ] || fail "the painting is not 96 x 64"
for style in velmorant expressionist color-wash pointillist impasto; do
  expect 0 "" "$batch" src.bmp "s-$style.bmp" --style "$style" --seed 1
done
expect 0 "" "$batch" src.bmp imp.png --style impasto --seed 1 --height-map h.png --normal-map n.png
[ "$(identify -format '%w %h %z %[channels]' h.png)" = "96 64 16 gray" ] || fail "the height map is not 16-bit grey"
[ "$(identify -format '%w %h %z' n.png)" = "96 64 8" ] || fail "the normal map is not 8-bit RGB"
expect 0 "" "$batch" src.bmp imp2.png --style impasto --seed 1 --threads 1
cmp -s imp.png imp2.png || fail "Impasto painted other bytes on one thread"
export VELMORANT_NARROW_LANES=1
expect 0 "" "$batch" src.bmp imp3.png --style impasto --seed 1 --soft-edges off
expect 0 "" "$batch" src.bmp imp4.png --style impasto --seed 1
unset VELMORANT_NARROW_LANES
cmp -s imp.png imp4.png || fail "Impasto painted other bytes four lanes at a time"
expect 0 "" "$batch" src.bmp imp5.png --style impasto --seed 1 --soft-edges off
cmp -s imp3.png imp5.png || fail "hard-edged Impasto painted other bytes four lanes at a time"
expect 0 "" "$batch" src.bmp imp-low.png --style impasto --seed 1 --light-height 12
cmp -s imp.png imp-low.png && fail "a low light changed nothing"
expect 0 "strokes are flat" "$batch" src.bmp imp.svg --style impasto --seed 1
expect 0 "" "$batch" src.bmp "flat.png" --seed 1 --height-map fh.png
[ "$(convert fh.png -format '%[max]' info:)" = "0" ] || fail "a flat painting's height map is not flat"
expect 0 "" "$batch" src.bmp custom.bmp --style pointillist --stroke bspline --min-stroke 12 --max-stroke 5 \
  --jitter-r 0.2 --jitter-v 0.4 --grid-size 0 --r0-level 1 --seed 2
expect 0 "radius" "$batch" src.bmp v.bmp --seed 2 --verbose
for brush in points lines circles scattered-points scattered-lines scattered-circles; do
  expect 0 "" "$batch" src.bmp "b-$brush.bmp" --brush "$brush" --stroke-direction gradient --seed 3
done
cmp -s s-velmorant.bmp b-points.bmp && fail "the brush pass gave the Paintly painting"
# The pass has no pointer motion: "Brush Direction" paints along the slider's angle.
for brush in lines scattered-lines; do
  for direction in brush slider; do
    expect 0 "" "$batch" src.bmp "d-$brush-$direction.bmp" --brush "$brush" --stroke-direction "$direction" \
      --line-angle 30 --seed 3
  done
  cmp -s "d-$brush-brush.bmp" "d-$brush-slider.bmp" || fail "--brush $brush --stroke-direction brush: not the slider's strokes"
  mean=$(convert "d-$brush-brush.bmp" -format '%[fx:mean]' info:)
  awk -v m="$mean" 'BEGIN { exit !(m > 0.05) }' || fail "--brush $brush --stroke-direction brush painted almost nothing (mean $mean)"
done

# Bad usage: exit 2 with the option and its range named.
expect 2 "--curvature.*0 to 1" "$batch" src.bmp o.bmp --curvature 1.5
expect 2 "--threshold.*0 to 250" "$batch" src.bmp o.bmp --threshold 251
expect 2 "--layers.*1 to 5" "$batch" src.bmp o.bmp --layers 0
expect 2 "--layers.*whole" "$batch" src.bmp o.bmp --layers 2.5
expect 2 "--blur.*not a number" "$batch" src.bmp o.bmp --blur nan
expect 2 "--alpha.*not a number" "$batch" src.bmp o.bmp --alpha inf
expect 2 "--style" "$batch" src.bmp o.bmp --style cubist
expect 2 "--stroke" "$batch" src.bmp o.bmp --stroke spiral
expect 2 "--seed.*0 to 4294967295" "$batch" src.bmp o.bmp --seed -1
expect 2 "--bogus" "$batch" src.bmp o.bmp --bogus
expect 2 "required" "$batch" src.bmp
expect 2 "--size.*--brush" "$batch" src.bmp o.bmp --size 5
expect 2 "--threshold.*--brush" "$batch" src.bmp o.bmp --brush points --threshold 5
[ -e o.bmp ] && fail "a refused run wrote an output"

# Presets: every option lands in its own field of the saved file, without any picture.
expect 0 "" "$batch" --save-preset all.toml --style expressionist --stroke clip-line --threshold 37 --curvature 0.31 \
  --blur 0.23 --grid-size 0.37 --min-stroke 7 --max-stroke 21 --alpha 0.41 --layers 4 --r0-level 5 --jitter-r 0.11 \
  --jitter-g 0.12 --jitter-b 0.13 --jitter-h 0.14 --jitter-s 0.15 --jitter-v 0.16 --relief 0.17 --light-angle 359 \
  --light-height 10 --shine 0.18 --bristles 0.19 --canvas 0.21 --soft-edges on
for line in 'stroke = "clip-line"' 'threshold = 37' 'curvature = 0.31' 'blur = 0.23' 'grid-size = 0.37' \
  'min-stroke = 7' 'max-stroke = 21' 'alpha = 0.41' 'layers = 4' 'r0-level = 5' 'jitter-r = 0.11' 'jitter-g = 0.12' \
  'jitter-b = 0.13' 'jitter-h = 0.14' 'jitter-s = 0.15' 'jitter-v = 0.16' 'relief = 0.17' 'light-angle = 359' \
  'light-height = 10' 'shine = 0.18' 'bristles = 0.19' 'canvas = 0.21' 'soft-edges = true'; do
  grep -qx -- "$line" all.toml || fail "--save-preset did not write '$line': $(grep -v '^#' all.toml | tr '\n' ' ')"
done
[ "$(grep -c ' = ' all.toml)" -eq 23 ] || fail "the preset does not hold every Paintly setting once"
# A style alone gives its preset; options given with --preset override it in any order.
expect 0 "" "$batch" --save-preset pointillist.toml --style pointillist
grep -qx 'stroke = "circle"' pointillist.toml && grep -qx 'jitter-h = 0.3' pointillist.toml ||
  fail "--style pointillist did not give its preset"
expect 0 "" "$batch" --save-preset over1.toml --preset all.toml --threshold 90
expect 0 "" "$batch" --threshold 90 --save-preset over2.toml --preset all.toml
cmp -s over1.toml over2.toml || fail "the order of --preset and an option changed the result"
grep -qx 'threshold = 90' over1.toml && grep -qx 'grid-size = 0.37' over1.toml || fail "an option did not override the preset"
# The same settings as a preset or as options paint the same picture with the same seed.
expect 0 "" "$batch" --save-preset custom.toml --style color-wash --stroke bspline --grid-size 0.5 --jitter-v 0.4 --layers 2
expect 0 "" "$batch" src.bmp by-options.bmp --style color-wash --stroke bspline --grid-size 0.5 --jitter-v 0.4 --layers 2 \
  --seed 5
expect 0 "" "$batch" src.bmp by-preset.bmp --preset custom.toml --seed 5
cmp -s by-options.bmp by-preset.bmp || fail "a preset painted differently from the same options"
cmp -s by-options.bmp s-color-wash.bmp && fail "the preset's settings made no difference"
# A bad preset is refused with its file, line and name; nothing is written.
printf 'threshold = 100\ncurvature = 1.5\n' >range.toml
expect 1 "range.toml:2: 'curvature' = 1.5 is out of range" "$batch" src.bmp o.bmp --preset range.toml
printf '# mine\nthreshold = 100\nthresold = 3\n' >unknown.toml
expect 1 "unknown.toml:3: 'thresold' is not a setting" "$batch" src.bmp o.bmp --preset unknown.toml
printf 'threshold = 100\nblur = = 2\n' >broken.toml
expect 1 "broken.toml:2: not a preset" "$batch" src.bmp o.bmp --preset broken.toml
expect 1 "nope.toml: No such file" "$batch" src.bmp o.bmp --preset nope.toml
expect 2 "--preset is a Paintly option" "$batch" src.bmp o.bmp --brush points --preset all.toml
expect 1 "cannot write missing-dir/p.toml" "$batch" --save-preset missing-dir/p.toml
[ -e o.bmp ] && fail "a refused preset let the run write an output"

# Files: exit 1 with the reason; nothing written.
expect 1 "nope.bmp.*No such file" "$batch" nope.bmp o.bmp
printf 'hello' >bad.bmp
expect 1 "bad.bmp: .+" "$batch" bad.bmp o.bmp
expect 1 "cannot write" "$batch" src.bmp missing-dir/o.bmp
# Wider than an OpenGL texture may be: painted all the same.
python3 - <<'PY'
import struct
w, h = 16385, 2
row = (w * 3 + 3) // 4 * 4
data = bytes(row * h)
info = struct.pack('<IiiHHIIiiII', 40, w, h, 1, 24, 0, len(data), 2835, 2835, 0, 0)
open('huge.bmp', 'wb').write(b'BM' + struct.pack('<IHHI', 54 + len(data), 0, 0, 54) + info + data)
PY
expect 0 "" "$batch" huge.bmp o.bmp --brush points --seed 1
[ "$(python3 -c "import struct;d=open('o.bmp','rb').read(26);print(struct.unpack('<ii',d[18:26]))")" = "(16385, 2)" ] ||
  fail "the wide picture was not painted at its size"
rm -f o.bmp

# Formats: BMP, PNG and JPEG in, told apart by their bytes; the output's extension picks its format.
convert src.bmp src.png && convert src.bmp -quality 95 src.jpg && cp src.png disguised.bmp || exit 1
expect 0 "" "$batch" src.jpg out.png --seed 4
[ "$(identify -format '%m %w %h' out.png)" = "PNG 96 64" ] || fail "in.jpg out.png did not give a 96 x 64 PNG"
expect 0 "" "$batch" out.png back.jpg --seed 4
[ "$(identify -format '%m %w %h' back.jpg)" = "JPEG 96 64" ] || fail "in.png out.jpg did not give a 96 x 64 JPEG"
expect 0 "" "$batch" src.png p.PNG --seed 7
[ "$(compare -metric AE a.bmp p.PNG null: 2>&1)" = "0" ] || fail "the same pixels from a PNG painted differently"
expect 0 "" "$batch" disguised.bmp d --seed 7
cmp -s a.bmp d || fail "a PNG named .bmp did not paint as the BMP did, or d was not written as BMP"
# A phone photo stored sideways (EXIF orientation 6) is painted upright: 64 x 96.
python3 - <<'PY'
import struct
tiff = b'II*\x00' + struct.pack('<IH', 8, 1) + struct.pack('<HHIHH', 0x0112, 3, 1, 6, 0) + struct.pack('<I', 0)
app1 = b'Exif\x00\x00' + tiff
data = open('src.jpg', 'rb').read()
open('turned.jpg', 'wb').write(data[:2] + b'\xff\xe1' + struct.pack('>H', len(app1) + 2) + app1 + data[2:])
PY
expect 0 "" "$batch" turned.jpg turned.png --seed 1
[ "$(identify -format '%w %h' turned.png)" = "64 96" ] || fail "a JPEG tagged to turn right was not painted upright"
# Refusals name the file and the reason; nothing is written.
expect 1 "o\.tif.*\.tif is not" "$batch" src.png o.tif
[ -e o.tif ] && fail "an unknown output extension was written"
head -c 300 src.png >cut.png
expect 1 "cut\.png: the file is truncated" "$batch" cut.png o.png
head -c 400 src.jpg >cut.jpg
expect 1 "cut\.jpg: the file is truncated" "$batch" cut.jpg o.png
convert src.bmp -colorspace CMYK cmyk.jpg || exit 1
expect 1 "cmyk\.jpg: CMYK JPEG files are not supported" "$batch" cmyk.jpg o.png
python3 - <<'PY'
import struct, zlib
def chunk(kind, data):
    return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))
ihdr = struct.pack('>IIBBBBB', 100000, 100000, 8, 2, 0, 0, 0)
open('bomb.png', 'wb').write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', ihdr) +
                             chunk(b'IDAT', zlib.compress(bytes(3000))) + chunk(b'IEND', b''))
PY
expect 1 "bomb\.png: .*100000 x 100000 pixels.*at most [0-9]+ pixels" "$batch" bomb.png o.png
[ -e o.png ] && fail "a refused picture wrote an output"
# Slightly damaged files that browsers show: painted, with a warning naming the file.
head -c -2 src.jpg >no-end.jpg
expect 0 "^velmorant-batch: warning: no-end\.jpg: .*end marker" "$batch" no-end.jpg ne.png --seed 4
cmp -s ne.png out.png || fail "a JPEG without its end marker painted otherwise than the whole file"
python3 - <<'PY'
import struct, zlib
data = open('src.png', 'rb').read()
bad = b'gAMA' + struct.pack('>I', 45455)
chunk = struct.pack('>I', 4) + bad + struct.pack('>I', zlib.crc32(bad) ^ 1)
open('bad-gama.png', 'wb').write(data[:33] + chunk + data[33:])
PY
expect 0 "^velmorant-batch: warning: bad-gama\.png: .*gAMA chunk is damaged" "$batch" bad-gama.png bg.bmp --seed 7
cmp -s bg.bmp a.bmp || fail "a PNG with a damaged gAMA chunk painted otherwise than its pixels"

# SVG: chosen by the extension in any case, well-formed XML of the picture's size with one group a
# layer; the brush pass paints pixels only, so an SVG of it is refused as bad usage.
for name in o.svg O.SVG; do
  expect 0 "" "$batch" src.bmp "$name" --seed 3
  python3 - "$name" <<'PY' || fail "$name is not the SVG painting"
import sys, xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
ns = '{http://www.w3.org/2000/svg}'
assert root.tag == ns + 'svg', root.tag
assert (root.get('width'), root.get('height'), root.get('viewBox')) == ('96', '64', '0 0 96 64'), root.attrib
groups = root.findall(ns + 'g')
assert groups and all(len(g) > 0 for g in groups), 'no layer of strokes'
PY
done
cmp -s o.svg O.SVG || fail "the same seed gave two SVG paintings"
expect 2 "SVG.*--brush" "$batch" src.bmp o2.svg --brush points
expect 2 "SVG.*--brush" "$batch" --out-dir svgs --format svg --brush lines src.bmp
[ -e o2.svg ] || [ -e svgs ] && fail "a refused SVG run wrote something"

# Frames: numbered from 1 without a gap, the last equal to the painting, for Paintly and the brush
# pass. With --frame-every N there is one frame per N strokes and one more for a remainder; the
# stroke total comes from --verbose's table.
strokes=$("$batch" src.bmp counted.png --seed 2 --verbose 2>&1 | awk '$1 ~ /^[0-9.]+$/ && NF == 8 { s += $6 } END { print s }')
[ "${strokes:-0}" -gt 10 ] || fail "--verbose gave no stroke total ($strokes)"
# painting frames-dir expected-count args...; an expected count of 0 only checks the frames.
check_frames() {
  local painting="$1" frames="$2" count="$3"
  shift 3
  rm -rf "$frames"
  expect 0 "" "$batch" src.bmp "$painting" --frames "$frames" "$@"
  local n
  n=$(ls "$frames" | wc -l)
  [ "$n" -gt 0 ] || { fail "$*: no frames"; return; }
  [ "$(ls "$frames" | tail -1)" = "$(printf 'frame-%05d.png' "$n")" ] || fail "$*: frames not numbered 1 to $n: $(ls "$frames" | tr '\n' ' ')"
  [ "$count" -eq 0 ] || [ "$n" -eq "$count" ] || fail "$*: $n frames, expected $count"
  [ "$(compare -metric AE "$painting" "$frames/$(ls "$frames" | tail -1)" null: 2>&1)" = "0" ] ||
    fail "$*: the last frame is not the painting"
}
check_frames fp.png fr 0 --seed 2
[ "$(ls fr | wc -l)" -gt 20 ] || fail "the default gave only $(ls fr | wc -l) frames of $strokes strokes"
cmp -s fp.png counted.png || fail "taking frames changed the painting"
for every in 1 7 "$strokes" $((strokes + 5)); do
  check_frames fe.png "fe-$every" $(((strokes + every - 1) / every)) --seed 2 --frame-every "$every"
done
check_frames fb.png fb 0 --brush circles --seed 2
# Into a folder of a longer earlier run: the frames past the new last one go.
check_frames fp.png fe-1 0 --seed 2
[ "$(ls fe-1 | wc -l)" -eq "$(ls fr | wc -l)" ] || fail "frames of an earlier run were left behind"
expect 2 "--frame-every needs --frames" "$batch" src.bmp o.png --frame-every 5
expect 2 "--frame-every" "$batch" src.bmp o.png --frames f0 --frame-every 0

# Many inputs: one broken among three gives two paintings, a line naming the broken one with its
# reason, a line per painted file and exit 1; file k is seeded with seed + k, so each equals the
# single-file painting with that seed, and the same seed paints the same files again.
cp src.bmp a.bmp && cp src.jpg c.jpg && printf 'not a picture' >b.png
for run in 1 2; do
  "$batch" --out-dir "many$run" --seed 5 a.bmp b.png c.jpg >out.txt 2>err.txt
  rc=$?
  [ "$rc" -eq 1 ] || fail "many inputs with a broken one exited $rc, expected 1"
  [ -e "many$run/a.png" ] && [ -e "many$run/c.png" ] && [ ! -e "many$run/b.png" ] ||
    fail "many inputs: not just the two paintings: $(ls "many$run" | tr '\n' ' ')"
  grep -Eq 'b\.png: .+' err.txt || fail "many inputs: no error naming b.png: $(cat err.txt)"
  [ "$(grep -c ' -> ' err.txt)" -eq 2 ] || fail "many inputs: not one line per painted file: $(cat err.txt)"
done
cmp -s many1/a.png many2/a.png && cmp -s many1/c.png many2/c.png || fail "many inputs: the same seed painted differently"
expect 0 "" "$batch" a.bmp single5.png --seed 5
expect 0 "" "$batch" c.jpg single7.png --seed 7
cmp -s many1/a.png single5.png && cmp -s many1/c.png single7.png || fail "file k was not painted with seed + k"
# "-" reads the names from standard input, in their place among the others.
printf 'c.jpg\r\n\nb.png\n' | "$batch" --out-dir stdin --seed 5 a.bmp - >out.txt 2>err.txt
[ $? -eq 1 ] || fail "- : the broken name from standard input did not fail the run"
cmp -s stdin/a.png single5.png && [ -e stdin/c.png ] && grep -q 'b\.png' err.txt ||
  fail "- did not paint the names read from standard input: $(cat err.txt)"
# Every format; all painted is exit 0.
for format in png jpg bmp svg; do
  expect 0 "" "$batch" --out-dir "fmt-$format" --format "$format" --seed 1 a.bmp c.jpg
  [ -s "fmt-$format/a.$format" ] && [ -s "fmt-$format/c.$format" ] || fail "--format $format: $(ls "fmt-$format" | tr '\n' ' ')"
done
[ "$(identify -format '%m' fmt-jpg/a.jpg)" = "JPEG" ] || fail "--format jpg did not write a JPEG"
# Two inputs with one base name: the second is not painted over the first.
mkdir -p other && cp c.jpg other/a.jpg
"$batch" --out-dir clash --seed 1 a.bmp other/a.jpg >out.txt 2>err.txt
[ $? -eq 1 ] && grep -q 'other/a\.jpg.*a\.png.*a\.bmp' err.txt || fail "a clash of outputs was not refused: $(cat err.txt)"
cmp -s clash/a.png fmt-png/a.png || fail "a clash of outputs replaced the first painting"
# Frames of many inputs go in a folder per painting.
expect 0 "" "$batch" --out-dir mf --frames mf-frames --seed 1 a.bmp c.jpg
[ -e mf-frames/a/frame-00001.png ] && [ -e mf-frames/c/frame-00001.png ] || fail "--frames with --out-dir: $(ls -R mf-frames | head)"
# On a terminal: one line redrawn in place, no line per file.
if script -qec true /dev/null >/dev/null 2>&1; then
  script -qec "$batch --out-dir tty --seed 1 a.bmp c.jpg" /dev/null >tty.txt 2>&1
  grep -q ' -> ' tty.txt && fail "on a terminal: a line per file instead of the progress line"
  grep -q $'\r' tty.txt && grep -q '2 of 2 painted' tty.txt || fail "on a terminal: no progress line: $(cat -v tty.txt | head -3)"
fi
# Shards: N runs of --shard K/N, whatever the order of the names, paint together what one run
# over the names in byte order paints, each file with the seed of its place in that list.
convert src.bmp -flop d.png && convert src.bmp -flip -type truecolor BMP3:E.bmp && cp c.jpg b2.jpg
sorted=(E.bmp a.bmp b2.jpg c.jpg d.png)
expect 0 "" "$batch" --out-dir whole --seed 4 "${sorted[@]}"
for n in 1 2 3 7; do
  for ((k = 0; k < n; k++)); do
    expect 0 "" "$batch" --out-dir "shards-$n" --seed 4 --shard "$k/$n" d.png c.jpg b2.jpg a.bmp E.bmp
  done
  [ "$(ls "shards-$n")" = "$(ls whole)" ] || fail "$n shards painted $(ls "shards-$n" | tr '\n' ' ')"
  for f in whole/*; do cmp -s "$f" "shards-$n/${f#whole/}" || fail "$n shards: ${f#whole/} is not the whole run's"; done
done
expect 0 "has none of the 5 inputs" "$batch" --out-dir none --seed 4 --shard 0/7 "${sorted[@]}"
# A clash is judged over the whole list: the later name's shard refuses it.
expect 1 "other/a\.jpg.*a\.png.*a\.bmp" "$batch" --out-dir clash2 --seed 1 --shard 1/2 other/a.jpg a.bmp
[ -e clash2/a.png ] && fail "the shard with the later of two clashing names painted it"
expect 2 "--shard is for --out-dir" "$batch" a.bmp o.png --shard 0/2 --seed 1
expect 2 "--shard needs --seed" "$batch" --out-dir x --shard 0/2 a.bmp
expect 2 "--shard 2/2: K counts from 0" "$batch" --out-dir x --shard 2/2 --seed 1 a.bmp
[ -e x ] && fail "a refused --shard made its folder"

# --skip-existing passes over paintings already there, untouched, and paints the rest.
cp -r whole skip && rm skip/c.png && touch -d 2001-01-01 skip/a.png
expect 0 "a\.bmp skipped: skip/a\.png is already there" "$batch" --out-dir skip --seed 4 --skip-existing "${sorted[@]}"
grep -q "1 of 5 painted, 4 skipped" err.txt || fail "--skip-existing: no count of the skipped: $(cat err.txt)"
[ "$(stat -c %Y skip/a.png)" = "$(date -d 2001-01-01 +%s)" ] || fail "--skip-existing rewrote a painting already there"
cmp -s skip/c.png whole/c.png || fail "--skip-existing did not paint the missing painting as the whole run did"
cp single5.png kept.png
expect 0 "skipped: kept\.png is already there" "$batch" c.jpg kept.png --seed 1 --skip-existing
cmp -s kept.png single5.png || fail "--skip-existing replaced IN OUT's existing output"

# A stop signal while painting: nothing written (no part, no temporary file), and the
# process ends by the signal.
convert src.bmp -resize 800x600! -attenuate 2 +noise Gaussian -type truecolor BMP3:big.bmp
"$batch" --out-dir stopped --seed 1 --frames stopped-frames big.bmp a.bmp >out.txt 2>err.txt &
pid=$!
for _ in $(seq 200); do [ -e stopped-frames/big/frame-00002.png ] && break; sleep 0.05; done
kill -TERM "$pid"
wait "$pid"
rc=$?
[ "$rc" -eq 143 ] || fail "a stop signal: exit $rc, expected 143 (ended by SIGTERM): $(cat err.txt)"
[ -z "$(ls -A stopped)" ] || fail "a stop signal left files: $(ls -A stopped | tr '\n' ' ')"
grep -q "stopped before stopped/big.png was written" err.txt && grep -q "stopped by a signal" err.txt ||
  fail "a stop signal was not reported: $(cat err.txt)"

expect 2 "not expected: o.png" "$batch" a.bmp c.jpg o.png
expect 2 "--format is for --out-dir" "$batch" a.bmp o.png --format jpg
expect 2 "--format" "$batch" --out-dir x --format gif a.bmp
expect 2 "input" "$batch" --out-dir x

finish "velmorant-batch: all checks passed"
