// The program: the marker dialog as the main form of the application, or, given arguments, the
// same conversion without a window.
#include "CommandLine.h"
#include "Console.h"
#include "ExchangePath.h"
#include "Forms.h"
#include "JwwGaibu.h"
#include "Unit1.h"

int main(int argc, char** argv) {
  const std::string exchangeFile =
      ExchangePath::FolderOf(Forms::Application.ExeName()) + std::string(ExchangePath::kFileName);
  if (const auto args = Console::Arguments(argc, argv); !args.empty()) {
    Console::AttachToParent();
    const auto outcome = CommandLine::Run(args, exchangeFile);
    Console::WriteOut(outcome.Out);
    Console::WriteErr(outcome.Err);
    return outcome.ExitCode;
  }
  if (Forms::Application.Initialize()) {
    Forms::Application.SetTitle("r318－ピモロ");
    if (Forms::Application.CreateForm<TForm1>()) {
      Forms::Application.Run();
      return 0;
    }
  }
  // Without the dialog the drawing stays as it is, as after a cancel.
  JwwGaibu::WriteExchangeFile(exchangeFile);
  Console::AttachToParent();
  Console::WriteErr("pimoro: " + Forms::Application.Failure() +
                    "; the drawing is left unchanged\n");
  return 1;
}
