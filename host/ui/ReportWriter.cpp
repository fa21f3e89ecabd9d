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
#include "ui/Barcode.h"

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

    // A line of cells; the cells of barcode columns are drawn as barcodes, in a taller line.
    void cells(const QFont& font, const std::vector<QString>& texts, const std::vector<int>& widths,
               const std::vector<bool>& barcodes = {}) {
        painter_.setFont(font);
        int h = QFontMetrics(font, &device_).height();
        bool withBarcode = false;
        for (size_t i = 0; i < texts.size(); ++i) {
            withBarcode = withBarcode || (i < barcodes.size() && barcodes[i] && !texts[i].isEmpty());
        }
        int lineHeight = withBarcode ? barcodeHeight(font) : h;
        ensureRoom(lineHeight);
        int x = 0;
        for (size_t i = 0; i < texts.size(); ++i) {
            QRect cell(x, y_, widths[i], lineHeight);
            if (i < barcodes.size() && barcodes[i]) {
                drawBarcode(texts[i], cell);
            } else {
                painter_.drawText(
                    cell, Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetrics(font, &device_).elidedText(texts[i], Qt::ElideRight, widths[i]));
            }
            x += widths[i];
        }
        y_ += lineHeight;
    }

    void barcodeLine(const QFont& font, const QString& text) {
        int h = barcodeHeight(font);
        ensureRoom(h);
        drawBarcode(text, QRect(0, y_, width_ / 3, h));
        y_ += h;
    }

    void gap(int pixels) { y_ += pixels; }

  private:
    int barcodeHeight(const QFont& font) const { return QFontMetrics(font, &device_).height() * 3; }

    void drawBarcode(const QString& text, const QRect& cell) {
        if (text.isEmpty()) {
            return;
        }
        // At most about 60 mm wide: the bars of a short code must not become too thick to scan.
        double width = std::min<double>(cell.width(), device_.logicalDpiX() * 60 / 25.4);
        Barcode::code128(text.toStdString())
            .paint(painter_, QRectF(cell.left(), cell.top(), width, cell.height() - cell.height() / 8.0));
    }

    QPainter& painter_;
    QPagedPaintDevice& device_;
    int width_ = 0;
    int height_ = 0;
    int y_ = 0;
};

// Report columns whose caption begins with "Čárový kód" print their values as barcodes.
bool isBarcodeColumn(const std::string& caption) {
    return caption.rfind("Čárový kód", 0) == 0;
}

std::vector<int> columnWidths(const ReportDocument& document, const QFont& font, QPaintDevice& device,
                              int total) {
    QFontMetrics metrics(font, &device);
    // A barcode column takes a fifth of the page; the text columns share the rest.
    const int barcodeWidth = total / 5;
    std::vector<int> widths;
    int textSum = 0;
    int textTotal = total;
    for (size_t c = 0; c < document.columns.size(); ++c) {
        if (isBarcodeColumn(document.columns[c])) {
            widths.push_back(barcodeWidth);
            textTotal -= barcodeWidth;
            continue;
        }
        int w = metrics.horizontalAdvance(q(document.columns[c]));
        for (const auto& row : document.rows) {
            w = std::max(w, metrics.horizontalAdvance(q(row[c])));
        }
        w += metrics.horizontalAdvance(QStringLiteral("M"));
        widths.push_back(w);
        textSum += w;
    }
    if (textSum > textTotal && textSum > 0) {
        for (size_t c = 0; c < widths.size(); ++c) {
            if (!isBarcodeColumn(document.columns[c])) {
                widths[c] = widths[c] * std::max(textTotal, 0) / textSum;
            }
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
        if (isBarcodeColumn(caption)) {
            cursor.barcodeLine(body, q(value));
        } else {
            cursor.line(body, q(caption) + QStringLiteral(": ") + q(value));
        }
    }
    if (!document.columns.empty()) {
        cursor.gap(QFontMetrics(body, &device).height());
        QFont table = body;
        table.setPointSize(9);
        QFont tableBold = table;
        tableBold.setBold(true);
        std::vector<int> widths = columnWidths(document, tableBold, device, cursor.width());
        std::vector<QString> headings;
        std::vector<bool> barcodes;
        for (const std::string& column : document.columns) {
            headings.push_back(q(column));
            barcodes.push_back(isBarcodeColumn(column));
        }
        cursor.cells(tableBold, headings, widths);
        for (const auto& row : document.rows) {
            std::vector<QString> texts;
            for (const std::string& cell : row) {
                texts.push_back(q(cell));
            }
            cursor.cells(table, texts, widths, barcodes);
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
