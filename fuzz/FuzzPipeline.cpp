// Any bytes as the exchange file: read, OK conversion with the dialog's defaults, output pass,
// written file; the file must keep the line limits, read back, and settle into the tool's fixed
// point.
#include "FuzzSupport.h"
#include "JwwGaibu.h"
#include "MarkerConversion.h"

using namespace PimoroFuzz;

namespace {

// The tool's run from the file at in to the file at out; returns the written bytes.
std::string RunTool(const std::string& in, const std::string& out) {
  JwwGaibu::InitDrawing();
  JwwGaibu::ReadExchangeFile(in);
  JwwGaibu::ResetOutputState();
  MarkerConversion::RunOkConversion(-3, 1.0, nullptr);
  Check(JwwGaibu::WriteExchangeFile(out), "WriteExchangeFile failed");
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

std::string RunOn(const std::string& bytes, const std::string& in, const std::string& out) {
  WriteBytes(in, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  return RunTool(in, out);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string in = ScratchFile("in.txt"), out = ScratchFile("out.txt");
  WriteBytes(in, data, size);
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
