#!/usr/bin/env python3
"""move_layer FROM TO [FILE]: every entity on layer FROM goes to layer TO. A layer is written as
its group and its layer in hexadecimal, "2-a" for layer a of group 2. Without FILE the exchange
file beside this script is changed. Entities of other layers are written as they were."""

import sys
from pathlib import Path

import jwwgaibu


def parse_layer(text):
    group, _, layer = text.partition("-")
    g, l = int(group, 16), int(layer, 16)
    if not (0 <= g <= 15 and 0 <= l <= 15):
        raise ValueError(text)
    return g, l


def move_layer(drawing, source, target):
    """Moves every entity of layer source to layer target; returns how many moved."""
    moved = 0
    for entity in drawing:  # every entity in file order
        # a dimension's layer is its own fields', not its line's or its text's
        if (entity.LayerGroup, entity.Layer) == source:
            entity.LayerGroup, entity.Layer = target
            moved += 1
    return moved


def main(argv):
    if len(argv) not in (3, 4):
        print(__doc__.strip(), file=sys.stderr)
        return 2
    try:
        source, target = parse_layer(argv[1]), parse_layer(argv[2])
    except ValueError as e:
        print(f"move_layer: not a layer: {e}", file=sys.stderr)
        return 2
    # the CAD program puts the file beside the program it starts: here, this script
    path = argv[3] if len(argv) == 4 else str(Path(__file__).resolve().parent / "JWC_TEMP.TXT")
    try:
        drawing = jwwgaibu.Drawing.open(path)
    except jwwgaibu.JwwError as e:
        # leave the drawing as it was: never write back a selection not read to its end
        print(f"move_layer: {e}", file=sys.stderr)
        return 1
    moved = move_layer(drawing, source, target)
    drawing.write(path)
    print(f"move_layer: {moved} entities moved")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
