#pragma once
// The host's message windows (ShowInfo, ShowError, AskYesNo): modal, captioned with the host's
// title and the kind of message, every control named so that automation finds it.
//   window names: "HostInfoBox", "HostErrorBox", "HostQuestionBox"
//   buttons: "ButtonOK", "ButtonAno", "ButtonNe"; text label: "LabelText"

#include <string>

class QWidget;

namespace host {

class HostMessageBox {
  public:
    static void showInfo(QWidget* parent, const std::string& text);
    static void showError(QWidget* parent, const std::string& text);
    // defaultYes chooses the button that Enter presses.
    static bool askYesNo(QWidget* parent, const std::string& question, bool defaultYes);
};

}  // namespace host
