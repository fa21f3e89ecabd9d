#pragma once
// Lays a filled report out on pages: to a PDF file, and to a printer when one is configured.

#include <string>

#include "core/ReportDocument.h"

class QPagedPaintDevice;

namespace host {

class ReportWriter {
  public:
    // Writes the PDF file (its folder is created when missing). Throws HostError when it cannot.
    static void writePdf(const ReportDocument& document, const std::string& path);
    // Sends the report to the named printer. Throws HostError when the printer is not usable.
    static void print(const ReportDocument& document, const std::string& printerName);

  private:
    static void paint(const ReportDocument& document, QPagedPaintDevice& device);
};

}  // namespace host
