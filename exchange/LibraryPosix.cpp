// The program's path and the text conversion on Linux: /proc and iconv.
#include "Library.h"
#include "SystemError.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iconv.h>
#include <system_error>

namespace JwwGaibu {

namespace {

// bytes converted with iconv from one encoding to another; nothing when any byte does not convert.
std::optional<std::string> Convert(const char* to, const char* from, std::string_view bytes) {
  const iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1))
    return std::nullopt;
  std::string out(bytes.size() * 2 + 8, '\0');
  char* in = const_cast<char*>(bytes.data()); // iconv's signature; it does not write there
  std::size_t inLeft = bytes.size();
  std::size_t done = 0;
  bool ok = true;
  while (inLeft > 0) {
    char* dst = out.data() + done;
    std::size_t outLeft = out.size() - done;
    const std::size_t r = iconv(cd, &in, &inLeft, &dst, &outLeft);
    done = out.size() - outLeft;
    if (r != static_cast<std::size_t>(-1))
      continue;
    if (errno != E2BIG) { // EILSEQ or EINVAL: not text of that encoding
      ok = false;
      break;
    }
    out.resize(out.size() * 2);
  }
  iconv_close(cd);
  if (!ok)
    return std::nullopt;
  out.resize(done);
  return out;
}

} // namespace

std::string ExchangeFileBesideProgram() {
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec || self.empty())
    return {};
  return ExchangeFileBeside(self.string());
}

std::optional<std::string> SjisToUtf8(std::string_view sjis) {
  return Convert("UTF-8", "CP932", sjis);
}

std::optional<std::string> Utf8ToSjis(std::string_view utf8) {
  return Convert("CP932", "UTF-8", utf8);
}

std::string SystemErrorText(int error) {
  return std::strerror(error);
}

int NoFileError() {
  return ENOENT;
}

int FolderError() {
  return EISDIR;
}

} // namespace JwwGaibu
