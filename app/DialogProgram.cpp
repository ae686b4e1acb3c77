#include "DialogProgram.h"

#include "Console.h"
#include "ExchangePath.h"
#include "Forms.h"
#include "JwwGaibu.h"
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
  JwwGaibu::WriteExchangeFile(ExchangePath::FolderOf(Forms::Application.ExeName()) +
                              std::string(ExchangePath::kFileName));
  Console::AttachToParent();
  Console::WriteErr("pimoro: " + Forms::Application.Failure() +
                    "; the drawing is left unchanged\n");
  return 1;
}

} // namespace DialogProgram
