#pragma once
// The embedded engine as the host's connection: one tsql session on a database file.

#include <memory>

#include "core/Connection.h"

namespace host {

class EmbeddedConnection : public Connection {
  public:
    // Uses a session the caller keeps.
    explicit EmbeddedConnection(tsql::Session& session, std::string name = {});
    // Opens (creates when missing) the file and owns its session.
    static std::unique_ptr<EmbeddedConnection> open(const std::string& path);

    tsql::BatchResult execute(std::string_view batch) override;
    tsql::BatchResult executeScan(std::string_view batch) override;
    std::string name() const override { return name_; }

    tsql::Session& session() { return session_; }

  private:
    EmbeddedConnection(std::unique_ptr<tsql::Session> owned, std::string name);

    std::unique_ptr<tsql::Session> owned_;
    tsql::Session& session_;
    std::string name_;
};

}  // namespace host
