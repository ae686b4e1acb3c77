// The marker dialog: pick a marker shape and a scale, then OK converts and writes the file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "EscapeCache.h"
#include "ExchangeFile.h"
#include "Forms.h"
#include "ThrottledStatus.h"

class TForm1 : public Forms::TForm {
public:
  TForm1();

  Forms::TRadioGroup RadioGroup1{*this};
  Forms::TLabel Label1{*this};
  Forms::TLabel Label2{*this};
  Forms::TEdit Edit1{*this};
  Forms::TButton Button1{*this};
  Forms::TButton Button2{*this};
  // Folder of the program's own file, with its trailing separator.
  std::string ExeDir;

  // Places the dialog under the pointer and loads the exchange file.
  void FormShow();
  // Writes the exchange file and frees the model, once.
  void FormClose();
  // OK: points to markers, then the whole drawing straight into the exchange file, then close.
  void Button1Click();
  // Cancel.
  void Button2Click();

private:
  // The scale was refused: the status line says what it must be, the box has it selected.
  void RefuseScale();
  // The exchange file could not be written: a message that says what it now holds.
  void TellWriteFailed(std::string_view before) const;
  std::string ExchangeFile() const;

  TThrottledStatus Status{Label1};
  // Input after the close (a second click, a late Escape) finds the state Closed and does nothing.
  enum class TState { Starting, Waiting, Converting, Written, Closed };
  TState State = TState::Starting;
  // False when the exchange file was there but could not be read to its end.
  bool ReadComplete = true;
  // The file the read found: the only one the close and OK may replace or remove.
  JwwGaibu::TFileIdentity FileRead;
};
