// Version forms, the identity record's rules, the launch's installation-state query and the kit's
// text composition.

#include <gtest/gtest.h>

#include "kit/plgFormat.h"
#include "kit/plgVerze.h"
#include "plugin/shell/PluginKonfig.h"
#include "plugin/shell/SpusteniExtAkce.h"
#include "plugin/shell/SpusteniPluginu.h"

namespace {

TEST(Verze, TextForms) {
    const struct {
        int64_t verze;
        const char* text;
        const char* dvanact;
    } cases[] = {
        {0x0000010020050310, "1.0.2005.0310", "010020050310"},
        {0x0000020020210309, "2.0.2021.0309", "020020210309"},
        {0x0000030020170300, "3.0.2017.0300", "030020170300"},
        {0x0000020020150300, "2.0.2015.0300", "020020150300"},
        {0, "0.0.0000.0000", "000000000000"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(plgVerzeText(c.verze), c.text);
        EXPECT_EQ(plgVerze12(c.verze), c.dvanact);
        EXPECT_EQ(plgVerzeZ12(c.dvanact), c.verze);
    }
    EXPECT_EQ(plgHlavniCastVerze(0x0000030020170300), "3");
    EXPECT_EQ(plgVerzeSQLText(0x0A0009E3), "10.0.2531");
    EXPECT_EQ(plgVerzeSQLText(0x0F0007D0), "15.0.2000");
    EXPECT_FALSE(plgVerzeZ12("0200xx210309"));
    EXPECT_FALSE(plgVerzeZ12(""));
}

TEST(Verze, EffectiveMinimumOfTheHost) {
    const TPluginKonfig& k = PluginKonfig();
    EXPECT_EQ(TSpusteniPluginu::PozadovanaVerzeQuintoru(k, 0x0000010020050310), 0x0000020020150300);
    EXPECT_EQ(TSpusteniPluginu::PozadovanaVerzeQuintoru(k, 0x0000020020210309), 0x0000020020150300);
    EXPECT_EQ(TSpusteniPluginu::PozadovanaVerzeQuintoru(k, 0x0000030020210100), 0x0000030020170300);
}

TEST(Instalace, StateFromTheStoredVersion) {
    using S = TSpusteniPluginu;
    const struct {
        const char* ulozena;
        S::TStavInstalace stav;
    } cases[] = {
        {"020020210309", S::siAktualni},
        {"0200202103AB", S::siNovejsiDatabaze},
        {"020020210310", S::siNovejsiDatabaze},
        {"030000000000", S::siNovejsiDatabaze},
        {"020020210308", S::siNenainstalovano},
        {"000000000000", S::siNenainstalovano},
        {"", S::siNenainstalovano},
    };
    for (const auto& c : cases) EXPECT_EQ(S::StavInstalace(c.ulozena, "020020210309"), c.stav) << c.ulozena;
    EXPECT_EQ(S::StavInstalace("0200202103AB", "0200202103ab"), S::siAktualni);
    EXPECT_EQ(
        S::DotazNaInstalaci("PlugMervanTaktora"),
        "IF EXISTS(SELECT*FROM TabPluginInfo WHERE NazevSys=N'PlugMervanTaktora')\rSELECT VerzePluginu, "
        "CAST(ZmenyOK AS INT) FROM TabPluginInfo WHERE NazevSys=N'PlugMervanTaktora'\rELSE\rSELECT "
        "N'000000000000', CAST(0 AS INT)");
}

// The identity record with values a test sets; the report is thrown instead of stopping.
class TKonfigTest : public TPluginKonfig {
  public:
    std::function<void(TKonfigTest&)> zmena;
    std::string verejneJmeno = "Taktora";
    std::string GetPluginVerejneJmeno() const override { return verejneJmeno; }
    void InicializaceIdentity() override {
        TPluginKonfig::InicializaceIdentity();
        if (zmena)
            zmena(*this);
    }
    // What Inicializuj reported; "" when the record passed.
    std::string Chyby() {
        try {
            Inicializuj();
            return {};
        } catch (const std::runtime_error& e) {
            return e.what();
        }
    }

  protected:
    [[noreturn]] void ZobrazChybyKonfigurace(const std::string& chyby) const override {
        throw std::runtime_error(chyby);
    }
};

TEST(Identita, TheRecordSatisfiesItsRules) {
    const TPluginKonfig& k = PluginKonfig();
    EXPECT_EQ(k.KontrolaKonfigurace(), "");
    EXPECT_EQ(k.ProgId(), "PlugMervanTaktora.TaktoraRun");
    EXPECT_EQ(k.ProgId().size(), 28u);
    EXPECT_EQ(k.FPluginMinimalniPozadovanaVerzeSQLServeru, 0x0A0009E3);  // the base default
    EXPECT_TRUE(k.FPluginJeVyzadovanRestartQuintoru);
    EXPECT_EQ(k.PluginJazykoveDLL_Ext(5), "PlugMervanTaktoraLng5.DLL");
}

TEST(Identita, EachBrokenRuleNamesItsField) {
    const struct {
        std::function<void(TKonfigTest&)> zmena;
        const char* chyby;
    } cases[] = {
        {[](TKonfigTest& k) { k.FPluginClass_ID = GUID{}; }, "\r- FPluginClass_ID"},
        {[](TKonfigTest& k) { k.FPluginSystemoveJmeno = std::string(31, 'x'); }, "\r- FPluginSystemoveJmeno"},
        {[](TKonfigTest& k) { k.FPluginClassName = ""; }, "\r- FPluginClassName"},
        {[](TKonfigTest& k) { k.verejneJmeno = ""; }, "\r- PluginVerejneJmeno"},
        {[](TKonfigTest& k) { k.verejneJmeno = std::string(101, 'x'); }, "\r- PluginVerejneJmeno"},
        {[](TKonfigTest& k) { k.FPluginPrefixTabulek = "vTab"; }, "\r- FPluginPrefixTabulek"},
        {[](TKonfigTest& k) { k.FPluginPrefixTabulek = "QVW_x"; }, "\r- FPluginPrefixTabulek"},
        {[](TKonfigTest& k) { k.FPluginPrefixTabulek = ""; }, "\r- FPluginPrefixTabulek"},
        {[](TKonfigTest& k) { k.FPluginMinimalniPozadovanaVerzeQuintoru = 0; },
         "\r- FPluginMinimalniPozadovanaVerzeQuintoru"},
        {[](TKonfigTest& k) { k.FPluginMinimalniPozadovanaVerzeSQLServeru = 0x08FFFFFF; },
         "\r- FPluginMinimalniPozadovanaVerzeSQLServeru"},
        {[](TKonfigTest& k) {
             k.FPluginClassName = "";
             k.FPluginMinimalniPozadovanaVerzeSQLServeru = 0;
         },
         "\r- FPluginClassName\r- FPluginMinimalniPozadovanaVerzeSQLServeru"},
        // Thirty characters and a version-3 minimum alone are allowed.
        {[](TKonfigTest& k) {
             k.FPluginSystemoveJmeno = std::string(30, 'x');
             k.FPluginMinimalniPozadovanaVerzeQuintoru = 0;
             k.FPluginMinimalniPozadovanaVerzeQuintoru_ver3 = 0x0000030020170300;
         },
         ""},
    };
    for (const auto& c : cases) {
        TKonfigTest k;
        k.zmena = c.zmena;
        EXPECT_EQ(k.Chyby(), c.chyby);
    }
}

// A broken record is a build defect: the library reports it and stops the process.
TEST(IdentitaDeathTest, BrokenRecordStopsTheProcess) {
    class TRozbita : public TPluginKonfig {
        void InicializaceIdentity() override {
            TPluginKonfig::InicializaceIdentity();
            FPluginPrefixTabulek = "qvw_MTab";
        }
    };
    EXPECT_DEATH(TRozbita().Inicializuj(), "Chyba: Chyby konfigurace\r- FPluginPrefixTabulek");
}

TEST(ExtAkce, OverrideProcedureName) {
    EXPECT_EQ(TSpusteniExtAkce::NazevProcedury("PlugMervanTaktora", "{B9E1F83A-7A95-4565-976B-9953B01C0A0A}"),
              "dbo.epx_PlugMervanTaktora_B9E1F83A7A954565976B9953B01C0A0A");
}

TEST(Format, KitStyleArguments) {
    EXPECT_EQ(plgFormat("%s (%s)\r\r", {"Taktora", "PlugMervanTaktora"}), "Taktora (PlugMervanTaktora)\r\r");
    EXPECT_EQ(plgFormat("a=%s b=%0:s c=%s 100%%", {"1", "2"}), "a=1 b=1 c=2 100%");
    EXPECT_THROW(plgFormat("%s %s", {"1"}), std::logic_error);
}

}  // namespace
