// An expected error: its number and, when given, level, state, line, procedure and text.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "tsql/tsql.h"

namespace tsqltest {

class ErrorPattern {
  public:
    // Parses "[NUMBER] [level N] [state N] [line N] [procedure NAME]"; throws std::runtime_error.
    static ErrorPattern parse(std::string_view text);

    // Parses an expected transcript line "error NUMBER [level N]...[: text]"; nullopt when the
    // line is not an error line.
    static std::optional<ErrorPattern> parseTranscriptLine(std::string_view line);

    void setText(std::string text) { text_ = std::move(text); }
    bool matches(const tsql::Message& m) const;
    std::string describe() const;

  private:
    std::optional<int> number_;
    std::optional<int> level_;
    std::optional<int> state_;
    std::optional<int> line_;
    std::optional<std::string> procedure_;
    std::optional<std::string> text_;
};

}  // namespace tsqltest
