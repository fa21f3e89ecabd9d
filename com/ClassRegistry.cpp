#include "ClassRegistry.h"

#include <unistd.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "ComError.h"

namespace com {
namespace {

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

std::optional<ClassEntry> parseLine(const std::string& line) {
    if (line.empty() || line[0] == '#')
        return std::nullopt;
    const auto tab1 = line.find('\t');
    const auto tab2 = tab1 == std::string::npos ? std::string::npos : line.find('\t', tab1 + 1);
    if (tab2 == std::string::npos)
        return std::nullopt;
    auto clsid = tryParseGuid(line.substr(0, tab1));
    if (!clsid)
        return std::nullopt;
    std::string path = line.substr(tab2 + 1);
    if (!path.empty() && path.back() == '\r')
        path.pop_back();
    return ClassEntry{*clsid, line.substr(tab1 + 1, tab2 - tab1 - 1), path};
}

}  // namespace

std::string ClassRegistry::defaultPath() {
    if (const char* file = std::getenv(kPathVariable); file && *file)
        return file;
    std::string base;
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config)
        base = config;
    else if (const char* home = std::getenv("HOME"); home && *home)
        base = std::string(home) + "/.config";
    else
        base = ".";
    return base + "/quintor/classes.reg";
}

ClassRegistry::ClassRegistry(std::string path) : path_(std::move(path)) {}

std::vector<ClassEntry> ClassRegistry::entries() const {
    std::vector<ClassEntry> result;
    std::ifstream in(path_);
    std::string line;
    while (std::getline(in, line))
        if (auto entry = parseLine(line))
            result.push_back(std::move(*entry));
    return result;
}

std::optional<ClassEntry> ClassRegistry::findByClsid(const CLSID& clsid) const {
    for (auto& entry : entries())
        if (entry.clsid == clsid)
            return entry;
    return std::nullopt;
}

std::optional<ClassEntry> ClassRegistry::findByProgId(std::string_view progId) const {
    for (auto& entry : entries())
        if (equalsIgnoringCase(entry.progId, progId))
            return entry;
    return std::nullopt;
}

void ClassRegistry::add(const ClassEntry& entry) const {
    if (entry.progId.find_first_of("\t\r\n") != std::string::npos ||
        entry.libraryPath.find_first_of("\t\r\n") != std::string::npos)
        throw ComError("Třídu " + entry.progId +
                           " nelze zapsat do registru tříd: název nebo cesta obsahuje "
                           "tabulátor nebo konec řádku.",
                       SELFREG_E_CLASS);
    auto all = entries();
    std::erase_if(all, [&](const ClassEntry& e) { return e.clsid == entry.clsid; });
    all.push_back(entry);
    write(all);
}

bool ClassRegistry::remove(const CLSID& clsid) const {
    auto all = entries();
    const auto removed = std::erase_if(all, [&](const ClassEntry& e) { return e.clsid == clsid; });
    if (removed)
        write(all);
    return removed != 0;
}

// Written to a temporary file and renamed, so that a reader never sees half a file.
void ClassRegistry::write(const std::vector<ClassEntry>& all) const {
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path target(path_);
    if (target.has_parent_path())
        fs::create_directories(target.parent_path(), error);
    const std::string temporary = path_ + ".tmp" + std::to_string(::getpid());
    {
        std::ofstream out(temporary, std::ios::trunc);
        out << "# Quintor class registry: {CLSID}<TAB>ProgID<TAB>library\n";
        for (const auto& entry : all)
            out << formatGuid(entry.clsid) << '\t' << entry.progId << '\t' << entry.libraryPath << '\n';
        out.close();
        if (!out)
            throw ComError("Registr tříd " + path_ + " nelze zapsat.", SELFREG_E_CLASS);
    }
    fs::rename(temporary, target, error);
    if (error) {
        fs::remove(temporary, error);
        throw ComError("Registr tříd " + path_ + " nelze zapsat.", SELFREG_E_CLASS);
    }
}

}  // namespace com
