#include "Shell.h"

#include <algorithm>
#include <cctype>
#include <iostream>

namespace tsqlshell {
namespace {

bool isBlank(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c); });
}

// tsql::splitBatches decides what a separator line is; a line that splits two batches is one.
bool isBatchSeparator(const std::string& line) {
    return tsql::splitBatches("a\n" + line + "\nb").size() == 2;
}

std::string lowerTrimmed(const std::string& line) {
    std::string t;
    for (unsigned char c : line) {
        if (!std::isspace(c)) {
            t += static_cast<char>(std::tolower(c));
        }
    }
    return t;
}

}  // namespace

void Shell::runScript(const std::string& script) {
    for (const auto& batch : tsql::splitBatches(script)) {
        if (!isBlank(batch.text)) {
            runBatch(batch.text);
        }
    }
}

void Shell::runInteractive(std::istream& in, bool prompt) {
    std::string batch;
    int lineInBatch = 1;
    std::string line;
    while (true) {
        if (prompt) {
            std::cout << lineInBatch << "> " << std::flush;
        }
        if (!std::getline(in, line)) {
            break;
        }
        std::string word = lowerTrimmed(line);
        if (word == "exit" || word == "quit") {
            break;
        }
        if (isBatchSeparator(line)) {
            if (!isBlank(batch)) {
                runBatch(batch);
            }
            batch.clear();
            lineInBatch = 1;
            continue;
        }
        batch += line + "\n";
        ++lineInBatch;
    }
    if (!isBlank(batch)) {
        runBatch(batch);
    }
}

void Shell::runBatch(const std::string& text) {
    try {
        tsql::BatchResult result = session_.execute(text);
        hadError_ = hadError_ || result.hasError();
        printer_.print(result);
    } catch (const std::exception& e) {
        // The engine reports SQL errors in the result; this is a failure of the database file
        // itself (locked, unreadable). Report it and go on with the next batch, as sqlcmd does.
        std::cerr << "tsql: " << e.what() << std::endl;
        hadError_ = true;
    }
}

}  // namespace tsqlshell
