// What the host's browse grid shows for the values of a query.
#include <gtest/gtest.h>

#include "tsql/tsql.h"
#include "ui/BrowseModel.h"

namespace {

TEST(BrowseModelTest, BitColumnsReadAsCzechYesAndNo) {
    tsql::Session session(":memory:");
    tsql::BatchResult result = session.executeOrThrow(
        "SELECT ID = 1, Ukonceno = CAST(1 AS BIT), Hotovo = CAST(0 AS BIT), Nic = CAST(NULL AS BIT)");
    ASSERT_EQ(result.resultSets().size(), 1u);
    host::BrowseModel model;
    model.setRows(*result.resultSets().front());
    ASSERT_EQ(model.columnCount(), 3);
    EXPECT_EQ(model.data(model.index(0, 0)).toString(), "Ano");
    EXPECT_EQ(model.data(model.index(0, 1)).toString(), "Ne");
    EXPECT_EQ(model.data(model.index(0, 2)).toString(), "");
}

// Numbers show with a decimal comma; a decimal beyond a double's 15 digits keeps every digit.
TEST(BrowseModelTest, DecimalsShowAllTheirDigits) {
    tsql::Session session(":memory:");
    tsql::BatchResult result = session.executeOrThrow(
        "SELECT ID = 1, Mnozstvi = CAST(12.5 AS NUMERIC(19,6)),"
        " Velke = CAST('1234567890123456789012345678.0123456789' AS DECIMAL(38,10)),"
        " Castka = CAST(-922337203685477.5808 AS MONEY), Cele = CAST(1234567890123456789 AS DECIMAL(19,0))");
    host::BrowseModel model;
    model.setRows(*result.resultSets().front());
    ASSERT_EQ(model.columnCount(), 4);
    EXPECT_EQ(model.data(model.index(0, 0)).toString(), "12,5");
    EXPECT_EQ(model.data(model.index(0, 1)).toString(), "1234567890123456789012345678,0123456789");
    EXPECT_EQ(model.data(model.index(0, 2)).toString(), "-922337203685477,5808");
    EXPECT_EQ(model.data(model.index(0, 3)).toString(), "1234567890123456789");
}

}  // namespace
