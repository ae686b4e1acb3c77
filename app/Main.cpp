// The program: the marker dialog as the main form of the application, or, given arguments, the
// same conversion without a window.
#include "CommandLine.h"
#include "Console.h"
#include "DialogProgram.h"
#include "JwwGaibu.h"
#include "Library.h"

int main(int argc, char** argv) {
  const auto args = Console::Arguments(argc, argv);
  if (args.empty())
    return DialogProgram::Run();
  Console::AttachToParent();
  const auto outcome =
      CommandLine::Run(args, JwwGaibu::ExchangeFileBesideProgram(), Console::UserLanguage());
  Console::WriteOut(outcome.Out);
  Console::WriteErr(outcome.Err);
  return outcome.ExitCode;
}
