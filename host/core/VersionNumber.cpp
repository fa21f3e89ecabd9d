#include "core/VersionNumber.h"

#include <cstdio>
#include <sstream>
#include <vector>

#include "core/HostError.h"

namespace host {
namespace {

std::vector<std::string> splitAtPoints(const std::string& text) {
    std::vector<std::string> parts;
    std::stringstream stream(text);
    std::string part;
    while (std::getline(stream, part, '.')) {
        parts.push_back(part);
    }
    return parts;
}

uint32_t parseNumber(const std::string& part, int base, uint32_t limit, const std::string& whole) {
    if (part.empty() || part.size() > 8) {
        throw HostError("Neplatné číslo verze: " + whole);
    }
    size_t used = 0;
    unsigned long value = 0;
    try {
        value = std::stoul(part, &used, base);
    } catch (const std::exception&) {
        throw HostError("Neplatné číslo verze: " + whole);
    }
    if (used != part.size() || value > limit) {
        throw HostError("Neplatné číslo verze: " + whole);
    }
    return static_cast<uint32_t>(value);
}

}  // namespace

int64_t VersionNumber::parseHostVersion(const std::string& text) {
    std::vector<std::string> parts = splitAtPoints(text);
    if (parts.size() != 4 || parts[2].size() > 4 || parts[3].size() > 4) {
        throw HostError("Neplatné číslo verze: " + text);
    }
    uint32_t major = parseNumber(parts[0], 10, 0xFFFFFF, text);
    uint32_t minor = parseNumber(parts[1], 10, 0xFF, text);
    uint32_t high = parseNumber(parts[2], 16, 0xFFFF, text);
    uint32_t low = parseNumber(parts[3], 16, 0xFFFF, text);
    uint64_t top = (static_cast<uint64_t>(major) << 8) | minor;
    return static_cast<int64_t>((top << 32) | (static_cast<uint64_t>(high) << 16) | low);
}

std::string VersionNumber::formatHostVersion(int64_t version) {
    uint64_t v = static_cast<uint64_t>(version);
    uint32_t top = static_cast<uint32_t>(v >> 32);
    char text[64];
    std::snprintf(text, sizeof text, "%u.%u.%04X.%04X", top >> 8, top & 0xFF,
                  static_cast<unsigned>((v >> 16) & 0xFFFF), static_cast<unsigned>(v & 0xFFFF));
    return text;
}

int32_t VersionNumber::parseSqlServerVersion(const std::string& text) {
    std::vector<std::string> parts = splitAtPoints(text);
    if (parts.size() < 1 || parts.size() > 3) {
        throw HostError("Neplatné číslo verze SQL Serveru: " + text);
    }
    uint32_t major = parseNumber(parts[0], 10, 0x7F, text);
    uint32_t minor = parts.size() > 1 ? parseNumber(parts[1], 10, 0xFF, text) : 0;
    uint32_t build = parts.size() > 2 ? parseNumber(parts[2], 10, 0xFFFF, text) : 0;
    return static_cast<int32_t>((major << 24) | (minor << 16) | build);
}

}  // namespace host
