"""Doubles the radius of every circle in the exchange file named on the command line."""
import sys

import jwwgaibu

try:
    drawing = jwwgaibu.Drawing.open(sys.argv[1])
except jwwgaibu.JwwError as e:
    sys.exit(f"{e} (line {e.line})")
for circle in drawing.entities(jwwgaibu.CIRCLE):
    circle.R *= 2  # the record changes in the drawing
drawing.write(sys.argv[1])
