// Test main of the screen tests: a QApplication on the offscreen platform around GoogleTest.
#include <QApplication>
#include <QDir>

#include <gtest/gtest.h>

#include <unistd.h>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // ctest runs the tests of one program as parallel processes: each gets its own command socket.
    const QString socket = QDir::temp().filePath(QStringLiteral("taktora-test-%1.sock").arg(::getpid()));
    qputenv("TAKTORA_TERMINAL_SOCKET", socket.toLocal8Bit());
    ::testing::InitGoogleTest(&argc, argv);
    QApplication aplikace(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("Quintor"));
    return RUN_ALL_TESTS();
}
