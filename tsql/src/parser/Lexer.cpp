#include "parser/Lexer.h"

#include <array>
#include <cctype>
#include <cstdint>

#include "exec/Errors.h"
#include "types/Collation.h"

namespace tsql {

namespace {

// What each byte can be in a name: 1 its first character, 2 any later one.
constexpr std::array<std::uint8_t, 256> kNameBytes = [] {
    std::array<std::uint8_t, 256> bytes{};
    for (int c = 0; c < 256; ++c) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        const bool start = letter || c == '_' || c == '#' || c >= 0x80;
        const bool later = start || (c >= '0' && c <= '9') || c == '$' || c == '@';
        bytes[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>((start ? 1 : 0) | (later ? 2 : 0));
    }
    return bytes;
}();

bool isNameStart(char c) {
    return (kNameBytes[static_cast<unsigned char>(c)] & 1) != 0;
}

bool isNameChar(char c) {
    return (kNameBytes[static_cast<unsigned char>(c)] & 2) != 0;
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// `text` is the keyword `upperWord` in any case.
bool isWord(std::string_view text, std::string_view upperWord) {
    if (text.size() != upperWord.size()) {
        return false;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (std::toupper(static_cast<unsigned char>(text[i])) != upperWord[i]) {
            return false;
        }
    }
    return true;
}

constexpr std::size_t kMaxLiteral = 1 << 26;  // 64 MB of literal text

}  // namespace

char Lexer::peek(std::size_t ahead) const {
    return pos_ + ahead < text_.size() ? text_[pos_ + ahead] : '\0';
}

void Lexer::advance() {
    char c = text_[pos_++];
    // CR LF, a single CR and a single LF each end one line.
    if (c == '\n' || (c == '\r' && peek() != '\n')) {
        ++line_;
    }
}

Token Lexer::readToken() {
    char c = peek();
    if ((c == 'N' || c == 'n') && peek(1) == '\'') {
        advance();
        return readString(true);
    }
    if (c == '0' && (peek(1) == 'x' || peek(1) == 'X')) {
        int line = line_;
        advance();
        advance();
        std::string hex;
        while (std::isxdigit(static_cast<unsigned char>(peek()))) {
            hex += peek();
            advance();
        }
        return Token::make(TokenKind::Binary, hex, line);
    }
    if (isDigit(c) || (c == '.' && isDigit(peek(1))) || (c == '$' && (isDigit(peek(1)) || peek(1) == '.'))) {
        return readNumber();
    }
    if (c == '@') {
        return readVariable();
    }
    if (isNameStart(c) || (c == '$' && isNameStart(peek(1)))) {  // names, and $action of MERGE
        return readName();
    }
    if (c == '[') {
        return readQuotedName(']');
    }
    if (c == '"') {
        return quotedIdentifier_ ? readQuotedName('"') : readString(false, '"');
    }
    if (c == '\'') {
        return readString(false);
    }
    return readSymbol();
}

std::vector<Token> Lexer::tokenize() {
    std::vector<Token> tokens;
    tokens.reserve(text_.size() / 6 + 2);
    for (;;) {
        skipBlanksAndComments();
        if (pos_ >= text_.size()) {
            break;
        }
        std::size_t start = pos_;
        Token t = readToken();
        t.raw.assign(text_.substr(start, std::min<std::size_t>(pos_ - start, 128)));
        t.offset = start;
        t.length = pos_ - start;
        followQuotedIdentifierSetting(t.kind, t.text);
        tokens.push_back(std::move(t));
    }
    Token end = Token::make(TokenKind::End, "", line_);
    end.offset = text_.size();
    tokens.push_back(end);
    return tokens;
}

// One pass over the text that copies names, variables and symbols straight from it into the key;
// only literals (and the rarer quoted names and binaries) become tokens. Every batch the
// application writes its values into is shaped before anything else, so this stays lean.
void Lexer::shape(std::string& key, std::vector<Token>& literals) {
    key.reserve(text_.size() + 16);
    int line = 1;
    auto append = [&key](TokenKind kind, std::string_view text) {
        key += static_cast<char>('a' + static_cast<int>(kind));
        // Its length first: no text of a token (a quoted name holds any character) can make
        // two texts of different tokens alike.
        const auto length = static_cast<std::uint32_t>(text.size());
        key.append(reinterpret_cast<const char*>(&length), sizeof length);
        key += text;
    };
    for (;;) {
        skipBlanksAndComments();
        if (pos_ >= text_.size()) {
            break;
        }
        if (line_ != line) {
            key += '\n';
            key += std::to_string(line_ - line);
            line = line_;
        }
        const char c = text_[pos_];
        const char next = peek(1);
        if (isNameStart(c) && !((c == 'N' || c == 'n') && next == '\'')) {
            const std::size_t start = pos_;
            pos_ = nameEnd(pos_ + 1);
            const std::string_view name = text_.substr(start, pos_ - start);
            checkNameLength(name, line_);
            followQuotedIdentifierSetting(TokenKind::Identifier, name);
            append(TokenKind::Identifier, name);
        } else if (c == '@' && (isNameChar(next) && next != '@')) {
            const std::size_t start = pos_ + 1;
            pos_ = nameEnd(start);
            const std::string_view name = text_.substr(start, pos_ - start);
            checkNameLength(name, line_, "@");
            followQuotedIdentifierSetting(TokenKind::Variable, name);
            append(TokenKind::Variable, name);
        } else if (std::string_view("(),.;=<>+-*/%&|^~!:").find(c) != std::string_view::npos &&
                   !(c == '.' && isDigit(next))) {
            Token t = readSymbol();
            followQuotedIdentifierSetting(t.kind, t.text);
            append(t.kind, t.text);
        } else {
            Token t = readToken();
            followQuotedIdentifierSetting(t.kind, t.text);
            if (t.kind == TokenKind::Number || t.kind == TokenKind::String) {
                literals.push_back(std::move(t));
            } else {
                append(t.kind, t.text);
            }
        }
    }
}

// SET QUOTED_IDENTIFIER takes effect where it is parsed, whether or not it runs: the text after
// it is read with the new setting.
void Lexer::followQuotedIdentifierSetting(TokenKind kind, std::string_view text) {
    auto is = [&](std::string_view word) { return kind == TokenKind::Identifier && isWord(text, word); };
    if (settingState_ == 1 && kind == TokenKind::Identifier) {  // SET a, b, c ON
        settingNamesIt_ = settingNamesIt_ || is("QUOTED_IDENTIFIER");
        settingState_ = 2;
        return;
    }
    if (settingState_ == 2 && kind == TokenKind::Symbol && text == ",") {
        settingState_ = 1;
        return;
    }
    if (settingState_ == 2 && (is("ON") || is("OFF"))) {
        quotedIdentifier_ = settingNamesIt_ ? is("ON") : quotedIdentifier_;
        settingState_ = 0;
        return;
    }
    settingState_ = is("SET") ? 1 : 0;
    settingNamesIt_ = false;
}

void Lexer::skipBlanksAndComments() {
    for (;;) {
        char c = peek();
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v') {
            advance();
        } else if (c == '-' && peek(1) == '-') {
            while (pos_ < text_.size() && peek() != '\n' && peek() != '\r') {
                advance();
            }
        } else if (c == '/' && peek(1) == '*') {
            // Block comments nest in T-SQL.
            int depth = 0;
            do {
                if (pos_ >= text_.size()) {
                    SqlError e = makeError(113, "Missing end comment mark '*/'.", 15);
                    Message m = e.message();
                    m.line = line_;
                    throw SqlError(m);
                }
                if (peek() == '/' && peek(1) == '*') {
                    ++depth;
                    advance();
                } else if (peek() == '*' && peek(1) == '/') {
                    --depth;
                    advance();
                }
                advance();
            } while (depth > 0);
        } else {
            return;
        }
    }
}

void Lexer::checkNameLength(const Token& t, std::string_view prefix) const {
    checkNameLength(t.text, t.line, prefix);
}

void Lexer::checkNameLength(std::string_view text, int line, std::string_view prefix) const {
    if (prefix.size() + text.size() <= 128) {
        return;  // no more characters than bytes
    }
    std::string name = std::string(prefix) + std::string(text);
    if (utf8Length(name) > 128) {
        SqlError e =
            makeError(103,
                      "The identifier that starts with '" + utf32ToUtf8(utf8ToUtf32(name).substr(0, 128)) +
                          "' is too long. Maximum length is 128.",
                      15);
        Message m = e.message();
        m.line = line;
        throw SqlError(m);
    }
}

std::size_t Lexer::nameEnd(std::size_t from) const {
    while (from < text_.size() && isNameChar(text_[from])) {
        ++from;  // a name holds no line break
    }
    return from;
}

Token Lexer::readName() {
    Token t = Token::make(TokenKind::Identifier, "", line_);
    const std::size_t start = pos_;
    pos_ = nameEnd(pos_);
    t.text.assign(text_.substr(start, pos_ - start));
    checkNameLength(t);
    return t;
}

Token Lexer::readQuotedName(char close) {
    Token t = Token::make(TokenKind::QuotedName, "", line_);
    int line = line_;
    advance();
    for (;;) {
        if (pos_ >= text_.size()) {
            SqlError e = makeError(
                105, "Unclosed quotation mark after the character string '" + t.text.substr(0, 100) + "'.",
                15);
            Message m = e.message();
            m.line = line;
            throw SqlError(m);
        }
        char c = peek();
        if (c == '\0') {
            raiseSyntaxError(std::string(1, close == ']' ? '[' : close) + t.text, line);  // names hold no NUL
        }
        advance();
        if (c == close) {
            if (peek() == close) {
                advance();
            } else {
                break;
            }
        }
        t.text += c;
    }
    checkNameLength(t);
    return t;
}

Token Lexer::readString(bool national, char quote) {
    Token t = Token::make(TokenKind::String, "", line_);
    t.national = national;
    advance();  // opening quote
    for (;;) {
        if (pos_ >= text_.size() || t.text.size() > kMaxLiteral) {
            SqlError e = makeError(
                105, "Unclosed quotation mark after the character string '" + t.text.substr(0, 100) + "'.",
                15);
            Message m = e.message();
            m.line = line_;
            throw SqlError(m);
        }
        char c = peek();
        advance();
        if (c == quote) {
            if (peek() == quote) {
                advance();
            } else {
                break;
            }
        }
        t.text += c;
    }
    return t;
}

Token Lexer::readNumber() {
    Token t = Token::make(TokenKind::Number, "", line_);
    if (peek() == '$') {
        t.text += '$';
        advance();
    }
    while (isDigit(peek())) {
        t.text += peek();
        advance();
    }
    if (peek() == '.') {
        t.text += '.';
        advance();
        while (isDigit(peek())) {
            t.text += peek();
            advance();
        }
    }
    if ((peek() == 'e' || peek() == 'E') &&
        (isDigit(peek(1)) || ((peek(1) == '+' || peek(1) == '-') && isDigit(peek(2))))) {
        t.text += peek();
        advance();
        if (peek() == '+' || peek() == '-') {
            t.text += peek();
            advance();
        }
        while (isDigit(peek())) {
            t.text += peek();
            advance();
        }
    }
    return t;
}

Token Lexer::readVariable() {
    Token t = Token::make(TokenKind::Variable, "", line_);
    advance();
    if (peek() == '@') {
        t.kind = TokenKind::GlobalVariable;
        advance();
    }
    while (pos_ < text_.size() && isNameChar(peek())) {
        t.text += peek();
        advance();
    }
    if (t.text.empty()) {
        raiseSyntaxError("@", t.line);
    }
    checkNameLength(t, t.kind == TokenKind::GlobalVariable ? "@@" : "@");
    return t;
}

Token Lexer::readSymbol() {
    static const char* const kTwoChar[] = {
        "<>", "!=", "<=", ">=", "!<", "!>", "+=", "-=", "*=", "/=", "%=", "&=", "|=", "^=", "::"};
    Token t = Token::make(TokenKind::Symbol, "", line_);
    const char second = peek(1);
    if (second == '=' || second == '>' || second == '<' || second == ':') {  // every pair ends so
        for (const char* s : kTwoChar) {
            if (peek() == s[0] && second == s[1]) {
                t.text = s;
                advance();
                advance();
                return t;
            }
        }
    }
    char c = peek();
    static const std::string_view kSingle = "(),.;=<>+-*/%&|^~!:";
    if (kSingle.find(c) == std::string_view::npos) {
        raiseSyntaxError(std::string(1, c), line_);
    }
    t.text = std::string(1, c);
    advance();
    return t;
}

}  // namespace tsql
