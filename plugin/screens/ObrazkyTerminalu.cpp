#include "ObrazkyTerminalu.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <functional>

namespace {

constexpr int kRozmerIkony = 64;

QPixmap PraznyObrazek(QSize velikost) {
    QPixmap obrazek(velikost);
    obrazek.fill(Qt::transparent);
    return obrazek;
}

void ZnakUprostred(QPainter& p, const QRectF& plocha, const QString& znak, const QColor& barva) {
    QFont pismo(QStringLiteral("DejaVu Sans"));
    pismo.setBold(true);
    pismo.setPixelSize(std::max(1, int(plocha.height() * 0.62)));
    p.setFont(pismo);
    p.setPen(barva);
    p.drawText(plocha, Qt::AlignCenter, znak);
}

QIcon IkonaCarou(const std::function<void(QPainter&)>& kresba) {
    QPixmap obrazek = PraznyObrazek(QSize(kRozmerIkony, kRozmerIkony));
    QPainter p(&obrazek);
    p.setRenderHint(QPainter::Antialiasing);
    kresba(p);
    return QIcon(obrazek);
}

}  // namespace

QPixmap TObrazkyTerminalu::IkonaZpravy(TMsgDlgType druh, QSize velikost) {
    QPixmap obrazek = PraznyObrazek(velikost);
    QPainter p(&obrazek);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal strana = std::min(velikost.width(), velikost.height()) * 0.86;
    const QRectF plocha((velikost.width() - strana) / 2, (velikost.height() - strana) / 2, strana, strana);
    p.setPen(Qt::NoPen);
    switch (druh) {
        case mtWarning: {
            QPainterPath trojuhelnik;
            trojuhelnik.moveTo(plocha.center().x(), plocha.top());
            trojuhelnik.lineTo(plocha.right(), plocha.bottom());
            trojuhelnik.lineTo(plocha.left(), plocha.bottom());
            trojuhelnik.closeSubpath();
            p.setBrush(QColor(0xF5, 0xB7, 0x00));
            p.drawPath(trojuhelnik);
            ZnakUprostred(p, plocha.adjusted(0, strana * 0.2, 0, 0), QStringLiteral("!"), Qt::black);
            break;
        }
        case mtError:
            p.setBrush(QColor(0xC6, 0x28, 0x28));
            p.drawEllipse(plocha);
            ZnakUprostred(p, plocha, QStringLiteral("×"), Qt::white);
            break;
        case mtInformation:
            p.setBrush(QColor(0x1E, 0x63, 0xB4));
            p.drawEllipse(plocha);
            ZnakUprostred(p, plocha, QStringLiteral("i"), Qt::white);
            break;
        case mtConfirmation:
            p.setBrush(QColor(0x1E, 0x63, 0xB4));
            p.drawEllipse(plocha);
            ZnakUprostred(p, plocha, QStringLiteral("?"), Qt::white);
            break;
    }
    return obrazek;
}

QIcon TObrazkyTerminalu::Ano() {
    return IkonaCarou([](QPainter& p) {
        p.setPen(QPen(QColor(0x2E, 0x7D, 0x32), 9, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF({QPointF(12, 34), QPointF(27, 49), QPointF(53, 16)}));
    });
}

QIcon TObrazkyTerminalu::Ne() {
    return IkonaCarou([](QPainter& p) {
        p.setPen(QPen(QColor(0xC6, 0x28, 0x28), 9, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(16, 16), QPointF(48, 48));
        p.drawLine(QPointF(48, 16), QPointF(16, 48));
    });
}

QIcon TObrazkyTerminalu::Zpet() {
    return IkonaCarou([](QPainter& p) {
        p.setPen(QPen(QColor(0x45, 0x5A, 0x64), 8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawLine(QPointF(14, 32), QPointF(52, 32));
        p.drawPolyline(QPolygonF({QPointF(30, 14), QPointF(12, 32), QPointF(30, 50)}));
    });
}
