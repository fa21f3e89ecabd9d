#include <cctype>

#include "tsql/tsql.h"

namespace tsql {

namespace {

bool isGoLine(std::string_view line) {
    std::size_t b = 0;
    while (b < line.size() && std::isspace(static_cast<unsigned char>(line[b]))) {
        ++b;
    }
    std::size_t e = line.size();
    while (e > b && std::isspace(static_cast<unsigned char>(line[e - 1]))) {
        --e;
    }
    std::string_view word = line.substr(b, e - b);
    return word.size() == 2 && (word[0] == 'G' || word[0] == 'g') && (word[1] == 'O' || word[1] == 'o');
}

}  // namespace

std::vector<ScriptBatch> splitBatches(std::string_view script) {
    std::vector<ScriptBatch> batches;
    ScriptBatch current;
    int line = 1;
    std::size_t pos = 0;
    bool empty = true;
    while (pos <= script.size()) {
        std::size_t end = pos;
        while (end < script.size() && script[end] != '\n' && script[end] != '\r') {
            ++end;
        }
        std::string_view text = script.substr(pos, end - pos);
        std::size_t next = end;
        if (next < script.size()) {
            next += (script[next] == '\r' && next + 1 < script.size() && script[next + 1] == '\n') ? 2 : 1;
        }
        if (isGoLine(text)) {
            if (!empty) {
                batches.push_back(std::move(current));
            }
            current = ScriptBatch{};
            current.firstLine = line + 1;
            empty = true;
        } else {
            if (empty) {
                bool blank = true;
                for (char c : text) {
                    blank = blank && std::isspace(static_cast<unsigned char>(c));
                }
                if (blank && current.text.empty()) {
                    current.firstLine = line + 1;
                } else {
                    empty = false;
                }
            }
            if (!empty) {
                current.text.append(script.substr(pos, next - pos));
            }
        }
        ++line;
        if (end >= script.size()) {
            break;
        }
        pos = next;
    }
    if (!empty) {
        batches.push_back(std::move(current));
    }
    return batches;
}

}  // namespace tsql
