// Sessions of tsqld: many at once, each its own; a dropped connection undoes its work; a slow one
// stops nobody; SIGTERM lets the running batch finish; the statement timeout.
#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "RawTdsClient.h"
#include "ServerTestKit.h"

namespace tsqld::test {

namespace {

// The text after `tag` in a reply (NVARCHAR values travel as UTF-16): "spid=57" -> "57".
std::string valueAfter(const std::string& reply, const std::string& tag) {
    std::string key = RawTdsClient::utf16(tag);
    std::size_t at = reply.find(key);
    if (at == std::string::npos) {
        return {};
    }
    std::string value;
    for (at += key.size(); at + 1 < reply.size() && reply[at + 1] == 0 && std::isalnum(static_cast<unsigned char>(reply[at]));
         at += 2) {
        value += reply[at];
    }
    return value;
}

std::string tagged(const std::string& tag, const std::string& expression) {
    return "SELECT N'" + tag + "' + CAST(" + expression + " AS NVARCHAR(20)) AS Hodnota";
}

}  // namespace

TEST(Sessions, SeventyAtOnceEachWithItsOwnSpidAndTempTables) {
    TsqldServer server;
    std::vector<std::unique_ptr<RawTdsClient>> clients;
    std::set<std::string> spids;
    for (int i = 0; i < 70; ++i) {
        clients.push_back(std::make_unique<RawTdsClient>(server.port()));
        ASSERT_TRUE(clients.back()->login()) << i;
        clients.back()->batch("CREATE TABLE #moje(N INT) INSERT INTO #moje VALUES(" + std::to_string(i) + ")");
    }
    for (int i = 0; i < 70; ++i) {
        std::string reply = clients[static_cast<std::size_t>(i)]->batch(
            "SELECT N'spid=' + CAST(@@SPID AS NVARCHAR(10)) + N'n=' + CAST(N AS NVARCHAR(10)) AS Hodnota FROM #moje");
        EXPECT_EQ(valueAfter(reply, "n="), std::to_string(i));
        spids.insert(valueAfter(reply, "spid="));
    }
    EXPECT_EQ(spids.size(), 70u);
}

TEST(Sessions, ADroppedConnectionRollsBackAndASlowOneStopsNobody) {
    TsqldServer server;
    RawTdsClient other(server.port());
    ASSERT_TRUE(other.login());
    other.batch("CREATE TABLE Pohyby(A INT)");
    {
        RawTdsClient dropped(server.port());
        ASSERT_TRUE(dropped.login());
        dropped.batch("BEGIN TRAN INSERT INTO Pohyby VALUES(1) CREATE TABLE ##nic(A INT)");
    }
    // A client that connected and says nothing, and one in the middle of an endless batch.
    RawTdsClient silent(server.port());
    RawTdsClient slow(server.port());
    ASSERT_TRUE(slow.login());
    slow.send(RawTdsClient::packet(0x01, 0x01, RawTdsClient::allHeaders() +
                                                   RawTdsClient::utf16("DECLARE @i INT = 0 WHILE 1 = 1 SET @i += 1")));
    // The dropped transaction's insert is gone and its write lock released: this insert would
    // otherwise wait for it and fail with 1222.
    other.send(RawTdsClient::packet(
        0x01, 0x01,
        RawTdsClient::allHeaders() +
            RawTdsClient::utf16("INSERT INTO Pohyby VALUES(2) " + tagged("pocet=", "(SELECT COUNT(*) FROM Pohyby)"))));
    std::string reply = other.readMessage(std::chrono::seconds(30));
    EXPECT_EQ(valueAfter(reply, "pocet="), "1");
    EXPECT_EQ(reply.find('\xAA'), std::string::npos) << "no ERROR token";
    EXPECT_TRUE(slow.readMessage(std::chrono::milliseconds(0)).empty()) << "the endless batch still runs";
}

TEST(Sessions, SigtermLetsTheRunningBatchFinish) {
    TsqldServer server;
    RawTdsClient idle(server.port());
    ASSERT_TRUE(idle.login());
    RawTdsClient silent(server.port());  // connected, never logs in: no reason to wait for it
    RawTdsClient busy(server.port());
    ASSERT_TRUE(busy.login());
    busy.send(RawTdsClient::packet(
        0x01, 0x01,
        RawTdsClient::allHeaders() +
            RawTdsClient::utf16("DECLARE @i INT = 0 WHILE @i < 2000000 SET @i += 1 " + tagged("konec=", "@i"))));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    std::thread stopper([&] { EXPECT_EQ(server.stop(), 0); });
    EXPECT_EQ(valueAfter(busy.readMessage(std::chrono::seconds(60)), "konec="), "2000000");
    stopper.join();
    EXPECT_TRUE(idle.closedWithoutAnswer());
    EXPECT_TRUE(silent.closedWithoutAnswer());
    EXPECT_NE(server.log().find("stopped"), std::string::npos) << server.log();
}

TEST(Sessions, StatementTimeoutCancelsARunawayBatch) {
    TsqldServer server({"--statement-timeout", "1"});
    RawTdsClient client(server.port());
    ASSERT_TRUE(client.login());
    auto started = std::chrono::steady_clock::now();
    std::string reply = client.batch("DECLARE @i INT = 0 WHILE 1 = 1 SET @i += 1");
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(30));
    EXPECT_NE(reply.find(RawTdsClient::utf16("longer than the session's time limit of 1000 ms.")), std::string::npos);
    EXPECT_EQ(valueAfter(client.batch(tagged("dal=", "42")), "dal="), "42");
}

}  // namespace tsqld::test
