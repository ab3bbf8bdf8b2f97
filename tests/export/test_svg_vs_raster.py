"""The painting as SVG against the raster painting of the same seed.

Runs svg_export_cases, then for every case: the SVG parses as XML and has the picture's
size, a white background and one group per layer whose shapes match the engine's stroke
counts; rendered by rsvg-convert it lies within a bound of the raster (the mean colour
difference of every case is printed); and for opaque disc strokes, the same SVG with its
discs drawn as the raster's polygons and without antialiasing gives the raster's pixels,
which checks where every disc lands and which stroke is on top.
Usage: test_svg_vs_raster.py SVG_EXPORT_CASES OUTDIR. Exit 77 (skipped) without rsvg-convert,
after the XML checks."""

import json
import math
import os
import re
import shutil
import subprocess
import sys
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from svg_images import read_bmp, read_png  # noqa: E402

NS = '{http://www.w3.org/2000/svg}'

# Mean colour difference (0..255 a channel) allowed per case at 160 x 120; what makes up
# each is measured and explained where the export was built.
BOUNDS = {
    'Velmorant': 5, 'B-spline': 5, 'clip line': 5,
    'Pointillist': 18,
    'Expressionist': 12, 'Color Wash': 16,
    'Expressionist opaque': 9, 'Color Wash opaque': 8,
}
# Share of pixels that may differ when the discs are drawn as the raster draws them.
# A dab's centre (whole pixel + 0.375) rounds to .4, which moves no edge across a pixel
# centre; the free centres of a path round by up to 0.05 pixel, which moves some (1.3 %
# measured; 0.06 % with three decimals; 6 % with a 0.5 offset for 0.375).
EXACT_SHARE = {'dabs': 0.0005, 'paths': 0.02}

failures = []


def check(ok, message):
    if not ok:
        failures.append(message)
        print('FAIL: ' + message)


def check_structure(case, root):
    name, w, h = case['name'], case['width'], case['height']
    check(root.tag == NS + 'svg', f'{name}: root is {root.tag}')
    check((root.get('width'), root.get('height'), root.get('viewBox')) == (str(w), str(h), f'0 0 {w} {h}'),
          f'{name}: size {root.get("width")} x {root.get("height")}, viewBox {root.get("viewBox")}')
    children = list(root)
    rect = children[0] if children else None
    check(rect is not None and rect.tag == NS + 'rect' and rect.get('fill') == '#ffffff'
          and (rect.get('width'), rect.get('height')) == (str(w), str(h)), f'{name}: no white background first')
    groups = children[1:]
    check(all(g.tag == NS + 'g' for g in groups), f'{name}: something besides groups after the background')
    line_type = case['strokeType'] >= 3
    painted = [(i, l) for i, l in enumerate(case['layers']) if (l['lines'] if line_type else l['strokes']) > 0]
    check([g.get('id') for g in groups] == [f'layer{i}' for i, _ in painted],
          f'{name}: groups {[g.get("id") for g in groups]} for layers {[i for i, _ in painted]}')
    for g, (i, layer) in zip(groups, painted):
        shapes = list(g)
        expected = layer['lines'] if line_type else layer['strokes']
        check(len(shapes) == expected, f'{name} layer {i}: {len(shapes)} shapes, the engine drew {expected} strokes')
        kinds = {s.tag[len(NS):] for s in shapes}
        allowed = {3: {'line'}, 4: {'line'}, 2: {'circle'}}.get(case['strokeType'], {'path', 'circle'})
        check(kinds <= allowed, f'{name} layer {i}: shapes {kinds}')
        check(float(g.get('stroke-width')) == 2 * layer['radius'], f'{name} layer {i}: stroke width')
        for s in shapes:
            colour = s.get('fill') if s.tag == NS + 'circle' else s.get('stroke')
            if not re.fullmatch(r'#[0-9a-f]{6}', colour or ''):
                check(False, f'{name} layer {i}: colour {colour}')
                break
        opacity = g.get('stroke-opacity')
        if case['opacity'] < 1:
            check(opacity is not None and abs(float(opacity) - case['opacity']) < 0.01,
                  f'{name} layer {i}: opacity {opacity}')
        else:
            check(opacity is None and not any(s.get('stroke-opacity') or s.get('fill-opacity') for s in shapes),
                  f'{name} layer {i}: opacity said of opaque strokes')


def raster_rim(r):
    """The canvas's disc rim as offsets in SVG axes: 24 vertices, thinned for small radii."""
    q = 8.0 / r
    step = 1 if q < 1 else (int(q) if q < 6 else 6)
    return [(r * math.cos(k * math.pi / 12), -r * math.sin(k * math.pi / 12)) for k in range(0, 24, step)]


def as_raster_discs(text):
    """The SVG with every disc of a path or circle drawn as the canvas's polygon, each
    stroke a group of its discs, and antialiasing off."""
    root = ET.fromstring(text)
    root.set('shape-rendering', 'crispEdges')
    for g in root.findall(NS + 'g'):
        rim = raster_rim(float(g.get('stroke-width')) / 2)
        for i, s in enumerate(list(g)):
            if s.tag == NS + 'circle':
                centres, colour = [(float(s.get('cx')), float(s.get('cy')))], s.get('fill')
            elif s.tag == NS + 'path':
                numbers = [float(v) for v in re.findall(r'-?[\d.]+', s.get('d'))]
                x, y = numbers[0], numbers[1]
                centres = [(x, y)]
                for dx, dy in zip(numbers[2::2], numbers[3::2]):
                    x, y = x + dx, y + dy
                    centres.append((x, y))
                colour = s.get('stroke')
            else:
                continue
            stroke = ET.Element(NS + 'g', {'fill': colour, 'stroke': 'none'})
            for cx, cy in centres:
                points = ' '.join(f'{cx + dx:.3f},{cy + dy:.3f}' for dx, dy in rim)
                ET.SubElement(stroke, NS + 'polygon', {'points': points})
            g.remove(s)
            g.insert(i, stroke)
    return ET.tostring(root, encoding='unicode')


def render(svg_path, png_path, w, h):
    subprocess.run(['rsvg-convert', '-w', str(w), '-h', str(h), '-o', png_path, svg_path], check=True)
    pw, ph, rows = read_png(png_path)
    assert (pw, ph) == (w, h), (pw, ph)
    return rows


def differences(a_rows, b_rows):
    total, pixels = 0, 0
    for ra, rb in zip(a_rows, b_rows):
        for i in range(0, len(ra), 3):
            d = abs(ra[i] - rb[i]) + abs(ra[i + 1] - rb[i + 1]) + abs(ra[i + 2] - rb[i + 2])
            total += d
            pixels += d > 0
    return total, pixels


def main():
    exe, out = sys.argv[1], sys.argv[2]
    shutil.rmtree(out, ignore_errors=True)
    os.makedirs(out)
    subprocess.run([exe, out], check=True)
    cases = []
    n = 0
    while os.path.exists(f'{out}/{n}.json'):
        case = json.load(open(f'{out}/{n}.json'))
        case['base'] = f'{out}/{n}'
        check_structure(case, ET.parse(case['base'] + '.svg').getroot())
        cases.append(case)
        n += 1
    check(len(cases) == len(BOUNDS), f'{len(cases)} cases written')
    if shutil.which('rsvg-convert') is None:
        print('rsvg-convert is missing: the SVGs were not rendered')
        return 1 if failures else 77

    print(f'{"case":22} {"mean difference":>16} {"raster discs, no AA: pixels differing":>40}')
    for case in cases:
        name, w, h, base = case['name'], case['width'], case['height'], case['base']
        _, _, raster = read_bmp(base + '.bmp')
        total, _ = differences(render(base + '.svg', base + '.png', w, h), raster)
        mean = total / (w * h * 3)
        exact = ''
        if case['opacity'] >= 1 and case['strokeType'] < 3:
            with open(base + '.discs.svg', 'w') as f:
                f.write(as_raster_discs(open(base + '.svg').read()))
            _, differing = differences(render(base + '.discs.svg', base + '.discs.png', w, h), raster)
            exact = f'{differing} of {w * h}'
            share = EXACT_SHARE['dabs' if case['strokeType'] == 2 else 'paths']
            check(differing <= share * w * h, f'{name}: {differing} pixels differ with the raster\'s discs')
        print(f'{name:22} {mean:16.2f} {exact:>40}')
        check(mean <= BOUNDS[name], f'{name}: mean difference {mean:.2f} above {BOUNDS[name]}')
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
