// roundtrip IN OUT: reads IN, builds a second drawing from the first one's records, kind by kind
// in file order, with its header values, names and numbered points, and writes that one to OUT.
// What it writes is what the library writes for IN itself.
using System;
using JwwGaibu;

static class RoundTrip
{
    static void CopyRecord(Drawing from, Drawing to, EntRef e)
    {
        switch (e.Kind) {
        case Kind.Line: to.Append(e.Kind, from.Get<Line>(e)); break;
        case Kind.Circle: to.Append(e.Kind, from.Get<Circle>(e)); break;
        case Kind.Arc: to.Append(e.Kind, from.Get<Arc>(e)); break;
        case Kind.Text: to.Append(e.Kind, from.Get<Text>(e)); break;
        case Kind.Point: to.Append(e.Kind, from.Get<Point>(e)); break;
        case Kind.Marker: to.Append(e.Kind, from.Get<Marker>(e)); break;
        case Kind.Dim: to.Append(e.Kind, from.Get<Dim>(e)); break;
        case Kind.Block: to.Append(e.Kind, from.Get<Block>(e)); break;
        case Kind.Solid2: to.Append(e.Kind, from.Get<Solid2>(e)); break;
        case Kind.Solid3: to.Append(e.Kind, from.Get<Solid3>(e)); break;
        case Kind.Solid4: to.Append(e.Kind, from.Get<Solid4>(e)); break;
        case Kind.Sc: case Kind.Se: to.Append(e.Kind, from.Get<Sc>(e)); break;
        case Kind.So: case Kind.Sg: to.Append(e.Kind, from.Get<So>(e)); break;
        }
    }

    static int Main(string[] args)
    {
        if (args.Length != 2) {
            Console.Error.WriteLine("usage: roundtrip IN OUT");
            return 2;
        }
        using (var first = new Drawing())
        using (var second = new Drawing()) {
            try {
                first.Read(args[0]);
            } catch (JwwException e) {
                // a read that stopped keeps what came before it, and that is written, as the
                // tool does
                Console.Error.WriteLine("roundtrip: {0} (line {1})", e.Message, e.Line);
            }
            second.Header = first.Header;
            JwwBytes name;
            foreach (NameTable table in new[] { NameTable.LayerGroup, NameTable.Layer })
                for (int i = 0; first.TryGetName(table, i, out name); ++i)
                    second.SetName(table, i, name);
            Hp hp;
            for (int i = 0; first.TryGetHp(i, out hp); ++i)
                second.SetHp(i, hp);
            foreach (EntRef e in first.Order())
                CopyRecord(first, second, e);
            try {
                second.Write(args[1]);
            } catch (JwwException e) {
                Console.Error.WriteLine("roundtrip: {0}", e.Message);
                return 1;
            }
        }
        return 0;
    }
}
