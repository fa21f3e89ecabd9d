#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <thread>

#include "com/ClassRegistry.h"
#include "com/ComError.h"
#include "com/ComPtr.h"
#include "com/Object.h"
#include "com/OleDate.h"
#include "com/SafeCall.h"
#include "com/Variant.h"

TEST(Guid, ParsesAndFormatsBothWays) {
    const GUID g = com::parseGuid("{322ecb03-9d32-41ec-949a-7618ef4138db}");
    EXPECT_EQ(g.Data1, 0x322ECB03u);
    EXPECT_EQ(g.Data4[7], 0xDB);
    EXPECT_EQ(com::formatGuid(g), "{322ECB03-9D32-41EC-949A-7618EF4138DB}");
    EXPECT_EQ(com::parseGuid("322ECB03-9D32-41EC-949A-7618EF4138DB"), g);
    EXPECT_TRUE(com::isNullGuid(GUID{}));
    for (const char* bad :
         {"", "{322ECB03-9D32-41EC-949A-7618EF4138D}", "322ECB03-9D32-41EC-949A-7618EF4138DX",
          "{322ECB03+9D32-41EC-949A-7618EF4138DB}", "{322ECB03-9D32-41EC-949A-7618EF4138DB"})
        EXPECT_FALSE(com::tryParseGuid(bad)) << bad;
    EXPECT_THROW(com::parseGuid("xyz"), com::ComError);
}

TEST(SafeCall, ExceptionTextCrossesAsErrorInfo) {
    const HRESULT hr = com::safeCall([] { throw std::runtime_error("Sloupec nenalezen."); });
    EXPECT_EQ(hr, E_FAIL);
    try {
        com::check(hr);
        FAIL();
    } catch (const com::ComError& e) {
        EXPECT_STREQ(e.what(), "Sloupec nenalezen.");
        EXPECT_EQ(e.code(), E_FAIL);
    }
    EXPECT_EQ(com::safeCall([] {}), S_OK);
    // A later failure without text of its own does not inherit an earlier text.
    EXPECT_EQ(com::safeCall([] { throw std::runtime_error("stará chyba"); }), E_FAIL);
    EXPECT_EQ(com::safeCall([] {}), S_OK);
    // A failure without text still says what happened, with the code.
    try {
        com::check(E_NOTIMPL);
        FAIL();
    } catch (const com::ComError& e) {
        EXPECT_NE(std::string(e.what()).find("0x80004001"), std::string::npos);
    }
}

TEST(SafeCall, ErrorInfoIsPerThread) {
    comSetErrorText("hlavní vlákno");
    std::thread([] { EXPECT_EQ(comTakeErrorText(), nullptr); }).join();
    com::BStr text;
    *text.out() = comTakeErrorText();
    EXPECT_EQ(text.str(), "hlavní vlákno");
}

TEST(Variant, ConversionsAndBoundaryRoundTrip) {
    EXPECT_TRUE(com::Variant::null().isNull());
    EXPECT_EQ(com::Variant::null().toString(), "");
    EXPECT_THROW(com::Variant::null().toInt(), com::ComError);
    EXPECT_EQ(com::Variant("  42 ").toInt(), 42);
    EXPECT_DOUBLE_EQ(com::Variant("2,5").toDouble(), 2.5);
    EXPECT_THROW(com::Variant("dvacet").toInt(), com::ComError);
    EXPECT_EQ(com::Variant(2.5).toInt(), 2);  // banker's rounding
    EXPECT_EQ(com::Variant(3.5).toInt(), 4);
    EXPECT_EQ(com::Variant(0.1 + 0.2).toString(), "0.3");
    EXPECT_THROW(com::Variant(int64_t{1} << 40).toInt(), com::ComError);
    EXPECT_TRUE(com::Variant(int32_t{-1}).toBool());

    for (const com::Variant& v : {com::Variant(), com::Variant::null(), com::Variant(int32_t{7}),
                                  com::Variant(int64_t{1} << 40), com::Variant(1.25), com::Variant(true),
                                  com::Variant::oleDate(44561.5), com::Variant("Přerušení 'x'")}) {
        VARIANT raw;
        v.put(&raw);
        VARIANT copy;
        comVariantInit(&copy);
        comVariantCopy(&copy, &raw);
        EXPECT_EQ(com::Variant::take(raw), v);
        EXPECT_EQ(raw.vt, VT_EMPTY);
        EXPECT_EQ(com::Variant::take(copy), v);
    }
}

TEST(OleDate, CivilTimeRoundTrip) {
    struct Case {
        com::CivilTime time;
        double days;
    } cases[] = {
        {{1899, 12, 30, 0, 0, 0, 0}, 0.0},
        {{2021, 12, 31, 12, 0, 0, 0}, 44561.5},
        {{1900, 3, 1, 0, 0, 0, 0}, 61.0},
        {{1899, 12, 29, 6, 0, 0, 0}, -1.25},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(com::toOleDate(c.time), c.days);
        EXPECT_EQ(com::fromOleDate(c.days), c.time);
    }
    EXPECT_EQ(com::Variant::oleDate(44561.5).toString(), "31.12.2021 12:00:00");
    EXPECT_EQ(com::Variant::oleDate(44561).toString(), "31.12.2021");
    // Rounding up to midnight moves to the next day.
    EXPECT_EQ(com::fromOleDate(44561.9999999999), (com::CivilTime{2022, 1, 1}));
}

namespace {
struct ICounter : IUnknown {
    virtual int Value() = 0;
};
constexpr IID IID_ICounter = {0x1, 0x2, 0x3, {4, 5, 6, 7, 8, 9, 10, 11}};
int liveCounters = 0;
class Counter : public com::Object<ICounter> {
  public:
    Counter() { ++liveCounters; }
    ~Counter() override { --liveCounters; }
    int Value() override { return 5; }

  protected:
    void* queryFor(const IID& iid) override {
        return iid == IID_ICounter ? static_cast<ICounter*>(this) : Object::queryFor(iid);
    }
};
}  // namespace

TEST(Object, ReferenceCountingAndQueryInterface) {
    {
        auto counter = com::ComPtr<ICounter>::attach(new Counter);
        auto unknown = counter.query<IUnknown>(IID_IUnknown);
        ASSERT_TRUE(unknown);
        auto again = unknown.query<ICounter>(IID_ICounter);
        ASSERT_TRUE(again);
        EXPECT_EQ(again->Value(), 5);
        EXPECT_FALSE(unknown.query<IUnknown>(IID{}));
        void* none = &none;
        EXPECT_EQ(counter->QueryInterface(IID{}, &none), E_NOINTERFACE);
        EXPECT_EQ(none, nullptr);
        EXPECT_EQ(liveCounters, 1);
    }
    EXPECT_EQ(liveCounters, 0);
}

TEST(ClassRegistry, AddReplaceFindRemove) {
    const auto file =
        std::filesystem::temp_directory_path() / ("classes-" + std::to_string(::getpid()) + ".reg");
    std::filesystem::remove(file);
    com::ClassRegistry registry(file.string());
    EXPECT_TRUE(registry.entries().empty());
    const GUID clsid = com::parseGuid("{322ECB03-9D32-41EC-949A-7618EF4138DB}");
    registry.add({clsid, "PlugMervanTaktora.TaktoraRun", "/old/path.so"});
    registry.add({com::parseGuid("{00000000-0000-0000-0000-000000000001}"), "Jiny.Plugin", "/x.so"});
    registry.add({clsid, "PlugMervanTaktora.TaktoraRun", "/new/path.so"});
    ASSERT_EQ(registry.entries().size(), 2u);
    auto found = registry.findByProgId("plugmervantaktora.taktorarun");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->libraryPath, "/new/path.so");
    EXPECT_THROW(registry.add({clsid, "Bad\tName", "/p.so"}), com::ComError);
    EXPECT_TRUE(registry.remove(clsid));
    EXPECT_FALSE(registry.remove(clsid));
    EXPECT_FALSE(registry.findByClsid(clsid));
    EXPECT_EQ(registry.entries().size(), 1u);
    std::filesystem::remove(file);
}
