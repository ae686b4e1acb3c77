// Any bytes as the exchange file: read, OK conversion with the dialog's defaults, output pass,
// written file; the file must keep the line limits, read back, and settle into the tool's fixed
// point; and it must be the same at one thread and at four, to the model, the captions and the
// byte, with Escape held at any check, and the same as the pass through the output buffer.
#include "FuzzSupport.h"
#include "JwwGaibu.h"
#include "MarkerConversion.h"
#include "ModelText.h"
#include "PassRecorder.h"
#include "io/ReadMemory.h"
#include "read/ChunkedRead.h"
#include "threads/Threads.h"
#include "write/Emitter.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>

using namespace PimoroFuzz;

namespace {

// The tool's run from the file at in to the file at out; returns the written bytes.
std::string RunTool(const std::string& in, const std::string& out) {
  JwwGaibu::InitDrawing();
  JwwGaibu::ReadExchangeFile(in);
  JwwGaibu::ResetOutputState();
  Check(MarkerConversion::RunOkConversion(-3, 1.0, nullptr, out) ==
            MarkerConversion::TOkResult::Written,
        "the file was not written");
  JwwGaibu::FreeDrawing();
  return ReadBytes(out);
}

// The file without its closing layer group and layer lines: they restore the initial layer of
// the file read, which a dropped entity's attribute lines can set in the first output only.
std::string_view WithoutClosing(std::string_view file) {
  for (int i = 0; i < 2; ++i) {
    const std::size_t start = file.rfind("\r\n", file.size() >= 2 ? file.size() - 3 : 0);
    const std::size_t from = start == std::string_view::npos ? 0 : start + 2;
    const std::string_view last = file.substr(from);
    if (!last.starts_with("lg") && !last.starts_with("ly"))
      break;
    file = file.substr(0, from);
  }
  return file;
}

// The probe, from 1, that finds Escape held; 0 for none.
std::int32_t EscapeAt = 0;

struct TSeen {
  std::string Model; // after reading
  std::string Events;
  std::string File;
};

// The dialog's run with its status line, at the given threads and chunk bytes (0: the default).
TSeen RunRecorded(const std::string& in, const std::string& out, std::int32_t threads,
                  std::size_t chunkBytes, std::int32_t pieceEntries) {
  JwwGaibu::SetThreadCount(threads);
  JwwGaibu::SetReadChunkBytes(chunkBytes);
  JwwGaibu::SetPassPieceEntries(pieceEntries);
  PassRecorder::TRecorder recorder(EscapeAt);
  TSeen seen;
  JwwGaibu::InitDrawing();
  JwwGaibu::ReadExchangeFile(in);
  seen.Model = ModelText::Dump();
  JwwGaibu::ResetOutputState();
  Check(MarkerConversion::RunOkConversion(-3, 1.0, &recorder, out) ==
            MarkerConversion::TOkResult::Written,
        "the file was not written");
  JwwGaibu::FreeDrawing();
  JwwGaibu::SetThreadCount(0);
  JwwGaibu::SetReadChunkBytes(0);
  JwwGaibu::SetPassPieceEntries(0);
  seen.Events = std::move(recorder.Events);
  seen.File = ReadBytes(out);
  return seen;
}

// The same run through the output buffer: the pass into the buffer, then the buffer to the file.
std::string RunThroughBuffer(const std::string& in, const std::string& out, std::int32_t threads,
                             std::int32_t pieceEntries) {
  JwwGaibu::SetThreadCount(threads);
  JwwGaibu::SetPassPieceEntries(pieceEntries);
  PassRecorder::TRecorder recorder(EscapeAt);
  JwwGaibu::InitDrawing();
  JwwGaibu::ReadExchangeFile(in);
  JwwGaibu::ResetOutputState();
  MarkerConversion::RescaleMarkers(-3, 1.0);
  MarkerConversion::PointsToMarkers(-3, 1.0);
  JwwGaibu::OutLine("hd");
  JwwGaibu::WriteAll(-1, -1, -1, -1, -1, -1, -1, 0, &recorder);
  Check(JwwGaibu::WriteExchangeFile(out), "WriteExchangeFile failed");
  JwwGaibu::FreeDrawing();
  JwwGaibu::SetThreadCount(0);
  JwwGaibu::SetPassPieceEntries(0);
  return ReadBytes(out);
}

// The read alone, with the system refusing the read of byte at and of every byte after it: how
// it ended and the model it left, which must not depend on the thread count.
std::string ReadRefusedAt(const std::string& in, std::uint64_t at, std::int32_t threads,
                          std::size_t chunkBytes) {
  JwwGaibu::SetThreadCount(threads);
  JwwGaibu::SetReadChunkBytes(chunkBytes);
  JwwGaibu::ReadMemory::SetReadHook([at](std::uint64_t offset, std::size_t& n) {
    if (offset >= at)
      return EIO;
    n = static_cast<std::size_t>(std::min<std::uint64_t>(n, at - offset));
    return 0;
  });
  JwwGaibu::InitDrawing();
  const JwwGaibu::TReadOutcome o = JwwGaibu::ReadExchangeFileOutcome(in);
  JwwGaibu::ReadMemory::SetReadHook(nullptr);
  JwwGaibu::SetThreadCount(0);
  JwwGaibu::SetReadChunkBytes(0);
  return std::to_string(static_cast<int>(o.Result)) + " " +
         std::to_string(static_cast<int>(o.Kind)) + " " + std::to_string(o.Line) + " " +
         std::to_string(o.ByteOffset) + " " + std::to_string(o.SystemError) + "\n" +
         ModelText::Dump();
}

void CheckThreadsAgree(const std::uint8_t* data, std::size_t size, const std::string& in,
                       const std::string& out) {
  // Escape at one of the first checks, or at none, chosen by the input's last byte.
  EscapeAt = size == 0 ? 0 : data[size - 1] % 8;
  const TSeen one = RunRecorded(in, out, 1, 0, 0);
  // Chunks and pieces small enough that even a short input makes several.
  const std::size_t chunk = std::max<std::size_t>(1, size / 6 + (size > 0 ? data[0] % 16 : 0));
  const std::int32_t piece = 1 + (size > 1 ? data[1] % 8 : 0);
  const TSeen four = RunRecorded(in, out, 4, chunk, piece);
  Check(four.Model == one.Model, "four threads read another model than one", four.Model);
  Check(four.Events == one.Events, "four threads show other captions than one", four.Events);
  Check(four.File == one.File, "four threads write other bytes than one", four.File);
  const std::string buffered = RunThroughBuffer(in, out, 4, piece);
  Check(buffered == one.File, "the pass through the buffer writes other bytes", buffered);
  // A read refused at a byte chosen by the input (past its end for the last choice): the same
  // outcome and model on one thread as on four.
  const std::uint64_t refused = size > 2 ? (data[2] + std::uint64_t{1}) * (size + 1) / 256 : size;
  const std::string refusedOne = ReadRefusedAt(in, refused, 1, 0);
  const std::string refusedFour = ReadRefusedAt(in, refused, 4, chunk);
  Check(refusedFour == refusedOne, "four threads end a refused read otherwise than one",
        refusedFour);
  EscapeAt = 0;
}

std::string RunOn(const std::string& bytes, const std::string& in, const std::string& out) {
  WriteBytes(in, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  return RunTool(in, out);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string in = ScratchFile("in.txt"), out = ScratchFile("out.txt");
  WriteBytes(in, data, size);
  CheckThreadsAgree(data, size, in, out);
  const std::string file = RunTool(in, out);
  Check(file.starts_with("hd\r\n"), "the written file does not begin with hd", file.substr(0, 64));
  CheckLineLengths(file);
  CheckReadsBack(file);
  // Each run takes its fall-back attributes from the first values of the file it reads, so an
  // output settles only once those come from the entities themselves: by the third run.
  if (file.find(kTopOfRange) == std::string::npos) {
    const std::string third = RunOn(RunOn(file, in, out), in, out);
    Check(WithoutClosing(RunOn(third, in, out)) == WithoutClosing(third),
          "the tool's output is not its own fixed point", third);
  }
  return 0;
}
