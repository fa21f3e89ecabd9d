#include "core/HostSettings.h"

#include <cstdlib>
#include <filesystem>

#include "core/VersionNumber.h"

namespace host {
namespace {

const char* environment(const char* name) {
    const char* value = std::getenv(name);
    return value && *value ? value : nullptr;
}

}  // namespace

HostSettings HostSettings::fromEnvironment() {
    HostSettings settings;
    if (const char* v = environment("QUINTOR_HOST_VERSION")) {
        settings.hostVersion = VersionNumber::parseHostVersion(v);
    }
    if (const char* v = environment("QUINTOR_SQL_VERSION")) {
        settings.sqlServerVersion = VersionNumber::parseSqlServerVersion(v);
    }
    if (const char* v = environment("QUINTOR_REPORT_DIR")) {
        settings.reportDirectory = v;
    }
    if (const char* v = environment("QUINTOR_PRINTER")) {
        settings.printerName = v;
    }
    return settings;
}

std::string HostSettings::effectiveReportDirectory() const {
    if (!reportDirectory.empty()) {
        return reportDirectory;
    }
    return (std::filesystem::temp_directory_path() / "quintor-sestavy").string();
}

}  // namespace host
