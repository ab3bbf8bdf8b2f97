#!/usr/bin/env bash
# velmorant-batch from the outside: exit codes, messages, reproducible paintings.
# Usage: test_velmorant_batch.sh <path-to-velmorant-batch> <scratch-dir>
set -uo pipefail
batch="$1"
dir="$2"
rm -rf "$dir" && mkdir -p "$dir" && cd "$dir" || exit 1
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# expect CODE PATTERN COMMAND...: exit code CODE and stderr matching PATTERN (grep -E).
expect() {
  local code="$1" pattern="$2"
  shift 2
  "$@" >out.txt 2>err.txt
  local rc=$?
  [ "$rc" -eq "$code" ] || fail "$* exited $rc, expected $code: $(cat err.txt)"
  if [ -n "$pattern" ]; then grep -Eq -- "$pattern" err.txt || fail "$*: stderr lacks /$pattern/: $(cat err.txt)"; fi
  if [ "$code" -ne 0 ]; then [ "$(wc -l <err.txt)" -le 2 ] || fail "$*: more than a short message: $(cat err.txt)"; fi
}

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
for style in velmorant expressionist color-wash pointillist; do
  expect 0 "" "$batch" src.bmp "s-$style.bmp" --style "$style" --seed 1
done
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
  --jitter-g 0.12 --jitter-b 0.13 --jitter-h 0.14 --jitter-s 0.15 --jitter-v 0.16
for line in 'stroke = "clip-line"' 'threshold = 37' 'curvature = 0.31' 'blur = 0.23' 'grid-size = 0.37' \
  'min-stroke = 7' 'max-stroke = 21' 'alpha = 0.41' 'layers = 4' 'r0-level = 5' 'jitter-r = 0.11' 'jitter-g = 0.12' \
  'jitter-b = 0.13' 'jitter-h = 0.14' 'jitter-s = 0.15' 'jitter-v = 0.16'; do
  grep -qx -- "$line" all.toml || fail "--save-preset did not write '$line': $(grep -v '^#' all.toml | tr '\n' ' ')"
done
[ "$(grep -c ' = ' all.toml)" -eq 16 ] || fail "the preset does not hold every Paintly setting once"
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

if [ "$failures" -ne 0 ]; then
  echo "$failures failure(s)"
  exit 1
fi
echo "velmorant-batch: all checks passed"
