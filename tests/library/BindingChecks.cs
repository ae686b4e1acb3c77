// The C# wrapper under Mono, which runs its threads at double precision: the golden file of
// dimensions gives its expected bytes on one thread and on eight, and values a write could not
// give back as themselves are refused with the field's name, the drawing unchanged.
// Usage: mono BindingChecks.exe DATA_FOLDER WORK_FOLDER
using System;
using System.IO;
using System.Linq;
using System.Runtime.InteropServices;
using JwwGaibu;

static class BindingChecks
{
    static int Passed, Failed;

    static void Check(bool ok, string what)
    {
        if (ok) { ++Passed; return; }
        ++Failed;
        Console.Error.WriteLine("FAIL: " + what);
    }

    static byte[] Written(string path, int threads)
    {
        Drawing.SetThreadCount(threads);
        using (var d = Drawing.Open(path))
            return d.WriteBytes(Overrides.KeepAll());
    }

    // The refusal of one change to the first record of a kind, through Set and Append.
    static void Refused<T>(Drawing d, Kind kind, Func<T, T> change, string field) where T : struct
    {
        var before = d.WriteBytes(Overrides.KeepAll());
        var entries = d.Order().Count();
        var bad = change(d.Get<T>(kind, 0));
        foreach (var call in new Action[] { () => d.Set(kind, 0, bad), () => d.Append(kind, bad) }) {
            try {
                call();
                Check(false, field + ": taken");
            } catch (ArgumentException e) {
                Check(e.Message.StartsWith(field), field + ": \"" + e.Message + "\"");
            }
        }
        Check(d.Order().Count() == entries && d.WriteBytes(Overrides.KeepAll()).SequenceEqual(before),
              field + ": the drawing changed");
    }

    static int Main(string[] args)
    {
        var data = args[0];
        var want = File.ReadAllBytes(Path.Combine(data, "dimensions.expected.TXT"));
        foreach (var threads in new[] { 1, 8 })
            Check(Written(Path.Combine(data, "dimensions.TXT"), threads).SequenceEqual(want),
                  "the golden dimensions on " + threads + " threads");
        var many = Path.Combine(args[1], "dimensions-many.TXT");
        var input = File.ReadAllBytes(Path.Combine(data, "dimensions.TXT"));
        File.WriteAllBytes(many, Enumerable.Repeat(input, 600).SelectMany(b => b).ToArray());
        var one = Written(many, 1);
        Check(Written(many, 8).SequenceEqual(one), "a file read in chunks, eight threads against one");
        Drawing.SetThreadCount(0);

        var lines = Marshal.AllocHGlobal(16);
        Marshal.Copy(new byte[] { (byte)'a', 13, 10, (byte)'c', (byte)'i', (byte)' ', (byte)'9' }, 0,
                     lines, 7);
        using (var d = new Drawing()) {
            d.ReadBytes(System.Text.Encoding.ASCII.GetBytes(
                "lg1\r\nly2\r\nci 0 0 1\r\nch 0 0 1 0 \"t\r\nmsg\r\n0 0 5 0\r\ncs 2 1 1 0 \"5\r\n"));
            Refused<Circle>(d, Kind.Circle, c => { c.LayerGroup = 99; return c; }, "LayerGroup");
            Refused<Circle>(d, Kind.Circle, c => { c.Layer = -1; return c; }, "Layer");
            Refused<Circle>(d, Kind.Circle, c => { c.R = double.NaN; return c; }, "R");
            Refused<Circle>(d, Kind.Circle, c => { c.Cx = double.PositiveInfinity; return c; }, "Cx");
            Refused<Text>(d, Kind.Text, t => { t.TextBytes = new JwwBytes { Data = lines, Size = 7 };
                                               return t; }, "Text");
            Refused<Text>(d, Kind.Text, t => { t.FontName = new JwwBytes { Data = IntPtr.Zero, Size = 5 };
                                               return t; }, "FontName");
            Refused<Text>(d, Kind.Text, t => { t.TextBytes = new JwwBytes { Data = lines, Size = -3 };
                                               return t; }, "Text");
            Refused<Dim>(d, Kind.Dim, m => { var l = m.DimLine; l.X1 = double.NegativeInfinity;
                                             m.DimLine = l; return m; },
                         "DimLine.X1");
        }
        Marshal.FreeHGlobal(lines);
        Console.WriteLine(Passed + " passed, " + Failed + " failed");
        return Failed == 0 ? 0 : 1;
    }
}
