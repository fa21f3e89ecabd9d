#include "plugin/schema/SchemaPluginu.h"

#include "plugin/schema/plgBrowse.h"
#include "plugin/schema/plgExtAtributy.h"
#include "plugin/schema/plgTabulky.h"
#include "plugin/schema/plgVazby.h"

namespace {

// The plug-in declares no change scripts: only the empty element.
const std::string ZmenoveSkripty[] = {""};

}  // namespace

TplgDeklaracePluginu DeklaracePluginu(std::string systemoveJmeno, std::string verejneJmeno,
                                      std::string prefixTabulek, std::string verzePluginu) {
    TplgDeklaracePluginu d;
    d.SystemoveJmeno = std::move(systemoveJmeno);
    d.VerejneJmeno = std::move(verejneJmeno);
    d.PrefixTabulek = std::move(prefixTabulek);
    d.VerzePluginu = std::move(verzePluginu);
    d.Tabulky = TabulkyPluginu();
    d.Browse = BrowsePluginu();
    d.Soudky = SoudkyPluginu();
    d.ExtAkce = ExtAkcePluginu();
    d.Vztahy = VazbyPluginu();
    d.ExterniAtributy = ExtAtributyPluginu();
    d.ZmenoveSkripty = ZmenoveSkripty;
    return d;
}
