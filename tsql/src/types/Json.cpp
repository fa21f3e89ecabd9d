#include "types/Json.h"

#include <cstdint>

#include "types/Collation.h"
#include "types/SqlErrors.h"

namespace tsql {

namespace {

constexpr int kMaxDepth = 128;

// The characters JSON writes as a backslash and a letter: (letter, character).
constexpr std::pair<char, char> kEscapes[] = {{'"', '"'},  {'\\', '\\'}, {'/', '/'},  {'b', '\b'},
                                              {'f', '\f'}, {'n', '\n'},    {'r', '\r'}, {'t', '\t'}};

char unescaped(char letter) {
    for (auto [l, c] : kEscapes) {
        if (l == letter) {
            return c;
        }
    }
    return 0;
}

char escapeLetter(char c) {
    for (auto [l, plain] : kEscapes) {
        if (plain == c) {
            return l;
        }
    }
    return 0;
}

class Reader {
  public:
    explicit Reader(std::string_view text) : s_(text) {}

    std::optional<JsonNode> document(std::size_t& failedAt) {
        skipBlanks();
        std::optional<JsonNode> n = value(0);
        if (n) {
            skipBlanks();
            if (at_ != s_.size()) {
                n.reset();
            }
        }
        if (!n) {
            failedAt = utf8Length(s_.substr(0, std::min(at_, s_.size())));
        }
        return n;
    }

  private:
    std::string_view s_;
    std::size_t at_ = 0;

    void skipBlanks() {
        while (at_ < s_.size() && (s_[at_] == ' ' || s_[at_] == '\t' || s_[at_] == '\n' || s_[at_] == '\r')) {
            ++at_;
        }
    }

    bool accept(char c) {
        if (at_ < s_.size() && s_[at_] == c) {
            ++at_;
            return true;
        }
        return false;
    }

    bool word(std::string_view w) {
        if (s_.substr(at_, w.size()) == w) {
            at_ += w.size();
            return true;
        }
        return false;
    }

    bool hex4(std::uint32_t& v) {
        if (at_ + 4 > s_.size()) {
            return false;
        }
        v = 0;
        for (int i = 0; i < 4; ++i) {
            char c = s_[at_++];
            v <<= 4;
            if (c >= '0' && c <= '9') {
                v |= static_cast<std::uint32_t>(c - '0');
            } else if (c >= 'a' && c <= 'f') {
                v |= static_cast<std::uint32_t>(c - 'a' + 10);
            } else if (c >= 'A' && c <= 'F') {
                v |= static_cast<std::uint32_t>(c - 'A' + 10);
            } else {
                --at_;
                return false;
            }
        }
        return true;
    }

    bool string(std::string& out) {
        if (!accept('"')) {
            return false;
        }
        while (at_ < s_.size()) {
            char c = s_[at_];
            if (c == '"') {
                ++at_;
                return true;
            }
            if (static_cast<unsigned char>(c) < 0x20) {
                return false;
            }
            ++at_;
            if (c != '\\') {
                out += c;
                continue;
            }
            if (at_ >= s_.size()) {
                return false;
            }
            char e = s_[at_++];
            if (char plain = unescaped(e)) {
                out += plain;
                continue;
            }
            std::uint32_t cp = 0;
            if (e != 'u' || !hex4(cp)) {
                --at_;
                return false;
            }
            if (cp >= 0xD800 && cp < 0xDC00 && s_.substr(at_, 2) == "\\u") {
                std::size_t back = at_;
                at_ += 2;
                std::uint32_t low = 0;
                if (hex4(low) && low >= 0xDC00 && low < 0xE000) {
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                } else {
                    at_ = back;
                }
            }
            out += utf8FromChar(static_cast<char32_t>(cp));
        }
        return false;
    }

    bool digits() {
        std::size_t from = at_;
        while (at_ < s_.size() && s_[at_] >= '0' && s_[at_] <= '9') {
            ++at_;
        }
        return at_ > from;
    }

    bool number() {
        accept('-');
        if (!accept('0') && !digits()) {
            return false;
        }
        if (accept('.') && !digits()) {
            return false;
        }
        if (accept('e') || accept('E')) {
            if (!accept('+')) {
                accept('-');
            }
            if (!digits()) {
                return false;
            }
        }
        return true;
    }

    std::optional<JsonNode> value(int depth) {
        if (depth > kMaxDepth || at_ >= s_.size()) {
            return std::nullopt;
        }
        JsonNode n;
        n.begin = at_;
        char c = s_[at_];
        if (c == '{' || c == '[') {
            const bool object = c == '{';
            n.kind = object ? JsonNode::Kind::Object : JsonNode::Kind::Array;
            ++at_;
            skipBlanks();
            if (!accept(object ? '}' : ']')) {
                do {
                    skipBlanks();
                    std::string key;
                    std::size_t keyBegin = at_;
                    if (object) {
                        if (!string(key)) {
                            return std::nullopt;
                        }
                        skipBlanks();
                        if (!accept(':')) {
                            return std::nullopt;
                        }
                        skipBlanks();
                    }
                    std::optional<JsonNode> item = value(depth + 1);
                    if (!item) {
                        return std::nullopt;
                    }
                    item->keyBegin = keyBegin;
                    n.members.emplace_back(std::move(key), std::move(*item));
                    skipBlanks();
                } while (accept(','));
                if (!accept(object ? '}' : ']')) {
                    return std::nullopt;
                }
            }
        } else if (c == '"') {
            n.kind = JsonNode::Kind::String;
            if (!string(n.scalar)) {
                return std::nullopt;
            }
        } else if (word("true") || word("false")) {
            n.kind = JsonNode::Kind::Boolean;
            n.scalar = std::string(s_.substr(n.begin, at_ - n.begin));
        } else if (word("null")) {
            n.kind = JsonNode::Kind::Null;
        } else if (number()) {
            n.kind = JsonNode::Kind::Number;
            n.scalar = std::string(s_.substr(n.begin, at_ - n.begin));
        } else {
            return std::nullopt;
        }
        n.end = at_;
        return n;
    }
};

[[noreturn]] void raiseBadPath(std::string_view path, std::size_t byte) {
    std::string ch = byte < path.size() ? std::string(path.substr(byte, 1)) : std::string();
    if (byte < path.size()) {
        std::size_t len = 1;
        while (byte + len < path.size() && (static_cast<unsigned char>(path[byte + len]) & 0xC0) == 0x80) {
            ++len;
        }
        ch = std::string(path.substr(byte, len));
    }
    throwSqlError(13607, "JSON path is not properly formatted. Unexpected character '" + ch +
                          "' is found at position " + std::to_string(utf8Length(path.substr(0, byte))) + ".");
}

bool startsWithWord(std::string_view s, std::size_t at, std::string_view w) {
    return s.substr(at, w.size()) == w && at + w.size() < s.size() && s[at + w.size()] == ' ';
}

}  // namespace

std::optional<JsonNode> parseJson(std::string_view text, std::size_t* failedAt) {
    std::size_t at = 0;
    std::optional<JsonNode> n = Reader(text).document(at);
    if (failedAt) {
        *failedAt = at;
    }
    return n;
}

JsonNode parseJsonOrRaise(std::string_view text) {
    std::size_t at = 0;
    std::optional<JsonNode> n = parseJson(text, &at);
    if (!n) {
        std::u32string chars = utf8ToUtf32(text);
        std::string ch = at < chars.size() ? utf32ToUtf8(std::u32string(1, chars[at])) : std::string();
        throwSqlError(13609, "JSON text is not properly formatted. Unexpected character '" + ch +
                              "' is found at position " + std::to_string(at) + ".");
    }
    return *n;
}

JsonPath parseJsonPath(std::string_view path, bool allowAppend) {
    JsonPath p;
    std::size_t at = 0;
    if (allowAppend && startsWithWord(path, at, "append")) {
        p.append = true;
        at += 7;
        while (at < path.size() && path[at] == ' ') {
            ++at;
        }
    }
    if (startsWithWord(path, at, "lax")) {
        at += 4;
    } else if (startsWithWord(path, at, "strict")) {
        p.strict = true;
        at += 7;
    }
    while (at < path.size() && path[at] == ' ') {
        ++at;
    }
    if (at >= path.size() || path[at] != '$') {
        raiseBadPath(path, at);
    }
    ++at;
    while (at < path.size()) {
        JsonPath::Step step;
        if (path[at] == '.') {
            ++at;
            if (at < path.size() && path[at] == '"') {
                std::size_t close = at + 1;
                while (close < path.size() && path[close] != '"') {
                    step.key += path[close] == '\\' && close + 1 < path.size() ? path[++close] : path[close];
                    ++close;
                }
                if (close >= path.size()) {
                    raiseBadPath(path, path.size());
                }
                at = close + 1;
            } else {
                std::size_t from = at;
                while (at < path.size() && path[at] != '.' && path[at] != '[') {
                    char c = path[at];
                    if (c == ' ' || c == '"' || c == ']' || c == '$') {
                        raiseBadPath(path, at);
                    }
                    ++at;
                }
                if (at == from) {
                    raiseBadPath(path, at);
                }
                step.key = std::string(path.substr(from, at - from));
            }
        } else if (path[at] == '[') {
            ++at;
            std::size_t from = at;
            while (at < path.size() && path[at] >= '0' && path[at] <= '9') {
                step.index = step.index * 10 + static_cast<std::size_t>(path[at] - '0');
                ++at;
            }
            if (at == from || at >= path.size() || path[at] != ']') {
                raiseBadPath(path, at);
            }
            ++at;
            step.isIndex = true;
        } else {
            raiseBadPath(path, at);
        }
        p.steps.push_back(std::move(step));
    }
    return p;
}

const JsonNode* findJsonPath(const JsonNode& root, const JsonPath& path) {
    const JsonNode* n = &root;
    for (const JsonPath::Step& s : path.steps) {
        if (s.isIndex) {
            if (n->kind != JsonNode::Kind::Array || s.index >= n->members.size()) {
                return nullptr;
            }
            n = &n->members[s.index].second;
            continue;
        }
        if (n->kind != JsonNode::Kind::Object) {
            return nullptr;
        }
        const JsonNode* found = nullptr;
        for (const auto& [key, value] : n->members) {
            if (key == s.key) {
                found = &value;
                break;
            }
        }
        if (!found) {
            return nullptr;
        }
        n = found;
    }
    return n;
}

std::string jsonQuote(std::string_view text) {
    static const char* hex = "0123456789abcdef";
    std::string out = "\"";
    for (char c : text) {
        if (char letter = escapeLetter(c)) {
            out += '\\';
            out += letter;
            continue;
        }
        if (static_cast<unsigned char>(c) < 0x20) {
            out += "\\u00";
            out += hex[(c >> 4) & 15];
            out += hex[c & 15];
        } else {
            out += c;
        }
    }
    return out + "\"";
}

}  // namespace tsql
