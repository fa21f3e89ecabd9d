#include "exec/SessionImpl.h"

namespace tsql {

Session::Session(const std::string& path, SessionOptions options)
    : impl_(std::make_unique<SessionImpl>(path, std::move(options))) {}

Session::~Session() = default;

BatchResult Session::execute(std::string_view batch) {
    return impl_->execute(batch);
}

BatchResult Session::execute(std::string_view batch, std::vector<Parameter>& parameters) {
    return impl_->execute(batch, &parameters);
}

BatchResult Session::executeUnmapped(std::string_view batch) {
    return impl_->executeUnmapped(batch);
}

int Session::transactionCount() const {
    return impl_->tranCount;
}

bool Session::lastTransactionRolledBack() const {
    return impl_->lastTransactionRolledBack;
}

BatchResult Session::executeOrThrow(std::string_view batch) {
    BatchResult r = impl_->execute(batch);
    if (const Message* e = r.firstError()) {
        throw SqlError(*e);
    }
    return r;
}

void Session::cancel() {
    impl_->cancel();
}

void Session::setClock(std::shared_ptr<const Clock> clock) {
    impl_->setClock(clock ? std::move(clock) : std::make_shared<SystemClock>());
}

void Session::setLoginName(std::string name) {
    impl_->setLoginName(std::move(name));
}

const std::vector<std::string>& Session::lastTranslation() const {
    return impl_->lastTranslation();
}

std::chrono::system_clock::time_point SystemClock::now() const {
    return std::chrono::system_clock::now();
}

std::vector<const ResultSet*> BatchResult::resultSets() const {
    std::vector<const ResultSet*> r;
    for (const auto& item : items) {
        if (const auto* rs = std::get_if<ResultSet>(&item)) {
            r.push_back(rs);
        }
    }
    return r;
}

std::vector<const Message*> BatchResult::messages() const {
    std::vector<const Message*> r;
    for (const auto& item : items) {
        if (const auto* m = std::get_if<Message>(&item)) {
            r.push_back(m);
        }
    }
    return r;
}

const Message* BatchResult::firstError() const {
    for (const auto& item : items) {
        if (const auto* m = std::get_if<Message>(&item); m && m->isError()) {
            return m;
        }
    }
    return nullptr;
}

}  // namespace tsql
