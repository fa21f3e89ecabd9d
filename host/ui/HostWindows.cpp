#include "ui/HostWindows.h"

#include <QApplication>
#include <QDateTime>
#include <QTimer>
#include <filesystem>

#include "core/BrowseCatalog.h"
#include "core/Host.h"
#include "core/ReportCatalog.h"
#include "ui/BrowseWindow.h"
#include "ui/HostMessageBox.h"
#include "ui/PickDialog.h"
#include "ui/ReportWriter.h"

namespace host {
namespace {

constexpr const char* kEditAction = "Oprava";

// A file name made of the report's name, without characters a file system may refuse.
std::string safeFileName(const std::string& name) {
    std::string result;
    for (char c : name) {
        result += (c == '/' || c == '\\' || c == ':' || c == '*' || c == '?' || c == '"' || c == '<' ||
                   c == '>' || c == '|' || c == ' ')
                      ? '_'
                      : c;
    }
    return result.empty() ? std::string("sestava") : result;
}

}  // namespace

HostWindows::HostWindows(Host& host, QWidget* mainWindow) : host_(host), mainWindow_(mainWindow) {
    host_.setUi(this);
}

HostWindows::~HostWindows() {
    host_.setUi(nullptr);
}

QWidget* HostWindows::parentWindow() const {
    if (QWidget* modal = QApplication::activeModalWidget()) {
        return modal;
    }
    return mainWindow_;
}

void HostWindows::showInfo(const std::string& text) {
    HostMessageBox::showInfo(parentWindow(), text);
}

void HostWindows::showError(const std::string& text) {
    HostMessageBox::showError(parentWindow(), text);
}

bool HostWindows::askYesNo(const std::string& question, bool defaultYes) {
    return HostMessageBox::askYesNo(parentWindow(), question, defaultYes);
}

void HostWindows::openBrowse(int32_t browseNumber, const std::string& filter) {
    showBrowse(browseNumber, filter, false);
}

void HostWindows::openBrowseForEdit(int32_t browseNumber, const std::string& filter) {
    showBrowse(browseNumber, filter, true);
}

void HostWindows::showBrowse(int32_t browseNumber, const std::string& filter, bool forEdit) {
    BrowseDefinition browse = BrowseCatalog::require(host_.session(), browseNumber);
    bool modal = QApplication::activeModalWidget() != nullptr;
    auto* window = new BrowseWindow(host_, std::move(browse), filter, parentWindow());
    lastBrowse_ = window;
    if (forEdit && window->rowCount() == 1) {
        // Editing opens the row's editor (the browse's "Oprava" action) as soon as the window is up.
        QPointer<BrowseWindow> target = window;
        QTimer::singleShot(0, window, [target] {
            if (target) {
                target->triggerAction(kEditAction);
            }
        });
    }
    if (modal) {
        window->setWindowModality(Qt::ApplicationModal);
        window->exec();
        delete window;
        return;
    }
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
}

std::optional<com::Variant> HostWindows::pick(const PickRequest& request) {
    BrowseDefinition browse = BrowseCatalog::require(host_.session(), request.browseNumber);
    PickDialog dialog(host_, browse, request, parentWindow());
    return dialog.pick();
}

std::string HostWindows::reportPath(int reportId, const std::string& name) const {
    QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
    std::filesystem::path folder(host_.settings().effectiveReportDirectory());
    return (folder /
            (safeFileName(name) + "-" + std::to_string(reportId) + "-" + stamp.toStdString() + ".pdf"))
        .string();
}

bool HostWindows::printReport(int32_t browseNumber, int32_t reportId, const std::string& filter) {
    ReportDocument document = ReportCatalog::fill(host_.session(), browseNumber, reportId, filter);
    if (document.isEmpty()) {
        return false;
    }
    std::string path = reportPath(document.reportId, document.name);
    ReportWriter::writePdf(document, path);
    lastReportPath_ = path;
    if (!host_.settings().printerName.empty()) {
        ReportWriter::print(document, host_.settings().printerName);
    }
    return true;
}

BrowseWindow* HostWindows::lastBrowseWindow() const {
    return lastBrowse_.data();
}

intptr_t HostWindows::mainWindowHandle() {
    return reinterpret_cast<intptr_t>(mainWindow_.data());
}

intptr_t HostWindows::applicationIconHandle() {
    return 0;
}

}  // namespace host
