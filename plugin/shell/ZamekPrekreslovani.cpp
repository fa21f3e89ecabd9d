#include "ZamekPrekreslovani.h"

#include <QPointer>
#include <QWidget>

namespace {

QPointer<QWidget>& ZamceneOkno() {
    static QPointer<QWidget> okno;
    return okno;
}

}  // namespace

void TZamekPrekreslovani::Zamkni(QWidget* okno) {
    Uvolni();
    if (okno != nullptr) {
        okno->setUpdatesEnabled(false);
        ZamceneOkno() = okno;
    }
}

void TZamekPrekreslovani::Uvolni() {
    if (QWidget* okno = ZamceneOkno().data()) {
        okno->setUpdatesEnabled(true);
    }
    ZamceneOkno() = nullptr;
}

QWidget* TZamekPrekreslovani::Zamcene() {
    return ZamceneOkno().data();
}
