#include "ui/DisplayText.h"

#include <QStringList>

namespace host {
namespace {

QString withUnixLineBreaks(const std::string& text) {
    QString result = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    result.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    result.replace(QChar('\r'), QChar('\n'));
    return result;
}

}  // namespace

bool DisplayText::isRich(const std::string& text) {
    return text.find('\x01') != std::string::npos;
}

QString DisplayText::forLabel(const std::string& text) {
    QString plain = withUnixLineBreaks(text);
    if (!isRich(text)) {
        return plain;
    }
    QString rich;
    bool emphasised = false;
    for (const QString& part : plain.split(QChar(1))) {
        QString escaped = part.toHtmlEscaped();
        escaped.replace(QChar('\n'), QStringLiteral("<br>"));
        rich += emphasised ? QStringLiteral("<b>") + escaped + QStringLiteral("</b>") : escaped;
        emphasised = !emphasised;
    }
    return rich;
}

}  // namespace host
