#pragma once
// What the host tells a plug-in about itself, and where it puts printed reports. Every value can
// be set from the environment, so that a test or an administrator presents another host:
//   QUINTOR_HOST_VERSION   host version, "3.0.2021.0100"
//   QUINTOR_SQL_VERSION    SQL Server version, "15.0.2000"
//   QUINTOR_REPORT_DIR     folder of the PDF files of printed reports
//   QUINTOR_PRINTER        printer that also receives every report (none when empty)

#include <cstdint>
#include <string>

namespace host {

struct HostSettings {
    int64_t hostVersion = 0x0000030020210100;  // 3.0.2021.0100
    int32_t sqlServerVersion = 0x0F0007D0;     // 15.0.2000
    std::string defaultFontName = "DejaVu Sans";
    int32_t defaultFontHeight = -11;
    int32_t defaultFontCharset = 238;  // Central European
    int32_t currentPeriodId = 1;
    std::string reportDirectory;  // empty = a folder under the system's temporary folder
    std::string printerName;

    // Defaults overridden by the variables above. Throws HostError on a malformed version.
    static HostSettings fromEnvironment();
    // The report folder to use: reportDirectory or the default.
    std::string effectiveReportDirectory() const;
};

}  // namespace host
