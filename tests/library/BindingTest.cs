// The C# wrapper on the shared library: failures as their exceptions, bad arguments refused with
// the drawing unchanged, kinds checked against their record types, a disposed drawing, texts both
// ways, the entities as sequences.
using System;
using System.IO;
using System.Linq;
using System.Text;
using JwwGaibu;

static class BindingTest
{
    static int passed, failed;

    static void Check(bool ok, string what)
    {
        if (ok) {
            ++passed;
        } else {
            ++failed;
            Console.Error.WriteLine("FAIL: " + what);
        }
    }

    static readonly Encoding Latin1 = Encoding.GetEncoding("iso-8859-1");

    static byte[] Bytes(string latin)
    {
        return Latin1.GetBytes(latin);
    }

    static Exception Thrown(Action a)
    {
        try {
            a();
        } catch (Exception e) {
            return e;
        }
        return null;
    }

    static string Describe(Exception e)
    {
        return e == null ? "nothing thrown" : e.GetType().Name + ": " + e.Message;
    }

    const string Sample = "lg1\r\nly2\r\nch 0 0 1 0 \"\x82\xa0\r\nch 0 0 1 0 \"\x85\x40\r\n" +
                          "ci 0 0 1\r\n0 0 1 1\r\nsl 0 0 1 0\r\npt 1 1\r\nsc 1 2 3 4 5 6 7 8\r\n" +
                          "so 1 2 3 4 5 6 7 8\r\nsg 1 2 3 4 5 6 7 8\r\n";

    static Drawing SampleDrawing()
    {
        var d = new Drawing();
        d.ReadBytes(Bytes(Sample));
        return d;
    }

    static void ReadFailures(string dir)
    {
        var rows = new[] {
            new { Bytes = "pt 1 2\r\npt 1e400 2\r\n", Line = 2L, At = 8L },
            new { Bytes = "\r\n\r\nci 0 0 1e999", Line = 3L, At = 4L },
        };
        foreach (var row in rows) {
            var e = Thrown(() => new Drawing().ReadBytes(Bytes(row.Bytes))) as JwwException;
            Check(e is JwwNumberTooLargeException && e.Kind == Status.NumberTooLarge &&
                      e.Line == row.Line && e.ByteOffset == row.At,
                  "a number too large: " + Describe(e));
        }
        var missing = Thrown(() => Drawing.Open(Path.Combine(dir, "none")));
        Check(missing is JwwMissingException && missing is IOException,
              "a missing file: " + Describe(missing));
        var folder = Thrown(() => Drawing.Open(dir));
        Check(folder is JwwFolderException && ((JwwException)folder).Kind == Status.Folder,
              "a folder: " + Describe(folder));
        string unwritable = Path.Combine(Path.Combine(dir, "none"), "JWC_TEMP.TXT");
        var write = Thrown(() => new Drawing().Write(unwritable));
        Check(write is JwwWriteException && !File.Exists(unwritable),
              "a write into a missing folder: " + Describe(write));
    }

    // A read reports the lines no command took; bytes of no exchange file read without an
    // exception and say so, from a file as from memory.
    static void Unread(string dir)
    {
        var rows = new[] {
            new { Bytes = "", Count = 0L, Line = 0L, At = 0L },
            new { Bytes = "hd\r\n\r\nci 0 0 1\r\nhq\r\n", Count = 0L, Line = 0L, At = 0L },
            new { Bytes = "ci 0 0 1\r\nzz\r\nPT 1 2\r\n", Count = 2L, Line = 2L, At = 10L },
        };
        foreach (var row in rows) {
            using (var d = new Drawing()) {
                Check(d.UnreadLines.Count == 0, "unread before a read: " + d.UnreadLines.Count);
                d.ReadBytes(Bytes(row.Bytes));
                UnreadLines u = d.UnreadLines;
                Check(u.Count == row.Count && u.Line == row.Line && u.ByteOffset == row.At,
                      "unread of \"" + row.Bytes + "\": " + u.Count + " from line " + u.Line +
                          " at " + u.ByteOffset);
            }
        }
        var noise = new byte[1 << 22];
        new Random(7).NextBytes(noise);
        string path = Path.Combine(dir, "noise");
        File.WriteAllBytes(path, noise);
        using (var d = new Drawing()) {
            d.ReadBytes(noise);
            UnreadLines fromMemory = d.UnreadLines;
            d.Read(path);
            UnreadLines fromFile = d.UnreadLines;
            Check(fromMemory.Count > 0 && fromMemory.Line >= 1 &&
                      fromFile.Count == fromMemory.Count && fromFile.Line == fromMemory.Line &&
                      fromFile.ByteOffset == fromMemory.ByteOffset,
                  "random bytes: " + fromMemory.Count + " unread from line " + fromMemory.Line +
                      ", from a file " + fromFile.Count);
        }
        File.Delete(path);
    }

    class Refusal
    {
        public readonly string What, Message;
        public readonly Action<Drawing> Call;
        public readonly Type Want;

        public Refusal(string what, Action<Drawing> call, Type want, string message)
        {
            What = what;
            Call = call;
            Want = want;
            Message = message;
        }
    }

    // Each row is refused with its exception and a message from where it was refused, and the
    // drawing writes the same bytes after it as before.
    static void Refusals()
    {
        var header = new Header();
        var shortScales = new Func<Drawing, Header>(d => {
            Header h = d.Header;
            h.LayerGroupScales = new double[15];
            return h;
        });
        var rows = new[] {
            // the binding's own checks
            new Refusal("a Line got as a Solid2, as large", d => d.Get<Line>(Kind.Solid2, 0),
                        typeof(ArgumentException), "kind"),
            new Refusal("a Circle got as a Line", d => d.Get<Circle>(Kind.Line, 0),
                        typeof(ArgumentException), "kind"),
            new Refusal("an Sc got as an So", d => d.Get<Sc>(Kind.So, 0),
                        typeof(ArgumentException), "kind"),
            new Refusal("an So set as an Sc", d => d.Set(Kind.Sc, 0, new So()),
                        typeof(ArgumentException), "kind"),
            new Refusal("a Point appended as a Marker", d => d.Append(Kind.Marker, new Point()),
                        typeof(ArgumentException), "kind"),
            new Refusal("a kind of no number", d => d.Get<Line>((Kind)99, 0),
                        typeof(ArgumentException), "kind"),
            new Refusal("the records of a kind as another's", d => d.Records<Circle>(Kind.Text),
                        typeof(ArgumentException), "kind"),
            new Refusal("a null path", d => d.Read(null), typeof(ArgumentNullException), "path"),
            new Refusal("a null path to write", d => d.Write(null),
                        typeof(ArgumentNullException), "path"),
            new Refusal("null bytes", d => d.ReadBytes(null),
                        typeof(ArgumentNullException), "bytes"),
            new Refusal("a path with a NUL", d => d.Read("JWC_TEMP.TXT\0x"),
                        typeof(ArgumentException), "NUL"),
            new Refusal("a null text", d => d.SetText(0, null),
                        typeof(ArgumentNullException), "text"),
            new Refusal("a text Shift_JIS lacks", d => d.SetText(0, "\U0001F600"),
                        typeof(ArgumentException), "Shift_JIS"),
            new Refusal("a header with no arrays", d => d.Header = header,
                        typeof(ArgumentNullException), "LayerGroupScales"),
            new Refusal("a header with 15 scales", d => d.Header = shortScales(d),
                        typeof(ArgumentException), "LayerGroupScales"),
            // the library's refusals, with its message
            new Refusal("a record past the end", d => d.Get<Circle>(Kind.Circle, 1),
                        typeof(ArgumentException), "index"),
            new Refusal("a record set past the end", d => d.Set(Kind.Point, -1, new Point()),
                        typeof(ArgumentException), "index"),
            new Refusal("an entity removed past the end", d => d.Remove(Kind.Line, 5),
                        typeof(ArgumentException), "index"),
            new Refusal("a name past its table",
                        d => d.SetName(NameTable.LayerGroup, 16, new JwwBytes()),
                        typeof(ArgumentException), "index"),
            new Refusal("numbered point 100", d => d.SetHp(100, new Hp()),
                        typeof(ArgumentException), "index"),
            new Refusal("a negative thread count", d => Drawing.SetThreadCount(-1),
                        typeof(ArgumentException), "thread count"),
        };
        foreach (var row in rows) {
            using (Drawing d = SampleDrawing()) {
                byte[] before = d.WriteBytes();
                Exception e = Thrown(() => row.Call(d));
                Check(e != null && e.GetType() == row.Want && e.Message.Contains(row.Message) &&
                          d.WriteBytes().SequenceEqual(before),
                      row.What + ": " + Describe(e));
            }
        }
    }

    // After Dispose every call throws ObjectDisposedException, an enumeration begun before as
    // well; a second Dispose does nothing.
    static void Disposed()
    {
        var d = SampleDrawing();
        var order = d.Order().GetEnumerator();
        order.MoveNext();
        d.Dispose();
        d.Dispose();
        var calls = new Action[] {
            () => d.Read("JWC_TEMP.TXT"), () => d.ReadBytes(new byte[0]), () => d.WriteBytes(),
            () => d.Count(Kind.Circle), () => d.Get<Circle>(Kind.Circle, 0),
            () => d.Set(Kind.Circle, 0, new Circle()), () => d.Append(Kind.Circle, new Circle()),
            () => d.Remove(Kind.Circle, 0), () => d.Order().ToList(), () => { var h = d.Header; },
            () => d.SetHp(1, new Hp()), () => order.MoveNext(),
            () => { var u = d.UnreadLines; },
        };
        for (int i = 0; i < calls.Length; ++i) {
            Exception e = Thrown(calls[i]);
            Check(e is ObjectDisposedException, "call " + i + " after Dispose: " + Describe(e));
        }
    }

    static void KindsAndSequences()
    {
        using (Drawing d = SampleDrawing()) {
            Check(d.Get<Sc>(Kind.Sc, 0).V7 == 7 && d.Get<So>(Kind.So, 0).V8 == 8 &&
                      d.Get<So>(Kind.Sg, 0).V1 == 1,
                  "Sc and So hold their two kinds each");
            d.Remove(Kind.Text, 1);
            Kind[] order = d.Order().Select(e => e.Kind).ToArray();
            Check(order.SequenceEqual(new[] { Kind.Text, Kind.None, Kind.Circle, Kind.Line,
                      Kind.Solid2, Kind.Point, Kind.Sc, Kind.So, Kind.Sg }),
                  "the order: " + string.Join(" ", order));
            Check(d.Entities(Kind.Text).Select(e => e.Index).SequenceEqual(new[] { 0 }),
                  "the texts left");
            foreach (EntRef e in d.Entities(Kind.Circle)) {
                Circle c = d.Get<Circle>(e);
                c.R *= 3;
                d.Set(e, c);
            }
            Check(d.Records<Circle>(Kind.Circle).Single().R == 3, "a circle changed in a loop");
            var point = new Point { LayerGroup = 1, Layer = 2, X = 5, Y = 6 };
            int appended = d.Append(Kind.Point, point);
            Check(appended == 1 && d.Order().Last().Equals(new EntRef(Kind.Point, 1)),
                  "a point appended last");
        }
    }

    static void Texts()
    {
        using (Drawing d = SampleDrawing()) {
            Check(Drawing.TextOf(d.Get<Text>(Kind.Text, 0)) == "あ", "a text as a string");
            Check(Drawing.TextOf(d.Get<Text>(Kind.Text, 1)) == null, "a text that does not decode");
            Check(d.Get<Text>(Kind.Text, 1).TextBytes.ToArray().Length == 2, "its bytes kept");
            d.SetText(0, "①");
            Check(Drawing.TextOf(d.Get<Text>(Kind.Text, 0)) == "①", "a text set from a string");
            var circle = d.Get<Circle>(Kind.Circle, 0);
            circle.R = 4;
            d.Set(Kind.Circle, 0, circle);
            d.Remove(Kind.Text, 1);
            var o = Overrides.KeepAll();
            o.LineColor = 3;
            string written = Latin1.GetString(d.WriteBytes(o));
            Check(written.Contains("\"\x87\x40\r\n") && !written.Contains("\x85\x40") &&
                      written.Contains("lc3\r\n") && written.Contains("ci 0 0 4\r\n"),
                  "written: " + written);
        }
    }

    static int Main(string[] args)
    {
        ReadFailures(args[0]);
        Unread(args[0]);
        Refusals();
        Disposed();
        KindsAndSequences();
        Texts();
        Console.WriteLine("{0} passed, {1} failed", passed, failed);
        return failed == 0 ? 0 : 1;
    }
}
