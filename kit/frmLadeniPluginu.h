#pragma once
// The kit's debugging controller: the calling context as the host gives it, for the administrator
// who sets up actions and browses.

#include <QDialog>

class TPluginKonfigBase;
class TQuintor;

class TfrmLadeniPluginu : public QDialog {
    Q_OBJECT
  public:
    static void go(const TPluginKonfigBase& konfig, const TQuintor& quintor);
    static QString Text(const TPluginKonfigBase& konfig, const TQuintor& quintor);

  private:
    TfrmLadeniPluginu(const QString& text, QWidget* rodic);
};
