#pragma once
// One browse as the host knows it: a host browse of TabHostPrehledy or a plug-in browse of
// TabObecnyPrehled (number 100000 + Cislo), and the external actions offered on it.

#include <cstdint>
#include <string>
#include <vector>

namespace host {

struct BrowseAction {
    int32_t id = 0;  // TabExtKom.ID: the action number the plug-in is called with
    std::string systemName;
    std::string caption;
    std::string submenu;
    int32_t hotKey = 0;  // virtual key code, 0 = none
    std::string pluginSystemName;
};

struct BrowseDefinition {
    static constexpr int32_t kPluginBrowseBase = 100000;

    int32_t number = 0;
    std::string caption;
    std::string viewName;  // the name filters address the rows by
    std::string source;    // FROM clause
    std::string columns;   // select list
    std::string keyColumn = "ID";
    std::string orderBy;
    std::string pluginSystemName;  // the plug-in that registered the browse; empty for the host's own

    bool isPluginBrowse() const { return number >= kPluginBrowseBase; }
};

struct NavigatorEntry {
    std::string folder;
    int32_t browseNumber = 0;
    std::string caption;
};

}  // namespace host
