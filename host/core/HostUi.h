#pragma once
// The host's windows as the host services need them. host/ui implements it with Qt widgets.

#include <cstdint>
#include <optional>
#include <string>

#include "com/Variant.h"

namespace host {

struct PickRequest {
    int32_t browseNumber = 0;
    std::string column;         // the column whose value the pick answers
    std::string keyColumn;      // PickFromBrowse: the column of the key answered; empty for PickBrowseValue
    com::Variant currentValue;  // preselects the row whose column equals it
    std::string filter;
    std::string caption;
};

class HostUi {
  public:
    virtual ~HostUi() = default;

    virtual void showInfo(const std::string& text) = 0;
    virtual void showError(const std::string& text) = 0;
    virtual bool askYesNo(const std::string& question, bool defaultYes) = 0;
    // Non-modal; modal (returning when the window closes) while a modal window is open.
    virtual void openBrowse(int32_t browseNumber, const std::string& filter) = 0;
    virtual void openBrowseForEdit(int32_t browseNumber, const std::string& filter) = 0;
    // The value of the chosen row (the key column's value when one is given); none when cancelled.
    virtual std::optional<com::Variant> pick(const PickRequest& request) = 0;
    // Writes the report to PDF (and prints it when a printer is configured); false when the
    // report has no rows to print.
    virtual bool printReport(int32_t browseNumber, int32_t reportId, const std::string& filter) = 0;
    virtual intptr_t mainWindowHandle() = 0;
    virtual intptr_t applicationIconHandle() = 0;
};

}  // namespace host
