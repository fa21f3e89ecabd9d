// The text form in which the runner compares what a batch produced with a data file.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tsql/tsql.h"

namespace tsqltest {

struct TranscriptLine {
    std::string text;
    const tsql::Message* error = nullptr;  // set on "error ..." lines, for pattern matching
};

class Transcript {
  public:
    // CR, LF and TAB inside a value or message become \r, \n and \t, so one value stays on one line.
    static std::string escape(std::string_view text);

    // NULL as "NULL", the empty string as "(empty)", anything else as tsql::renderValue shows it.
    static std::string cell(const tsql::Value& v);
    static std::string row(const std::vector<tsql::Value>& values);
    static std::string header(const std::vector<tsql::Column>& columns);
    // "error N level L state S line X[ procedure P]: text"; expected lines may leave fields out.
    static std::string errorLine(const tsql::Message& m);

    // Every item of the batch in order: "result: <header>" and its rows, "print: <text>" for
    // messages below severity 11 ("(empty)" for an empty one), the full error line for errors and, with
    // counts,
    // "(n rows affected)".
    static std::vector<TranscriptLine> of(const tsql::BatchResult& result, bool withCounts);
};

}  // namespace tsqltest
