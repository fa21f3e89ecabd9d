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

}  // namespace
