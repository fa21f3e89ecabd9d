#pragma once
// The kit's translation window: the plug-in's language library and where its translations are
// kept. The plug-in speaks Czech only, so the window only informs.

#include <QDialog>

class TPluginKonfigBase;

enum class TplgRezimPrekladu { DoJazykoveKnihovny, NaWebu };

class TfrmPrekladyPluginu : public QDialog {
    Q_OBJECT
  public:
    static void go(const TPluginKonfigBase& konfig, TplgRezimPrekladu rezim);
    static QString Text(const TPluginKonfigBase& konfig, TplgRezimPrekladu rezim);

  private:
    TfrmPrekladyPluginu(const TPluginKonfigBase& konfig, TplgRezimPrekladu rezim, QWidget* rodic);
};
