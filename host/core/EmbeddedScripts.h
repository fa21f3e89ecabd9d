#pragma once
// The host database scripts (host/sql/schema and host/sql/demo), embedded at build time.

#include <vector>

namespace host {

struct EmbeddedScript {
    const char* name;  // file name, e.g. "10_zamestnanci.sql"
    const char* text;
};

class EmbeddedScripts {
  public:
    // In file-name order.
    static const std::vector<EmbeddedScript>& schema();
    static const std::vector<EmbeddedScript>& demo();
};

}  // namespace host
