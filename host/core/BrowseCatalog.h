#pragma once
// Reads the host's browse registrations and builds the query of a browse window.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/BrowseDefinition.h"

namespace host {

class Connection;

// How a grid shows one column.
struct ColumnDeclaration {
    std::string caption;  // empty: the column's name
    // "value=text" lines: the cell shows the text of the line whose value equals the stored one.
    std::vector<std::pair<std::string, std::string>> conversion;
    bool sum = false;  // the grid shows the column's sum under it
    bool masked = false;  // the display mask "*": a secret (a code), shown as asterisks

    // The text a cell shows for a stored value (the value itself when no line names it).
    std::string display(const std::string& value) const;
};

class BrowseCatalog {
  public:
    static std::optional<BrowseDefinition> find(Connection& connection, int32_t number);
    // Throws HostError "Přehled ... není v Quintoru definován." when there is none.
    static BrowseDefinition require(Connection& connection, int32_t number);
    // The external actions of the browse, in menu order.
    static std::vector<BrowseAction> actions(Connection& connection, int32_t number);
    // Folders of the navigator with their browses, ordered by folder and position.
    static std::vector<NavigatorEntry> navigator(Connection& connection);

    // The grid query: the row ID as its first column ("__RowID"), then the browse's columns and
    // its public extension attributes, then `extraColumns` ("expression AS [name]"), over the rows
    // of the filter (a condition over viewName).
    static std::string gridQuery(Connection& connection, const BrowseDefinition& browse,
                                 const std::string& filter, const std::vector<std::string>& extraColumns = {});
    static constexpr const char* kRowIdColumn = "__RowID";

    // Column captions of the grid by column name (lower case): the registered overview's
    // captions and the captions of the extension attributes.
    static std::map<std::string, std::string> captions(Connection& connection,
                                                       const BrowseDefinition& browse);
    // The key of a column name in captions().

    // What the declarations say of the grid's columns, by column name (lower case): the
    // registered overview's lines and the extension attributes.
    static std::map<std::string, ColumnDeclaration> columnDeclarations(Connection& connection,
                                                                       const BrowseDefinition& browse);
    // The key of a column name in columnDeclarations().
    static std::string captionKey(std::string columnName);
};

}  // namespace host
