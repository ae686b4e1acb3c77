// The program: the marker dialog as the main form of the application, or, given arguments, the
// same conversion without a window.
#include "CommandLine.h"
#include "Console.h"
#include "ExchangePath.h"
#include "Forms.h"
#include "Unit1.h"

int main(int argc, char** argv) {
  if (const auto args = Console::Arguments(argc, argv); !args.empty()) {
    Console::AttachToParent();
    const std::string exeDir = ExchangePath::FolderOf(Forms::Application.ExeName());
    const auto outcome = CommandLine::Run(args, exeDir + std::string(ExchangePath::kFileName));
    Console::WriteOut(outcome.Out);
    Console::WriteErr(outcome.Err);
    return outcome.ExitCode;
  }
  Forms::Application.Initialize();
  Forms::Application.SetTitle("r318－ピモロ");
  Forms::Application.CreateForm<TForm1>();
  Forms::Application.Run();
  return 0;
}
