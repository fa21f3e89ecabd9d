#pragma once
// The kit's about window of a plug-in: names, versions, requirements and the maker's line.

#include <QDialog>

class TPluginKonfigBase;
class QLabel;

class TfrmOPluginu : public QDialog {
    Q_OBJECT
  public:
    static void go(const TPluginKonfigBase& konfig);

    /// The window's text, one item per line.
    static QString Text(const TPluginKonfigBase& konfig);

  private:
    TfrmOPluginu(const TPluginKonfigBase& konfig, QWidget* rodic);
};
