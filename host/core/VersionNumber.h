#pragma once
// The host's version numbers in their text forms.
//
// A host version is 64-bit: the high 32 bits hold (major shl 8) or minor, the low 32 bits eight
// hexadecimal digits shown as two groups of four ("3.0.2021.0100"). A SQL Server version is
// 32-bit: major in the top byte, minor in the next, build in the low 16 bits ("15.0.2000").

#include <cstdint>
#include <string>

namespace host {

class VersionNumber {
  public:
    // Throws HostError on text that is not a version.
    static int64_t parseHostVersion(const std::string& text);
    static std::string formatHostVersion(int64_t version);
    static int32_t parseSqlServerVersion(const std::string& text);
};

}  // namespace host
