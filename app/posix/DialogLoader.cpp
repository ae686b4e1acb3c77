// The dialog program on Linux: FLTK and the X libraries come with the dialog's shared object,
// which lies inside this program's file and is loaded from memory only when the dialog opens.
// The command line thus starts without them, and the program stays one file to copy.
#include "DialogProgram.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include "Console.h"
#include "JwwGaibu.h"
#include "Library.h"

extern "C" const unsigned char PimoroDialogModuleBegin[];
extern "C" const unsigned char PimoroDialogModuleEnd[];

namespace DialogProgram {

namespace {

bool WriteAll(int fd, const unsigned char* begin, const unsigned char* end) {
  while (begin < end) {
    const ssize_t n = write(fd, begin, static_cast<std::size_t>(end - begin));
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      return false;
    begin += n;
  }
  return true;
}

// Loads the module from a file in memory, or, where there is none, from a temporary file that
// is removed once loaded; null with failure set when neither works.
void* LoadModule(std::string& failure) {
  std::string path;
  int fd = memfd_create("pimoro-dialog", MFD_CLOEXEC);
  if (fd >= 0) {
    path = "/proc/self/fd/" + std::to_string(fd);
  } else {
    const char* tmp = std::getenv("TMPDIR");
    path = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/pimoro-dialog-XXXXXX";
    fd = mkostemp(path.data(), O_CLOEXEC);
  }
  if (fd < 0) {
    failure = std::string("cannot make room for the dialog: ") + std::strerror(errno);
    return nullptr;
  }
  void* module = nullptr;
  if (!WriteAll(fd, PimoroDialogModuleBegin, PimoroDialogModuleEnd))
    failure = std::string("cannot make room for the dialog: ") + std::strerror(errno);
  else if (module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL); module == nullptr)
    failure = std::string("cannot load the dialog: ") + dlerror();
  if (!path.starts_with("/proc/"))
    unlink(path.c_str());
  close(fd);
  return module;
}

} // namespace

int Run() {
  std::string failure;
  if (void* module = LoadModule(failure)) {
    if (void* entry = dlsym(module, "PimoroDialogRun")) {
      int (*run)() = nullptr;
      std::memcpy(&run, &entry, sizeof run);
      return run();
    }
    failure = std::string("cannot load the dialog: ") + dlerror();
  }
  // Without the dialog the drawing stays as it is, as after a cancel.
  JwwGaibu::WriteExchangeFile(JwwGaibu::ExchangeFileBesideProgram());
  Console::WriteErr("pimoro: " + failure + "; the drawing is left unchanged\n");
  return 1;
}

} // namespace DialogProgram
