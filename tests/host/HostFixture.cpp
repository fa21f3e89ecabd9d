#include "HostFixture.h"

#include <cstdlib>
#include <filesystem>

#include "com/ErrorInfo.h"
#include "core/HostDatabase.h"
#include "core/SqlBatch.h"

const std::string& HostFixture::schemaTemplate() {
    static QTemporaryDir templateDir;
    static std::string path = [] {
        std::string file = templateDir.filePath(QStringLiteral("schema.db")).toStdString();
        tsql::Session session(file);
        host::HostDatabase::createSchema(session);
        return file;
    }();
    return path;
}

void HostFixture::SetUp() {
    ASSERT_TRUE(dir_.isValid());
    dbPath_ = dir_.filePath(QStringLiteral("host.db")).toStdString();
    std::filesystem::copy_file(schemaTemplate(), dbPath_);
    session_ = std::make_unique<tsql::Session>(dbPath_);
    host::HostSettings settings;
    settings.reportDirectory = dir_.filePath(QStringLiteral("sestavy")).toStdString();
    // The plug-ins register into the registry named by the environment, as the host reads it.
    setenv(com::ClassRegistry::kPathVariable,
           dir_.filePath(QStringLiteral("classes.reg")).toUtf8().constData(), 1);
    host_ = std::make_unique<host::Host>(*session_, settings);
    windows_ = std::make_unique<host::HostWindows>(*host_);
}

void HostFixture::TearDown() {
    windows_.reset();
    host_.reset();
    session_.reset();
}

void HostFixture::exec(const std::string& batch) {
    try {
        host::SqlBatch::run(*session_, batch);
    } catch (const std::exception& e) {
        FAIL() << e.what() << "\nin: " << batch;
    }
}

com::ComPtr<IQuintor> HostFixture::services(host::CallContext context) {
    return com::ComPtr<IQuintor>::attach(new host::HostServices(*host_, std::move(context)));
}

std::string HostFixture::failureText(HRESULT result) {
    EXPECT_TRUE(FAILED(result));
    com::BStr text;
    *text.out() = comTakeErrorText();
    return text.str();
}
