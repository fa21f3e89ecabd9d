#include "kit/plgVerze.h"

#include <cstdio>

namespace {

std::string dvojiceBezNuly(unsigned value) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "%02X", value & 0xFF);
    std::string text = buffer;
    return text[0] == '0' ? text.substr(1) : text;
}

}  // namespace

std::string plgHlavniCastVerze(int64_t verze) {
    const auto horni = static_cast<uint32_t>(static_cast<uint64_t>(verze) >> 32);
    return dvojiceBezNuly(horni >> 8);
}

std::string plgVerzeText(int64_t verze) {
    const auto u = static_cast<uint64_t>(verze);
    const auto horni = static_cast<uint32_t>(u >> 32);
    const auto dolni = static_cast<uint32_t>(u);
    char skupiny[16];
    std::snprintf(skupiny, sizeof skupiny, "%04X.%04X", dolni >> 16, dolni & 0xFFFF);
    return plgHlavniCastVerze(verze) + "." + dvojiceBezNuly(horni) + "." + skupiny;
}

std::string plgVerze12(int64_t verze) {
    char buffer[24];
    std::snprintf(buffer, sizeof buffer, "%.12llx", static_cast<unsigned long long>(verze));
    return buffer;
}

std::optional<int64_t> plgVerzeZ12(const std::string& text) {
    if (text.empty() || text.size() > 16)
        return std::nullopt;
    uint64_t value = 0;
    for (char c : text) {
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return std::nullopt;
        value = value << 4 | static_cast<uint64_t>(digit);
    }
    return static_cast<int64_t>(value);
}

std::string plgVerzeSQLText(int32_t verze) {
    const auto u = static_cast<uint32_t>(verze);
    return std::to_string(u >> 24) + "." + std::to_string(u >> 16 & 0xFF) + "." + std::to_string(u & 0xFFFF);
}
