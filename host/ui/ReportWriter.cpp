#include "ui/ReportWriter.h"

#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <algorithm>

#include "core/HostError.h"

namespace host {
namespace {

QString q(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Lays out lines top to bottom, starting a new page when one is full.
class PageCursor {
  public:
    PageCursor(QPainter& painter, QPagedPaintDevice& device) : painter_(painter), device_(device) {
        width_ = painter.viewport().width();
        height_ = painter.viewport().height();
    }

    int width() const { return width_; }

    void ensureRoom(int lineHeight) {
        if (y_ + lineHeight > height_) {
            device_.newPage();
            y_ = 0;
        }
    }

    void line(const QFont& font, const QString& text) {
        painter_.setFont(font);
        int h = QFontMetrics(font, &device_).height();
        ensureRoom(h);
        painter_.drawText(QRect(0, y_, width_, h), Qt::AlignLeft | Qt::AlignVCenter, text);
        y_ += h;
    }

    void cells(const QFont& font, const std::vector<QString>& texts, const std::vector<int>& widths) {
        painter_.setFont(font);
        int h = QFontMetrics(font, &device_).height();
        ensureRoom(h);
        int x = 0;
        for (size_t i = 0; i < texts.size(); ++i) {
            painter_.drawText(QRect(x, y_, widths[i], h), Qt::AlignLeft | Qt::AlignVCenter,
                              QFontMetrics(font, &device_).elidedText(texts[i], Qt::ElideRight, widths[i]));
            x += widths[i];
        }
        y_ += h;
    }

    void gap(int pixels) { y_ += pixels; }

  private:
    QPainter& painter_;
    QPagedPaintDevice& device_;
    int width_ = 0;
    int height_ = 0;
    int y_ = 0;
};

std::vector<int> columnWidths(const ReportDocument& document, const QFont& font, QPaintDevice& device,
                              int total) {
    QFontMetrics metrics(font, &device);
    std::vector<int> widths;
    int sum = 0;
    for (size_t c = 0; c < document.columns.size(); ++c) {
        int w = metrics.horizontalAdvance(q(document.columns[c]));
        for (const auto& row : document.rows) {
            w = std::max(w, metrics.horizontalAdvance(q(row[c])));
        }
        w += metrics.horizontalAdvance(QStringLiteral("MM"));
        widths.push_back(w);
        sum += w;
    }
    if (sum > total && sum > 0) {
        for (int& w : widths) {
            w = w * total / sum;
        }
    }
    return widths;
}

}  // namespace

void ReportWriter::paint(const ReportDocument& document, QPagedPaintDevice& device) {
    QPainter painter;
    if (!painter.begin(&device)) {
        throw HostError("Sestavu " + document.name + " nelze vytisknout.");
    }
    QFont body(QStringLiteral("DejaVu Sans"), 10);
    QFont bold = body;
    bold.setBold(true);
    QFont heading(QStringLiteral("DejaVu Sans"), 16, QFont::Bold);
    PageCursor cursor(painter, device);

    cursor.line(heading, q(document.title));
    cursor.gap(QFontMetrics(body, &device).height());
    for (const auto& [caption, value] : document.header) {
        cursor.line(body, q(caption) + QStringLiteral(": ") + q(value));
    }
    if (!document.columns.empty()) {
        cursor.gap(QFontMetrics(body, &device).height());
        std::vector<int> widths = columnWidths(document, body, device, cursor.width());
        std::vector<QString> headings;
        for (const std::string& column : document.columns) {
            headings.push_back(q(column));
        }
        cursor.cells(bold, headings, widths);
        for (const auto& row : document.rows) {
            std::vector<QString> texts;
            for (const std::string& cell : row) {
                texts.push_back(q(cell));
            }
            cursor.cells(body, texts, widths);
        }
    }
    painter.end();
}

void ReportWriter::writePdf(const ReportDocument& document, const std::string& path) {
    QFileInfo file(q(path));
    if (!QDir().mkpath(file.absolutePath())) {
        throw HostError("Složku " + file.absolutePath().toStdString() +
                        " pro tiskové sestavy nelze vytvořit.");
    }
    QPdfWriter writer(file.absoluteFilePath());
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
    writer.setTitle(q(document.title));
    writer.setCreator(QStringLiteral("Quintor"));
    paint(document, writer);
}

void ReportWriter::print(const ReportDocument& document, const std::string& printerName) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setPrinterName(q(printerName));
    if (!printer.isValid()) {
        throw HostError("Tiskárna " + printerName + " není dostupná.");
    }
    printer.setDocName(q(document.title));
    paint(document, printer);
}

}  // namespace host
