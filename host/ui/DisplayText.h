#pragma once
// Turns a text of the plug-in or the server into what a Qt label shows. Line breaks may be single
// carriage returns; text enclosed between two characters of code 1 is shown emphasised.

#include <QString>
#include <string>

namespace host {

class DisplayText {
  public:
    // Plain text with "\n" line breaks, or rich text when the text holds emphasis marks.
    static QString forLabel(const std::string& text);
    static bool isRich(const std::string& text);
};

}  // namespace host
