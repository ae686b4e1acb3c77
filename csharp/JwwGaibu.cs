// The CAD program's exchange file from C#: the C API of the jwwgaibu shared library and a thin
// wrapper over it. One file for Linux (libjwwgaibu.so.1) and Windows (jwwgaibu.dll), Mono or .NET.
// The library is loaded from JWWGAIBU_LIBRARY when set, else from beside this assembly, else from
// the system's library path.
using System;
using System.Collections.Generic;
using System.IO;
using System.Runtime.InteropServices;
using System.Text;

namespace JwwGaibu
{
    // Entity kinds, as the order list stores them.
    public static class Kind
    {
        public const int None = 0, Line = 1, Circle = 2, Arc = 3, Text = 4, Point = 5, Marker = 6,
            Dim = 7, Block = 8, Solid2 = 9, Solid3 = 10, Solid4 = 11, Sc = 12, Se = 13, So = 14,
            Sg = 15;
    }

    // What a failed call answered.
    public enum Status
    {
        Ok = 0, Missing = 1, NotRegular = 2, ReadError = 3, NumberTooLarge = 4, OutOfMemory = 5,
        WriteFailed = 6, BadArgument = 7
    }

    // Bytes of the file (Shift_JIS) held by the library: valid until the drawing next changes.
    [StructLayout(LayoutKind.Sequential)]
    public struct JwwBytes
    {
        public IntPtr Data;
        public int Size;

        public byte[] ToArray()
        {
            var bytes = new byte[Size > 0 ? Size : 0];
            if (bytes.Length > 0)
                Marshal.Copy(Data, bytes, 0, bytes.Length);
            return bytes;
        }
    }

    [StructLayout(LayoutKind.Sequential)]
    public struct JwwError
    {
        public int Kind;
        public long Line;
        public long ByteOffset;
        public int SystemError;
        public IntPtr Message;
    }

    // The overrides of the writer; Keep keeps each entity's own value.
    [StructLayout(LayoutKind.Sequential)]
    public struct Overrides
    {
        public const int Keep = -1;
        public int LayerGroup, Layer, LineColor, LineType, LineWidth, TextColor, TextCc, RgbColor;

        public static Overrides KeepAll()
        {
            return new Overrides { LayerGroup = Keep, Layer = Keep, LineColor = Keep,
                LineType = Keep, LineWidth = Keep, TextColor = Keep, TextCc = Keep, RgbColor = 0 };
        }
    }

    // The records, field for field as jwwgaibu_c.h declares them.
    [StructLayout(LayoutKind.Sequential)]
    public struct Line
    {
        public int HhpNo, LayerGroup, Layer, Color, LineType, LineWidth, ZFlags;
        public int PlGroup;
        public double X1, Y1, X2, Y2;
    }

    [StructLayout(LayoutKind.Sequential)]
    public struct Circle
    {
        public int HhpNo, LayerGroup, Layer, Color, LineType, LineWidth, ZFlags;
        public double Cx, Cy, R;
    }

    [StructLayout(LayoutKind.Sequential)]
    public struct Arc
    {
        public int HhpNo, LayerGroup, Layer, Color, LineType, LineWidth, ZFlags;
        public double Cx, Cy, R, StartAngle, EndAngle, Flatness, Tilt;
    }

    [StructLayout(LayoutKind.Sequential)]
    public struct Text
    {
        public int HhpNo, LayerGroup, Layer, Color, LineType, LineWidth, ZFlags;
        public int TextType, TextCc, TextKind;
        public double TextWidth, TextHeight, TextSpacing, X, Y, Dx, Dy;
        public JwwBytes FontName, TextBytes;
    }

    [StructLayout(LayoutKind.Sequential)]
    public struct Point
    {
        public int HhpNo, LayerGroup, Layer, Color, LineType, LineWidth, ZFlags;
        public double X, Y;
    }

    [StructLayout(LayoutKind.Sequential)]
    public struct Marker
    {
        public int HhpNo, LayerGroup, Layer, Color, LineType, LineWidth, ZFlags;
        public double X, Y, Scale, Angle;
        public int MarkKind;
    }

    // A dimension: its layer is its own; the line's and the text's other attributes are written.
    [StructLayout(LayoutKind.Sequential)]
    public struct Dim
    {
        public int HhpNo, LayerGroup, Layer, Color, LineType, LineWidth, ZFlags;
        public Line DimLine;
        public Text DimText;
    }

    [StructLayout(LayoutKind.Sequential)]
    public struct Block
    {
        public int HhpNo, LayerGroup, Layer, Color, LineType, LineWidth, ZFlags;
        public double X, Y;
        public JwwBytes BlockName;
    }

    [StructLayout(LayoutKind.Sequential)]
    public struct Solid2
    {
        public int HhpNo, LayerGroup, Layer, Color, LineType, LineWidth, ZFlags;
        public int RgbColor;
        public double X1, Y1, X2, Y2;
    }

    [StructLayout(LayoutKind.Sequential)]
    public struct Solid3
    {
        public int HhpNo, LayerGroup, Layer, Color, LineType, LineWidth, ZFlags;
        public int RgbColor;
        public double X1, Y1, X2, Y2, X3, Y3;
    }

    [StructLayout(LayoutKind.Sequential)]
    public struct Solid4
    {
        public int HhpNo, LayerGroup, Layer, Color, LineType, LineWidth, ZFlags;
        public int RgbColor;
        public double X1, Y1, X2, Y2, X3, Y3, X4, Y4;
    }

    // The kinds "sc" and "se".
    [StructLayout(LayoutKind.Sequential)]
    public struct Sc
    {
        public int HhpNo, LayerGroup, Layer, Color, LineType, LineWidth, ZFlags;
        public int RgbColor;
        public double V1, V2, V3, V4, V5, V6, V7;
        public int Code;
    }

    // The kinds "so" and "sg".
    [StructLayout(LayoutKind.Sequential)]
    public struct So
    {
        public int HhpNo, LayerGroup, Layer, Color, LineType, LineWidth, ZFlags;
        public int RgbColor;
        public double V1, V2, V3, V4, V5, V6, V7, V8;
    }

    [StructLayout(LayoutKind.Sequential)]
    public struct TextPreset
    {
        public double Width, Height, Spacing;
        public int Color;
    }

    [StructLayout(LayoutKind.Sequential)]
    public struct Hp
    {
        public int Used;
        public double X, Y;
        public int HpKind;
    }

    [StructLayout(LayoutKind.Sequential)]
    public struct Header
    {
        public double HkValue;
        public JwwBytes FileParam;
        [MarshalAs(UnmanagedType.ByValArray, SizeConst = 16)] public double[] LayerGroupScales;
        public double PaperWidth, PaperHeight;
        [MarshalAs(UnmanagedType.ByValArray, SizeConst = 11)] public TextPreset[] TextPresets;
        public int BzFlag;
        [MarshalAs(UnmanagedType.ByValArray, SizeConst = 4)] public double[] HnValues;
        public int InitLayerGroup, InitLayer, InitLineColor, InitLineType, InitLineWidth,
            InitTextKind, InitTextColor;
        public double InitTextWidth, InitTextHeight, InitTextSpacing;
        public JwwBytes InitFontName;
        public int HpCount;
        [MarshalAs(UnmanagedType.ByValArray, SizeConst = 16)] public int[] LayerGroupValues;
        [MarshalAs(UnmanagedType.ByValArray, SizeConst = 256)] public int[] LayerValues;
    }

    // One entry of the order list.
    public struct EntRef
    {
        public int Kind, Index;
    }

    // A failed call: the kind, the line and byte where reading stopped, the system's error.
    public class JwwException : Exception
    {
        public Status Kind { get; private set; }
        public long Line { get; private set; }
        public long ByteOffset { get; private set; }
        public int SystemError { get; private set; }

        public JwwException(Status kind, long line, long byteOffset, int systemError, string message)
            : base(message)
        {
            Kind = kind;
            Line = line;
            ByteOffset = byteOffset;
            SystemError = systemError;
        }
    }

    // The functions of the C API, bound when the library is loaded.
    public static class Native
    {
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
        public delegate int Handle(IntPtr d);
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
        public delegate int Create(out IntPtr d);
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
        public delegate int LastError(IntPtr d, out JwwError e);
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
        public delegate int ReadFile(IntPtr d, byte[] pathUtf8);
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
        public delegate int ReadBuffer(IntPtr d, byte[] bytes, UIntPtr size);
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
        public delegate int WriteFile(IntPtr d, byte[] pathUtf8, ref Overrides o);
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
        public delegate int WriteBuffer(IntPtr d, ref Overrides o, out JwwBytes b);
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
        public delegate int Count(IntPtr d, int kind, out int n);
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
        public delegate int Record(IntPtr d, int kind, int index, IntPtr record, UIntPtr size);
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
        public delegate int Append(IntPtr d, int kind, IntPtr record, UIntPtr size, out int index);
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
        public delegate int Remove(IntPtr d, int kind, int index);
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
        public delegate int OrderCount(IntPtr d, out int n);
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
        public delegate int OrderGet(IntPtr d, int position, out int kind, out int index);
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
        public delegate int GetHeader(IntPtr d, ref Header h);
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
        public delegate int GetName(IntPtr d, int table, int index, out JwwBytes name);
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
        public delegate int SetName(IntPtr d, int table, int index, JwwBytes name);
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
        public delegate int GetHp(IntPtr d, int index, out Hp hp);
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
        public delegate int SetHp(IntPtr d, int index, ref Hp hp);
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
        public delegate int ThreadCount(int count);
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
        public delegate int Convert(byte[] input, UIntPtr size, byte[] output, UIntPtr capacity,
                                    out UIntPtr written);
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
        public delegate int BesideProgram(byte[] output, UIntPtr capacity, out UIntPtr written);

        public static readonly string LibraryPath;
        public static readonly Handle Destroy;
        public static readonly Create CreateDrawing;
        public static readonly LastError GetLastError;
        public static readonly ReadFile Read;
        public static readonly ReadBuffer ReadBytes;
        public static readonly WriteFile Write;
        public static readonly WriteBuffer WriteBytes;
        public static readonly Count RecordCount;
        public static readonly Record Get, Set;
        public static readonly Append AppendRecord;
        public static readonly Remove RemoveEntity;
        public static readonly OrderCount OrderLength;
        public static readonly OrderGet OrderEntry;
        public static readonly GetHeader HeaderGet, HeaderSet;
        public static readonly GetName NameGet;
        public static readonly SetName NameSet;
        public static readonly GetHp HpGet;
        public static readonly SetHp HpSet;
        public static readonly ThreadCount SetThreadCount;
        public static readonly Convert SjisToUtf8, Utf8ToSjis;
        public static readonly BesideProgram ExchangeFileBesideProgram;

        static readonly bool Windows = Environment.OSVersion.Platform == PlatformID.Win32NT;
        static readonly IntPtr Library;

        [DllImport("kernel32", CharSet = CharSet.Unicode, SetLastError = true)]
        static extern IntPtr LoadLibraryW(string path);
        [DllImport("kernel32", CharSet = CharSet.Ansi)]
        static extern IntPtr GetProcAddress(IntPtr module, string name);
        [DllImport("libdl.so.2")]
        static extern IntPtr dlopen(string path, int flags);
        [DllImport("libdl.so.2")]
        static extern IntPtr dlsym(IntPtr module, string name);
        [DllImport("libdl.so.2")]
        static extern IntPtr dlerror();

        static IntPtr Open(string path)
        {
            return Windows ? LoadLibraryW(path) : dlopen(path, 2 /* RTLD_NOW */);
        }

        static T Bind<T>(string name) where T : class
        {
            IntPtr f = Windows ? GetProcAddress(Library, name) : dlsym(Library, name);
            if (f == IntPtr.Zero)
                throw new EntryPointNotFoundException(name + " is not in " + LibraryPath);
            return Marshal.GetDelegateForFunctionPointer(f, typeof(T)) as T;
        }

        static Native()
        {
            string file = Windows ? "jwwgaibu.dll" : "libjwwgaibu.so.1";
            string given = Environment.GetEnvironmentVariable("JWWGAIBU_LIBRARY");
            var candidates = new List<string>();
            if (!string.IsNullOrEmpty(given)) {
                candidates.Add(given);
            } else {
                string beside = Path.Combine(
                    Path.GetDirectoryName(typeof(Native).Assembly.Location) ?? ".", file);
                if (File.Exists(beside))
                    candidates.Add(beside);
                candidates.Add(file);
            }
            foreach (string candidate in candidates) {
                Library = Open(candidate);
                if (Library != IntPtr.Zero) {
                    LibraryPath = candidate;
                    break;
                }
            }
            if (Library == IntPtr.Zero)
                throw new DllNotFoundException("the jwwgaibu shared library was not found (set " +
                                               "JWWGAIBU_LIBRARY to its path): " +
                                               string.Join(", ", candidates));
            Destroy = Bind<Handle>("jww_destroy");
            CreateDrawing = Bind<Create>("jww_create");
            GetLastError = Bind<LastError>("jww_last_error");
            Read = Bind<ReadFile>("jww_read_file");
            ReadBytes = Bind<ReadBuffer>("jww_read_buffer");
            Write = Bind<WriteFile>("jww_write_file");
            WriteBytes = Bind<WriteBuffer>("jww_write_buffer");
            RecordCount = Bind<Count>("jww_count");
            Get = Bind<Record>("jww_get");
            Set = Bind<Record>("jww_set");
            AppendRecord = Bind<Append>("jww_append");
            RemoveEntity = Bind<Remove>("jww_remove");
            OrderLength = Bind<OrderCount>("jww_order_count");
            OrderEntry = Bind<OrderGet>("jww_order_get");
            HeaderGet = Bind<GetHeader>("jww_get_header");
            HeaderSet = Bind<GetHeader>("jww_set_header");
            NameGet = Bind<GetName>("jww_get_name");
            NameSet = Bind<SetName>("jww_set_name");
            HpGet = Bind<GetHp>("jww_get_hp");
            HpSet = Bind<SetHp>("jww_set_hp");
            SetThreadCount = Bind<ThreadCount>("jww_set_thread_count");
            SjisToUtf8 = Bind<Convert>("jww_sjis_to_utf8");
            Utf8ToSjis = Bind<Convert>("jww_utf8_to_sjis");
            ExchangeFileBesideProgram = Bind<BesideProgram>("jww_exchange_file_beside_program");
        }
    }

    // Shift_JIS bytes and strings, through the library's own conversion.
    public static class Sjis
    {
        static byte[] Run(Native.Convert f, byte[] input)
        {
            UIntPtr size;
            f(input, (UIntPtr)input.Length, null, UIntPtr.Zero, out size);
            var output = new byte[(int)size + 1];
            if (f(input, (UIntPtr)input.Length, output, (UIntPtr)output.Length, out size) != 0)
                return null;
            Array.Resize(ref output, (int)size);
            return output;
        }

        // The text of Shift_JIS bytes; null when they are not Shift_JIS.
        public static string ToString(byte[] sjis)
        {
            byte[] utf8 = Run(Native.SjisToUtf8, sjis);
            return utf8 == null ? null : Encoding.UTF8.GetString(utf8);
        }

        public static string ToString(JwwBytes bytes)
        {
            return ToString(bytes.ToArray());
        }

        // The Shift_JIS bytes of a text; null when it has a character Shift_JIS lacks.
        public static byte[] FromString(string text)
        {
            return Run(Native.Utf8ToSjis, Encoding.UTF8.GetBytes(text));
        }
    }

    // A drawing of its own: read it, get and set its records by kind, write it.
    public sealed class Drawing : IDisposable
    {
        IntPtr handle;

        public Drawing()
        {
            Check(Native.CreateDrawing(out handle), IntPtr.Zero);
        }

        ~Drawing()
        {
            Dispose();
        }

        public void Dispose()
        {
            if (handle != IntPtr.Zero)
                Native.Destroy(handle);
            handle = IntPtr.Zero;
            GC.SuppressFinalize(this);
        }

        static byte[] Utf8Z(string s)
        {
            return Encoding.UTF8.GetBytes(s + "\0");
        }

        static void Check(int status, IntPtr d)
        {
            if (status == 0)
                return;
            JwwError e;
            Native.GetLastError(d, out e);
            string message = e.Message == IntPtr.Zero ? "" : Utf8At(e.Message);
            throw new JwwException((Status)status, e.Line, e.ByteOffset, e.SystemError, message);
        }

        static string Utf8At(IntPtr p)
        {
            int n = 0;
            while (Marshal.ReadByte(p, n) != 0)
                ++n;
            var bytes = new byte[n];
            Marshal.Copy(p, bytes, 0, n);
            return Encoding.UTF8.GetString(bytes);
        }

        void Check(int status)
        {
            Check(status, handle);
        }

        // A drawing read from the file at path; JwwException when it was not read to its end.
        public static Drawing Open(string path)
        {
            var d = new Drawing();
            d.Read(path);
            return d;
        }

        // Replaces the drawing with the file at path; what came before a failure stays.
        public void Read(string path)
        {
            Check(Native.Read(handle, Utf8Z(path)));
        }

        public void ReadBytes(byte[] bytes)
        {
            Check(Native.ReadBytes(handle, bytes, (UIntPtr)bytes.Length));
        }

        // Writes "hd" and the whole drawing into the file at path, whole or not at all.
        public void Write(string path)
        {
            Write(path, Overrides.KeepAll());
        }

        public void Write(string path, Overrides overrides)
        {
            Check(Native.Write(handle, Utf8Z(path), ref overrides));
        }

        public byte[] WriteBytes(Overrides overrides)
        {
            JwwBytes b;
            Check(Native.WriteBytes(handle, ref overrides, out b));
            return b.ToArray();
        }

        public int Count(int kind)
        {
            int n;
            Check(Native.RecordCount(handle, kind, out n));
            return n;
        }

        public T Get<T>(int kind, int index) where T : struct
        {
            IntPtr room = Marshal.AllocHGlobal(Marshal.SizeOf(typeof(T)));
            try {
                Check(Native.Get(handle, kind, index, room, (UIntPtr)Marshal.SizeOf(typeof(T))));
                return (T)Marshal.PtrToStructure(room, typeof(T));
            } finally {
                Marshal.FreeHGlobal(room);
            }
        }

        public void Set<T>(int kind, int index, T record) where T : struct
        {
            IntPtr room = Marshal.AllocHGlobal(Marshal.SizeOf(typeof(T)));
            try {
                Marshal.StructureToPtr(record, room, false);
                Check(Native.Set(handle, kind, index, room, (UIntPtr)Marshal.SizeOf(typeof(T))));
            } finally {
                Marshal.FreeHGlobal(room);
            }
        }

        // Appends a record as the last entity; returns its index.
        public int Append<T>(int kind, T record) where T : struct
        {
            IntPtr room = Marshal.AllocHGlobal(Marshal.SizeOf(typeof(T)));
            try {
                Marshal.StructureToPtr(record, room, false);
                int index;
                Check(Native.AppendRecord(handle, kind, room, (UIntPtr)Marshal.SizeOf(typeof(T)),
                                          out index));
                return index;
            } finally {
                Marshal.FreeHGlobal(room);
            }
        }

        // Takes an entity out, so that it is not written; every index stays.
        public void Remove(int kind, int index)
        {
            Check(Native.RemoveEntity(handle, kind, index));
        }

        // Every entity in file order; kind 0 for one taken out.
        public List<EntRef> Order()
        {
            int n;
            Check(Native.OrderLength(handle, out n));
            var order = new List<EntRef>(n);
            for (int position = 0; position < n; ++position) {
                EntRef e;
                Check(Native.OrderEntry(handle, position, out e.Kind, out e.Index));
                order.Add(e);
            }
            return order;
        }

        public Header Header
        {
            get {
                var h = new Header { LayerGroupScales = new double[16],
                    TextPresets = new TextPreset[11], HnValues = new double[4],
                    LayerGroupValues = new int[16], LayerValues = new int[256] };
                Check(Native.HeaderGet(handle, ref h));
                return h;
            }
            set { Check(Native.HeaderSet(handle, ref value)); }
        }

        // A name of table 0 (16 layer groups) or 1 (256 layers); false past the table's end.
        public bool TryGetName(int table, int index, out JwwBytes name)
        {
            return Native.NameGet(handle, table, index, out name) == 0;
        }

        public void SetName(int table, int index, JwwBytes name)
        {
            Check(Native.NameSet(handle, table, index, name));
        }

        // Numbered point index; false past the end.
        public bool TryGetHp(int index, out Hp hp)
        {
            return Native.HpGet(handle, index, out hp) == 0;
        }

        public void SetHp(int index, Hp hp)
        {
            Check(Native.HpSet(handle, index, ref hp));
        }

        // The text of a text record, or null when its bytes do not decode.
        public static string TextOf(Text t)
        {
            return Sjis.ToString(t.TextBytes);
        }

        // Sets the text of record index of kind Text, from a string (as Shift_JIS).
        public void SetText(int index, string text)
        {
            byte[] sjis = Sjis.FromString(text);
            if (sjis == null)
                throw new ArgumentException("a character Shift_JIS lacks: " + text);
            Text t = Get<Text>(Kind.Text, index);
            GCHandle pinned = GCHandle.Alloc(sjis, GCHandleType.Pinned);
            try {
                t.TextBytes.Data = pinned.AddrOfPinnedObject();
                t.TextBytes.Size = sjis.Length;
                Set(Kind.Text, index, t);
            } finally {
                pinned.Free();
            }
        }

        // The path of "JWC_TEMP.TXT" beside the running program: the .exe assembly, which under
        // Mono is not the process's own file.
        public static string ExchangeFileBesideProgram()
        {
            var entry = System.Reflection.Assembly.GetEntryAssembly();
            if (entry != null && !string.IsNullOrEmpty(entry.Location))
                return Path.Combine(Path.GetDirectoryName(entry.Location), "JWC_TEMP.TXT");
            UIntPtr size;
            Native.ExchangeFileBesideProgram(null, UIntPtr.Zero, out size);
            var room = new byte[(int)size + 1];
            Check(Native.ExchangeFileBesideProgram(room, (UIntPtr)room.Length, out size),
                  IntPtr.Zero);
            return Encoding.UTF8.GetString(room, 0, (int)size);
        }

        public static void SetThreadCount(int count)
        {
            Check(Native.SetThreadCount(count), IntPtr.Zero);
        }
    }
}
