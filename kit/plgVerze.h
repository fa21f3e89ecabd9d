#pragma once
// Version numbers of the host and of plug-ins: 64 bits, the high 32 bits hold (major shl 8) or
// minor, the low 32 bits eight hexadecimal digits shown as two groups of four. SQL Server versions:
// 32 bits, major in the top byte, minor in the next, build in the low 16 bits.

#include <cstdint>
#include <optional>
#include <string>

/// "1.0.2005.0310" for 0x0000010020050310 (a leading zero of major and minor is dropped).
std::string plgVerzeText(int64_t verze);
/// Twelve hexadecimal digits, the form stored in the host's plug-in register: "010020050310".
std::string plgVerze12(int64_t verze);
/// The twelve-digit form read back; nothing when the text is not such a number.
std::optional<int64_t> plgVerzeZ12(const std::string& text);
/// The major part of a version in its text form ("3" for 3.0.2017.0300).
std::string plgHlavniCastVerze(int64_t verze);
/// "10.0.2531" for 0x0A0009E3.
std::string plgVerzeSQLText(int32_t verze);
