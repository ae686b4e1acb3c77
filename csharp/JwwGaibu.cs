// The CAD program's exchange file from C#: the records of the jwwgaibu shared library's C API and
// a drawing over them. One file for Linux (libjwwgaibu.so.1) and Windows (jwwgaibu.dll), Mono or
// .NET. The library is loaded from JWWGAIBU_LIBRARY when set, else from beside this assembly or
// from the runtimes/<rid>/native/ folder of its package (win-x64, win-x86 or linux-x64, by the
// running process), else from the system's library path.
using System;
using System.Collections.Generic;
using System.IO;
using System.Runtime.InteropServices;
using System.Text;

namespace JwwGaibu
{
    // Entity kinds, as the order list stores them; None is an entity taken out.
    public enum Kind
    {
        None = 0, Line = 1, Circle = 2, Arc = 3, Text = 4, Point = 5, Marker = 6, Dim = 7,
        Block = 8, Solid2 = 9, Solid3 = 10, Solid4 = 11, Sc = 12, Se = 13, So = 14, Sg = 15
    }

    // What a failed call answered.
    public enum Status
    {
        Ok = 0, Missing = 1, NotRegular = 2, ReadError = 3, NumberTooLarge = 4, OutOfMemory = 5,
        WriteFailed = 6, BadArgument = 7, Folder = 8
    }

    // The two name tables: 16 layer groups, and 256 layers (index group * 16 + layer).
    public enum NameTable
    {
        LayerGroup = 0, Layer = 1
    }

    // Bytes of the file (Shift_JIS) held by the library: valid until the drawing next changes.
    [StructLayout(LayoutKind.Sequential)]
    public struct JwwBytes
    {
        public IntPtr Data { get; set; }
        public int Size { get; set; }

        public byte[] ToArray()
        {
            var bytes = new byte[Size > 0 ? Size : 0];
            if (bytes.Length > 0)
                Marshal.Copy(Data, bytes, 0, bytes.Length);
            return bytes;
        }
    }

    // The overrides of the writer; Keep keeps each entity's own value.
    [StructLayout(LayoutKind.Sequential)]
    public struct Overrides
    {
        public const int Keep = -1;
        public int LayerGroup { get; set; }
        public int Layer { get; set; }
        public int LineColor { get; set; }
        public int LineType { get; set; }
        public int LineWidth { get; set; }
        public int TextColor { get; set; }
        public int TextCc { get; set; }
        public int RgbColor { get; set; }

        public static Overrides KeepAll()
        {
            return new Overrides { LayerGroup = Keep, Layer = Keep, LineColor = Keep,
                LineType = Keep, LineWidth = Keep, TextColor = Keep, TextCc = Keep, RgbColor = 0 };
        }
    }

    // The records, property for property as jwwgaibu_c.h declares their fields, in that order:
    // the marshaller lays out the properties' fields as they are declared.
    [StructLayout(LayoutKind.Sequential)]
    public struct Line
    {
        public int HhpNo { get; set; }
        public int LayerGroup { get; set; }
        public int Layer { get; set; }
        public int Color { get; set; }
        public int LineType { get; set; }
        public int LineWidth { get; set; }
        public int ZFlags { get; set; }
        public int PlGroup { get; set; }
        public double X1 { get; set; }
        public double Y1 { get; set; }
        public double X2 { get; set; }
        public double Y2 { get; set; }
    }

    [StructLayout(LayoutKind.Sequential)]
    public struct Circle
    {
        public int HhpNo { get; set; }
        public int LayerGroup { get; set; }
        public int Layer { get; set; }
        public int Color { get; set; }
        public int LineType { get; set; }
        public int LineWidth { get; set; }
        public int ZFlags { get; set; }
        public double Cx { get; set; }
        public double Cy { get; set; }
        public double R { get; set; }
    }

    [StructLayout(LayoutKind.Sequential)]
    public struct Arc
    {
        public int HhpNo { get; set; }
        public int LayerGroup { get; set; }
        public int Layer { get; set; }
        public int Color { get; set; }
        public int LineType { get; set; }
        public int LineWidth { get; set; }
        public int ZFlags { get; set; }
        public double Cx { get; set; }
        public double Cy { get; set; }
        public double R { get; set; }
        public double StartAngle { get; set; }
        public double EndAngle { get; set; }
        public double Flatness { get; set; }
        public double Tilt { get; set; }
    }

    [StructLayout(LayoutKind.Sequential)]
    public struct Text
    {
        public int HhpNo { get; set; }
        public int LayerGroup { get; set; }
        public int Layer { get; set; }
        public int Color { get; set; }
        public int LineType { get; set; }
        public int LineWidth { get; set; }
        public int ZFlags { get; set; }
        public int TextType { get; set; }
        public int TextCc { get; set; }
        public int TextKind { get; set; }
        public double TextWidth { get; set; }
        public double TextHeight { get; set; }
        public double TextSpacing { get; set; }
        public double X { get; set; }
        public double Y { get; set; }
        public double Dx { get; set; }
        public double Dy { get; set; }
        public JwwBytes FontName { get; set; }
        public JwwBytes TextBytes { get; set; }
    }

    [StructLayout(LayoutKind.Sequential)]
    public struct Point
    {
        public int HhpNo { get; set; }
        public int LayerGroup { get; set; }
        public int Layer { get; set; }
        public int Color { get; set; }
        public int LineType { get; set; }
        public int LineWidth { get; set; }
        public int ZFlags { get; set; }
        public double X { get; set; }
        public double Y { get; set; }
    }

    [StructLayout(LayoutKind.Sequential)]
    public struct Marker
    {
        public int HhpNo { get; set; }
        public int LayerGroup { get; set; }
        public int Layer { get; set; }
        public int Color { get; set; }
        public int LineType { get; set; }
        public int LineWidth { get; set; }
        public int ZFlags { get; set; }
        public double X { get; set; }
        public double Y { get; set; }
        public double Scale { get; set; }
        public double Angle { get; set; }
        public int MarkKind { get; set; }
    }

    // A dimension: its layer is its own; the line's and the text's other attributes are written.
    [StructLayout(LayoutKind.Sequential)]
    public struct Dim
    {
        public int HhpNo { get; set; }
        public int LayerGroup { get; set; }
        public int Layer { get; set; }
        public int Color { get; set; }
        public int LineType { get; set; }
        public int LineWidth { get; set; }
        public int ZFlags { get; set; }
        public Line DimLine { get; set; }
        public Text DimText { get; set; }
    }

    [StructLayout(LayoutKind.Sequential)]
    public struct Block
    {
        public int HhpNo { get; set; }
        public int LayerGroup { get; set; }
        public int Layer { get; set; }
        public int Color { get; set; }
        public int LineType { get; set; }
        public int LineWidth { get; set; }
        public int ZFlags { get; set; }
        public double X { get; set; }
        public double Y { get; set; }
        public JwwBytes BlockName { get; set; }
    }

    [StructLayout(LayoutKind.Sequential)]
    public struct Solid2
    {
        public int HhpNo { get; set; }
        public int LayerGroup { get; set; }
        public int Layer { get; set; }
        public int Color { get; set; }
        public int LineType { get; set; }
        public int LineWidth { get; set; }
        public int ZFlags { get; set; }
        public int RgbColor { get; set; }
        public double X1 { get; set; }
        public double Y1 { get; set; }
        public double X2 { get; set; }
        public double Y2 { get; set; }
    }

    [StructLayout(LayoutKind.Sequential)]
    public struct Solid3
    {
        public int HhpNo { get; set; }
        public int LayerGroup { get; set; }
        public int Layer { get; set; }
        public int Color { get; set; }
        public int LineType { get; set; }
        public int LineWidth { get; set; }
        public int ZFlags { get; set; }
        public int RgbColor { get; set; }
        public double X1 { get; set; }
        public double Y1 { get; set; }
        public double X2 { get; set; }
        public double Y2 { get; set; }
        public double X3 { get; set; }
        public double Y3 { get; set; }
    }

    [StructLayout(LayoutKind.Sequential)]
    public struct Solid4
    {
        public int HhpNo { get; set; }
        public int LayerGroup { get; set; }
        public int Layer { get; set; }
        public int Color { get; set; }
        public int LineType { get; set; }
        public int LineWidth { get; set; }
        public int ZFlags { get; set; }
        public int RgbColor { get; set; }
        public double X1 { get; set; }
        public double Y1 { get; set; }
        public double X2 { get; set; }
        public double Y2 { get; set; }
        public double X3 { get; set; }
        public double Y3 { get; set; }
        public double X4 { get; set; }
        public double Y4 { get; set; }
    }

    // The kinds Sc and Se.
    [StructLayout(LayoutKind.Sequential)]
    public struct Sc
    {
        public int HhpNo { get; set; }
        public int LayerGroup { get; set; }
        public int Layer { get; set; }
        public int Color { get; set; }
        public int LineType { get; set; }
        public int LineWidth { get; set; }
        public int ZFlags { get; set; }
        public int RgbColor { get; set; }
        public double V1 { get; set; }
        public double V2 { get; set; }
        public double V3 { get; set; }
        public double V4 { get; set; }
        public double V5 { get; set; }
        public double V6 { get; set; }
        public double V7 { get; set; }
        public int Code { get; set; }
    }

    // The kinds So and Sg.
    [StructLayout(LayoutKind.Sequential)]
    public struct So
    {
        public int HhpNo { get; set; }
        public int LayerGroup { get; set; }
        public int Layer { get; set; }
        public int Color { get; set; }
        public int LineType { get; set; }
        public int LineWidth { get; set; }
        public int ZFlags { get; set; }
        public int RgbColor { get; set; }
        public double V1 { get; set; }
        public double V2 { get; set; }
        public double V3 { get; set; }
        public double V4 { get; set; }
        public double V5 { get; set; }
        public double V6 { get; set; }
        public double V7 { get; set; }
        public double V8 { get; set; }
    }

    // The size and colour of a text kind 1..10.
    [StructLayout(LayoutKind.Sequential)]
    public struct TextPreset
    {
        public double Width { get; set; }
        public double Height { get; set; }
        public double Spacing { get; set; }
        public int Color { get; set; }
    }

    // A numbered point ("hp"), index 1..99.
    [StructLayout(LayoutKind.Sequential)]
    public struct Hp
    {
        public int Used { get; set; }
        public double X { get; set; }
        public double Y { get; set; }
        public int HpKind { get; set; }
    }

    // The header values and the first attributes of the file, which the writer falls back on.
    // Its arrays have the lengths the library's have; Drawing.Header refuses others.
    [StructLayout(LayoutKind.Sequential)]
    public struct Header
    {
        double hkValue;
        JwwBytes fileParam;
        [MarshalAs(UnmanagedType.ByValArray, SizeConst = 16)] double[] layerGroupScales;
        double paperWidth, paperHeight;
        [MarshalAs(UnmanagedType.ByValArray, SizeConst = 11)] TextPreset[] textPresets;
        int bzFlag;
        [MarshalAs(UnmanagedType.ByValArray, SizeConst = 4)] double[] hnValues;
        int initLayerGroup, initLayer, initLineColor, initLineType, initLineWidth, initTextKind,
            initTextColor;
        double initTextWidth, initTextHeight, initTextSpacing;
        JwwBytes initFontName;
        int hpCount;
        [MarshalAs(UnmanagedType.ByValArray, SizeConst = 16)] int[] layerGroupValues;
        [MarshalAs(UnmanagedType.ByValArray, SizeConst = 256)] int[] layerValues;

        public double HkValue { get => hkValue; set => hkValue = value; }
        public JwwBytes FileParam { get => fileParam; set => fileParam = value; }
        public double[] LayerGroupScales
        {
            get => layerGroupScales;
            set => layerGroupScales = value;
        }
        public double PaperWidth { get => paperWidth; set => paperWidth = value; }
        public double PaperHeight { get => paperHeight; set => paperHeight = value; }
        // Index 1..10.
        public TextPreset[] TextPresets { get => textPresets; set => textPresets = value; }
        public int BzFlag { get => bzFlag; set => bzFlag = value; }
        public double[] HnValues { get => hnValues; set => hnValues = value; }
        public int InitLayerGroup { get => initLayerGroup; set => initLayerGroup = value; }
        public int InitLayer { get => initLayer; set => initLayer = value; }
        public int InitLineColor { get => initLineColor; set => initLineColor = value; }
        public int InitLineType { get => initLineType; set => initLineType = value; }
        public int InitLineWidth { get => initLineWidth; set => initLineWidth = value; }
        public int InitTextKind { get => initTextKind; set => initTextKind = value; }
        public int InitTextColor { get => initTextColor; set => initTextColor = value; }
        public double InitTextWidth { get => initTextWidth; set => initTextWidth = value; }
        public double InitTextHeight { get => initTextHeight; set => initTextHeight = value; }
        public double InitTextSpacing { get => initTextSpacing; set => initTextSpacing = value; }
        public JwwBytes InitFontName { get => initFontName; set => initFontName = value; }
        public int HpCount { get => hpCount; set => hpCount = value; }
        public int[] LayerGroupValues { get => layerGroupValues; set => layerGroupValues = value; }
        // Index group * 16 + layer.
        public int[] LayerValues { get => layerValues; set => layerValues = value; }

        internal static Header Empty()
        {
            return new Header { layerGroupScales = new double[16],
                textPresets = new TextPreset[11], hnValues = new double[4],
                layerGroupValues = new int[16], layerValues = new int[256] };
        }

        // The marshaller would cut a longer array and fail on a null one with no name.
        internal void CheckLengths()
        {
            CheckLength(layerGroupScales, 16, "LayerGroupScales");
            CheckLength(textPresets, 11, "TextPresets");
            CheckLength(hnValues, 4, "HnValues");
            CheckLength(layerGroupValues, 16, "LayerGroupValues");
            CheckLength(layerValues, 256, "LayerValues");
        }

        static void CheckLength(Array a, int length, string name)
        {
            if (a == null)
                throw new ArgumentNullException("value", "Header." + name + " is null");
            if (a.Length != length)
                throw new ArgumentException("Header." + name + " holds " + a.Length +
                                            " values instead of " + length, "value");
        }
    }

    // One entry of the order list: the kind and the index of its record.
    public struct EntRef
    {
        public Kind Kind { get; private set; }
        public int Index { get; private set; }

        public EntRef(Kind kind, int index)
        {
            Kind = kind;
            Index = index;
        }
    }

    // The lines of a read that no command took, empty lines and the "hd" and "hq" heads not
    // counted: how many, and the 1-based number and byte offset of the first (0 when none).
    [StructLayout(LayoutKind.Sequential)]
    public struct UnreadLines
    {
        long count, line, byteOffset;

        public long Count
        {
            get { return count; }
        }
        public long Line
        {
            get { return line; }
        }
        public long ByteOffset
        {
            get { return byteOffset; }
        }
    }

    // A failed read or write: the kind, the line and byte where reading stopped, the system's
    // error. Each kind has its class below; bad arguments are ArgumentExceptions and memory
    // running out an OutOfMemoryException.
    public class JwwException : IOException
    {
        public Status Kind { get; private set; }
        public long Line { get; private set; }
        public long ByteOffset { get; private set; }
        public int SystemError { get; private set; }

        public JwwException(Status kind, long line, long byteOffset, int systemError,
                            string message)
            : base(message)
        {
            Kind = kind;
            Line = line;
            ByteOffset = byteOffset;
            SystemError = systemError;
        }
    }

    // A folder at the path.
    public class JwwFolderException : JwwException
    {
        public JwwFolderException(Status kind, long line, long byteOffset, int systemError,
                                  string message)
            : base(kind, line, byteOffset, systemError, message)
        {
        }
    }

    // Nothing at the path.
    public class JwwMissingException : JwwException
    {
        public JwwMissingException(Status kind, long line, long byteOffset, int systemError,
                                   string message)
            : base(kind, line, byteOffset, systemError, message)
        {
        }
    }

    // Something at the path that is not a regular file.
    public class JwwNotRegularException : JwwException
    {
        public JwwNotRegularException(Status kind, long line, long byteOffset, int systemError,
                                      string message)
            : base(kind, line, byteOffset, systemError, message)
        {
        }
    }

    // The system failed to read the file.
    public class JwwReadException : JwwException
    {
        public JwwReadException(Status kind, long line, long byteOffset, int systemError,
                                string message)
            : base(kind, line, byteOffset, systemError, message)
        {
        }
    }

    // Reading stopped at a number beyond the range of a double.
    public class JwwNumberTooLargeException : JwwException
    {
        public JwwNumberTooLargeException(Status kind, long line, long byteOffset, int systemError,
                                          string message)
            : base(kind, line, byteOffset, systemError, message)
        {
        }
    }

    // The file could not be written; nothing was left at its path.
    public class JwwWriteException : JwwException
    {
        public JwwWriteException(Status kind, long line, long byteOffset, int systemError,
                                 string message)
            : base(kind, line, byteOffset, systemError, message)
        {
        }
    }

    [StructLayout(LayoutKind.Sequential)]
    struct NativeError
    {
        public int Kind;
        public long Line;
        public long ByteOffset;
        public int SystemError;
        public IntPtr Message;
    }

    // The functions of the C API, bound when the library is loaded.
    static class Native
    {
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
        public delegate int Handle(IntPtr d);
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
        public delegate int Create(out IntPtr d);
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
        public delegate int LastError(IntPtr d, out NativeError e);
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
        public delegate int ReadFile(IntPtr d, byte[] pathUtf8);
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
        public delegate int ReadBuffer(IntPtr d, byte[] bytes, UIntPtr size);
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
        public delegate int GetUnread(IntPtr d, out UnreadLines u);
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
        public static readonly GetUnread Unread;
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

        // dlopen lives in the runtime's own process under Mono, in libc from glibc 2.34 on and
        // in libdl before it: the first of these that answers is taken.
        static class DlInternal
        {
            [DllImport("__Internal")] public static extern IntPtr dlopen(string path, int flags);
            [DllImport("__Internal")] public static extern IntPtr dlsym(IntPtr module, string name);
        }

        static class DlLibc
        {
            [DllImport("libc.so.6")] public static extern IntPtr dlopen(string path, int flags);
            [DllImport("libc.so.6")] public static extern IntPtr dlsym(IntPtr module, string name);
        }

        static class DlLibdl
        {
            [DllImport("libdl.so.2")] public static extern IntPtr dlopen(string path, int flags);
            [DllImport("libdl.so.2")] public static extern IntPtr dlsym(IntPtr module, string name);
        }

        static Func<string, int, IntPtr> dlopen;
        static Func<IntPtr, string, IntPtr> dlsym;

        static void FindDl()
        {
            var sources = new Func<bool>[] {
                () => { DlInternal.dlsym(IntPtr.Zero, "dlopen");
                        dlopen = DlInternal.dlopen; dlsym = DlInternal.dlsym; return true; },
                () => { DlLibc.dlsym(IntPtr.Zero, "dlopen");
                        dlopen = DlLibc.dlopen; dlsym = DlLibc.dlsym; return true; },
                () => { DlLibdl.dlsym(IntPtr.Zero, "dlopen");
                        dlopen = DlLibdl.dlopen; dlsym = DlLibdl.dlsym; return true; },
            };
            foreach (var source in sources) {
                try {
                    if (source())
                        return;
                } catch (DllNotFoundException) {
                } catch (EntryPointNotFoundException) {
                }
            }
            throw new DllNotFoundException("no dlopen in this process, libc.so.6 or libdl.so.2");
        }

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

        // The library's file for this process: a 32-bit process cannot load the 64-bit one.
        static List<string> Candidates()
        {
            string file = Windows ? "jwwgaibu.dll" : "libjwwgaibu.so.1";
            string given = Environment.GetEnvironmentVariable("JWWGAIBU_LIBRARY");
            if (!string.IsNullOrEmpty(given))
                return new List<string> { given };
            string rid = (Windows ? "win-" : "linux-") + (IntPtr.Size == 8 ? "x64" : "x86");
            string native = Path.Combine(Path.Combine("runtimes", rid), "native");
            string beside = Path.GetDirectoryName(typeof(Native).Assembly.Location) ?? ".";
            var candidates = new List<string>();
            // beside the assembly, in a build's output (runtimes/ copied beside it), and in the
            // package itself, whose lib/<framework>/ holds the assembly
            foreach (string folder in new[] { beside, Path.Combine(beside, native),
                         Path.Combine(Path.Combine(Path.Combine(beside, ".."), ".."), native) }) {
                string path = Path.GetFullPath(Path.Combine(folder, file));
                if (File.Exists(path) && !candidates.Contains(path))
                    candidates.Add(path);
            }
            candidates.Add(file);
            return candidates;
        }

        static Native()
        {
            if (!Windows)
                FindDl();
            List<string> candidates = Candidates();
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
            Unread = Bind<GetUnread>("jww_unread_lines");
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

        static string Utf8At(IntPtr p)
        {
            int n = 0;
            while (Marshal.ReadByte(p, n) != 0)
                ++n;
            var bytes = new byte[n];
            Marshal.Copy(p, bytes, 0, n);
            return Encoding.UTF8.GetString(bytes);
        }

        // Throws what a failed call of the drawing d (or of none, IntPtr.Zero) answered.
        public static void Check(int status, IntPtr d)
        {
            if (status == 0)
                return;
            NativeError e;
            GetLastError(d, out e);
            string message = e.Message == IntPtr.Zero ? "" : Utf8At(e.Message);
            var kind = (Status)status;
            switch (kind) {
            case Status.BadArgument:
                throw new ArgumentException(message);
            case Status.OutOfMemory:
                throw new OutOfMemoryException(message);
            case Status.Missing:
                throw new JwwMissingException(kind, e.Line, e.ByteOffset, e.SystemError, message);
            case Status.Folder:
                throw new JwwFolderException(kind, e.Line, e.ByteOffset, e.SystemError, message);
            case Status.NotRegular:
                throw new JwwNotRegularException(kind, e.Line, e.ByteOffset, e.SystemError,
                                                 message);
            case Status.ReadError:
                throw new JwwReadException(kind, e.Line, e.ByteOffset, e.SystemError, message);
            case Status.NumberTooLarge:
                throw new JwwNumberTooLargeException(kind, e.Line, e.ByteOffset, e.SystemError,
                                                     message);
            case Status.WriteFailed:
                throw new JwwWriteException(kind, e.Line, e.ByteOffset, e.SystemError, message);
            default:
                throw new JwwException(kind, e.Line, e.ByteOffset, e.SystemError, message);
            }
        }
    }

    // A drawing's handle in the library, destroyed once, by Dispose or by the finalizer.
    sealed class DrawingHandle : SafeHandle
    {
        public DrawingHandle() : base(IntPtr.Zero, true)
        {
        }

        public override bool IsInvalid
        {
            get { return handle == IntPtr.Zero; }
        }

        public static DrawingHandle Create()
        {
            var h = new DrawingHandle();
            int status = 0;
            // a finally block runs to its end, so no thread abort comes between the handle made
            // and the handle kept
            try {
            } finally {
                IntPtr d;
                status = Native.CreateDrawing(out d);
                if (status == 0)
                    h.SetHandle(d);
            }
            Native.Check(status, IntPtr.Zero);
            return h;
        }

        protected override bool ReleaseHandle()
        {
            return Native.Destroy(handle) == 0;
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
            if (sjis == null)
                throw new ArgumentNullException("sjis");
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
            if (text == null)
                throw new ArgumentNullException("text");
            return Run(Native.Utf8ToSjis, Encoding.UTF8.GetBytes(text));
        }
    }

    // A drawing of its own: read it, get and set its records by kind, write it. One thread at a
    // time uses a drawing; after Dispose every call throws ObjectDisposedException.
    public sealed class Drawing : IDisposable
    {
        readonly DrawingHandle handle;

        // The handle held for the length of one native call, so that a Dispose or the finalizer
        // cannot destroy it under the call.
        struct Held : IDisposable
        {
            readonly DrawingHandle handle;
            public readonly IntPtr D;

            public Held(DrawingHandle h)
            {
                handle = h;
                bool added = false;
                h.DangerousAddRef(ref added);
                D = h.DangerousGetHandle();
            }

            public void Dispose()
            {
                handle.DangerousRelease();
            }
        }

        public Drawing()
        {
            handle = DrawingHandle.Create();
        }

        public void Dispose()
        {
            handle.Dispose();
        }

        // The file of the library in use.
        public static string LibraryPath
        {
            get { return Native.LibraryPath; }
        }

        Held Hold()
        {
            if (handle.IsClosed)
                throw new ObjectDisposedException("Drawing");
            return new Held(handle);
        }

        static byte[] PathBytes(string path)
        {
            if (path == null)
                throw new ArgumentNullException("path");
            // the library would take the path up to the NUL for the whole of it
            if (path.IndexOf('\0') >= 0)
                throw new ArgumentException("a path with a NUL character", "path");
            return Encoding.UTF8.GetBytes(path + "\0");
        }

        // The record type that holds entities of kind.
        static Type RecordType(Kind kind)
        {
            switch (kind) {
            case Kind.Line: return typeof(Line);
            case Kind.Circle: return typeof(Circle);
            case Kind.Arc: return typeof(Arc);
            case Kind.Text: return typeof(Text);
            case Kind.Point: return typeof(Point);
            case Kind.Marker: return typeof(Marker);
            case Kind.Dim: return typeof(Dim);
            case Kind.Block: return typeof(Block);
            case Kind.Solid2: return typeof(Solid2);
            case Kind.Solid3: return typeof(Solid3);
            case Kind.Solid4: return typeof(Solid4);
            case Kind.Sc: case Kind.Se: return typeof(Sc);
            case Kind.So: case Kind.Sg: return typeof(So);
            default: return null;
            }
        }

        // Records of equal size (a Line and a Solid2) would pass the library's size check.
        static void CheckKind<T>(Kind kind)
        {
            Type type = RecordType(kind);
            if (type != typeof(T))
                throw new ArgumentException(
                    type == null ? "no entity kind " + (int)kind
                                 : "a " + typeof(T).Name + " is not a record of kind " + kind +
                                       ", which is a " + type.Name,
                    "kind");
        }

        // A drawing read from the file at path; a JwwException when it was not read to its end.
        public static Drawing Open(string path)
        {
            byte[] utf8 = PathBytes(path);
            var d = new Drawing();
            try {
                using (Held h = d.Hold())
                    Native.Check(Native.Read(h.D, utf8), h.D);
            } catch {
                d.Dispose();
                throw;
            }
            return d;
        }

        // Replaces the drawing with the file at path; what came before a failure stays.
        public void Read(string path)
        {
            byte[] utf8 = PathBytes(path);
            using (Held h = Hold())
                Native.Check(Native.Read(h.D, utf8), h.D);
        }

        public void ReadBytes(byte[] bytes)
        {
            if (bytes == null)
                throw new ArgumentNullException("bytes");
            using (Held h = Hold())
                Native.Check(Native.ReadBytes(h.D, bytes, (UIntPtr)bytes.Length), h.D);
        }

        // The lines the last read left unread, however it ended; all 0 before any read.
        public UnreadLines UnreadLines
        {
            get {
                using (Held h = Hold()) {
                    UnreadLines u;
                    Native.Check(Native.Unread(h.D, out u), h.D);
                    return u;
                }
            }
        }

        // Writes "hd" and the whole drawing into the file at path, whole or not at all.
        public void Write(string path)
        {
            Write(path, Overrides.KeepAll());
        }

        public void Write(string path, Overrides overrides)
        {
            byte[] utf8 = PathBytes(path);
            using (Held h = Hold())
                Native.Check(Native.Write(h.D, utf8, ref overrides), h.D);
        }

        public byte[] WriteBytes()
        {
            return WriteBytes(Overrides.KeepAll());
        }

        public byte[] WriteBytes(Overrides overrides)
        {
            using (Held h = Hold()) {
                JwwBytes b;
                Native.Check(Native.WriteBytes(h.D, ref overrides, out b), h.D);
                return b.ToArray();
            }
        }

        // The number of records of kind, those taken out of the order included.
        public int Count(Kind kind)
        {
            using (Held h = Hold()) {
                int n;
                Native.Check(Native.RecordCount(h.D, (int)kind, out n), h.D);
                return n;
            }
        }

        // Record index of kind, whose record type must be T (Sc for Se, So for Sg).
        public T Get<T>(Kind kind, int index) where T : struct
        {
            CheckKind<T>(kind);
            int size = Marshal.SizeOf(typeof(T));
            IntPtr room = Marshal.AllocHGlobal(size);
            try {
                using (Held h = Hold())
                    Native.Check(Native.Get(h.D, (int)kind, index, room, (UIntPtr)size), h.D);
                return (T)Marshal.PtrToStructure(room, typeof(T));
            } finally {
                Marshal.FreeHGlobal(room);
            }
        }

        public T Get<T>(EntRef e) where T : struct
        {
            return Get<T>(e.Kind, e.Index);
        }

        public void Set<T>(Kind kind, int index, T record) where T : struct
        {
            CheckKind<T>(kind);
            int size = Marshal.SizeOf(typeof(T));
            IntPtr room = Marshal.AllocHGlobal(size);
            try {
                Marshal.StructureToPtr(record, room, false);
                using (Held h = Hold())
                    Native.Check(Native.Set(h.D, (int)kind, index, room, (UIntPtr)size), h.D);
            } finally {
                Marshal.FreeHGlobal(room);
            }
        }

        public void Set<T>(EntRef e, T record) where T : struct
        {
            Set(e.Kind, e.Index, record);
        }

        // Appends a record as the last entity; returns its index.
        public int Append<T>(Kind kind, T record) where T : struct
        {
            CheckKind<T>(kind);
            int size = Marshal.SizeOf(typeof(T));
            IntPtr room = Marshal.AllocHGlobal(size);
            try {
                Marshal.StructureToPtr(record, room, false);
                int index;
                using (Held h = Hold())
                    Native.Check(Native.AppendRecord(h.D, (int)kind, room, (UIntPtr)size,
                                                     out index),
                                 h.D);
                return index;
            } finally {
                Marshal.FreeHGlobal(room);
            }
        }

        // Takes an entity out, so that it is not written; every index stays.
        public void Remove(Kind kind, int index)
        {
            using (Held h = Hold())
                Native.Check(Native.RemoveEntity(h.D, (int)kind, index), h.D);
        }

        public void Remove(EntRef e)
        {
            Remove(e.Kind, e.Index);
        }

        // Every entity in file order; Kind.None for one taken out. An entity appended while the
        // order is walked comes last.
        public IEnumerable<EntRef> Order()
        {
            for (int position = 0; position < OrderLength(); ++position)
                yield return OrderAt(position);
        }

        // The entities of kind in file order, those taken out left out.
        public IEnumerable<EntRef> Entities(Kind kind)
        {
            foreach (EntRef e in Order())
                if (e.Kind == kind)
                    yield return e;
        }

        // The records of the entities of kind in file order; T is checked here, not when the
        // first record is fetched.
        public IEnumerable<T> Records<T>(Kind kind) where T : struct
        {
            CheckKind<T>(kind);
            return RecordsOf<T>(kind);
        }

        IEnumerable<T> RecordsOf<T>(Kind kind) where T : struct
        {
            foreach (EntRef e in Entities(kind))
                yield return Get<T>(e);
        }

        int OrderLength()
        {
            using (Held h = Hold()) {
                int n;
                Native.Check(Native.OrderLength(h.D, out n), h.D);
                return n;
            }
        }

        EntRef OrderAt(int position)
        {
            using (Held h = Hold()) {
                int kind, index;
                Native.Check(Native.OrderEntry(h.D, position, out kind, out index), h.D);
                return new EntRef((Kind)kind, index);
            }
        }

        public Header Header
        {
            get {
                Header header = Header.Empty();
                using (Held h = Hold())
                    Native.Check(Native.HeaderGet(h.D, ref header), h.D);
                return header;
            }
            set {
                value.CheckLengths();
                using (Held h = Hold())
                    Native.Check(Native.HeaderSet(h.D, ref value), h.D);
            }
        }

        // A name of a table; false past the table's end.
        public bool TryGetName(NameTable table, int index, out JwwBytes name)
        {
            using (Held h = Hold())
                return Native.NameGet(h.D, (int)table, index, out name) == 0;
        }

        public void SetName(NameTable table, int index, JwwBytes name)
        {
            using (Held h = Hold())
                Native.Check(Native.NameSet(h.D, (int)table, index, name), h.D);
        }

        // Numbered point index; false past the end.
        public bool TryGetHp(int index, out Hp hp)
        {
            using (Held h = Hold())
                return Native.HpGet(h.D, index, out hp) == 0;
        }

        public void SetHp(int index, Hp hp)
        {
            using (Held h = Hold())
                Native.Check(Native.HpSet(h.D, index, ref hp), h.D);
        }

        // The text of a text record, or null when its bytes do not decode.
        public static string TextOf(Text t)
        {
            return Sjis.ToString(t.TextBytes);
        }

        // Sets the text of record index of kind Text, from a string (as Shift_JIS).
        public void SetText(int index, string text)
        {
            if (text == null)
                throw new ArgumentNullException("text");
            byte[] sjis = Sjis.FromString(text);
            if (sjis == null)
                throw new ArgumentException("a character Shift_JIS lacks: " + text, "text");
            Text t = Get<Text>(Kind.Text, index);
            GCHandle pinned = GCHandle.Alloc(sjis, GCHandleType.Pinned);
            try {
                t.TextBytes = new JwwBytes { Data = pinned.AddrOfPinnedObject(),
                                             Size = sjis.Length };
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
            Native.Check(Native.ExchangeFileBesideProgram(room, (UIntPtr)room.Length, out size),
                         IntPtr.Zero);
            return Encoding.UTF8.GetString(room, 0, (int)size);
        }

        // The number of threads reads and writes use, the calling one included; 0 the default.
        public static void SetThreadCount(int count)
        {
            Native.Check(Native.SetThreadCount(count), IntPtr.Zero);
        }
    }
}
