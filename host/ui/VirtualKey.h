#pragma once
// Hot keys of external actions are stored as the platform's virtual key codes (113 = F2,
// 13 = Enter, 46 = Delete, ...).

#include <QKeySequence>

namespace host {

class VirtualKey {
  public:
    // An empty sequence for 0 and for codes without a Qt key.
    static QKeySequence toKeySequence(int code);
};

}  // namespace host
