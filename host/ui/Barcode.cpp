#include "ui/Barcode.h"

#include <zint.h>

#include <QPainter>
#include <memory>

#include "core/HostError.h"

namespace host {

Barcode Barcode::code128(const std::string& text) {
    std::unique_ptr<zint_symbol, decltype(&ZBarcode_Delete)> symbol(ZBarcode_Create(), &ZBarcode_Delete);
    if (!symbol) {
        throw HostError("Čárový kód nelze vytvořit.");
    }
    symbol->symbology = BARCODE_CODE128;
    symbol->input_mode = UNICODE_MODE;
    symbol->show_hrt = 0;  // the text is drawn by paint(), as text of the document
    int result = ZBarcode_Encode_and_Buffer_Vector(
        symbol.get(), reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()), 0);
    if (result >= ZINT_ERROR || !symbol->vector) {
        throw HostError("Čárový kód \"" + text + "\" nelze vytvořit: " + symbol->errtxt);
    }
    Barcode barcode;
    barcode.text_ = QString::fromStdString(text);
    barcode.width_ = symbol->vector->width;
    barcode.height_ = symbol->vector->height;
    for (const zint_vector_rect* bar = symbol->vector->rectangles; bar; bar = bar->next) {
        barcode.bars_.emplace_back(bar->x, bar->y, bar->width, bar->height);
    }
    return barcode;
}

void Barcode::paint(QPainter& painter, const QRectF& target) const {
    if (width_ <= 0 || height_ <= 0) {
        return;
    }
    double textHeight = painter.fontMetrics().height();
    QRectF barsArea(target.left(), target.top(), target.width(), std::max(target.height() - textHeight, 1.0));
    double scaleX = barsArea.width() / width_;
    double scaleY = barsArea.height() / height_;
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    for (const QRectF& bar : bars_) {
        painter.drawRect(QRectF(barsArea.left() + bar.x() * scaleX, barsArea.top() + bar.y() * scaleY,
                                bar.width() * scaleX, bar.height() * scaleY));
    }
    painter.restore();
    painter.drawText(QRectF(target.left(), barsArea.bottom(), target.width(), textHeight), Qt::AlignCenter,
                     text_);
}

}  // namespace host
