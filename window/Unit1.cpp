#include "Unit1.h"

#include <memory>

#include "Dialogs.h"
#include "FieldReport.h"
#include "ListBoxReportSink.h"
#include "VantrelixDll.h"

TForm1* Form1 = nullptr;

TForm1::TForm1() : TForm(Form1Description()) {
  PublishField("ListBox1", ListBox1);
  PublishField("Edit1", Edit1);
  PublishField("Button1", Button1);
  PublishMethod("FormShow", &TForm1::FormShow);
  PublishMethod("Button1Click", &TForm1::Button1Click);
}

void TForm1::FormShow(framework::TComponent&) {
  if (!LoadAnalysisLibrary("Vantrelix.dll")) {
    framework::ShowMessage("Dll not found.");
    Close();
  }
}

void TForm1::Button1Click(framework::TComponent&) {
  // A new dialog on every click, owned (and released) by the window.
  auto& dialog = Own(std::make_unique<framework::TOpenDialog>("OpenDialog"));
  if (!dialog.Execute(Handle())) return;
  Edit1->SetText(dialog.FileName());
  TListBoxReportSink sink(*ListBox1);
  BuildFieldReport(dialog.FileName(), sink);
}
