#pragma once
// A host on a fresh database file with the host schema (copied from one made per test run, so that
// each test starts from the same state), with its windows.

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <memory>
#include <string>

#include "core/Host.h"
#include "core/HostServices.h"
#include "tsql/tsql.h"
#include "ui/HostWindows.h"

class HostFixture : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Runs a batch and fails the test on an error.
    void exec(const std::string& batch);
    // The error text of a failed call, as the plug-in's wrappers raise it.
    static std::string failureText(HRESULT result);
    // Host services for a call from the given browse and action.
    com::ComPtr<IQuintor> services(host::CallContext context = {});

    QTemporaryDir dir_;
    std::string dbPath_;
    std::unique_ptr<tsql::Session> session_;
    std::unique_ptr<host::Host> host_;
    std::unique_ptr<host::HostWindows> windows_;

  private:
    static const std::string& schemaTemplate();
};
