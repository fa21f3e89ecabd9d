#pragma once
// Code 128 barcodes for printed reports (the terminal looks operations up by the barcode on the
// printed routing sheet), drawn as vector bars so that the PDF keeps them sharp for a scanner.

#include <QRectF>
#include <QString>
#include <string>
#include <vector>

class QPainter;

namespace host {

class Barcode {
  public:
    // Throws HostError when the text cannot be encoded.
    static Barcode code128(const std::string& text);

    // Draws the bars scaled into the upper part of target and the text below them.
    void paint(QPainter& painter, const QRectF& target) const;

  private:
    QString text_;
    std::vector<QRectF> bars_;  // in the symbol's own units
    double width_ = 0;
    double height_ = 0;
};

}  // namespace host
