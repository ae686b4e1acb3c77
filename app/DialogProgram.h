// The program with its window: the marker dialog as the main form of the application.
#pragma once

namespace DialogProgram {

// Runs the dialog on the exchange file beside the program until it closes; the exit status.
int Run();

} // namespace DialogProgram
