// Tokens of a T-SQL batch.
#pragma once

#include <cstddef>
#include <string>

namespace tsql {

enum class TokenKind {
    End,
    Identifier,      // plain name or keyword; also #temp names
    QuotedName,      // [name] or "name": never a keyword
    Variable,        // @name
    GlobalVariable,  // @@name
    String,          // '...'; national = N'...'
    Number,          // 12, 12.5, 1e5, $12.5
    Binary,          // 0x...
    Symbol,          // operators and punctuation
};

struct Token {
    TokenKind kind = TokenKind::End;
    std::string text;  // names without brackets, strings without quotes, symbols as written
    int line = 1;
    bool national = false;
    std::string raw;         // the source text as written (for error messages)
    std::size_t offset = 0;  // position in the batch text
    std::size_t length = 0;

    static Token make(TokenKind kind, std::string text, int line) {
        Token t;
        t.kind = kind;
        t.text = std::move(text);
        t.line = line;
        return t;
    }
};

}  // namespace tsql
