// The C# wrapper on the shared library: failures with their kind and line, texts both ways.
using System;
using System.IO;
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

    static byte[] Bytes(string latin)
    {
        return Encoding.GetEncoding("iso-8859-1").GetBytes(latin);
    }

    static JwwException ReadFailure(Action read)
    {
        try {
            read();
        } catch (JwwException e) {
            return e;
        }
        return null;
    }

    static int Main(string[] args)
    {
        string dir = args[0];
        var rows = new[] {
            new { Bytes = "pt 1 2\r\npt 1e400 2\r\n", Kind = Status.NumberTooLarge, Line = 2L, At = 8L },
            new { Bytes = "\r\n\r\nci 0 0 1e999", Kind = Status.NumberTooLarge, Line = 3L, At = 4L },
        };
        foreach (var row in rows) {
            var e = ReadFailure(() => new Drawing().ReadBytes(Bytes(row.Bytes)));
            Check(e != null && e.Kind == row.Kind && e.Line == row.Line && e.ByteOffset == row.At,
                  "a number too large: " + (e == null ? "no exception" : e.Kind + " " + e.Line));
        }
        var missing = ReadFailure(() => Drawing.Open(Path.Combine(dir, "none")));
        Check(missing != null && missing.Kind == Status.Missing, "a missing file");
        var folder = ReadFailure(() => Drawing.Open(dir));
        Check(folder != null && (int)folder.Kind == 8, "a folder"); // JWW_FOLDER

        using (var d = new Drawing()) {
            d.ReadBytes(Bytes("ch 0 0 1 0 \"\x82\xa0\r\nch 0 0 1 0 \"\x85\x40\r\nci 0 0 1\r\n"));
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
            string written = Encoding.GetEncoding("iso-8859-1").GetString(d.WriteBytes(o));
            Check(written.Contains("\"\x87\x40\r\n") && !written.Contains("\x85\x40") &&
                      written.Contains("lc3\r\n") && written.Contains("ci 0 0 4\r\n"),
                  "written: " + written);
            var bad = ReadFailure(() => d.Get<Circle>(Kind.Line, 0));
            Check(bad != null && bad.Kind == Status.BadArgument, "a circle taken as a line");
        }
        Console.WriteLine("{0} passed, {1} failed", passed, failed);
        return failed == 0 ? 0 : 1;
    }
}
