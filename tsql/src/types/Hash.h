// Digests for HASHBYTES.
#pragma once

#include <string>
#include <string_view>

#include "tsql/value.h"

namespace tsql {

Blob md5(const Blob& data);
Blob sha1(const Blob& data);
Blob sha256(const Blob& data);

// The bytes SQL Server hashes for an NVARCHAR value.
std::string utf8ToUtf16le(std::string_view utf8);
// The reverse (CONVERT(nvarchar, varbinary)); an odd last byte is dropped.
std::string utf16leToUtf8(std::string_view bytes);

}  // namespace tsql
