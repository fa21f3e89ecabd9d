#pragma once
// PrintReport of the host: fills the report, writes its PDF file into the host's report folder and
// sends it to the configured printer.

#include <cstdint>
#include <string>

namespace host {

class Host;

class ReportPrinter {
  public:
    // The PDF file written; empty when the filter selects nothing to print.
    static std::string print(Host& host, int32_t browseNumber, int32_t reportId, const std::string& filter);

  private:
    static std::string pdfPath(const Host& host, int reportId, const std::string& name);
};

}  // namespace host
