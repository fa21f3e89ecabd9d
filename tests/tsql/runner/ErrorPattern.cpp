#include "ErrorPattern.h"

#include <sstream>
#include <stdexcept>
#include <vector>

#include "Transcript.h"

namespace tsqltest {
namespace {

int toInt(const std::string& word, std::string_view text) {
    try {
        size_t used = 0;
        int v = std::stoi(word, &used);
        if (used == word.size()) {
            return v;
        }
    } catch (const std::exception&) {
    }
    throw std::runtime_error("bad number '" + word + "' in error pattern '" + std::string(text) + "'");
}

}  // namespace

ErrorPattern ErrorPattern::parse(std::string_view text) {
    std::istringstream in{std::string(text)};
    std::vector<std::string> w;
    for (std::string s; in >> s;) {
        w.push_back(s);
    }
    ErrorPattern p;
    size_t i = 0;
    if (i < w.size() && !w[i].empty() && std::isdigit(static_cast<unsigned char>(w[i][0]))) {
        p.number_ = toInt(w[i++], text);
    }
    while (i < w.size()) {
        const std::string key = w[i++];
        if (i >= w.size()) {
            throw std::runtime_error("'" + key + "' without a value in error pattern '" + std::string(text) +
                                     "'");
        }
        const std::string value = w[i++];
        if (key == "level") {
            p.level_ = toInt(value, text);
        } else if (key == "state") {
            p.state_ = toInt(value, text);
        } else if (key == "line") {
            p.line_ = toInt(value, text);
        } else if (key == "procedure") {
            p.procedure_ = value;
        } else {
            throw std::runtime_error("unknown key '" + key + "' in error pattern '" + std::string(text) +
                                     "'");
        }
    }
    return p;
}

std::optional<ErrorPattern> ErrorPattern::parseTranscriptLine(std::string_view line) {
    constexpr std::string_view prefix = "error ";
    if (line.substr(0, prefix.size()) != prefix) {
        return std::nullopt;
    }
    std::string_view rest = line.substr(prefix.size());
    auto colon = rest.find(": ");
    ErrorPattern p = parse(rest.substr(0, colon));
    if (colon != std::string_view::npos) {
        p.text_ = std::string(rest.substr(colon + 2));
    }
    return p;
}

bool ErrorPattern::matches(const tsql::Message& m) const {
    return (!number_ || *number_ == m.number) && (!level_ || *level_ == m.severity) &&
           (!state_ || *state_ == m.state) && (!line_ || *line_ == m.line) &&
           (!procedure_ || *procedure_ == m.procedure) && (!text_ || *text_ == Transcript::escape(m.text));
}

std::string ErrorPattern::describe() const {
    std::string d = "error";
    if (number_) {
        d += " " + std::to_string(*number_);
    }
    if (level_) {
        d += " level " + std::to_string(*level_);
    }
    if (state_) {
        d += " state " + std::to_string(*state_);
    }
    if (line_) {
        d += " line " + std::to_string(*line_);
    }
    if (procedure_) {
        d += " procedure " + *procedure_;
    }
    if (text_) {
        d += ": " + *text_;
    }
    return d;
}

}  // namespace tsqltest
