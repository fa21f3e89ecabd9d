#pragma once
// The host's "windows" when it runs without any (quintor --no-window): messages go to the error
// output, questions take their default answer, reports are still written as PDF files; browses
// and picks cannot be shown and fail with a message. No call ever waits for a user.

#include <iosfwd>

#include "core/HostUi.h"

namespace host {

class Host;

class ConsoleUi : public HostUi {
  public:
    // Registers itself as the host's windows; messages go to out.
    ConsoleUi(Host& host, std::ostream& out);
    ~ConsoleUi() override;

    void showInfo(const std::string& text) override;
    void showError(const std::string& text) override;
    bool askYesNo(const std::string& question, bool defaultYes) override;
    void openBrowse(int32_t browseNumber, const std::string& filter) override;
    void openBrowseForEdit(int32_t browseNumber, const std::string& filter) override;
    std::optional<com::Variant> pick(const PickRequest& request) override;
    bool printReport(int32_t browseNumber, int32_t reportId, const std::string& filter) override;
    intptr_t mainWindowHandle() override { return 0; }
    intptr_t applicationIconHandle() override { return 0; }

  private:
    Host& host_;
    std::ostream& out_;
};

}  // namespace host
