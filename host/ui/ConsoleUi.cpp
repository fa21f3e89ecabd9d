#include "ui/ConsoleUi.h"

#include <ostream>

#include "core/Host.h"
#include "core/HostError.h"
#include "ui/ReportPrinter.h"

namespace host {
namespace {

// Carriage returns and emphasis marks of the plug-in's texts, as a terminal shows them.
std::string forConsole(const std::string& text) {
    std::string result;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            if (i + 1 < text.size() && text[i + 1] == '\n') {
                continue;
            }
            result += '\n';
        } else if (text[i] != '\x01') {
            result += text[i];
        }
    }
    return result;
}

}  // namespace

ConsoleUi::ConsoleUi(Host& host, std::ostream& out) : host_(host), out_(out) {
    host_.setUi(this);
}

ConsoleUi::~ConsoleUi() {
    host_.setUi(nullptr);
}

void ConsoleUi::showInfo(const std::string& text) {
    out_ << "quintor: " << forConsole(text) << "\n";
}

void ConsoleUi::showError(const std::string& text) {
    out_ << "quintor: chyba: " << forConsole(text) << "\n";
}

bool ConsoleUi::askYesNo(const std::string& question, bool defaultYes) {
    out_ << "quintor: " << forConsole(question) << " -> " << (defaultYes ? "Ano" : "Ne") << "\n";
    return defaultYes;
}

void ConsoleUi::openBrowse(int32_t browseNumber, const std::string&) {
    throw HostError("Přehled " + std::to_string(browseNumber) + " nelze otevřít: Quintor běží bez oken.");
}

void ConsoleUi::openBrowseForEdit(int32_t browseNumber, const std::string& filter) {
    openBrowse(browseNumber, filter);
}

std::optional<com::Variant> ConsoleUi::pick(const PickRequest& request) {
    throw HostError("Z přehledu " + std::to_string(request.browseNumber) +
                    " nelze vybírat: Quintor běží bez oken.");
}

bool ConsoleUi::printReport(int32_t browseNumber, int32_t reportId, const std::string& filter) {
    std::string path = ReportPrinter::print(host_, browseNumber, reportId, filter);
    if (!path.empty()) {
        out_ << "quintor: sestava uložena do " << path << "\n";
    }
    return !path.empty();
}

}  // namespace host
