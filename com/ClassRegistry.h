#pragma once
// The class registry: which library serves which COM class. On Linux it is a text file, one class
// per line: "{CLSID}<TAB>ProgID<TAB>library path"; lines starting with '#' are comments.
//
// Location: the file named by the environment variable QUINTOR_CLASS_REGISTRY, otherwise
// $XDG_CONFIG_HOME/quintor/classes.reg (by default ~/.config/quintor/classes.reg).
// Plug-ins write their class with DllRegisterServer, the host reads it to find a plug-in library.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ComApi.h"
#include "Guid.h"

namespace com {

struct ClassEntry {
    CLSID clsid{};
    std::string progId;
    std::string libraryPath;
};

class COM_API ClassRegistry {
  public:
    static constexpr const char* kPathVariable = "QUINTOR_CLASS_REGISTRY";
    static std::string defaultPath();

    explicit ClassRegistry(std::string path = defaultPath());
    const std::string& path() const { return path_; }

    /// Every entry of the file; no file means no entries. Malformed lines are skipped.
    std::vector<ClassEntry> entries() const;
    std::optional<ClassEntry> findByClsid(const CLSID& clsid) const;
    /// ProgIDs compare case-insensitively, as on the platform.
    std::optional<ClassEntry> findByProgId(std::string_view progId) const;
    /// Adds the entry, replacing one with the same class ID. Throws ComError when the file cannot
    /// be written.
    void add(const ClassEntry& entry) const;
    /// Removes the class; false when it was not registered.
    bool remove(const CLSID& clsid) const;

  private:
    void write(const std::vector<ClassEntry>& entries) const;
    std::string path_;
};

}  // namespace com
