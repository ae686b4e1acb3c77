/*
 * Builds a block of at least 1 MiB from whole copies of a short unit and writes it until the asked
 * size is reached. Working in blocks keeps memory small and cuts no line, but the file can end
 * past that size.
 */
#include "Skewed.h"

#include <fstream>
#include <stdexcept>

namespace PimoroBench {

bool GenerateSkewed(const std::string& kind, const std::string& path, std::int64_t bytes) {
  std::string head, unit, tail;
  if (kind == "points") {
    unit = "pt 0 0\n";
  } else if (kind == "dims") {
    unit = "msg\n0 0 1 0\ncs 0 0 1 0 \"1\n";
  } else if (kind == "texts") {
    head = "cn\"$" + std::string(255, 'f') + "\n";
    unit = "ch 1 1 1 1 \n";
  } else if (kind == "skewed") {
    unit = "pt 0 0\n";
    tail = std::string(999, 'x') + "\n";
  } else {
    return false;
  }
  std::ofstream out(path, std::ios::binary);
  out << head;
  const std::int64_t unitBytes = tail.empty() ? bytes : bytes / 100;
  std::string block;
  while (static_cast<std::int64_t>(block.size()) < (1 << 20))
    block += unit;
  // Even bytes = 1 writes a full block, 1048579 bytes for the 7-byte point line; 0 writes only the
  // head.
  for (std::int64_t n = 0; n < unitBytes; n += static_cast<std::int64_t>(block.size()))
    out << block;
  if (!tail.empty()) {
    block.clear();
    while (static_cast<std::int64_t>(block.size()) < (1 << 20))
      block += tail;
    for (std::int64_t n = unitBytes; n < bytes; n += static_cast<std::int64_t>(block.size()))
      out << block;
  }
  if (!out.flush())
    throw std::runtime_error("cannot write " + path);
  return true;
}

} // namespace PimoroBench
