// MoveLayer FROM TO [FILE]: every entity on layer FROM goes to layer TO. A layer is written as
// its group and its layer in hexadecimal, "2-a" for layer a of group 2. Without FILE the exchange
// file beside the program is changed. Entities of other layers are written as they were.
using System;
using System.Globalization;
using JwwGaibu;

static class MoveLayer
{
    static bool ParseLayer(string text, out int group, out int layer)
    {
        group = layer = -1;
        string[] parts = text.Split('-');
        return parts.Length == 2 &&
               int.TryParse(parts[0], NumberStyles.HexNumber, null, out group) &&
               int.TryParse(parts[1], NumberStyles.HexNumber, null, out layer) && group >= 0 &&
               group <= 15 && layer >= 0 && layer <= 15;
    }

    // Every record type begins with the same seven attribute fields; a dimension's layer is its
    // own fields', not its line's or its text's.
    static bool Move<T>(Drawing d, EntRef e, int[] from, int[] to) where T : struct
    {
        object record = d.Get<T>(e);
        var type = typeof(T);
        if ((int)type.GetProperty("LayerGroup").GetValue(record) != from[0] ||
            (int)type.GetProperty("Layer").GetValue(record) != from[1])
            return false;
        type.GetProperty("LayerGroup").SetValue(record, to[0]);
        type.GetProperty("Layer").SetValue(record, to[1]);
        d.Set(e, (T)record);
        return true;
    }

    static bool MoveEntity(Drawing d, EntRef e, int[] from, int[] to)
    {
        switch (e.Kind) {
        case Kind.Line: return Move<Line>(d, e, from, to);
        case Kind.Circle: return Move<Circle>(d, e, from, to);
        case Kind.Arc: return Move<Arc>(d, e, from, to);
        case Kind.Text: return Move<Text>(d, e, from, to);
        case Kind.Point: return Move<Point>(d, e, from, to);
        case Kind.Marker: return Move<Marker>(d, e, from, to);
        case Kind.Dim: return Move<Dim>(d, e, from, to);
        case Kind.Block: return Move<Block>(d, e, from, to);
        case Kind.Solid2: return Move<Solid2>(d, e, from, to);
        case Kind.Solid3: return Move<Solid3>(d, e, from, to);
        case Kind.Solid4: return Move<Solid4>(d, e, from, to);
        case Kind.Sc: case Kind.Se: return Move<Sc>(d, e, from, to);
        case Kind.So: case Kind.Sg: return Move<So>(d, e, from, to);
        default: return false;
        }
    }

    static int Main(string[] args)
    {
        int[] from = new int[2], to = new int[2];
        if (args.Length < 2 || args.Length > 3 || !ParseLayer(args[0], out from[0], out from[1]) ||
            !ParseLayer(args[1], out to[0], out to[1])) {
            Console.Error.WriteLine("usage: MoveLayer FROM TO [FILE], layers as GROUP-LAYER in hex");
            return 2;
        }
        string path = args.Length == 3 ? args[2] : Drawing.ExchangeFileBesideProgram();
        try {
            using (Drawing d = Drawing.Open(path)) {
                int moved = 0;
                foreach (EntRef e in d.Order())
                    if (MoveEntity(d, e, from, to))
                        ++moved;
                d.Write(path);
                Console.WriteLine("MoveLayer: {0} entities moved", moved);
            }
        } catch (JwwException e) {
            // a selection not read to its end is never written back: the drawing stays as it was
            Console.Error.WriteLine("MoveLayer: {0} (line {1})", e.Message, e.Line);
            return 1;
        }
        return 0;
    }
}
