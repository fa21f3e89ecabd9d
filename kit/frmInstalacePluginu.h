#pragma once
// The kit's installation window: what will be installed, "Instalovat" runs the installation.
// With its flag set (the silent installation) the installation runs at once, without a window.

#include <QDialog>
#include <exception>

class TPluginKonfigBase;
class TQuintor;

class TfrmInstalacePluginu : public QDialog {
    Q_OBJECT
  public:
    static void go(TPluginKonfigBase& konfig, TQuintor& quintor, bool tichaInstalace);

  private:
    TfrmInstalacePluginu(TPluginKonfigBase& konfig, TQuintor& quintor, QWidget* rodic);
    void Instaluj();

    TPluginKonfigBase& FKonfig;
    TQuintor& FQuintor;
    std::exception_ptr FChyba;
    bool FNainstalovano = false;
};
