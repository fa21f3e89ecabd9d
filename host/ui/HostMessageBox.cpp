#include "ui/HostMessageBox.h"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

#include "ui/DisplayText.h"

namespace host {
namespace {

const QString kTitle = QStringLiteral("Quintor");

void prepare(QMessageBox& box, const char* name, const QString& kind, const std::string& text) {
    box.setObjectName(QString::fromLatin1(name));
    box.setWindowTitle(kTitle + QStringLiteral(" - ") + kind);
    box.setTextFormat(DisplayText::isRich(text) ? Qt::RichText : Qt::PlainText);
    box.setText(DisplayText::forLabel(text));
    if (QLabel* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
        label->setObjectName(QStringLiteral("LabelText"));
    }
    box.setWindowModality(Qt::ApplicationModal);
}

void showMessage(QWidget* parent, const char* name, QMessageBox::Icon icon, const QString& kind,
                 const std::string& text) {
    QMessageBox box(parent);
    box.setIcon(icon);
    QPushButton* ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    ok->setObjectName(QStringLiteral("ButtonOK"));
    box.setDefaultButton(ok);
    prepare(box, name, kind, text);
    box.exec();
}

}  // namespace

void HostMessageBox::showInfo(QWidget* parent, const std::string& text) {
    showMessage(parent, "HostInfoBox", QMessageBox::Information, QStringLiteral("Informace"), text);
}

void HostMessageBox::showError(QWidget* parent, const std::string& text) {
    showMessage(parent, "HostErrorBox", QMessageBox::Critical, QStringLiteral("Chyba"), text);
}

bool HostMessageBox::askYesNo(QWidget* parent, const std::string& question, bool defaultYes) {
    QMessageBox box(parent);
    box.setIcon(QMessageBox::Question);
    QPushButton* yes = box.addButton(QStringLiteral("&Ano"), QMessageBox::YesRole);
    yes->setObjectName(QStringLiteral("ButtonAno"));
    QPushButton* no = box.addButton(QStringLiteral("&Ne"), QMessageBox::NoRole);
    no->setObjectName(QStringLiteral("ButtonNe"));
    box.setDefaultButton(defaultYes ? yes : no);
    box.setEscapeButton(no);
    prepare(box, "HostQuestionBox", QStringLiteral("Potvrzení"), question);
    box.exec();
    return box.clickedButton() == yes;
}

}  // namespace host
