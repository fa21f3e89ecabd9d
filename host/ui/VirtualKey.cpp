#include "ui/VirtualKey.h"

namespace host {

QKeySequence VirtualKey::toKeySequence(int code) {
    if (code >= 112 && code <= 123) {
        return QKeySequence(Qt::Key_F1 + (code - 112));
    }
    if ((code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z')) {
        return QKeySequence(code);
    }
    switch (code) {
        case 8:
            return QKeySequence(Qt::Key_Backspace);
        case 13:
            return QKeySequence(Qt::Key_Return);
        case 27:
            return QKeySequence(Qt::Key_Escape);
        case 32:
            return QKeySequence(Qt::Key_Space);
        case 45:
            return QKeySequence(Qt::Key_Insert);
        case 46:
            return QKeySequence(Qt::Key_Delete);
        default:
            return {};
    }
}

}  // namespace host
