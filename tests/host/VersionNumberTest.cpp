#include <gtest/gtest.h>

#include "core/HostError.h"
#include "core/VersionNumber.h"

namespace {

TEST(VersionNumberTest, HostVersionsInBothForms) {
    struct Case {
        const char* text;
        int64_t value;
    };
    for (Case c : {Case{"3.0.2021.0100", 0x0000030020210100}, Case{"2.0.2015.0300", 0x0000020020150300},
                   Case{"1.0.2005.0310", 0x0000010020050310}}) {
        EXPECT_EQ(host::VersionNumber::parseHostVersion(c.text), c.value) << c.text;
        EXPECT_EQ(host::VersionNumber::formatHostVersion(c.value), c.text);
    }
    EXPECT_EQ(host::VersionNumber::parseSqlServerVersion("10.0.2531"), 0x0A0009E3);
    EXPECT_EQ(host::VersionNumber::parseSqlServerVersion("15.0.2000"), 0x0F0007D0);
    for (const char* bad : {"", "3", "3.0.2021", "3.0.2021.01000", "x.0.2021.0100", "3.0.20G1.0100"}) {
        EXPECT_THROW(host::VersionNumber::parseHostVersion(bad), host::HostError) << bad;
    }
}

}  // namespace
