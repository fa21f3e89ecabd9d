#include "core/EmbeddedConnection.h"

namespace host {

EmbeddedConnection::EmbeddedConnection(tsql::Session& session, std::string name)
    : session_(session), name_(std::move(name)) {}

EmbeddedConnection::EmbeddedConnection(std::unique_ptr<tsql::Session> owned, std::string name)
    : owned_(std::move(owned)), session_(*owned_), name_(std::move(name)) {}

std::unique_ptr<EmbeddedConnection> EmbeddedConnection::open(const std::string& path) {
    return std::unique_ptr<EmbeddedConnection>(
        new EmbeddedConnection(std::make_unique<tsql::Session>(path), path));
}

tsql::BatchResult EmbeddedConnection::execute(std::string_view batch) {
    try {
        return session_.execute(batch);
    } catch (const tsql::SqlError& e) {
        throw HostError(e.what());
    }
}

tsql::BatchResult EmbeddedConnection::executeScan(std::string_view batch) {
    try {
        return session_.executeUnmapped(batch);
    } catch (const tsql::SqlError& e) {
        throw HostError(e.what());
    }
}

}  // namespace host
