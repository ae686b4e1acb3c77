// The number text: any text reads without crashing; every double and 32-bit value taken from
// the input formats to at most 15 significant digits and reads back to the same text.
#include "FuzzSupport.h"
#include "NumberChecks.h"

#include <cstring>

using namespace PimoroFuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  CheckAnyText(std::string_view(reinterpret_cast<const char*>(data), size));
  for (std::size_t i = 0; i + sizeof(double) <= size; i += sizeof(double)) {
    double v = 0;
    std::memcpy(&v, data + i, sizeof v);
    CheckReal(v);
  }
  for (std::size_t i = 0; i + sizeof(std::int32_t) <= size; i += sizeof(std::int32_t)) {
    std::int32_t n = 0;
    std::memcpy(&n, data + i, sizeof n);
    CheckInt(n);
  }
  return 0;
}
