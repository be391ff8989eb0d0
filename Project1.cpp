// The program's entry: starts the framework, creates the main window and runs the message loop
// until that window closes.
#include <windows.h>

#include "Application.h"
#include "Unit1.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  framework::TApplication& application = framework::Application();
  application.Initialize();
  application.CreateForm(Form1);
  return application.Run();
}
