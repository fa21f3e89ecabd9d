// Malformed input: the server drops the offending connection without an answer, never reads past
// a packet, and every other session goes on as if nothing happened.
#include <gtest/gtest.h>

#include <random>

#include "RawTdsClient.h"
#include "ServerTestKit.h"

namespace tsqld::test {

namespace {

std::string randomBytes(std::size_t n) {
    std::mt19937 gen(20211231);
    std::string s(n, '\0');
    for (char& c : s) {
        c = static_cast<char>(gen() & 0xFF);
    }
    return s;
}

std::string header(std::uint8_t type, std::uint16_t length) {
    return std::string{static_cast<char>(type), 1, static_cast<char>(length >> 8), static_cast<char>(length & 0xFF),
                       0, 0, 1, 0};
}

std::string withField(std::string login, std::size_t at, std::uint16_t offset, std::uint16_t length) {
    login[at] = static_cast<char>(offset & 0xFF);
    login[at + 1] = static_cast<char>(offset >> 8);
    login[at + 2] = static_cast<char>(length & 0xFF);
    login[at + 3] = static_cast<char>(length >> 8);
    return login;
}

enum class Stage { Connected, AfterPrelogin, LoggedIn };

struct Case {
    const char* what;
    Stage stage;
    std::string bytes;
};

std::vector<Case> cases() {
    std::string login = RawTdsClient::login7("sa", "heslo");
    std::string tooLong = login;
    tooLong[0] = '\xFF';
    tooLong[1] = '\x7F';
    std::string rpcUnknownType = RawTdsClient::allHeaders() + std::string("\x05\x00", 2) + RawTdsClient::utf16("Zdvoj") +
                                 std::string("\x00\x00", 2) + std::string("\x00\x00\x99\x01\x02", 5);
    std::string badHeaders = std::string("\xFF\x00\x00\x00", 4) + RawTdsClient::utf16("SELECT 1");
    std::string twoTypes = RawTdsClient::packet(0x01, 0x00, RawTdsClient::allHeaders()) +
                           RawTdsClient::packet(0x03, 0x01, RawTdsClient::utf16("SELECT 1"));
    return {
        {"random bytes", Stage::Connected, randomBytes(4096)},
        {"packet length below its header", Stage::Connected, header(0x12, 4) + "abcd"},
        {"packet length beyond the largest packet", Stage::Connected, header(0x12, 0xFFFF) + randomBytes(100)},
        {"a batch before PRELOGIN", Stage::Connected, RawTdsClient::packet(0x01, 0x01, RawTdsClient::utf16("SELECT 1"))},
        {"PRELOGIN option outside the packet", Stage::Connected,
         RawTdsClient::packet(0x12, 0x01, std::string("\x00\x70\x00\x00\x06\xFF", 6))},
        {"LOGIN7 shorter than its fixed part", Stage::AfterPrelogin, RawTdsClient::packet(0x10, 0x01, login.substr(0, 50))},
        {"LOGIN7 length beyond the packet", Stage::AfterPrelogin, RawTdsClient::packet(0x10, 0x01, tooLong)},
        {"LOGIN7 user name offset out of range", Stage::AfterPrelogin,
         RawTdsClient::packet(0x10, 0x01, withField(login, 40, 0xFFF0, 4))},
        {"LOGIN7 password running past the record", Stage::AfterPrelogin,
         RawTdsClient::packet(0x10, 0x01, withField(login, 44, 94, 2000))},
        {"RPC parameter of an unknown type", Stage::LoggedIn, RawTdsClient::packet(0x03, 0x01, rpcUnknownType)},
        {"ALL_HEADERS longer than the request", Stage::LoggedIn, RawTdsClient::packet(0x01, 0x01, badHeaders)},
        {"batch text of an odd length", Stage::LoggedIn,
         RawTdsClient::packet(0x01, 0x01, RawTdsClient::allHeaders() + "abc")},
        {"packet type changing inside a message", Stage::LoggedIn, twoTypes},
        {"a login after the login", Stage::LoggedIn, RawTdsClient::packet(0x10, 0x01, login)},
        {"a packet type TDS does not have", Stage::LoggedIn, RawTdsClient::packet(0x42, 0x01, "abc")},
    };
}

}  // namespace

TEST(BadInput, IsDroppedWithoutAnswerAndOtherSessionsGoOn) {
    TsqldServer server;
    RawTdsClient bystander(server.port());
    ASSERT_TRUE(bystander.login());
    bystander.batch("CREATE TABLE Svedek(A INT) BEGIN TRAN INSERT INTO Svedek VALUES(1) CREATE TABLE #moje(B INT)");

    for (const Case& c : cases()) {
        SCOPED_TRACE(c.what);
        RawTdsClient client(server.port());
        if (c.stage == Stage::AfterPrelogin) {
            client.send(RawTdsClient::prelogin());
            ASSERT_FALSE(client.readMessage().empty());
        } else if (c.stage == Stage::LoggedIn) {
            ASSERT_TRUE(client.login());
        }
        client.send(c.bytes);
        EXPECT_TRUE(client.closedWithoutAnswer());
    }
    // A packet cut short by a client that goes away.
    {
        RawTdsClient client(server.port());
        client.send(header(0x12, 100) + "short");
    }
    EXPECT_TRUE(server.running());
    // The bystander's transaction and temporary table are still there.
    std::string reply = bystander.batch("SELECT COUNT(*) * 1000 + @@TRANCOUNT * 100 + COUNT(OBJECT_ID('tempdb..#moje')) "
                                        "AS Stav FROM Svedek");
    EXPECT_NE(reply.find(std::string("\x04\x4D\x04\x00\x00", 5)), std::string::npos)
        << "expected the INT value 1101 in the reply";
    EXPECT_NE(server.log().find("dropped: packet length"), std::string::npos) << server.log();
}

TEST(BadInput, ABatchSplitOverManyPacketsArrivesWhole) {
    TsqldServer server;
    RawTdsClient client(server.port());
    ASSERT_TRUE(client.login());
    std::string sql = "SELECT N'" + std::string(3000, 'x') + "' + N'konec' AS Dlouhy";
    std::string reply = client.batch(sql, 16);  // about 400 packets
    EXPECT_NE(reply.find(RawTdsClient::utf16(std::string(3000, 'x') + "konec")), std::string::npos);
    EXPECT_EQ(reply.find('\xAA'), std::string::npos) << "no ERROR token";
}

TEST(BadInput, AnRpcParameterNameIsANameAndNothingMore) {
    TsqldServer server;
    RawTdsClient client(server.port());
    ASSERT_TRUE(client.login());
    client.batch("CREATE TABLE Svedek(A INT)");
    client.batch("CREATE PROCEDURE Vrat @a INT AS SELECT @a AS A");
    auto call = [&](const std::string& paramName) {
        std::string name = RawTdsClient::utf16("Vrat");
        std::string param = std::string(1, static_cast<char>(paramName.size())) + RawTdsClient::utf16(paramName) +
                            std::string("\x00\x26\x04\x04\x2A\x00\x00\x00", 8);  // INTN(4) 42
        client.send(RawTdsClient::packet(0x03, 0x01,
                                         RawTdsClient::allHeaders() + std::string(1, static_cast<char>(4)) +
                                             std::string(1, '\0') + name + std::string(2, '\0') + param));
        return client.readMessage();
    };
    EXPECT_NE(call("@a").find(std::string("\x04\x2A\x00\x00\x00", 5)), std::string::npos) << "42 comes back";
    std::string refused = call("@a = 1 DROP TABLE Svedek --");
    EXPECT_NE(refused.find(RawTdsClient::utf16("is not a parameter for procedure Vrat.")), std::string::npos);
    std::string reply = client.batch("SELECT N'tabulka=' + CAST(COUNT(*) AS NVARCHAR(5)) FROM sys.tables WHERE name = 'Svedek'");
    EXPECT_NE(reply.find(RawTdsClient::utf16("tabulka=1")), std::string::npos) << "the table is still there";
}

TEST(BadInput, ADateTimeOffsetParameterKeepsItsOffsetAndOneBeyondFourteenHoursIsRefused) {
    TsqldServer server;
    RawTdsClient client(server.port());
    ASSERT_TRUE(client.login());
    client.batch("CREATE PROCEDURE Ukaz @t DATETIMEOFFSET AS SELECT CONVERT(NVARCHAR(40), @t, 121) AS T");
    // DATETIMEOFFSETN(7): 07:00:00.1234567 UTC on 2021-12-31 (day 738154 since 0001-01-01), offset minutes
    auto call = [&](std::int16_t offset) {
        std::string value = std::string("\x87\xAE\x71\xAC\x3A", 5) + std::string("\x6A\x43\x0B", 3) +
                            std::string{static_cast<char>(offset & 0xFF), static_cast<char>((offset >> 8) & 0xFF)};
        std::string param = std::string(1, '\x02') + RawTdsClient::utf16("@t") + std::string("\x00\x2B\x07\x0A", 4) + value;
        client.send(RawTdsClient::packet(0x03, 0x01,
                                         RawTdsClient::allHeaders() + std::string(1, '\x04') + std::string(1, '\0') +
                                             RawTdsClient::utf16("Ukaz") + std::string(2, '\0') + param));
    };
    call(60);
    EXPECT_NE(client.readMessage().find(RawTdsClient::utf16("2021-12-31 08:00:00.1234567 +01:00")), std::string::npos);
    call(-330);
    EXPECT_NE(client.readMessage().find(RawTdsClient::utf16("2021-12-31 01:30:00.1234567 -05:30")), std::string::npos);
    call(900);
    EXPECT_TRUE(client.closedWithoutAnswer());
}

}  // namespace tsqld::test
