#include "ResultPrinter.h"

#include <algorithm>
#include <string>
#include <vector>

namespace tsqlshell {
namespace {

bool isNumber(const tsql::TypeInfo& t) {
    using tsql::TypeId;
    switch (t.id) {
        case TypeId::Bit:
        case TypeId::TinyInt:
        case TypeId::SmallInt:
        case TypeId::Int:
        case TypeId::BigInt:
        case TypeId::Numeric:
        case TypeId::Money:
        case TypeId::SmallMoney:
        case TypeId::Float:
        case TypeId::Real:
            return true;
        default:
            return false;
    }
}

// Display width in characters: UTF-8 continuation bytes take no column.
size_t displayWidth(const std::string& s) {
    return static_cast<size_t>(std::count_if(
        s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

std::string padded(const std::string& s, size_t width, bool right) {
    std::string fill(width - std::min(width, displayWidth(s)), ' ');
    return right ? fill + s : s + fill;
}

}  // namespace

void ResultPrinter::print(const tsql::BatchResult& result) {
    for (const auto& item : result.items) {
        if (const auto* rs = std::get_if<tsql::ResultSet>(&item)) {
            tsv_ ? printTsv(*rs) : printAligned(*rs);
        } else if (const auto* m = std::get_if<tsql::Message>(&item)) {
            printMessage(*m);
        } else if (const auto* c = std::get_if<tsql::RowCount>(&item); c && !tsv_) {
            printRowCount(*c);
        }
    }
    out_.flush();
}

void ResultPrinter::printAligned(const tsql::ResultSet& rs) {
    const size_t n = rs.columns.size();
    std::vector<std::vector<std::string>> cells;
    std::vector<size_t> widths(n);
    for (size_t c = 0; c < n; ++c) {
        widths[c] = displayWidth(rs.columns[c].name);
    }
    for (const auto& row : rs.rows) {
        auto& line = cells.emplace_back();
        for (size_t c = 0; c < n && c < row.size(); ++c) {
            line.push_back(tsql::renderValue(row[c]));
            widths[c] = std::max(widths[c], displayWidth(line.back()));
        }
    }
    auto writeLine = [&](auto cellOf) {
        std::string text;
        for (size_t c = 0; c < n; ++c) {
            text += (c ? " " : "") + cellOf(c);
        }
        text.erase(text.find_last_not_of(' ') + 1);
        out_ << text << "\n";
    };
    writeLine([&](size_t c) { return padded(rs.columns[c].name, widths[c], false); });
    writeLine([&](size_t c) { return std::string(widths[c], '-'); });
    for (const auto& line : cells) {
        writeLine([&](size_t c) {
            return padded(c < line.size() ? line[c] : "", widths[c], isNumber(rs.columns[c].type));
        });
    }
    out_ << "\n";
}

void ResultPrinter::printTsv(const tsql::ResultSet& rs) {
    for (size_t c = 0; c < rs.columns.size(); ++c) {
        out_ << (c ? "\t" : "") << rs.columns[c].name;
    }
    out_ << "\n";
    for (const auto& row : rs.rows) {
        for (size_t c = 0; c < row.size(); ++c) {
            out_ << (c ? "\t" : "") << tsql::renderValue(row[c]);
        }
        out_ << "\n";
    }
    out_ << "\n";
}

void ResultPrinter::printMessage(const tsql::Message& m) {
    if (m.isError()) {
        out_ << "Msg " << m.number << ", Level " << m.severity << ", State " << m.state;
        if (!m.procedure.empty()) {
            out_ << ", Procedure " << m.procedure;
        }
        out_ << ", Line " << m.line << "\n";
    }
    out_ << m.text << "\n";
}

void ResultPrinter::printRowCount(const tsql::RowCount& c) {
    out_ << "(" << c.rows << (c.rows == 1 ? " row affected)" : " rows affected)") << "\n";
}

}  // namespace tsqlshell
