#!/usr/bin/env python3
"""The Python package against the C round trip on one generated file, whole processes each: the
documented circle loop (every radius doubled, then written), and a count per layer and kind
through entities(kind). Prints each one's best wall time of three, CPU time and peak memory, and
its time as a multiple of the C program's; the goal is at most 3.

Usage: python_idioms.py PIMORO_BENCH LIBRARY ROUNDTRIP_C WORK_DIR [ENTITIES]
       python_idioms.py --run circles|counts IN OUT   (one idiom, as the timing runs it)
"""

import os
import subprocess
import sys
import time


def circles(src, out):
    import jwwgaibu
    drawing = jwwgaibu.Drawing.open(src)
    for circle in drawing.entities(jwwgaibu.CIRCLE):
        circle.R *= 2
    drawing.write(out)


def counts(src, out):
    import jwwgaibu
    drawing = jwwgaibu.Drawing.open(src)
    table = {}
    for kind in jwwgaibu.KINDS.values():
        for entity in drawing.entities(kind):
            key = (entity.LayerGroup, entity.Layer, kind)
            table[key] = table.get(key, 0) + 1
    with open(out, "w") as f:
        for (group, layer, kind), n in sorted(table.items()):
            print(f"{group:X}-{layer:X} {kind.name} {n}", file=f)


def measure(command, env):
    """Best wall time of three runs, with that run's CPU seconds and peak memory (MiB)."""
    best = None
    for _ in range(3):
        start = time.perf_counter()
        child = subprocess.Popen(command, env=env)
        _, status, usage = os.wait4(child.pid, 0)
        wall = time.perf_counter() - start
        if status != 0:
            sys.exit(f"python_idioms: {' '.join(command)} failed")
        run = (wall, usage.ru_utime + usage.ru_stime, usage.ru_maxrss / 1024)
        best = run if best is None or run[0] < best[0] else best
    return best


def main(argv):
    if len(argv) == 5 and argv[1] == "--run":
        {"circles": circles, "counts": counts}[argv[2]](argv[3], argv[4])
        return 0
    if len(argv) not in (5, 6):
        print(__doc__.strip(), file=sys.stderr)
        return 2
    bench, library, roundtrip, work = argv[1:5]
    entities = int(argv[5]) if len(argv) == 6 else 1_000_000
    os.makedirs(work, exist_ok=True)
    src = os.path.join(work, "JWC_TEMP.TXT")
    subprocess.run([bench, "--generate", src, str(entities)], check=True, stdout=subprocess.DEVNULL)
    env = dict(os.environ, JWWGAIBU_LIBRARY=library,
               PYTHONPATH=os.path.join(os.path.dirname(os.path.abspath(__file__)), "..",
                                       "python"))
    out = os.path.join(work, "out.txt")
    print(f"python {sys.version.split()[0]}, {entities} entities, "
          f"{os.path.getsize(src)} bytes, default thread count")
    c = measure([roundtrip, src, out], env)
    print(f"  {'C round trip':<34} {c[0]:6.2f} s wall {c[1]:6.2f} s CPU {c[2]:7.0f} MiB")
    for idiom, label in (("circles", "circle loop, then write"),
                         ("counts", "count per layer and kind")):
        r = measure([sys.executable, __file__, "--run", idiom, src, out], env)
        print(f"  {'Python ' + label:<34} {r[0]:6.2f} s wall {r[1]:6.2f} s CPU {r[2]:7.0f} MiB"
              f"  {r[0] / c[0]:4.1f} x C")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
