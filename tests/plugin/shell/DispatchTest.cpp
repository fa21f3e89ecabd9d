// The external action dispatch against a real host database: the action's GUID from TabExtKom,
// the override procedure, the calling browse's view name, the containers of host browses. The
// plug-in's declarations are replaced by a small set whose containers record what they ran.

#include <gtest/gtest.h>

#include <vector>

#include "ShellFixture.h"
#include "kit/TplgAkcePrehledu.h"
#include "plugin/shell/SpusteniExtAkce.h"

namespace {

const std::string kAkceA = "{11111111-2222-3333-4444-555555555555}";
const std::string kAkceB = "{AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE}";

struct Spusteni {
    std::string kontejner;
    std::string akce;
    bool operator==(const Spusteni&) const = default;
};
std::vector<Spusteni> spustene;

class TdmTestBrowse : public TplgAkcePrehledu {
  public:
    TdmTestBrowse(const TQuintor& q, const TplgNastaveniKontejneru& n) : TplgAkcePrehledu(q, n) {
        RegistrujAkci(
            "A", "Akce A",
            [] {
                spustene.push_back({"browse", "A"});
            },
            kAkceA, 0, "Test");
        RegistrujAkci(
            "B", "Akce B",
            [] {
                spustene.push_back({"browse", "B"});
            },
            kAkceB, 0, "Test");
    }
};
PLG_REGISTRUJ_TRIDU_AKCI(TdmTestBrowse);

class TdmTestHost : public TplgAkcePrehledu {
  public:
    TdmTestHost(const TQuintor& q, const TplgNastaveniKontejneru& n) : TplgAkcePrehledu(q, n) {
        RegistrujAkci(
            "A", "Akce A",
            [] {
                spustene.push_back({"host", "A"});
            },
            kAkceA);
    }
};
PLG_REGISTRUJ_TRIDU_AKCI(TdmTestHost);

const TplgVychoziNastaveniBrowse kBrowse[] = {
    {},
    {.Jmeno = "Test", .JmenoView = "qvw__TestAkci", .DMAkceClass = "TdmTestBrowse"},
    {.Jmeno = "Bez třídy", .JmenoView = "qvw_BezTridy", .DMAkceClass = "TdmNeexistuje"},
};
const TplgExtAkceDef kExtAkce[] = {{}, {.BrowseID = 86, .DMAkceClass = "TdmTestHost"}};

class DispatchTest : public ShellFixture {
  protected:
    void SetUp() override {
        ShellFixture::SetUp();
        spustene.clear();
    }
    int akce(const std::string& guid) {
        exec("INSERT INTO TabExtKom(GUID, CisloPrehledu, NazevSys, Nazev) VALUES(N'" + guid +
             "', 0, N'T', N'T')");
        return std::stoi(value("SELECT MAX(ID) FROM TabExtKom"));
    }
    void presmeruj(const std::string& guid, const std::string& naAkci, const std::string& browse) {
        const std::string nazev = TSpusteniExtAkce::NazevProcedury("PlugTest", guid);
        exec("CREATE PROCEDURE " + nazev + " AS\rSELECT N'" + naAkci + "', N'" + browse + "'");
    }
    void spust(int browse, const std::string& view, int idAkce) {
        TSpusteniExtAkce(services(browse, view, idAkce), "PlugTest", kBrowse, kExtAkce).Spust(idAkce);
    }
};

TEST_F(DispatchTest, PluginBrowseFoundByTheCallingViewName) {
    const int a = akce(kAkceA);
    const int b = akce("aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee");
    spust(100007, " QVW__testakci ", a);
    spust(100007, "qvw__TestAkci", b);
    EXPECT_EQ(spustene, (std::vector<Spusteni>{{"browse", "A"}, {"browse", "B"}}));
}

TEST_F(DispatchTest, HostBrowseUsesTheContainerRegisteredForIt) {
    const int a = akce(kAkceA);
    spust(86, "", a);
    spust(11006, "", a);  // no container for this host browse
    EXPECT_EQ(spustene, (std::vector<Spusteni>{{"host", "A"}}));
}

TEST_F(DispatchTest, OverrideProcedureChoosesActionAndBrowse) {
    const int a = akce(kAkceA);
    presmeruj(kAkceA, kAkceB, "QVW__TestAkci");
    spust(11006, "", a);
    exec("DROP PROCEDURE " + TSpusteniExtAkce::NazevProcedury("PlugTest", kAkceA));
    presmeruj(kAkceA, kAkceA, "86");
    spust(100007, "qvw__TestAkci", a);  // the procedure wins over the calling browse
    EXPECT_EQ(spustene, (std::vector<Spusteni>{{"browse", "B"}, {"host", "A"}}));
}

TEST_F(DispatchTest, UnknownActionDoesNothingMissingClassIsReported) {
    const int neznama = akce("{0D2B5B0C-6E4F-4C44-9D0B-3E2F5A6B7C8D}");
    spust(100007, "qvw__TestAkci", neznama);
    spust(86, "", neznama);
    EXPECT_TRUE(spustene.empty());
    try {
        spust(100008, "qvw_BezTridy", neznama);
        FAIL() << "a browse whose container class is missing ran";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(),
                     "Akce přehledu qvw_BezTridy nelze spustit: třída akcí TdmNeexistuje není v pluginu k "
                     "dispozici.");
    }
}

}  // namespace
