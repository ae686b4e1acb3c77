// NugetTest FILE: prints the path of the library the package's assembly loaded, then doubles the
// radius of every circle of FILE, as a program that took the package would.
using System;
using JwwGaibu;

static class NugetTest
{
    static int Main(string[] args)
    {
        using (Drawing d = Drawing.Open(args[0])) {
            Console.WriteLine(Drawing.LibraryPath);
            foreach (EntRef e in d.Entities(Kind.Circle)) {
                Circle c = d.Get<Circle>(e);
                c.R *= 2;
                d.Set(e, c);
            }
            d.Write(args[0]);
        }
        return 0;
    }
}
