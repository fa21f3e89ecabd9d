#include "core/BrowseCatalog.h"

#include <cctype>
#include <sstream>

#include "core/HostError.h"
#include "core/SqlBatch.h"
#include "core/SqlText.h"
#include "tsql/tsql.h"

namespace host {
namespace {

std::string textOf(const tsql::Value& value) {
    if (value.isNull()) {
        return {};
    }
    if (value.isText()) {
        return value.asText();
    }
    if (value.isInteger()) {
        return std::to_string(value.asInteger());
    }
    return tsql::renderValue(value);
}

int32_t intOf(const tsql::Value& value) {
    if (value.isInteger()) {
        return static_cast<int32_t>(value.asInteger());
    }
    if (value.isDouble()) {
        return static_cast<int32_t>(value.asDouble());
    }
    return 0;
}

std::string trimmed(const std::string& text) {
    size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// "Kod\rNazev" (one name per line) as "view.[Kod], view.[Nazev]"; "*" or empty as "view.*".
std::string selectList(const std::string& lines, const std::string& view) {
    std::vector<std::string> names;
    std::string line;
    std::stringstream stream(lines);
    while (std::getline(stream, line, '\r')) {
        line = trimmed(line);
        if (!line.empty()) {
            names.push_back(line);
        }
    }
    if (names.empty() || (names.size() == 1 && names[0] == "*")) {
        return SqlText::identifier(view) + ".*";
    }
    std::string list;
    for (const std::string& name : names) {
        list += (list.empty() ? "" : ", ") + SqlText::identifier(view) + "." + SqlText::identifier(name);
    }
    return list;
}

// "Kod\rNazev DESC" as "Kod, Nazev DESC".
std::string orderList(const std::string& lines) {
    std::string list;
    std::string line;
    std::stringstream stream(lines);
    while (std::getline(stream, line, '\r')) {
        line = trimmed(line);
        if (!line.empty()) {
            list += (list.empty() ? "" : ", ") + line;
        }
    }
    return list;
}

std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::string part;
    std::stringstream stream(text);
    while (std::getline(stream, part, separator)) {
        parts.push_back(part);
    }
    return parts;
}

// "value=text" lines separated by the separator; a line without "=" names a value without text.
std::vector<std::pair<std::string, std::string>> conversionLines(const std::string& text, char separator) {
    std::vector<std::pair<std::string, std::string>> lines;
    for (const std::string& line : split(text, separator)) {
        if (line.empty()) {
            continue;
        }
        size_t equals = line.find('=');
        lines.emplace_back(line.substr(0, equals), equals == std::string::npos ? "" : line.substr(equals + 1));
    }
    return lines;
}

// Definition lines "SysName<1>UserName<1>..." separated by carriage returns (field 5 is the display
// mask; "*" hides the value); the installer of
// the plug-in kit adds the conversion (its lines separated by U+0002) as field 10 and the sum
// flag as field 11.
void addOverviewColumns(const std::string& definition, std::map<std::string, ColumnDeclaration>& columns) {
    for (const std::string& line : split(definition, '\r')) {
        std::vector<std::string> fields = split(line, '\x01');
        if (fields.size() < 2 || trimmed(fields[0]).empty()) {
            continue;
        }
        ColumnDeclaration column;
        if (!trimmed(fields[1]).empty()) {
            column.caption = fields[1];
        }
        if (fields.size() > 9) {
            column.conversion = conversionLines(fields[9], '\x02');
        }
        column.sum = fields.size() > 10 && trimmed(fields[10]) == "1";
        column.masked = fields.size() > 4 && trimmed(fields[4]) == "*";
        columns[BrowseCatalog::captionKey(trimmed(fields[0]))] = std::move(column);
    }
}

std::optional<BrowseDefinition> hostBrowse(Connection& connection, int32_t number) {
    tsql::ResultSet rows = SqlBatch::query(
        connection, "SELECT Nazev, JmenoView, Zdroj, Sloupce, Klic, Razeni FROM TabHostPrehledy WHERE Cislo=" +
                     std::to_string(number));
    if (rows.rows.empty()) {
        return std::nullopt;
    }
    const auto& row = rows.rows.front();
    BrowseDefinition browse;
    browse.number = number;
    browse.caption = textOf(row[0]);
    browse.viewName = textOf(row[1]);
    browse.source = textOf(row[2]);
    std::string columns = trimmed(textOf(row[3]));
    browse.columns =
        columns.empty() || columns == "*" ? SqlText::identifier(browse.viewName) + ".*" : columns;
    browse.keyColumn = textOf(row[4]);
    browse.orderBy = textOf(row[5]);
    return browse;
}

std::optional<BrowseDefinition> pluginBrowse(Connection& connection, int32_t number) {
    tsql::ResultSet rows = SqlBatch::query(
        connection,
        "SELECT Nazev, NazevSys, DefSelect, DefOrderBy, NazevSysPluginu FROM TabObecnyPrehled WHERE Cislo=" +
            std::to_string(number - BrowseDefinition::kPluginBrowseBase));
    if (rows.rows.empty()) {
        return std::nullopt;
    }
    const auto& row = rows.rows.front();
    BrowseDefinition browse;
    browse.number = number;
    browse.viewName = textOf(row[1]);
    std::string caption = trimmed(textOf(row[0]));
    browse.caption = caption.empty() || caption == "*" ? browse.viewName : caption;
    browse.source = SqlText::identifier(browse.viewName);
    browse.columns = selectList(textOf(row[2]), browse.viewName);
    browse.orderBy = orderList(textOf(row[3]));
    browse.pluginSystemName = textOf(row[4]);
    return browse;
}

}  // namespace

std::optional<BrowseDefinition> BrowseCatalog::find(Connection& connection, int32_t number) {
    return number >= BrowseDefinition::kPluginBrowseBase ? pluginBrowse(connection, number)
                                                         : hostBrowse(connection, number);
}

BrowseDefinition BrowseCatalog::require(Connection& connection, int32_t number) {
    std::optional<BrowseDefinition> browse = find(connection, number);
    if (!browse) {
        throw HostError("Přehled číslo " + std::to_string(number) + " není v Quintoru definován.");
    }
    return *browse;
}

std::vector<BrowseAction> BrowseCatalog::actions(Connection& connection, int32_t number) {
    tsql::ResultSet rows = SqlBatch::query(connection,
                                           "SELECT ID, NazevSys, Nazev, NazevPodmenu, HotKey, "
                                           "NazevSysPluginu FROM TabExtKom WHERE CisloPrehledu=" +
                                               std::to_string(number) + " ORDER BY NazevPodmenu, Poradi, ID");
    std::vector<BrowseAction> actions;
    for (const auto& row : rows.rows) {
        BrowseAction action;
        action.id = intOf(row[0]);
        action.systemName = textOf(row[1]);
        action.caption = textOf(row[2]).empty() ? action.systemName : textOf(row[2]);
        action.submenu = textOf(row[3]);
        action.hotKey = intOf(row[4]);
        action.pluginSystemName = textOf(row[5]);
        actions.push_back(std::move(action));
    }
    return actions;
}

std::vector<NavigatorEntry> BrowseCatalog::navigator(Connection& connection) {
    tsql::ResultSet rows = SqlBatch::query(
        connection,
        "SELECT N.Folder, N.Cislo, N.Nazev FROM (\r"
        "  SELECT Folder=S.Nazev, Cislo=S.CisloPrehledu, Nazev=ISNULL(NULLIF(O.Nazev, N'*'), O.NazevSys), "
        "Poradi=S.Poradi\r"
        "  FROM TabSoudky S INNER JOIN TabObecnyPrehled O ON O.Cislo + 100000 = S.CisloPrehledu\r"
        "  UNION ALL\r"
        "  SELECT H.Soudek, H.Cislo, H.Nazev, H.Cislo FROM TabHostPrehledy H WHERE H.Soudek IS NOT NULL\r"
        ") N ORDER BY N.Folder, N.Poradi, N.Cislo");
    std::vector<NavigatorEntry> entries;
    for (const auto& row : rows.rows) {
        entries.push_back({textOf(row[0]), intOf(row[1]), textOf(row[2])});
    }
    return entries;
}

std::string BrowseCatalog::captionKey(std::string columnName) {
    for (char& c : columnName) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return columnName;
}

std::string ColumnDeclaration::display(const std::string& value) const {
    for (const auto& [stored, text] : conversion) {
        if (stored == value) {
            return text;
        }
    }
    return value;
}

std::map<std::string, ColumnDeclaration> BrowseCatalog::columnDeclarations(Connection& connection,
                                                                           const BrowseDefinition& browse) {
    std::map<std::string, ColumnDeclaration> columns;
    tsql::ResultSet overview = SqlBatch::query(
        connection, "SELECT DefAttrs FROM TabObecnyPrehled WHERE NazevSys=" + SqlText::literal(browse.viewName));
    if (!overview.rows.empty()) {
        addOverviewColumns(textOf(overview.rows.front()[0]), columns);
    }
    tsql::ResultSet attributes = SqlBatch::query(
        connection, "SELECT NazevAtrSys, NazevAtrVer, Konverze, Sumovat FROM TabUzivAtr WHERE NazevTabulkySys=" +
                     SqlText::literal(browse.viewName));
    for (const auto& row : attributes.rows) {
        ColumnDeclaration& column = columns[BrowseCatalog::captionKey(textOf(row[0]))];
        if (!trimmed(textOf(row[1])).empty()) {
            column.caption = textOf(row[1]);
        }
        if (!trimmed(textOf(row[2])).empty()) {
            column.conversion = conversionLines(textOf(row[2]), '\r');
        }
        column.sum = intOf(row[3]) != 0;
    }
    return columns;
}

std::string BrowseCatalog::gridQuery(Connection& connection, const BrowseDefinition& browse,
                                     const std::string& filter, const std::vector<std::string>& extraColumns) {
    const std::string view = SqlText::identifier(browse.viewName);
    std::string columns = browse.columns;
    tsql::ResultSet attributes = SqlBatch::query(
        connection, "SELECT NazevAtrSys, Externi, ExtEd_Atr FROM TabUzivAtr WHERE NazevTabulkySys=" +
                     SqlText::literal(browse.viewName) +
                     " AND Viditelnost IN (N'A', N'V') ORDER BY Poradi, ID");
    const std::string extension = SqlText::identifier(browse.viewName + "_EXT");
    for (const auto& row : attributes.rows) {
        std::string name = textOf(row[0]);
        if (intOf(row[1]) != 0) {
            if (!SqlText::isBlank(textOf(row[2]))) {
                columns += ", (" + textOf(row[2]) + ") AS " + SqlText::identifier(name);
            }
            continue;
        }
        // A subquery rather than a join, so that the caller's filter may name the browse's columns
        // without their table.
        columns += ", (SELECT E." + SqlText::identifier(name) + " FROM " + extension +
                   " E WHERE E.ID=" + view + "." + SqlText::identifier(browse.keyColumn) + ") AS " +
                   SqlText::identifier(name);
    }
    for (const std::string& extra : extraColumns) {
        columns += ", " + extra;
    }
    std::string sql = "SELECT " + view + "." + SqlText::identifier(browse.keyColumn) + " AS " +
                      SqlText::identifier(kRowIdColumn) + ", " + columns + "\rFROM " + browse.source;
    if (!SqlText::isBlank(filter)) {
        sql += "\rWHERE (" + filter + ")";
    }
    if (!SqlText::isBlank(browse.orderBy)) {
        sql += "\rORDER BY " + browse.orderBy;
    }
    return sql;
}

}  // namespace host
