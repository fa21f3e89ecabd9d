#include "core/TdsConnection.h"

// db-lib's headers define a few short macro names; keep them to this file.
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sybdb.h>
#include <sybfront.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

namespace host {
namespace {

// Server data types of the TDS protocol that tell apart what db-lib reports as one type.
enum ServerType : int {
    kText = 0x23,
    kImage = 0x22,
    kNText = 0x63,
    kVariant = 0x62,
    kUniqueIdentifier = 0x24,  // db-lib reports it under this number too
    kBigVarBinary = 0xA5,
    kBigVarChar = 0xA7,
    kBigBinary = 0xAD,
    kBigChar = 0xAF,
    kNVarChar = 0xE7,
    kNChar = 0xEF,
};

// Messages the server sends at login about the database and language it set; not the host's news.
bool isLoginNotice(int number) {
    return number == 5701 || number == 5703 || number == 5704;
}

// Library errors that mean the link to the server is gone.
bool breaksLink(int dberr) {
    switch (dberr) {
        case SYBESEOF:
        case SYBEREAD:
        case SYBEWRIT:
        case SYBECONN:
        case SYBESOCK:
        case SYBETIME:
        case SYBEDDNE:
            return true;
        default:
            return false;
    }
}

std::string upperCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
    return text;
}

}  // namespace

struct TdsConnection::Process {
    DBPROCESS* db = nullptr;
    tsql::BatchResult* out = nullptr;     // where the messages of the running batch go
    std::vector<tsql::Message> refusals;  // errors the server sent while logging in
    std::string libraryError;             // the library's last error, as the user reads it
    bool linkBroken = false;

    bool dead() const { return db == nullptr || linkBroken || DBDEAD(db); }
};

namespace {

thread_local TdsConnection::Process* loggingIn = nullptr;

TdsConnection::Process* processOf(DBPROCESS* db) {
    if (db != nullptr) {
        if (auto* process = reinterpret_cast<TdsConnection::Process*>(dbgetuserdata(db))) {
            return process;
        }
    }
    return loggingIn;
}

int onMessage(DBPROCESS* db, DBINT number, int state, int severity, char* text, char* /*server*/,
              char* procedure, int line) {
    TdsConnection::Process* process = processOf(db);
    if (process == nullptr) {
        return 0;
    }
    tsql::Message message;
    message.number = number;
    message.state = state;
    message.severity = severity;
    message.line = line > 0 ? line : 1;
    message.procedure = procedure ? procedure : "";
    message.text = text ? text : "";
    if (process->out != nullptr) {
        process->out->items.emplace_back(std::move(message));
    } else if (!isLoginNotice(number) && message.isError()) {
        process->refusals.push_back(std::move(message));
    }
    return 0;
}

std::string libraryErrorText(int dberr, const char* text) {
    switch (dberr) {
        case SYBECONN:
            return "server na této adrese neodpovídá";
        case SYBEFCON:
            return "spojení se serverem se nepodařilo navázat (server odmítl přihlášení nebo šifrování, které"
                   " nastavení FreeTDS vyžaduje)";
        case SYBETIME:
            return "server neodpověděl včas";
        case SYBESEOF:
        case SYBEREAD:
        case SYBEWRIT:
            return "spojení se serverem se přerušilo";
        default:
            return text ? text : "";
    }
}

int onError(DBPROCESS* db, int /*severity*/, int dberr, int /*oserr*/, char* dberrstr, char* oserrstr) {
    TdsConnection::Process* process = processOf(db);
    // While logging in the first error says why; what follows is its consequence.
    const bool consequence = process != nullptr && process == loggingIn && !process->libraryError.empty();
    if (process != nullptr && dberr != SYBESMSG && !consequence) {
        process->libraryError = libraryErrorText(dberr, dberrstr);
        if (oserrstr && *oserrstr && std::string(oserrstr) != "Success") {
            process->libraryError += std::string(" (") + oserrstr + ")";
        }
        if (breaksLink(dberr)) {
            process->linkBroken = true;
        }
    }
    return INT_CANCEL;
}

void initLibrary() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (dbinit() == FAIL) {
            throw HostError("Knihovnu FreeTDS (db-lib) nelze inicializovat.");
        }
        dberrhandle(onError);
        dbmsghandle(onMessage);
    });
}

std::string localHostName() {
    char name[256] = {};
    if (gethostname(name, sizeof name - 1) != 0) {
        return "quintor";
    }
    return name;
}

tsql::TypeInfo columnType(DBPROCESS* db, int column) {
    DBCOL2 info{};
    info.SizeOfStruct = sizeof info;
    const bool known = dbcolinfo(db, CI_REGULAR, column, 0, reinterpret_cast<DBCOL*>(&info)) == SUCCEED;
    const int serverType = known ? info.ServerType : 0;
    const int serverLength = known ? info.ServerMaxLength : dbcollen(db, column);
    auto length = [&](int bytesPerChar) {
        if (serverLength <= 0 || serverLength >= 0x7FFF'FFFF || serverLength == 0xFFFF) {
            return tsql::TypeInfo::kMax;
        }
        return serverLength / bytesPerChar;
    };
    tsql::TypeInfo type;
    switch (dbcoltype(db, column)) {
        case SYBINT1:
            type.id = tsql::TypeId::TinyInt;
            break;
        case SYBINT2:
            type.id = tsql::TypeId::SmallInt;
            break;
        case SYBINT4:
            type.id = tsql::TypeId::Int;
            break;
        case SYBINT8:
            type.id = tsql::TypeId::BigInt;
            break;
        case SYBBIT:
        case SYBBITN:
            type.id = tsql::TypeId::Bit;
            break;
        case SYBFLT8:
            type.id = tsql::TypeId::Float;
            break;
        case SYBREAL:
            type.id = tsql::TypeId::Real;
            break;
        case SYBMONEY:
            type.id = tsql::TypeId::Money;
            break;
        case SYBMONEY4:
            type.id = tsql::TypeId::SmallMoney;
            break;
        case SYBNUMERIC:
        case SYBDECIMAL: {
            type.id = tsql::TypeId::Numeric;
            if (DBTYPEINFO* numeric = dbcoltypeinfo(db, column)) {
                type.precision = numeric->precision;
                type.scale = numeric->scale;
            }
            break;
        }
        case SYBDATETIME:
            type.id = tsql::TypeId::DateTime;
            break;
        case SYBDATETIME4:
            type.id = tsql::TypeId::SmallDateTime;
            break;
        case SYBMSDATE:
            type.id = tsql::TypeId::Date;
            break;
        case SYBMSTIME:
        case SYBMSDATETIME2:
        case SYBMSDATETIMEOFFSET: {
            const int dbType = dbcoltype(db, column);
            type.id = dbType == SYBMSTIME          ? tsql::TypeId::Time
                      : dbType == SYBMSDATETIME2 ? tsql::TypeId::DateTime2
                                                 : tsql::TypeId::DateTimeOffset;
            type.precision = known ? tsql::TypeInfo::fractionPrecision(info.Scale) : 7;
            break;
        }
        case kUniqueIdentifier:
            type.id = tsql::TypeId::UniqueIdentifier;
            break;
        case SYBBINARY:
        case SYBVARBINARY:
        case SYBIMAGE:
            type.id = serverType == kBigBinary ? tsql::TypeId::Binary
                      : serverType == kImage   ? tsql::TypeId::Image
                                               : tsql::TypeId::VarBinary;
            type.length = type.id == tsql::TypeId::Image ? 0 : length(1);
            break;
        default:
            switch (serverType) {
                case kNChar:
                    type.id = tsql::TypeId::NChar;
                    type.length = length(2);
                    break;
                case kNText:
                    type.id = tsql::TypeId::NText;
                    break;
                case kBigChar:
                    type.id = tsql::TypeId::Char;
                    type.length = length(1);
                    break;
                case kBigVarChar:
                    type.id = tsql::TypeId::VarChar;
                    type.length = length(1);
                    break;
                case kText:
                    type.id = tsql::TypeId::Text;
                    break;
                case kVariant:
                    type.id = tsql::TypeId::SqlVariant;
                    break;
                default:
                    type.id = tsql::TypeId::NVarChar;
                    type.length = length(2);
                    break;
            }
    }
    return type;
}

std::string twoDigits(int v) {
    char text[8];
    std::snprintf(text, sizeof text, "%02d", v);
    return text;
}

// Date and time values in the text forms the engine keeps them in.
std::string dateText(DBPROCESS* db, int dbType, const BYTE* data, const tsql::TypeInfo& type) {
    DBDATEREC2 d{};
    if (dbanydatecrack(db, &d, dbType, data) == FAIL) {
        throw HostError("Server poslal datum, které nelze přečíst.");
    }
    char date[40];
    std::snprintf(date, sizeof date, "%04d-%02d-%02d", d.dateyear, d.datemonth + 1, d.datedmonth);
    const std::string time = twoDigits(d.datehour) + ":" + twoDigits(d.dateminute) + ":";
    char fraction[40];
    switch (type.id) {
        case tsql::TypeId::Date:
            return date;
        case tsql::TypeId::SmallDateTime:
            return std::string(date) + " " + time + "00.000";
        case tsql::TypeId::DateTime: {
            int ms = std::min(999, static_cast<int>((d.datensecond + 500000) / 1000000));
            std::snprintf(fraction, sizeof fraction, "%02d.%03d", d.datesecond, ms);
            return std::string(date) + " " + time + fraction;
        }
        default:  // TIME and DATETIME2 keep seven fraction digits
            std::snprintf(fraction, sizeof fraction, "%02d.%07d", d.datesecond, d.datensecond / 100);
            return (type.id == tsql::TypeId::Time ? std::string() : std::string(date) + " ") + time +
                   fraction;
    }
}

// A DATETIMEOFFSET in the engine's text form: the UTC instant it travels as, then the offset.
std::string dateTimeOffsetText(DBPROCESS* db, const BYTE* data) {
    DBDATETIMEALL value{};
    std::memcpy(&value, data, sizeof value);
    const int offset = value.offset;
    value.offset = 0;  // read as a DATETIME2: the instant itself
    value.has_offset = 0;
    std::string instant =
        dateText(db, SYBMSDATETIME2, reinterpret_cast<const BYTE*>(&value), {tsql::TypeId::DateTime2});
    const int minutes = offset < 0 ? -offset : offset;
    return instant + " " + (offset < 0 ? "-" : "+") + twoDigits(minutes / 60) + ":" + twoDigits(minutes % 60);
}

DBFLT8 approximateNumber(DBPROCESS* db, int dbType, const BYTE* data, DBINT length) {
    DBFLT8 number = 0;
    if (dbconvert(db, dbType, data, length, SYBFLT8, reinterpret_cast<BYTE*>(&number), sizeof number) < 0) {
        throw HostError("Server poslal číslo, které nelze přečíst.");
    }
    return number;
}

// A NUMERIC/DECIMAL with all its digits: db-lib writes it out as text exactly.
tsql::Decimal exactNumeric(DBPROCESS* db, int dbType, const BYTE* data, DBINT length, const tsql::TypeInfo& type) {
    char text[64] = {};
    if (dbconvert(db, dbType, data, length, SYBCHAR, reinterpret_cast<BYTE*>(text), sizeof text - 1) < 0) {
        throw HostError("Server poslal číslo, které nelze přečíst.");
    }
    auto exact = tsql::decimalFromText(text);
    if (!exact) {
        throw HostError("Server poslal číslo, které nelze přečíst.");
    }
    return tsql::rescaleDecimal(*exact, type.scale).value_or(*exact);
}

// MONEY's units (ten-thousandths). db-lib keeps the eight bytes either as one integer or as its
// high and low halves; its own conversion to a double tells which.
std::int64_t moneyUnits(DBPROCESS* db, int dbType, const BYTE* data, DBINT length) {
    if (dbType == SYBMONEY4) {
        DBMONEY4 small;
        std::memcpy(&small, data, sizeof small);
        return small.mny4;
    }
    DBMONEY halves;
    std::memcpy(&halves, data, sizeof halves);
    auto fromHalves = static_cast<std::int64_t>(static_cast<std::uint64_t>(static_cast<std::uint32_t>(halves.mnyhigh))
                                                    << 32 |
                                                halves.mnylow);
    std::int64_t whole = 0;
    std::memcpy(&whole, data, sizeof whole);
    double approx = approximateNumber(db, dbType, data, length) * 10000.0;
    auto distance = [&](std::int64_t units) { return std::fabs(static_cast<double>(units) - approx); };
    return distance(fromHalves) <= distance(whole) ? fromHalves : whole;
}

tsql::Value readValue(DBPROCESS* db, int column, const tsql::TypeInfo& type) {
    const BYTE* data = dbdata(db, column);
    const DBINT length = dbdatlen(db, column);
    if (data == nullptr) {
        return tsql::Value::null(type);
    }
    const int dbType = dbcoltype(db, column);
    auto as = [&](auto sample) {
        decltype(sample) v;
        std::memcpy(&v, data, sizeof v);
        return v;
    };
    switch (dbType) {
        case SYBINT1:
            return tsql::Value(type, static_cast<std::int64_t>(as(std::uint8_t{})));
        case SYBINT2:
            return tsql::Value(type, static_cast<std::int64_t>(as(std::int16_t{})));
        case SYBINT4:
            return tsql::Value(type, static_cast<std::int64_t>(as(std::int32_t{})));
        case SYBINT8:
            return tsql::Value(type, static_cast<std::int64_t>(as(std::int64_t{})));
        case SYBBIT:
        case SYBBITN:
            return tsql::Value(type, static_cast<std::int64_t>(as(std::uint8_t{}) != 0));
        case SYBFLT8:
            return tsql::Value(type, as(double{}));
        case SYBREAL:
            return tsql::Value(type, static_cast<double>(as(float{})));
        case SYBNUMERIC:
        case SYBDECIMAL:
            return tsql::Value(type, exactNumeric(db, dbType, data, length, type));
        case SYBMONEY:
        case SYBMONEY4:
            return tsql::Value(type, tsql::Decimal{moneyUnits(db, dbType, data, length), 4});
        case SYBDATETIME:
        case SYBDATETIME4:
        case SYBMSDATE:
        case SYBMSTIME:
        case SYBMSDATETIME2:
            return tsql::Value(type, dateText(db, dbType, data, type));
        case SYBMSDATETIMEOFFSET:
            return tsql::Value(type, dateTimeOffsetText(db, data));
        case SYBBINARY:
        case SYBVARBINARY:
        case SYBIMAGE:
            return tsql::Value(type, tsql::Blob(data, data + length));
        case kUniqueIdentifier: {
            char text[40] = {};
            if (dbconvert(db, dbType, data, length, SYBCHAR, reinterpret_cast<BYTE*>(text), sizeof text - 1) <
                0) {
                throw HostError("Server poslal identifikátor, který nelze přečíst.");
            }
            std::string guid(text);
            guid.erase(guid.find_last_not_of(' ') + 1);  // db-lib pads it to the buffer
            return tsql::Value(type, upperCase(guid));
        }
        default:
            return tsql::Value(type,
                               std::string(reinterpret_cast<const char*>(data), static_cast<size_t>(length)));
    }
}

// While a batch runs the server may stay silent for long; keepalive probes after 20 s of silence,
// every 10 s, tell a dead link (a pulled cable, a server machine gone) after five unanswered ones.
void probeWhileWaiting(int socket) {
    int on = 1, idle = 20, interval = 10, count = 5;
    setsockopt(socket, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
    setsockopt(socket, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle);
    setsockopt(socket, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval);
    setsockopt(socket, IPPROTO_TCP, TCP_KEEPCNT, &count, sizeof count);
}

// Between batches the server sends nothing: a link that is readable then was closed by the server
// (a restart, an idle timeout) or is broken, and would fail the next batch for nothing.
bool idleLinkClosed(DBPROCESS* db) {
    pollfd link{dbiordesc(db), POLLIN, 0};
    return ::poll(&link, 1, 0) > 0;
}

std::string lower(std::string_view text) {
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    return result;
}

bool isNameChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '#' || c == '@' || c == '$' ||
           static_cast<unsigned char>(c) >= 0x80;
}

}  // namespace

// Reads "CREATE TABLE [dbo.]#name (...)" and "DROP TABLE [dbo.]#name" in the order they stand.
void TemporaryTables::note(std::string_view batch) {
    const std::string text = lower(batch);
    size_t at = 0;
    for (;;) {
        const size_t create = text.find("create table", at);
        const size_t drop = text.find("drop table", at);
        if (create == std::string::npos && drop == std::string::npos) {
            return;
        }
        const bool creating = create < drop;
        size_t i = (creating ? create : drop) + (creating ? 12 : 10);
        at = i;
        while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) {
            ++i;
        }
        if (text.compare(i, 4, "dbo.") == 0) {
            i += 4;
        }
        if (i >= text.size() || text[i] != '#') {
            continue;
        }
        const size_t nameStart = i;
        while (i < text.size() && isNameChar(text[i])) {
            ++i;
        }
        const std::string name = text.substr(nameStart, i - nameStart);
        std::erase_if(tables_, [&](const auto& table) { return table.first == name; });
        if (!creating) {
            continue;
        }
        while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) {
            ++i;
        }
        if (i >= text.size() || text[i] != '(') {
            continue;
        }
        int depth = 0;
        bool quoted = false;
        size_t end = i;
        for (; end < text.size(); ++end) {
            const char c = text[end];
            if (c == '\'') {
                quoted = !quoted;
            } else if (!quoted && c == '(') {
                ++depth;
            } else if (!quoted && c == ')' && --depth == 0) {
                break;
            }
        }
        if (end >= text.size()) {
            continue;
        }
        tables_.emplace_back(name, std::string(batch.substr(nameStart, end + 1 - nameStart)));
        at = end + 1;
    }
}

std::string TemporaryTables::restoreBatch() const {
    std::string batch;
    for (const auto& [name, definition] : tables_) {
        batch += "IF OBJECT_ID(N'tempdb.." + name + "') IS NULL CREATE TABLE " + definition + "\r";
    }
    return batch;
}

ServerLogin ServerLogin::fromAddress(const std::string& address) {
    ServerLogin login;
    std::string host = address;
    std::string port;
    const size_t colon = address.rfind(':');
    if (colon != std::string::npos) {
        host = address.substr(0, colon);
        port = address.substr(colon + 1);
    }
    if (host.empty() || host.find_first_of(" \t/\\[]") != std::string::npos ||
        host.find(':') != std::string::npos) {
        throw HostError("Neplatná adresa serveru '" + address + "'; zadejte POČÍTAČ nebo POČÍTAČ:PORT.");
    }
    if (colon != std::string::npos) {
        const bool digits =
            !port.empty() && port.size() <= 5 &&
            std::all_of(port.begin(), port.end(), [](unsigned char c) { return std::isdigit(c); });
        const int number = digits ? std::stoi(port) : 0;
        if (number < 1 || number > 65535) {
            throw HostError("Neplatný port serveru '" + port + "'; port je číslo od 1 do 65535.");
        }
        login.port = number;
    }
    login.host = host;
    return login;
}

std::string ServerLogin::describe() const {
    return host + ":" + std::to_string(port) + (database.empty() ? std::string() : "/" + database);
}

TdsConnection::TdsConnection(ServerLogin login) : login_(std::move(login)) {
    initLibrary();
    connect();
}

TdsConnection::~TdsConnection() {
    disconnect();
}

bool TdsConnection::isConnected() const {
    return process_ && !process_->dead();
}

void TdsConnection::connect() {
    disconnect();
    auto process = std::make_unique<Process>();
    LOGINREC* record = dblogin();
    if (record == nullptr) {
        throw HostError("Přihlášení k databázovému serveru nelze připravit (nedostatek paměti).");
    }
    DBSETLUSER(record, login_.user.c_str());
    DBSETLPWD(record, login_.password.c_str());
    DBSETLAPP(record, "Quintor");
    DBSETLHOST(record, localHostName().c_str());
    DBSETLCHARSET(record, "UTF-8");
    DBSETLVERSION(record, DBVERSION_74);
    if (!login_.database.empty()) {
        DBSETLDBNAME(record, login_.database.c_str());
    }
    dbsetlogintime(login_.loginTimeoutSeconds);
    dbsettime(login_.queryTimeoutSeconds);

    const std::string server = login_.host + ":" + std::to_string(login_.port);
    loggingIn = process.get();
    DBPROCESS* db = dbopen(record, server.c_str());
    loggingIn = nullptr;
    dbloginfree(record);
    if (db == nullptr) {
        std::string reason;
        for (const tsql::Message& refusal : process->refusals) {
            reason += (reason.empty() ? "" : "\n") + refusal.text;
        }
        if (reason.empty()) {
            reason = process->libraryError.empty() ? "server neodpovídá" : process->libraryError;
        }
        throw HostError("K databázovému serveru " + login_.describe() + " se nelze přihlásit: " + reason);
    }
    probeWhileWaiting(dbiordesc(db));
    dbsetuserdata(db, reinterpret_cast<BYTE*>(process.get()));
    process->db = db;
    process->refusals.clear();
    process_ = std::move(process);
}

void TdsConnection::disconnect() {
    if (process_ && process_->db != nullptr) {
        dbsetuserdata(process_->db, nullptr);
        dbclose(process_->db);
    }
    process_.reset();
}

void TdsConnection::lost(ConnectionLost::Batch batch) {
    disconnect();
    const std::string where = "Spojení s databázovým serverem " + login_.describe() + " se přerušilo";
    if (batch == ConnectionLost::Batch::NotSent) {
        throw ConnectionLost(where +
                                 "; akce se na server nedostala a nic z ní není uloženo.\r"
                                 "Opakujte ji, terminál se k serveru připojí znovu.",
                             batch);
    }
    throw ConnectionLost(where +
                             " uprostřed akce. Co server nestihl dokončit, vrátil celé zpět;"
                             " napůl zapsané nezůstalo nic.\r"
                             "Terminál se k serveru připojí znovu při další akci.",
                         batch);
}

tsql::BatchResult TdsConnection::execute(std::string_view batch) {
    if (!isConnected() || idleLinkClosed(process_->db)) {
        connect();  // the session broke earlier: this action starts a new one
        const std::string restore = temporaryTables_.restoreBatch();
        if (!restore.empty()) {
            send(restore);
        }
    }
    tsql::BatchResult result = send(batch);
    temporaryTables_.note(batch);
    return result;
}

tsql::BatchResult TdsConnection::send(std::string_view batch) {
    Process& process = *process_;
    tsql::BatchResult result;
    process.out = &result;
    // The messages stop going to this result when the call ends; a lost link has freed the
    // process by then.
    struct Detach {
        std::unique_ptr<Process>& p;
        ~Detach() {
            if (p) {
                p->out = nullptr;
            }
        }
    } detach{process_};

    DBPROCESS* db = process.db;
    const std::string text(batch);
    if (dbcmd(db, text.c_str()) == FAIL || dbsqlsend(db) == FAIL) {
        // A batch the server has not received whole is never run.
        lost(ConnectionLost::Batch::NotSent);
    }
    if (dbsqlok(db) == FAIL && process.dead()) {
        lost(ConnectionLost::Batch::InFlight);
    }
    for (;;) {
        const RETCODE status = dbresults(db);
        if (process.dead()) {
            lost(ConnectionLost::Batch::InFlight);
        }
        if (status == NO_MORE_RESULTS) {
            break;
        }
        if (status == FAIL) {
            continue;  // the statement failed; its error is among the messages
        }
        const int columns = dbnumcols(db);
        if (columns > 0) {
            tsql::ResultSet rows;
            for (int c = 1; c <= columns; ++c) {
                const char* name = dbcolname(db, c);
                rows.columns.push_back({name ? name : "", columnType(db, c)});
            }
            STATUS row;
            while ((row = dbnextrow(db)) != NO_MORE_ROWS) {
                if (row == FAIL) {
                    if (process.dead()) {
                        lost(ConnectionLost::Batch::InFlight);
                    }
                    break;
                }
                if (row != REG_ROW) {
                    continue;  // COMPUTE rows are not part of a result set here
                }
                std::vector<tsql::Value> values;
                values.reserve(static_cast<size_t>(columns));
                for (int c = 1; c <= columns; ++c) {
                    values.push_back(readValue(db, c, rows.columns[static_cast<size_t>(c - 1)].type));
                }
                rows.rows.push_back(std::move(values));
            }
            result.items.emplace_back(std::move(rows));
        }
        if (dbiscount(db)) {
            result.items.emplace_back(tsql::RowCount{DBCOUNT(db)});
        }
    }
    return result;
}

}  // namespace host
