#include "kit/TplgSpravceQuintoru.h"

#include <algorithm>
#include <vector>

namespace {

std::vector<IQuintor*>& Registrovane() {
    static std::vector<IQuintor*> registrovane;
    return registrovane;
}

}  // namespace

TplgSpravceQuintoru::Registrace::Registrace(IQuintor* quintor) : FQuintor(quintor) {
    if (FQuintor)
        FQuintor->AddRef();
    Registrovane().push_back(FQuintor);
}

TplgSpravceQuintoru::Registrace::~Registrace() {
    auto& registrovane = Registrovane();
    const auto it = std::find(registrovane.rbegin(), registrovane.rend(), FQuintor);
    if (it != registrovane.rend())
        registrovane.erase(std::next(it).base());
    if (FQuintor)
        FQuintor->Release();
}

std::optional<TQuintor> TplgSpravceQuintoru::Aktualni() {
    for (auto it = Registrovane().rbegin(); it != Registrovane().rend(); ++it)
        if (*it)
            return TQuintor(*it);
    return std::nullopt;
}

int TplgSpravceQuintoru::PocetRegistrovanych() {
    return static_cast<int>(Registrovane().size());
}
