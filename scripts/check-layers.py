#!/usr/bin/env python3
"""No lower layer includes a higher one: every #include "folder/..." in a source file
of a layered folder (or its subfolders) names its own folder or a folder of a lower layer. A header whose
first line says "(private to folder/)" is included only from that folder. Prints each
offending line and exits 1 if there is one. Usage: check-layers.py [source-root]"""
import pathlib
import re
import sys

# Lowest first. Folders of one layer must not include each other either.
LAYERS = [
    ["formats"],
    ["settings", "paint", "analysis"],
    ["document", "relief"],
    ["canvas"],
    ["brushes", "paintly"],
    ["export"],
    ["painter"],
    ["video"],
    ["tools", "views"],
    ["app"],
]
RANK = {folder: rank for rank, folders in enumerate(LAYERS) for folder in folders}

root = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parent.parent
bad = 0
private = set()
for folder in RANK:
    for path in sorted((root / folder).glob("*.h")):
        lines = path.read_text().splitlines()
        if lines and f"(private to {folder}/)" in lines[0]:
            private.add(f"{folder}/{path.name}")
for folder in RANK:
    for path in sorted((root / folder).rglob("*")):
        if path.suffix not in (".h", ".cpp", ".inl"):
            continue
        for number, line in enumerate(path.read_text().splitlines(), 1):
            m = re.match(r'\s*#include "([a-z]+)/([^"]*)"', line)
            if not m or m.group(1) == folder:
                continue
            if f"{m.group(1)}/{m.group(2)}" in private:
                print(f"{path.relative_to(root)}:{number}: {folder}/ includes a header private to {m.group(1)}/: {line.strip()}")
                bad += 1
                continue
            target = m.group(1)
            if target not in RANK or RANK[target] >= RANK[folder]:
                print(f"{path.relative_to(root)}:{number}: {folder}/ includes {target}/: {line.strip()}")
                bad += 1
sys.exit(1 if bad else 0)
