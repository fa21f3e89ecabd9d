// The proof scenario (clients/scenario.sql and the checks of each client's script) through
// drivers nobody here wrote, against a tsqld with a users file and a certificate.
#include <gtest/gtest.h>

#include "ServerTestKit.h"

namespace tsqld::test {

namespace {

void expectProofPassed(const ProcessResult& r, const TsqldServer& server) {
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err << "\nserver log:\n" << server.log();
    EXPECT_NE(r.out.find("\nOK\n"), std::string::npos) << r.out << r.err;
}

}  // namespace

TEST(ClientProof, Pymssql) {
    TsqldServer server(ProofCredentials::get().serverOptions());
    // Debian's pymssql belongs to the system Python, whatever python3 comes first on the PATH.
    ProcessResult r = runProcess({"/usr/bin/python3", std::string(CLIENTS_DIR) + "/pymssql_proof.py",
                                  std::to_string(server.port()), ProofCredentials::kUser, ProofCredentials::kPassword, server.dir().string()});
    expectProofPassed(r, server);
    EXPECT_NE(server.log().find("Login failed for user 'proof'. Reason: Password did not match"), std::string::npos)
        << server.log();
}

TEST(ClientProof, Tedious) {
    std::filesystem::path tedious = std::filesystem::path(CLIENTS_DIR) / "node" / "node_modules" / "tedious";
    if (!std::filesystem::exists(tedious)) {
        // .ci/run installs the pinned driver (npm ci in tests/server/clients/node) before the tests.
        if (std::getenv("CI")) {
            FAIL() << "tedious is not installed in " << tedious.parent_path();
        }
        GTEST_SKIP() << "tedious is not installed: run npm ci in " << tedious.parent_path().parent_path();
    }
    TsqldServer server(ProofCredentials::get().serverOptions());
    ProcessResult r = runProcess({"node", std::string(CLIENTS_DIR) + "/tedious_proof.js",
                                  std::to_string(server.port()), ProofCredentials::kUser, ProofCredentials::kPassword});
    expectProofPassed(r, server);
}

}  // namespace tsqld::test
