#pragma once
// Pictures of the terminal screens, drawn in code so that they stay sharp at any scale and need
// no files: the message-kind icons of the touch message box and the button pictures.

#include "plugin/admin/fr_0_Plg.h"

#include <QIcon>
#include <QPixmap>
#include <QSize>

class TObrazkyTerminalu {
  public:
    static QPixmap IkonaZpravy(TMsgDlgType druh, QSize velikost);
    static QIcon Ano();
    static QIcon Ne();
    static QIcon Zpet();
};
