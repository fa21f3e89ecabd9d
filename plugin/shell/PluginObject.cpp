#include "plugin/shell/PluginObject.h"

#include <exception>

#include "com/ErrorInfo.h"
#include "com/SafeCall.h"
#include "kit/TplgSpravceQuintoru.h"
#include "plugin/shell/PluginKonfig.h"
#include "plugin/shell/PluginModul.h"
#include "plugin/shell/SpusteniPluginu.h"
#include "plugin/shell/StrazUdalosti.h"
#include "plugin/shell/ZamekPrekreslovani.h"

namespace {

// The failure leaves Run with the text the user reads: the window-update lock released first,
// a message that is a kit message code replaced by the message.
HRESULT Selhani(const std::string& zprava) noexcept {
    TZamekPrekreslovani::Uvolni();
    try {
        comSetErrorText(TStrazUdalosti::TextProUzivatele(zprava).c_str());
    } catch (...) {
        comSetErrorText(zprava.c_str());
    }
    return E_FAIL;
}

}  // namespace

TPluginObject::TPluginObject() {
    TPluginModul::PridejObjekt();
}

TPluginObject::~TPluginObject() {
    TPluginModul::UberObjekt();
}

void* TPluginObject::queryFor(const IID& iid) {
    if (iid == IID_IQuPlugin3 || iid == IID_IQuPlugin2)
        return static_cast<IQuPlugin3*>(this);
    return Object::queryFor(iid);
}

HRESULT TPluginObject::Run(IQuintor* quintor) {
    comClearErrorText();
    if (!quintor)
        return Selhani("Hostitel nepředal objekt svých služeb.");
    try {
        FQuintor = com::ComPtr<IQuintor>(quintor);
        TplgSpravceQuintoru::Registrace registrace(quintor);
        TSpusteniPluginu(PluginKonfig(), TQuintor(quintor)).Spust();
        return S_OK;
    } catch (const std::exception& chyba) {
        return Selhani(chyba.what());
    } catch (...) {
        return Selhani("Neočekávaná chyba.");
    }
}

HRESULT TPluginObject::PartnerIdentification(BSTR* text) {
    return com::safeCall([&] {
        if (!text)
            throw com::ComError("Chybí místo pro výsledek.", E_POINTER);
        com::putString(text, PluginKonfig().PartnerIdentification());
    });
}

HRESULT TPluginObject::InterfaceLevel(int32_t* level) {
    return com::safeCall([&] {
        if (!level)
            throw com::ComError("Chybí místo pro výsledek.", E_POINTER);
        *level = kInterfaceLevel;
    });
}
