#include "core/ReportCatalog.h"

#include <strings.h>

#include "core/HostError.h"
#include "core/SqlBatch.h"
#include "core/SqlText.h"
#include "core/ValueConversion.h"
#include "tsql/tsql.h"

namespace host {
namespace {

const tsql::ResultSet* firstSet(const tsql::BatchResult& result) {
    std::vector<const tsql::ResultSet*> sets = result.resultSets();
    return sets.empty() ? nullptr : sets.front();
}

// What a printed report shows: decimal commas, dates as day.month.year and the time when there
// is one.
std::string cellText(const tsql::ResultSet& set, size_t row, size_t column) {
    com::Variant value = ValueConversion::toVariant(set.rows[row][column], set.columns[column].type);
    std::string text = ValueConversion::exactNumberText(set.rows[row][column]).value_or(value.toString());
    if (value.type() == VT_R8) {
        for (char& c : text) {
            if (c == '.') {
                c = ',';
            }
        }
    }
    return text;
}

int columnIndex(const tsql::ResultSet& set, const std::string& name) {
    for (size_t c = 0; c < set.columns.size(); ++c) {
        if (strcasecmp(set.columns[c].name.c_str(), name.c_str()) == 0) {
            return static_cast<int>(c);
        }
    }
    return -1;
}

}  // namespace

std::string ReportCatalog::withFilter(const std::string& query, const std::string& filter) {
    static const std::string kPlaceholder = "{filtr}";
    std::string condition = "(" + (SqlText::isBlank(filter) ? std::string("1=1") : filter) + ")";
    std::string result = query;
    for (size_t at = result.find(kPlaceholder); at != std::string::npos;
         at = result.find(kPlaceholder, at + condition.size())) {
        result.replace(at, kPlaceholder.size(), condition);
    }
    return result;
}

std::string ReportCatalog::withExtensionColumns(Connection& connection, const std::string& query) {
    static const std::string kOpen = "{ext:";
    std::string result = query;
    for (size_t at = result.find(kOpen); at != std::string::npos; at = result.find(kOpen, at)) {
        const size_t end = result.find('}', at);
        if (end == std::string::npos) {
            throw HostError("Tisková sestava má neukončený odkaz na sloupec rozšíření: " + result.substr(at));
        }
        // Table.Column:key
        const std::string reference = result.substr(at + kOpen.size(), end - at - kOpen.size());
        const size_t dot = reference.find('.');
        const size_t colon = reference.find(':');
        if (dot == std::string::npos || colon == std::string::npos || colon < dot) {
            throw HostError("Odkaz " + reference + " tiskové sestavy nemá tvar Tabulka.Sloupec:klíč.");
        }
        const std::string extension = reference.substr(0, dot) + "_EXT";
        const std::string column = reference.substr(dot + 1, colon - dot - 1);
        const std::string key = reference.substr(colon + 1);
        tsql::BatchResult present = SqlBatch::run(
            connection, "SELECT COL_LENGTH(" + SqlText::literal(extension) + ", " + SqlText::literal(column) + ")");
        const tsql::ResultSet* set = firstSet(present);
        const bool exists = set != nullptr && !set->rows.empty() && !set->rows.front()[0].isNull();
        const std::string replacement = exists ? "(SELECT X." + SqlText::identifier(column) + " FROM " + SqlText::identifier(extension) +
                                                     " X WHERE X.ID=" + key + ")"
                                               : std::string("NULL");
        result.replace(at, end + 1 - at, replacement);
        at += replacement.size();
    }
    return result;
}

ReportDocument ReportCatalog::fill(Connection& connection, int32_t browseNumber, int32_t reportId,
                                   const std::string& filter) {
    std::string lookup =
        "SELECT TOP 1 * FROM TabHostSestavy WHERE CisloPrehledu=" +
        std::to_string(browseNumber) +
        (reportId != 0 ? " AND ID=" + std::to_string(reportId) : std::string()) + " ORDER BY ID";
    tsql::BatchResult definition = SqlBatch::run(connection, lookup);
    const tsql::ResultSet* found = firstSet(definition);
    if (!found || found->rows.empty()) {
        throw HostError(reportId != 0 ? "Tisková sestava " + std::to_string(reportId) + " pro přehled " +
                                            std::to_string(browseNumber) + " není definována."
                                      : "Pro přehled " + std::to_string(browseNumber) +
                                            " není definována žádná tisková sestava.");
    }
    // By name: a database made before a column of the definitions existed lacks it.
    const std::vector<tsql::Value>& row = found->rows.front();
    auto field = [&](const char* name) -> const tsql::Value* {
        const int c = columnIndex(*found, name);
        return c < 0 ? nullptr : &row[static_cast<size_t>(c)];
    };
    auto text = [&](const char* name) {
        const tsql::Value* v = field(name);
        return v == nullptr || v->isNull() ? std::string() : v->asText();
    };
    ReportDocument document;
    document.reportId = static_cast<int>(field("ID")->asInteger());
    document.name = text("Nazev");
    document.title = text("Titulek");
    std::string paper = text("Papir");
    paper.erase(0, paper.find_first_not_of(' '));
    paper.erase(paper.find_last_not_of(' ') + 1);
    document.a5 = strcasecmp(paper.c_str(), "A5") == 0;
    const std::string headerQuery = text("Hlavicka");
    const std::string itemsQuery = text("Polozky");

    tsql::BatchResult header =
        SqlBatch::run(connection, withExtensionColumns(connection, withFilter(headerQuery, filter)));
    const tsql::ResultSet* headerSet = firstSet(header);
    if (!headerSet || headerSet->rows.empty()) {
        return document;
    }
    for (size_t c = 0; c < headerSet->columns.size(); ++c) {
        document.header.emplace_back(headerSet->columns[c].name, cellText(*headerSet, 0, c));
    }
    if (SqlText::isBlank(itemsQuery)) {
        return document;
    }
    tsql::BatchResult items =
        SqlBatch::run(connection, withExtensionColumns(connection, withFilter(itemsQuery, filter)));
    if (const tsql::ResultSet* itemSet = firstSet(items)) {
        for (const tsql::Column& column : itemSet->columns) {
            document.columns.push_back(column.name);
        }
        for (size_t r = 0; r < itemSet->rows.size(); ++r) {
            std::vector<std::string> cells;
            for (size_t c = 0; c < itemSet->columns.size(); ++c) {
                cells.push_back(cellText(*itemSet, r, c));
            }
            document.rows.push_back(std::move(cells));
        }
    }
    return document;
}

}  // namespace host
