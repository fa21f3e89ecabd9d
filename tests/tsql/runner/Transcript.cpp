#include "Transcript.h"

namespace tsqltest {

std::string Transcript::escape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '\r':
                out += "\\r";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::string Transcript::errorLine(const tsql::Message& m) {
    std::string line = "error " + std::to_string(m.number) + " level " + std::to_string(m.severity) +
                       " state " + std::to_string(m.state) + " line " + std::to_string(m.line);
    if (!m.procedure.empty()) {
        line += " procedure " + m.procedure;
    }
    return line + ": " + escape(m.text);
}

std::string Transcript::cell(const tsql::Value& v) {
    if (v.isText() && v.asText().empty()) {
        return "(empty)";
    }
    return escape(tsql::renderValue(v));
}

std::string Transcript::row(const std::vector<tsql::Value>& values) {
    std::string line;
    for (size_t i = 0; i < values.size(); ++i) {
        line += (i ? "\t" : "") + cell(values[i]);
    }
    return line;
}

std::string Transcript::header(const std::vector<tsql::Column>& columns) {
    std::string line;
    for (size_t i = 0; i < columns.size(); ++i) {
        line +=
            (i ? "\t" : "") + (columns[i].name.empty() ? std::string("(No column name)") : columns[i].name);
    }
    return line;
}

std::vector<TranscriptLine> Transcript::of(const tsql::BatchResult& result, bool withCounts) {
    std::vector<TranscriptLine> lines;
    for (const auto& item : result.items) {
        if (const auto* rs = std::get_if<tsql::ResultSet>(&item)) {
            lines.push_back({"result: " + header(rs->columns)});
            for (const auto& r : rs->rows) {
                lines.push_back({row(r)});
            }
        } else if (const auto* m = std::get_if<tsql::Message>(&item)) {
            if (m->isError()) {
                lines.push_back({errorLine(*m), m});
            } else {
                lines.push_back({"print: " + (m->text.empty() ? std::string("(empty)") : escape(m->text))});
            }
        } else if (const auto* c = std::get_if<tsql::RowCount>(&item); c && withCounts) {
            lines.push_back({c->rows == 1 ? std::string("(1 row affected)")
                                          : "(" + std::to_string(c->rows) + " rows affected)"});
        }
    }
    return lines;
}

}  // namespace tsqltest
