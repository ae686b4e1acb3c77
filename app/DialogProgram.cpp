#include "DialogProgram.h"

#include "Console.h"
#include "Forms.h"
#include "JwwGaibu.h"
#include "Library.h"
#include "Unit1.h"

namespace DialogProgram {

int Run() {
  if (Forms::Application.Initialize()) {
    Forms::Application.SetTitle("r318－ピモロ");
    if (Forms::Application.CreateForm<TForm1>()) {
      Forms::Application.Run();
      return 0;
    }
  }
  // Without the dialog the drawing stays as it is, as after a cancel.
  JwwGaibu::WriteExchangeFile(JwwGaibu::ExchangeFileBeside(Forms::Application.ExeName()));
  Console::AttachToParent();
  Console::WriteErr("pimoro: " + Forms::Application.Failure() +
                    "; the drawing is left unchanged\n");
  return 1;
}

} // namespace DialogProgram
