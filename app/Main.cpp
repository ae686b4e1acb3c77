// The program: the marker dialog as the main form of the application.
#include "Forms.h"
#include "Unit1.h"

int main() {
  Forms::Application.Initialize();
  Forms::Application.SetTitle("r318－ピモロ");
  Forms::Application.CreateForm<TForm1>();
  Forms::Application.Run();
  return 0;
}
