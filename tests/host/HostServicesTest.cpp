// The host services as a plug-in sees them: batches and queries on the host's one connection,
// the calling context and what the host says about itself.
#include <gtest/gtest.h>

#include "HostFixture.h"
#include "com/ComError.h"
#include "com/ComPtr.h"
#include "com/ErrorInfo.h"
#include "com/OleDate.h"

namespace {

com::Variant field(IQuQuery* query, int index) {
    VARIANT value;
    comVariantInit(&value);
    com::check(query->FieldValue(index, &value));
    return com::Variant::take(value);
}

com::ComPtr<IQuQuery> open(IQuintor* quintor, const char* sql) {
    com::ComPtr<IQuQuery> query;
    com::check(quintor->OpenSqlQuery(sql, query.out()));
    return query;
}

class HostServicesTest : public HostFixture {};

TEST_F(HostServicesTest, FailedBatchCarriesTheServerTextAndEveryRaisedError) {
    com::ComPtr<IQuintor> quintor = services();
    EXPECT_EQ(failureText(quintor->RunSqlBatch("RAISERROR('Operace není zahájena.', 16, 1)")),
              "Operace není zahájena.");
    // RAISERROR ends only its statement: the batch goes on, and the client shows both texts.
    EXPECT_EQ(failureText(quintor->RunSqlBatch("RAISERROR('První.', 16, 1)\rRAISERROR('Druhá.', 16, 1)")),
              "První.\nDruhá.");
    EXPECT_EQ(failureText(quintor->RunSqlBatch("SELECT * FROM TabNeexistuje")),
              "Invalid object name 'TabNeexistuje'.");
    // A query fails the same way, and returns no cursor.
    com::ComPtr<IQuQuery> query;
    EXPECT_EQ(failureText(quintor->OpenSqlQuery("RAISERROR('Chyba dotazu.', 16, 1)", query.out())),
              "Chyba dotazu.");
    EXPECT_FALSE(query);
    // PRINT and informational messages are no failure.
    EXPECT_EQ(quintor->RunSqlBatch("PRINT 'jen zpráva'\rRAISERROR('varování', 10, 1)"), S_OK);
}

TEST_F(HostServicesTest, TemporaryTablesLiveFromOneCallToTheNext) {
    com::ComPtr<IQuintor> first = services();
    com::check(first->RunSqlBatch(
        "CREATE TABLE #TabOznaceneZaznamy(ID INT)\rINSERT INTO #TabOznaceneZaznamy(ID) VALUES(7)"));
    // Another call of the plug-in (other host services) uses the same connection.
    com::ComPtr<IQuintor> second = services();
    com::ComPtr<IQuQuery> query = open(second.get(), "SELECT ID FROM #TabOznaceneZaznamy");
    EXPECT_EQ(field(query.get(), 0).toInt(), 7);
}

TEST_F(HostServicesTest, QueryValuesArriveAsTheirVariantKinds) {
    com::ComPtr<IQuintor> quintor = services();
    com::ComPtr<IQuQuery> query =
        open(quintor.get(),
             "SELECT Cislo=CAST(12 AS INT), Mnozstvi=CAST(2.5 AS NUMERIC(19,6)), Podil=CAST(0.25 AS FLOAT), "
             "Text=N'Žluťoučký', Datum=CAST('20211231 08:30:00' AS DATETIME), Ano=CAST(1 AS BIT), "
             "Nic=CAST(NULL AS INT)");
    struct Expected {
        int index;
        VarType type;
    };
    for (Expected e : {Expected{0, VT_I4}, Expected{1, VT_R8}, Expected{2, VT_R8}, Expected{3, VT_BSTR},
                       Expected{4, VT_DATE}, Expected{5, VT_BOOL}, Expected{6, VT_NULL}}) {
        EXPECT_EQ(field(query.get(), e.index).type(), e.type) << "column " << e.index;
    }
    EXPECT_EQ(field(query.get(), 0).toInt(), 12);
    EXPECT_DOUBLE_EQ(field(query.get(), 1).toDouble(), 2.5);
    EXPECT_EQ(field(query.get(), 3).toString(), "Žluťoučký");
    EXPECT_DOUBLE_EQ(field(query.get(), 4).toDate(), com::toOleDate({2021, 12, 31, 8, 30, 0, 0}));
    EXPECT_TRUE(field(query.get(), 5).toBool());
}

TEST_F(HostServicesTest, CursorWalksTheFirstResultSetOfTheWholeBatch) {
    com::ComPtr<IQuintor> quintor = services();
    // The batch's later statements run too (the second result set is not the cursor's).
    com::ComPtr<IQuQuery> query = open(quintor.get(),
                                       "CREATE TABLE #Kroky(N INT)\r"
                                       "SELECT Kod=N'A' UNION ALL SELECT N'B'\r"
                                       "INSERT INTO #Kroky VALUES(1)\r"
                                       "SELECT 99");
    int32_t count = 0, columns = 0, eof = 0;
    com::check(query->RecordCount(&count));
    com::check(query->FieldCount(&columns));
    EXPECT_EQ(count, 2);
    EXPECT_EQ(columns, 1);

    VARIANT value;
    comVariantInit(&value);
    com::check(query->FieldValueByName("kod", &value));
    EXPECT_EQ(com::Variant::take(value).toString(), "A");
    com::ComPtr<IQuField> column;
    com::check(query->FindField("KOD", column.out()));
    ASSERT_TRUE(column);
    com::check(query->Next());
    com::check(column->Value(&value));
    EXPECT_EQ(com::Variant::take(value).toString(), "B");
    com::BStr name;
    com::check(column->Name(name.out()));
    EXPECT_EQ(name.str(), "Kod");

    com::check(query->Next());
    com::check(query->Eof(&eof));
    EXPECT_NE(eof, 0);
    EXPECT_TRUE(field(query.get(), 0).isNull());
    com::check(query->FindField("Chybi", column.out()));
    EXPECT_FALSE(column);
    EXPECT_FALSE(failureText(query->FieldValueByName("Chybi", &value)).empty());

    com::ComPtr<IQuQuery> steps = open(quintor.get(), "SELECT COUNT(*) FROM #Kroky");
    EXPECT_EQ(field(steps.get(), 0).toInt(), 1);
}

TEST_F(HostServicesTest, ABatchWithoutResultSetGivesAnEmptyCursor) {
    com::ComPtr<IQuintor> quintor = services();
    com::ComPtr<IQuQuery> query = open(quintor.get(), "DECLARE @x INT SET @x=1");
    int32_t eof = 0, count = -1;
    com::check(query->Eof(&eof));
    com::check(query->RecordCount(&count));
    EXPECT_NE(eof, 0);
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(field(query.get(), 0).isNull());
}

TEST_F(HostServicesTest, ContextAndHostIdentity) {
    host::CallContext context;
    context.browseNumber = 100002;
    context.browseName = "qvw__LCDTerminal";
    context.actionNumber = 17;
    context.markedRowIds = "3,5";
    com::ComPtr<IQuintor> quintor = services(context);

    int32_t number = 0, action = 0, sqlVersion = 0;
    int64_t hostVersion = 0;
    com::BStr marked, view;
    VARIANT row;
    comVariantInit(&row);
    com::check(quintor->CurrentBrowseNumber(&number));
    com::check(quintor->ActionNumber(&action));
    com::check(quintor->MarkedRowIds(marked.out()));
    com::check(quintor->CurrentBrowseName(view.out()));
    com::check(quintor->CurrentRowId(&row));
    com::check(quintor->HostVersion(&hostVersion));
    com::check(quintor->SqlServerVersion(&sqlVersion));
    EXPECT_EQ(number, 100002);
    EXPECT_EQ(action, 17);
    EXPECT_EQ(marked.str(), "3,5");
    EXPECT_EQ(view.str(), "qvw__LCDTerminal");
    EXPECT_TRUE(com::Variant::take(row).isNull());
    EXPECT_EQ(hostVersion, 0x0000030020210100);
    EXPECT_GE(sqlVersion, 0x0A0009E3);

    context.currentRowId = 42;
    com::ComPtr<IQuintor> onRow = services(context);
    com::check(onRow->CurrentRowId(&row));
    EXPECT_EQ(com::Variant::take(row).toInt(), 42);
}

TEST_F(HostServicesTest, RefreshReachesTheCallingBrowse) {
    std::vector<int32_t> refreshed;
    host::CallContext context;
    context.refreshBrowse = [&](int32_t what) { refreshed.push_back(what); };
    com::ComPtr<IQuintor> quintor = services(context);
    com::check(quintor->RefreshBrowse(-1));
    com::check(quintor->RefreshBrowse(0));
    EXPECT_EQ(refreshed, (std::vector<int32_t>{-1, 0}));
    // Without a calling browse there is nothing to refresh, and that is no failure.
    EXPECT_EQ(services()->RefreshBrowse(-1), S_OK);
}

}  // namespace
