#include "DataFile.h"

#include <algorithm>
#include <sstream>
#include <stdexcept>

namespace tsqltest {
namespace {

std::vector<std::string> splitLines(std::string_view text) {
    std::vector<std::string> lines;
    std::string current;
    for (char c : text) {
        if (c == '\n') {
            if (!current.empty() && current.back() == '\r') {
                current.pop_back();
            }
            lines.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.empty()) {
        lines.push_back(current);
    }
    return lines;
}

bool isBlank(std::string_view line) {
    return std::all_of(line.begin(), line.end(), [](char c) { return c == ' ' || c == '\t'; });
}

std::vector<std::string> words(std::string_view line) {
    std::istringstream in{std::string(line)};
    std::vector<std::string> result;
    for (std::string w; in >> w;) {
        result.push_back(w);
    }
    return result;
}

std::string restAfterWord(std::string_view line, std::string_view word) {
    auto pos = line.find(word);
    std::string_view rest = line.substr(pos + word.size());
    auto first = rest.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    auto last = rest.find_last_not_of(" \t");
    return std::string(rest.substr(first, last - first + 1));
}

bool isLineBreakOption(std::string_view w) {
    return w == "cr" || w == "crlf" || w == "lf";
}

std::string lineBreakOf(const Record& r) {
    if (r.hasOption("cr")) {
        return "\r";
    }
    if (r.hasOption("crlf")) {
        return "\r\n";
    }
    return "\n";
}

class Parser {
  public:
    Parser(std::vector<std::string> lines, const std::string& name) : lines_(std::move(lines)), name_(name) {}

    std::vector<Record> parse() {
        std::vector<Record> records;
        while (pos_ < lines_.size()) {
            const std::string& line = lines_[pos_];
            if (isBlank(line) || line.front() == '#') {
                ++pos_;
                continue;
            }
            records.push_back(parseRecord());
        }
        return records;
    }

  private:
    [[noreturn]] void fail(int line, const std::string& what) const {
        throw std::runtime_error(name_ + ":" + std::to_string(line) + ": " + what);
    }

    Record parseRecord() {
        const std::string header = lines_[pos_];
        Record r;
        r.line = static_cast<int>(pos_) + 1;
        ++pos_;
        auto w = words(header);
        const std::string& kind = w[0];
        if (kind == "statement") {
            if (w.size() < 2 || (w[1] != "ok" && w[1] != "error")) {
                fail(r.line, "expected 'statement ok' or 'statement error'");
            }
            r.kind = w[1] == "ok" ? RecordKind::StatementOk : RecordKind::StatementError;
            std::vector<std::string> pattern;
            for (size_t i = 2; i < w.size(); ++i) {
                (isLineBreakOption(w[i]) ? r.options : pattern).push_back(w[i]);
            }
            for (const auto& p : pattern) {
                r.argument += (r.argument.empty() ? "" : " ") + p;
            }
            readBatch(r);
        } else if (kind == "query" || kind == "batch") {
            r.kind = kind == "query" ? RecordKind::Query : RecordKind::Batch;
            r.options.assign(w.begin() + 1, w.end());
            readBatch(r);
        } else if (kind == "clock") {
            r.kind = RecordKind::Clock;
            r.argument = restAfterWord(header, "clock");
        } else if (kind == "session" || kind == "login") {
            if (w.size() != 2) {
                fail(r.line, "'" + kind + "' takes one name");
            }
            r.kind = kind == "session" ? RecordKind::Session : RecordKind::Login;
            r.argument = w[1];
        } else if (kind == "reconnect") {
            r.kind = RecordKind::Reconnect;
        } else {
            fail(r.line, "unknown record '" + kind + "'");
        }
        return r;
    }

    void readBatch(Record& r) {
        const std::string lineBreak = lineBreakOf(r);
        bool first = true;
        while (pos_ < lines_.size() && !isBlank(lines_[pos_]) && lines_[pos_] != "----") {
            if (!first) {
                r.sql += lineBreak;
            }
            r.sql += lines_[pos_++];
            first = false;
        }
        if (first) {
            fail(r.line, "record without a batch");
        }
        if (pos_ < lines_.size() && lines_[pos_] == "----") {
            ++pos_;
            r.hasExpected = true;
            while (pos_ < lines_.size() && !isBlank(lines_[pos_])) {
                r.expected.push_back(lines_[pos_++]);
            }
        }
    }

    std::vector<std::string> lines_;
    const std::string& name_;
    size_t pos_ = 0;
};

}  // namespace

bool Record::hasOption(std::string_view option) const {
    return std::find(options.begin(), options.end(), option) != options.end();
}

DataFile DataFile::parse(std::string_view text, const std::string& name) {
    DataFile file;
    file.name_ = name;
    file.records_ = Parser(splitLines(text), name).parse();
    return file;
}

}  // namespace tsqltest
