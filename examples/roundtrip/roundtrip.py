#!/usr/bin/env python3
"""roundtrip IN OUT: reads IN, builds a second drawing from the first one's records, kind by kind
in file order, with its header values, names and numbered points, and writes that one to OUT.
What it writes is what the library writes for IN itself."""

import sys

import jwwgaibu


def main(argv):
    if len(argv) != 3:
        print("usage: roundtrip IN OUT", file=sys.stderr)
        return 2
    first = jwwgaibu.Drawing()
    try:
        first.read(argv[1])
    except jwwgaibu.JwwError as e:
        # a read that stopped keeps what came before it, and that is written, as the tool does
        print(f"roundtrip: {e} (line {e.line})", file=sys.stderr)
    second = jwwgaibu.Drawing()
    second.set_header(first.get_header())
    for table, size in ((0, 16), (1, 256)):
        for i in range(size):
            second.set_name(table, i, first.get_name(table, i))
    for i in range(100):
        second.set_hp(i, first.get_hp(i))
    for kind, index in first.order():
        second.append(kind, first.get_record(kind, index))
    second.write(argv[2])
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
