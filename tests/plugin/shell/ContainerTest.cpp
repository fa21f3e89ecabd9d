// The kit's action container: the standard actions exist exactly for the GUIDs a browse sets, and
// actions are run by GUID whatever its spelling.

#include <gtest/gtest.h>

#include "ShellFixture.h"
#include "kit/TplgAkcePrehledu.h"
#include "kit/TplgSpravceQuintoru.h"

namespace {

class ContainerTest : public ShellFixture {};

std::vector<std::string> nazvy(const TplgAkcePrehledu& kontejner) {
    std::vector<std::string> result;
    for (const auto& a : kontejner.Akce())
        result.push_back(a.NazevSys + "/" + a.Nazev + "/" + std::to_string(a.HotKey) + "/" + a.NazevPodmenu);
    return result;
}

TEST_F(ContainerTest, StandardActionsOnlyForTheGuidsThatAreSet) {
    TplgNastaveniKontejneru vse;
    vse.GUID_ActionNew = "{FC891B99-465A-4947-A5EF-65273CBC8435}";
    vse.GUID_ActionEdit = "{E680E86A-24BF-4ED5-9CB3-B37F4BC71157}";
    vse.GUID_ActionDelete = "{E94E77D0-5DDA-4FDE-9D75-0648A46BE1CA}";
    TplgNastaveniKontejneru jenOprava;
    jenOprava.GUID_ActionEdit = "{39016F4B-3032-425E-A9AC-8462C621CDB2}";

    auto k1 = TplgAkcePrehledu::Vytvor("", services(), vse);
    ASSERT_TRUE(k1);
    EXPECT_EQ(nazvy(*k1), (std::vector<std::string>{"Novy/Nový/113/Editace", "Oprava/Oprava/13/Editace",
                                                    "Zrusit/Zrušit/46/Editace"}));
    auto k2 = TplgAkcePrehledu::Vytvor("TplgAkcePrehledu", services(), jenOprava);
    EXPECT_EQ(nazvy(*k2), (std::vector<std::string>{"Oprava/Oprava/13/Editace"}));
    EXPECT_TRUE(nazvy(*TplgAkcePrehledu::Vytvor("", services(), {})).empty());
    EXPECT_EQ(TplgAkcePrehledu::Vytvor("TdmNeexistuje", services(), {}), nullptr);
}

TEST_F(ContainerTest, StandardActionWithoutEditorOrRowSaysSo) {
    TplgNastaveniKontejneru n;
    n.JmenoView = "qvw__CisPreruseni";
    n.EditorClass = "TfrmNeexistujiciEditor";
    n.GUID_ActionNew = "{FC891B99-465A-4947-A5EF-65273CBC8435}";
    auto kontejner = TplgAkcePrehledu::Vytvor("", services(), n);
    try {
        kontejner->SpustAkci("fc891b99-465a-4947-a5ef-65273cbc8435");
        FAIL();
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(),
                     "Editor TfrmNeexistujiciEditor přehledu qvw__CisPreruseni není v pluginu k dispozici.");
    }
    EXPECT_FALSE(kontejner->SpustAkci("{00000000-0000-0000-0000-000000000001}"));
    EXPECT_FALSE(kontejner->SpustAkci("není GUID"));
}

}  // namespace

namespace {

// Run may be re-entered from a modal window: the innermost host object is the current one, and
// each Run leaves the manager as it found it.
TEST_F(ContainerTest, HostObjectManagerFollowsNestedRuns) {
    const int before = TplgSpravceQuintoru::PocetRegistrovanych();
    TQuintor vnejsi = services(100002, "qvw__LCDTerminal", 7);
    TQuintor vnitrni = services(86, "", 8);
    {
        TplgSpravceQuintoru::Registrace prvni(vnejsi.get());
        {
            TplgSpravceQuintoru::Registrace druha(vnitrni.get());
            ASSERT_TRUE(TplgSpravceQuintoru::Aktualni());
            EXPECT_EQ(TplgSpravceQuintoru::Aktualni()->ActionNumber(), 8);
        }
        EXPECT_EQ(TplgSpravceQuintoru::Aktualni()->ActionNumber(), 7);
    }
    EXPECT_EQ(TplgSpravceQuintoru::PocetRegistrovanych(), before);
}

}  // namespace
