// The entry of the dialog's shared object, which the program loads only to open the dialog.
#include "DialogProgram.h"

extern "C" __attribute__((visibility("default"))) int PimoroDialogRun() {
  return DialogProgram::Run();
}
