#include "types/DateTime.h"

#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <limits>
#include <stdexcept>
#include <vector>

#include "types/Collation.h"
#include "types/SqlErrors.h"
#include "types/TypeSystem.h"

namespace tsql {

namespace {

constexpr std::int64_t kTicksPerMinute = 60 * DateTimeValue::kTicksPerSecond;
constexpr std::int64_t kTicksPerHour = 60 * kTicksPerMinute;
constexpr std::int64_t kDaysFrom1970To1900 = -25567;  // 1900-01-01 relative to 1970-01-01

constexpr std::array<std::string_view, 12> kMonthNames = {"January",   "February", "March",    "April",
                                                          "May",       "June",     "July",     "August",
                                                          "September", "October",  "November", "December"};
constexpr std::array<std::string_view, 7> kDayNames = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                       "Thursday", "Friday", "Saturday"};

std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) {
        --q;
    }
    return q;
}

std::int64_t floorMod(std::int64_t a, std::int64_t b) {
    return a - floorDiv(a, b) * b;
}

int daysInMonth(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

DateTimeValue normalised(std::int64_t days, std::int64_t ticks) {
    days += floorDiv(ticks, DateTimeValue::kTicksPerDay);
    ticks = floorMod(ticks, DateTimeValue::kTicksPerDay);
    return {days, ticks};
}

// ---- parsing -------------------------------------------------------------------------------------

struct Token {
    enum Kind { Number, Word, Sep } kind;
    std::string text;
};

std::vector<Token> tokenize(std::string_view s) {
    std::vector<Token> out;
    std::size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (std::isdigit(c)) {
            std::size_t j = i;
            while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) {
                ++j;
            }
            out.push_back({Token::Number, std::string(s.substr(i, j - i))});
            i = j;
        } else if (std::isalpha(c)) {
            std::size_t j = i;
            while (j < s.size() && std::isalpha(static_cast<unsigned char>(s[j]))) {
                ++j;
            }
            out.push_back({Token::Word, std::string(s.substr(i, j - i))});
            i = j;
        } else {
            out.push_back({Token::Sep, std::string(1, static_cast<char>(c))});
            ++i;
        }
    }
    return out;
}

bool isBlankSep(const Token& t) {
    return t.kind == Token::Sep && (t.text == " " || t.text == "\t");
}

std::optional<int> monthFromWord(std::string_view w) {
    if (w.size() < 3) {
        return std::nullopt;
    }
    std::string u = upperText(w);
    for (std::size_t m = 0; m < kMonthNames.size(); ++m) {
        std::string name = upperText(kMonthNames[m]);
        if (name.compare(0, u.size(), u) == 0) {
            return static_cast<int>(m) + 1;
        }
    }
    return std::nullopt;
}

thread_local DateOrder tCurrentDateOrder = DateOrder::mdy;

int expandYear(const std::string& digits) {
    int y = std::stoi(digits);
    if (digits.size() <= 2) {
        y += y < 50 ? 2000 : 1900;
    }
    return y;
}

struct ParsedParts {
    int year = 1900, month = 1, day = 1;
    int hour = 0, minute = 0, second = 0;
    std::int64_t fractionTicks = 0;
    int fractionDigits = 0;
};

bool parseDatePart(const std::vector<Token>& toks, ParsedParts& p) {
    std::vector<const Token*> nums;
    std::vector<std::string> seps;
    std::optional<int> monthWord;
    for (const Token& t : toks) {
        if (t.kind == Token::Number) {
            nums.push_back(&t);
        } else if (t.kind == Token::Word) {
            auto m = monthFromWord(t.text);
            if (!m || monthWord) {
                return false;
            }
            monthWord = m;
        } else if (!isBlankSep(t)) {
            if (t.text != "-" && t.text != "/" && t.text != "." && t.text != ",") {
                return false;
            }
            seps.push_back(t.text);
        }
    }
    if (nums.empty() && !monthWord) {
        return true;  // time only: 1900-01-01
    }
    for (const Token* n : nums) {
        if (n->text.size() > 8) {
            return false;
        }
    }
    if (monthWord) {
        if (nums.size() != 2) {
            return false;
        }
        p.month = *monthWord;
        const Token* a = nums[0];
        const Token* b = nums[1];
        if (a->text.size() == 4) {
            std::swap(a, b);
        }
        if (a->text.size() > 2) {
            return false;
        }
        p.day = std::stoi(a->text);
        p.year = expandYear(b->text);
        return true;
    }
    if (nums.size() == 1) {
        const std::string& d = nums[0]->text;
        if (!seps.empty()) {
            return false;
        }
        if (d.size() == 8) {
            p.year = std::stoi(d.substr(0, 4));
            p.month = std::stoi(d.substr(4, 2));
            p.day = std::stoi(d.substr(6, 2));
            return true;
        }
        if (d.size() == 6) {
            p.year = expandYear(d.substr(0, 2));
            p.month = std::stoi(d.substr(2, 2));
            p.day = std::stoi(d.substr(4, 2));
            return true;
        }
        if (d.size() == 4) {  // a year alone means January 1st
            p.year = std::stoi(d);
            return true;
        }
        return false;
    }
    if (nums.size() == 2 && seps.size() == 1) {  // yyyy-mm (first day of month)
        if (nums[0]->text.size() != 4) {
            return false;
        }
        p.year = std::stoi(nums[0]->text);
        p.month = std::stoi(nums[1]->text);
        return true;
    }
    if (nums.size() != 3 || seps.size() != 2 || seps[0] != seps[1]) {
        return false;
    }
    const std::string& a = nums[0]->text;
    const std::string& b = nums[1]->text;
    const std::string& c = nums[2]->text;
    if (a.size() == 4) {
        p.year = std::stoi(a);
        p.month = std::stoi(b);
        p.day = std::stoi(c);
        return b.size() <= 2 && c.size() <= 2;
    }
    if (a.size() > 2 || b.size() > 2 || c.size() == 3 || c.size() > 4) {
        return false;
    }
    p.year = expandYear(c);
    int first = std::stoi(a);
    int second = std::stoi(b);
    if (seps[0] == ".") {  // dd.mm.yyyy
        p.day = first;
        p.month = second;
    } else if (tCurrentDateOrder == DateOrder::dmy) {  // dd/mm/yyyy
        p.day = first;
        p.month = second;
    } else {  // mm/dd/yyyy, or dd/mm/yyyy where the first part cannot be a month
        p.month = first;
        p.day = second;
        if (first > 12 && second <= 12) {
            std::swap(p.month, p.day);
        }
    }
    return true;
}

bool parseTimePart(const std::vector<Token>& toks, ParsedParts& p) {
    std::vector<std::int64_t> fields;
    std::string fraction;
    bool haveFraction = false;
    std::optional<bool> pm;
    bool expectNumber = true;
    bool afterDot = false;
    for (const Token& t : toks) {
        if (t.kind == Token::Number) {
            if (!expectNumber) {
                return false;
            }
            if (afterDot) {
                fraction = t.text;
                haveFraction = true;
            } else {
                if (t.text.size() > 3) {
                    return false;
                }
                fields.push_back(std::stoll(t.text));
            }
            expectNumber = false;
        } else if (t.kind == Token::Word) {
            std::string u = upperText(t.text);
            if ((u == "AM" || u == "PM") && !pm) {
                pm = (u == "PM");
            } else if (u == "Z" && !pm) {
                // UTC designator of ISO 8601: the value is kept as written
            } else {
                return false;
            }
            expectNumber = false;
        } else if (isBlankSep(t)) {
            continue;
        } else if (t.text == ":" && !afterDot && !expectNumber && !pm) {
            expectNumber = true;
        } else if (t.text == "." && !afterDot && fields.size() >= 2 && !expectNumber && !pm) {
            afterDot = true;
            expectNumber = true;
        } else {
            return false;
        }
    }
    if (expectNumber) {  // ends in ':' or '.'
        return false;
    }
    if (fields.empty() || fields.size() > 4) {
        return false;
    }
    if (fields.size() == 1 && !pm) {
        return false;
    }
    p.hour = static_cast<int>(fields[0]);
    p.minute = fields.size() > 1 ? static_cast<int>(fields[1]) : 0;
    p.second = fields.size() > 2 ? static_cast<int>(fields[2]) : 0;
    if (fields.size() == 4) {  // hh:mi:ss:mmm
        if (haveFraction || fields[3] > 999) {
            return false;
        }
        p.fractionTicks = fields[3] * 10'000;
        p.fractionDigits = 3;
    }
    if (haveFraction) {
        p.fractionDigits = static_cast<int>(fraction.size());
        std::string seven = fraction.substr(0, 7);
        while (seven.size() < 7) {
            seven += '0';
        }
        p.fractionTicks = std::stoll(seven);
    }
    if (pm) {
        if (p.hour < 0 || p.hour > 12) {
            return false;
        }
        if (*pm && p.hour < 12) {
            p.hour += 12;
        } else if (!*pm && p.hour == 12) {
            p.hour = 0;
        }
    }
    return p.hour <= 23 && p.minute <= 59 && p.second <= 59;
}

// True when the token starts the time portion: hh: or a number followed by AM/PM.
bool startsTime(const std::vector<Token>& toks, std::size_t i) {
    if (toks[i].kind != Token::Number) {
        return false;
    }
    std::size_t j = i + 1;
    if (j < toks.size() && toks[j].kind == Token::Sep && toks[j].text == ":") {
        return true;
    }
    while (j < toks.size() && isBlankSep(toks[j])) {
        ++j;
    }
    if (j < toks.size() && toks[j].kind == Token::Word) {
        std::string u = upperText(toks[j].text);
        return u == "AM" || u == "PM";
    }
    return false;
}

std::optional<ParsedParts> parseParts(std::string_view text) {
    std::vector<Token> toks = tokenize(text);
    // ISO 8601 'T' between date and time
    for (std::size_t i = 1; i + 1 < toks.size(); ++i) {
        if (toks[i].kind == Token::Word && (toks[i].text == "T" || toks[i].text == "t") &&
            toks[i - 1].kind == Token::Number && toks[i + 1].kind == Token::Number) {
            toks[i] = {Token::Sep, " "};
        }
    }
    // A word glued to a number ("8:00AM") tokenizes fine; "T" cases handled above.
    std::size_t split = toks.size();
    for (std::size_t i = 0; i < toks.size(); ++i) {
        if (startsTime(toks, i)) {
            split = i;
            break;
        }
    }
    std::vector<Token> datePart(toks.begin(), toks.begin() + static_cast<std::ptrdiff_t>(split));
    std::vector<Token> timePart(toks.begin() + static_cast<std::ptrdiff_t>(split), toks.end());
    ParsedParts p;
    if (!parseDatePart(datePart, p)) {
        return std::nullopt;
    }
    if (!timePart.empty() && !parseTimePart(timePart, p)) {
        return std::nullopt;
    }
    return p;  // the date itself may still be out of range (month 13, February 30)
}

// ---- formatting ----------------------------------------------------------------------------------

struct Fields {
    CivilDate date;
    int hour, minute, second;
    std::int64_t fraction;  // ticks within the second
};

Fields fieldsOf(const DateTimeValue& v) {
    Fields f;
    f.date = civilFromDays(v.days);
    std::int64_t t = v.ticks;
    f.hour = static_cast<int>(t / kTicksPerHour);
    t %= kTicksPerHour;
    f.minute = static_cast<int>(t / kTicksPerMinute);
    t %= kTicksPerMinute;
    f.second = static_cast<int>(t / DateTimeValue::kTicksPerSecond);
    f.fraction = t % DateTimeValue::kTicksPerSecond;
    return f;
}

// Milliseconds shown for a DATETIME: the 1/300 s unit rounded to whole milliseconds.
int datetimeMillis(std::int64_t fractionTicks) {
    std::int64_t units =
        (fractionTicks * 300 + DateTimeValue::kTicksPerSecond / 2) / DateTimeValue::kTicksPerSecond;
    return static_cast<int>((units * 10 + 1) / 3);
}

std::string fmt(const char* format, auto... args) {
    char buf[96];
    std::snprintf(buf, sizeof buf, format, args...);
    return buf;
}

std::string datePartText(const CivilDate& d) {
    return fmt("%04d-%02d-%02d", d.year, d.month, d.day);
}

std::string fractionText(std::int64_t fraction, int digits) {
    if (digits <= 0) {
        return "";
    }
    std::string seven = fmt("%07lld", static_cast<long long>(fraction));
    return "." + seven.substr(0, static_cast<std::size_t>(std::min(digits, 7)));
}

std::string monthAbbrev(int month) {
    return std::string(kMonthNames[month - 1].substr(0, 3));
}

}  // namespace

std::int64_t ticksOfDateTimeUnits(std::int64_t units) {
    std::int64_t seconds = units / 300;
    std::int64_t millis = ((units % 300) * 10 + 1) / 3;  // 0, 3, 7, 10, 13, 17, ...
    return seconds * DateTimeValue::kTicksPerSecond + millis * 10'000;
}

std::int64_t daysFromCivil(int year, int month, int day) {
    std::int64_t y = year - (month <= 2 ? 1 : 0);
    std::int64_t era = floorDiv(y, 400);
    std::int64_t yoe = y - era * 400;
    std::int64_t mp = (month + 9) % 12;
    std::int64_t doy = (153 * mp + 2) / 5 + day - 1;
    std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468 - kDaysFrom1970To1900;
}

CivilDate civilFromDays(std::int64_t days) {
    std::int64_t z = days + kDaysFrom1970To1900 + 719468;
    std::int64_t era = floorDiv(z, 146097);
    std::int64_t doe = z - era * 146097;
    std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    std::int64_t y = yoe + era * 400;
    std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    std::int64_t mp = (5 * doy + 2) / 153;
    int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    return {static_cast<int>(y + (m <= 2 ? 1 : 0)), m, d};
}

bool isValidDate(int year, int month, int day) {
    return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
           day <= daysInMonth(year, month);
}

std::optional<DateTimeValue> dateTimeFromParts(int year, int month, int day, int hour, int minute, int second,
                                               std::int64_t ticksInSecond) {
    if (!isValidDate(year, month, day) || hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 ||
        second > 59 || ticksInSecond < 0 || ticksInSecond >= DateTimeValue::kTicksPerSecond) {
        return std::nullopt;
    }
    return DateTimeValue{daysFromCivil(year, month, day), hour * kTicksPerHour + minute * kTicksPerMinute +
                                                              second * DateTimeValue::kTicksPerSecond +
                                                              ticksInSecond};
}

std::optional<DateOrder> dateOrderFromName(std::string_view name) {
    static constexpr std::pair<std::string_view, DateOrder> kOrders[] = {
        {"mdy", DateOrder::mdy}, {"dmy", DateOrder::dmy}, {"ymd", DateOrder::ymd},
        {"ydm", DateOrder::ydm}, {"myd", DateOrder::myd}, {"dym", DateOrder::dym}};
    for (const auto& [text, order] : kOrders) {
        if (name.size() == 3 && std::equal(name.begin(), name.end(), text.begin(), [](char a, char b) {
                return std::tolower(static_cast<unsigned char>(a)) == b;
            })) {
            return order;
        }
    }
    return std::nullopt;
}

void setCurrentDateOrder(DateOrder order) {
    tCurrentDateOrder = order;
}

DateOrder currentDateOrder() {
    return tCurrentDateOrder;
}

std::optional<DateTimeValue> parseDateTime(std::string_view text) {
    std::string t(trimWhitespace(text));
    if (t.empty()) {
        return DateTimeValue{};
    }
    auto p = parseParts(t);
    if (!p) {
        return std::nullopt;
    }
    return dateTimeFromParts(p->year, p->month, p->day, p->hour, p->minute, p->second, p->fractionTicks);
}

namespace {

bool digitsAt(std::string_view s, std::size_t from, std::size_t count, int& out) {
    int v = 0;
    for (std::size_t i = from; i < from + count; ++i) {
        if (s[i] < '0' || s[i] > '9') {
            return false;
        }
        v = v * 10 + (s[i] - '0');
    }
    out = v;
    return true;
}

// The fixed storage forms ("2021-12-31", "2021-12-31 08:00:00.000", "...00.0000000",
// "08:00:00.0000000") read without the general parser: they come back from every column.
std::optional<DateTimeValue> fromFixedForm(std::string_view s) {
    int year = 1900, month = 1, day = 1, hour = 0, minute = 0, second = 0, fraction = 0;
    std::size_t timeAt = 0;
    if (s.size() >= 10 && s[4] == '-' && s[7] == '-') {
        if (!digitsAt(s, 0, 4, year) || !digitsAt(s, 5, 2, month) || !digitsAt(s, 8, 2, day)) {
            return std::nullopt;
        }
        if (s.size() == 10) {
            return dateTimeFromParts(year, month, day);
        }
        if (s[10] != ' ') {
            return std::nullopt;
        }
        timeAt = 11;
    }
    std::string_view t = s.substr(timeAt);
    if (t.size() != 12 && t.size() != 16) {  // HH:MM:SS.fff or HH:MM:SS.fffffff
        return std::nullopt;
    }
    if (t[2] != ':' || t[5] != ':' || t[8] != '.' || !digitsAt(t, 0, 2, hour) || !digitsAt(t, 3, 2, minute) ||
        !digitsAt(t, 6, 2, second) || !digitsAt(t, 9, t.size() - 9, fraction)) {
        return std::nullopt;
    }
    std::int64_t ticks = t.size() == 12 ? std::int64_t{fraction} * 10'000 : fraction;
    auto v = dateTimeFromParts(year, month, day, hour, minute, second, ticks);
    return v;
}

}  // namespace

DateTimeValue parseDateTimeFor(std::string_view text, TypeId target) {
    bool legacy = target == TypeId::DateTime || target == TypeId::SmallDateTime;
    auto throwOutOfRange = [target] {
        throwSqlError(242, "The conversion of a varchar data type to a " + typeName(target) +
                               " data type resulted in an out-of-range value.");
    };
    if (!legacy) {  // the newer types read a literal with an offset and drop the offset
        OffsetSplit split = splitOffset(text);
        if (split.malformedOffset) {
            throwDateFromString();
        }
        if (split.offsetMinutes) {
            return parseDateTimeFor(split.dateTime, target);
        }
    }
    std::string_view t = trimWhitespace(text);
    std::optional<DateTimeValue> v;
    const bool dayBeforeMonth = legacy && (tCurrentDateOrder == DateOrder::dmy || tCurrentDateOrder == DateOrder::ydm);
    if (t.empty()) {
        v = DateTimeValue{};
    } else if (dayBeforeMonth && t.size() >= 10 && t[4] == '-' && t[7] == '-') {
        // The old date types read the dashed numeric form in the session's order: under dmy,
        // '2021-12-01' is the 12th of January (DATE and DATETIME2 always read it as ISO).
        std::string swapped(t);
        std::swap(swapped[5], swapped[8]);
        std::swap(swapped[6], swapped[9]);
        if (auto p = parseParts(swapped)) {
            v = dateTimeFromParts(p->year, p->month, p->day, p->hour, p->minute, p->second, p->fractionTicks);
            if (!v) {
                throwOutOfRange();
            }
        }
    } else if (auto fixed = fromFixedForm(t); fixed && !(legacy && (t.size() == 27 || t.size() == 16))) {
        v = fixed;  // a stored form; DATETIME takes no more than 3 fraction digits
    } else if (auto p = parseParts(t)) {
        if (legacy && p->fractionDigits > 3) {
            throwDateFromString();
        }
        v = dateTimeFromParts(p->year, p->month, p->day, p->hour, p->minute, p->second, p->fractionTicks);
        if (!v && legacy) {  // a well-formed date that does not exist
            throwOutOfRange();
        }
    }
    if (!v) {
        throwDateFromString();
    }
    DateTimeValue r = roundForType(*v, target);
    if (!inRangeFor(r, target)) {
        throwOutOfRange();
    }
    return r;
}

DateTimeValue roundForType(DateTimeValue v, TypeId type, int digits) {
    switch (type) {
        case TypeId::DateTime: {
            std::int64_t seconds = v.ticks / DateTimeValue::kTicksPerSecond;
            std::int64_t frac = v.ticks % DateTimeValue::kTicksPerSecond;
            std::int64_t units =
                (frac * 300 + DateTimeValue::kTicksPerSecond / 2) / DateTimeValue::kTicksPerSecond;
            std::int64_t ticks = seconds * DateTimeValue::kTicksPerSecond + ticksOfDateTimeUnits(units);
            return normalised(v.days, ticks);
        }
        case TypeId::SmallDateTime: {
            // 29.998 seconds round down, 29.999 and more up
            std::int64_t secondsPart = v.ticks % kTicksPerMinute;
            std::int64_t minutes = v.ticks / kTicksPerMinute + (secondsPart >= 29'999 * 10'000 ? 1 : 0);
            return normalised(v.days, minutes * kTicksPerMinute);
        }
        case TypeId::Date:
            return {v.days, 0};
        case TypeId::Time:
        case TypeId::DateTime2: {
            if (digits < 0 || digits > 7) {
                digits = 7;
            }
            std::int64_t unit = 1;
            for (int i = digits; i < 7; ++i) {
                unit *= 10;
            }
            std::int64_t ticks = (v.ticks + unit / 2) / unit * unit;
            DateTimeValue r = normalised(v.days, ticks);
            if (type == TypeId::Time) {
                r.days = 0;
            }
            return r;
        }
        default:
            return v;
    }
}

bool inRangeFor(const DateTimeValue& v, TypeId type) {
    static const std::int64_t kMinDate = daysFromCivil(1, 1, 1);
    static const std::int64_t kMaxDate = daysFromCivil(9999, 12, 31);
    static const std::int64_t kMinDateTime = daysFromCivil(1753, 1, 1);
    static const std::int64_t kMaxSmall = daysFromCivil(2079, 6, 6);
    switch (type) {
        case TypeId::DateTime:
            return v.days >= kMinDateTime && v.days <= kMaxDate;
        case TypeId::SmallDateTime:
            return v.days >= 0 &&
                   (v.days < kMaxSmall ||
                    (v.days == kMaxSmall && v.ticks <= 23 * kTicksPerHour + 59 * kTicksPerMinute));
        case TypeId::Time:
            return true;
        default:
            return v.days >= kMinDate && v.days <= kMaxDate;
    }
}

std::string formatStorage(const DateTimeValue& v, TypeId type) {
    Fields f = fieldsOf(v);
    std::string time = fmt("%02d:%02d:%02d", f.hour, f.minute, f.second);
    switch (type) {
        case TypeId::Date:
            return datePartText(f.date);
        case TypeId::Time:
            return time + fractionText(f.fraction, 7);
        case TypeId::DateTime2:
            return datePartText(f.date) + " " + time + fractionText(f.fraction, 7);
        case TypeId::SmallDateTime:
            return datePartText(f.date) + " " + fmt("%02d:%02d:00.000", f.hour, f.minute);
        default:
            return datePartText(f.date) + " " + time + fmt(".%03d", datetimeMillis(f.fraction));
    }
}

DateTimeValue fromStorage(std::string_view text) {
    if (auto withOffset = offsetFromStorage(text)) {
        return withOffset->local;
    }
    if (auto fixed = fromFixedForm(text)) {
        return *fixed;
    }
    auto v = parseDateTime(text);
    if (!v) {
        throw std::invalid_argument("not a date/time: " + std::string(text));
    }
    return *v;
}

std::optional<DateTimeValue> dateTimeOf(const Value& v) {
    if (v.isNull()) {
        return std::nullopt;
    }
    if (v.isText()) {
        return fromStorage(v.asText());
    }
    if (v.isDouble() || v.isDecimal()) {
        return fromFloatDays(v.asNumber());
    }
    if (v.isInteger()) {
        return DateTimeValue{v.asInteger(), 0};
    }
    throw std::invalid_argument("not a date/time value");
}

Value makeDateTimeValue(DateTimeValue v, TypeInfo type) {
    DateTimeValue r = roundForType(v, type.id, type.fractionDigits());
    return Value(type, formatStorage(r, type.id));
}

std::string formatStyle(const DateTimeValue& v, TypeId type, int style, int digits) {
    Fields f = fieldsOf(v);
    const CivilDate& d = f.date;
    bool legacy = type == TypeId::DateTime || type == TypeId::SmallDateTime;
    bool hasDate = type != TypeId::Time;
    bool hasTime = type != TypeId::Date;
    int ms = legacy ? datetimeMillis(f.fraction) : static_cast<int>(f.fraction / 10'000);
    int h12 = f.hour % 12 == 0 ? 12 : f.hour % 12;
    const char* ampm = f.hour < 12 ? "AM" : "PM";
    std::string fraction = legacy ? fmt(".%03d", ms) : fractionText(f.fraction, digits);
    int yy = d.year % 100;
    auto join = [&](std::string datePart, std::string timePart) {
        if (!hasDate || datePart.empty()) {
            return timePart;
        }
        if (!hasTime || timePart.empty()) {
            return datePart;
        }
        return datePart + " " + timePart;
    };
    switch (style) {
        case 0:
        case 100:
            return join(fmt("%s %2d %d", monthAbbrev(d.month).c_str(), d.day, d.year),
                        fmt("%2d:%02d%s", h12, f.minute, ampm));
        case 1:
            return join(fmt("%02d/%02d/%02d", d.month, d.day, yy), "");
        case 101:
            return join(fmt("%02d/%02d/%04d", d.month, d.day, d.year), "");
        case 2:
            return join(fmt("%02d.%02d.%02d", yy, d.month, d.day), "");
        case 102:
            return join(fmt("%04d.%02d.%02d", d.year, d.month, d.day), "");
        case 3:
            return join(fmt("%02d/%02d/%02d", d.day, d.month, yy), "");
        case 103:
            return join(fmt("%02d/%02d/%04d", d.day, d.month, d.year), "");
        case 4:
            return join(fmt("%02d.%02d.%02d", d.day, d.month, yy), "");
        case 104:
            return join(fmt("%02d.%02d.%04d", d.day, d.month, d.year), "");
        case 5:
            return join(fmt("%02d-%02d-%02d", d.day, d.month, yy), "");
        case 105:
            return join(fmt("%02d-%02d-%04d", d.day, d.month, d.year), "");
        case 6:
            return join(fmt("%02d %s %02d", d.day, monthAbbrev(d.month).c_str(), yy), "");
        case 106:
            return join(fmt("%02d %s %04d", d.day, monthAbbrev(d.month).c_str(), d.year), "");
        case 7:
            return join(fmt("%s %02d, %02d", monthAbbrev(d.month).c_str(), d.day, yy), "");
        case 107:
            return join(fmt("%s %02d, %04d", monthAbbrev(d.month).c_str(), d.day, d.year), "");
        case 8:
        case 24:
        case 108:
            return join("", fmt("%02d:%02d:%02d", f.hour, f.minute, f.second));
        case 9:
        case 109:
            return join(fmt("%s %2d %d", monthAbbrev(d.month).c_str(), d.day, d.year),
                        fmt("%2d:%02d:%02d", h12, f.minute, f.second) +
                            (legacy ? fmt(":%03d", ms) : fractionText(f.fraction, digits)) + ampm);
        case 10:
            return join(fmt("%02d-%02d-%02d", d.month, d.day, yy), "");
        case 110:
            return join(fmt("%02d-%02d-%04d", d.month, d.day, d.year), "");
        case 11:
            return join(fmt("%02d/%02d/%02d", yy, d.month, d.day), "");
        case 111:
            return join(fmt("%04d/%02d/%02d", d.year, d.month, d.day), "");
        case 12:
            return join(fmt("%02d%02d%02d", yy, d.month, d.day), "");
        case 112:
            return join(fmt("%04d%02d%02d", d.year, d.month, d.day), "");
        case 13:
        case 113:
            return join(fmt("%02d %s %04d", d.day, monthAbbrev(d.month).c_str(), d.year),
                        fmt("%02d:%02d:%02d", f.hour, f.minute, f.second) +
                            (legacy ? fmt(":%03d", ms) : fractionText(f.fraction, digits)));
        case 14:
        case 114:
            return join("", fmt("%02d:%02d:%02d", f.hour, f.minute, f.second) +
                                (legacy ? fmt(":%03d", ms) : fractionText(f.fraction, digits)));
        case 20:
        case 120:
            return join(datePartText(d), fmt("%02d:%02d:%02d", f.hour, f.minute, f.second));
        case 21:
        case 25:
        case 121:
            return join(datePartText(d), fmt("%02d:%02d:%02d", f.hour, f.minute, f.second) + fraction);
        case 22:
            return join(fmt("%02d/%02d/%02d", d.month, d.day, yy),
                        fmt("%2d:%02d:%02d %s", h12, f.minute, f.second, ampm));
        case 23:
            return join(datePartText(d), "");
        case 126:
        case 127: {
            std::string time = fmt("%02d:%02d:%02d", f.hour, f.minute, f.second);
            if (f.fraction != 0) {
                time += fraction;
            }
            if (style == 127 && hasTime) {
                time += "Z";
            }
            if (!hasDate) {
                return time;
            }
            return hasTime ? datePartText(d) + "T" + time : datePartText(d);
        }
        default:
            throwSqlError(281,
                          fmt("%d is not a valid style number when converting from %s to a character string.",
                              style, typeName(type).c_str()));
    }
}

std::optional<DateTimeValue> parseDateTimeStyle(std::string_view text, int style) {
    std::string t(trimWhitespace(text));
    int base = style % 100;
    bool dayFirst = base == 3 || base == 4 || base == 5 || base == 13;
    if (dayFirst || base == 1 || base == 10 || base == 101) {
        std::vector<Token> toks = tokenize(t);
        if (toks.size() >= 5 && toks[0].kind == Token::Number && toks[2].kind == Token::Number &&
            toks[4].kind == Token::Number && toks[0].text.size() <= 2) {
            if (toks[2].text.size() > 2 || toks[4].text.size() > 4) {
                return std::nullopt;  // no day, month or year has that many digits
            }
            int a = std::stoi(toks[0].text);
            int b = std::stoi(toks[2].text);
            int day = dayFirst ? a : b;
            int month = dayFirst ? b : a;
            std::string rest;
            for (std::size_t i = 5; i < toks.size(); ++i) {
                rest += toks[i].text;
            }
            std::string iso = fmt("%04d-%02d-%02d", expandYear(toks[4].text), month, day);
            if (!isValidDate(expandYear(toks[4].text), month, day)) {
                return std::nullopt;
            }
            return parseDateTime(iso + rest);
        }
    }
    return parseDateTime(t);
}

double toFloatDays(const DateTimeValue& v) {
    return static_cast<double>(v.days) +
           static_cast<double>(v.ticks) / static_cast<double>(DateTimeValue::kTicksPerDay);
}

DateTimeValue fromFloatDays(double days) {
    if (!(std::fabs(days) < 4.0e6)) {  // far beyond 9999-12-31 (and NaN)
        throwOverflowConverting("expression", TypeId::DateTime);
    }
    double whole = std::floor(days);
    double fraction = days - whole;
    // to 1/300 s, as DATETIME keeps it
    auto units = static_cast<std::int64_t>(std::llround(fraction * 86'400.0 * 300.0));
    std::int64_t ticks = ticksOfDateTimeUnits(units);
    return normalised(static_cast<std::int64_t>(whole), ticks);
}

std::int64_t toIntDays(const DateTimeValue& v) {
    return v.days + (v.ticks >= DateTimeValue::kTicksPerDay / 2 ? 1 : 0);
}

DateTimeValue fromClock(std::chrono::system_clock::time_point t) {
    using namespace std::chrono;
    auto ticks =
        duration_cast<duration<std::int64_t, std::ratio<1, 10'000'000>>>(t.time_since_epoch()).count();
    return normalised(-kDaysFrom1970To1900, ticks);
}

std::optional<DatePart> datePartFromName(std::string_view name) {
    std::string n = upperText(name);
    struct Entry {
        std::string_view name;
        DatePart part;
    };
    static constexpr Entry kNames[] = {
        {"YEAR", DatePart::Year},       {"YY", DatePart::Year},
        {"YYYY", DatePart::Year},       {"QUARTER", DatePart::Quarter},
        {"QQ", DatePart::Quarter},      {"Q", DatePart::Quarter},
        {"MONTH", DatePart::Month},     {"MM", DatePart::Month},
        {"M", DatePart::Month},         {"DAYOFYEAR", DatePart::DayOfYear},
        {"DY", DatePart::DayOfYear},    {"Y", DatePart::DayOfYear},
        {"DAY", DatePart::Day},         {"DD", DatePart::Day},
        {"D", DatePart::Day},           {"WEEK", DatePart::Week},
        {"WK", DatePart::Week},         {"WW", DatePart::Week},
        {"WEEKDAY", DatePart::Weekday}, {"DW", DatePart::Weekday},
        {"W", DatePart::Weekday},       {"HOUR", DatePart::Hour},
        {"HH", DatePart::Hour},         {"MINUTE", DatePart::Minute},
        {"MI", DatePart::Minute},       {"N", DatePart::Minute},
        {"SECOND", DatePart::Second},   {"SS", DatePart::Second},
        {"S", DatePart::Second},        {"MILLISECOND", DatePart::Millisecond},
        {"MS", DatePart::Millisecond},  {"MICROSECOND", DatePart::Microsecond},
        {"MCS", DatePart::Microsecond}, {"NANOSECOND", DatePart::Nanosecond},
        {"NS", DatePart::Nanosecond},   {"ISO_WEEK", DatePart::IsoWeek},
        {"ISOWK", DatePart::IsoWeek},   {"ISOWW", DatePart::IsoWeek},
        {"TZOFFSET", DatePart::TzOffset}, {"TZ", DatePart::TzOffset},
    };
    for (const Entry& e : kNames) {
        if (e.name == n) {
            return e.part;
        }
    }
    return std::nullopt;
}

DatePart datePartOrThrow(std::string_view name, std::string_view function) {
    auto p = datePartFromName(name);
    if (!p) {
        throwSqlError(
            155, "'" + std::string(name) + "' is not a recognized " + std::string(function) + " option.", 15);
    }
    return *p;
}

namespace {

std::int64_t ticksPerPart(DatePart part) {
    switch (part) {
        case DatePart::Hour:
            return kTicksPerHour;
        case DatePart::Minute:
            return kTicksPerMinute;
        case DatePart::Second:
            return DateTimeValue::kTicksPerSecond;
        case DatePart::Millisecond:
            return 10'000;
        case DatePart::Microsecond:
            return 10;
        default:
            return 0;
    }
}

std::int64_t weekIndex(std::int64_t days) {
    return floorDiv(days + 1, 7);
}  // weeks start on Sunday

int weekdayOf(std::int64_t days) {
    return static_cast<int>(floorMod(days + 1, 7)) + 1;
}  // Sunday = 1

int isoWeek(std::int64_t days) {
    // ISO weeks start on Monday; week 1 holds the year's first Thursday
    int isoDow = static_cast<int>(floorMod(days, 7)) + 1;  // Monday = 1
    std::int64_t thursday = days - isoDow + 4;
    int year = civilFromDays(thursday).year;
    std::int64_t jan1 = daysFromCivil(year, 1, 1);
    return static_cast<int>((thursday - jan1) / 7) + 1;
}

bool partSupported(DatePart part, TypeId type) {
    bool timePart = part == DatePart::Hour || part == DatePart::Minute || part == DatePart::Second ||
                    part == DatePart::Millisecond || part == DatePart::Microsecond ||
                    part == DatePart::Nanosecond;
    if (part == DatePart::TzOffset) {
        return false;  // an offset is no amount of time to add or count
    }
    if (type == TypeId::Date) {
        return !timePart;
    }
    if (type == TypeId::Time) {
        return timePart;
    }
    return true;
}

std::string partName(DatePart part) {
    static constexpr std::string_view kNames[] = {
        "year", "quarter", "month",  "dayofyear",   "day",         "week",       "weekday",
        "hour", "minute",  "second", "millisecond", "microsecond", "nanosecond", "iso_week", "tzoffset"};
    return std::string(kNames[static_cast<int>(part)]);
}

}  // namespace

DateTimeValue dateAdd(DatePart part, std::int64_t number, const DateTimeValue& v, TypeId type) {
    if (!partSupported(part, type)) {
        throwSqlError(9810, "The datepart " + partName(part) +
                                " is not supported by date function dateadd for data type " + typeName(type) +
                                ".");
    }
    auto overflow = [&]() -> DateTimeValue {
        throwSqlError(517, "Adding a value to a '" + typeName(type) + "' column caused an overflow.");
    };
    if (number > 1'000'000'000'000LL || number < -1'000'000'000'000LL) {
        overflow();
    }
    DateTimeValue r = v;
    switch (part) {
        case DatePart::Year:
        case DatePart::Quarter:
        case DatePart::Month: {
            std::int64_t months = part == DatePart::Year      ? number * 12
                                  : part == DatePart::Quarter ? number * 3
                                                              : number;
            CivilDate c = civilFromDays(v.days);
            std::int64_t total = static_cast<std::int64_t>(c.year) * 12 + (c.month - 1) + months;
            std::int64_t year = floorDiv(total, 12);
            int month = static_cast<int>(floorMod(total, 12)) + 1;
            if (year < 1 || year > 9999) {
                overflow();
            }
            int day = std::min(c.day, daysInMonth(static_cast<int>(year), month));
            r.days = daysFromCivil(static_cast<int>(year), month, day);
            break;
        }
        case DatePart::DayOfYear:
        case DatePart::Day:
        case DatePart::Weekday:
            r.days += number;
            break;
        case DatePart::Week:
            r.days += number * 7;
            break;
        case DatePart::Nanosecond:
            r = normalised(v.days, v.ticks + number / 100);
            break;
        default: {
            __int128 ticks =
                static_cast<__int128>(v.ticks) + static_cast<__int128>(number) * ticksPerPart(part);
            __int128 days = static_cast<__int128>(v.days) + ticks / DateTimeValue::kTicksPerDay;
            if (days > 4'000'000 || days < -4'000'000) {
                overflow();
            }
            r = normalised(static_cast<std::int64_t>(days),
                           static_cast<std::int64_t>(ticks % DateTimeValue::kTicksPerDay));
        } break;
    }
    if (type == TypeId::Time) {
        r.days = 0;
    }
    r = roundForType(r, type);
    if (!inRangeFor(r, type)) {
        overflow();
    }
    return r;
}

std::int64_t dateDiff(DatePart part, const DateTimeValue& a, const DateTimeValue& b) {
    CivilDate ca = civilFromDays(a.days);
    CivilDate cb = civilFromDays(b.days);
    std::int64_t r = 0;
    switch (part) {
        case DatePart::Year:
            r = cb.year - ca.year;
            break;
        case DatePart::Quarter:
            r = (cb.year * 4 + (cb.month - 1) / 3) - (ca.year * 4 + (ca.month - 1) / 3);
            break;
        case DatePart::Month:
            r = (cb.year * 12 + cb.month) - (ca.year * 12 + ca.month);
            break;
        case DatePart::DayOfYear:
        case DatePart::Day:
        case DatePart::Weekday:
            r = b.days - a.days;
            break;
        case DatePart::Week:
            r = weekIndex(b.days) - weekIndex(a.days);
            break;
        case DatePart::IsoWeek:
            r = floorDiv(b.days, 7) - floorDiv(a.days, 7);
            break;
        case DatePart::Nanosecond: {
            // counted in 100 ns ticks and scaled; overflows an int beyond about two seconds
            __int128 ticks =
                (static_cast<__int128>(b.days) - a.days) * DateTimeValue::kTicksPerDay + (b.ticks - a.ticks);
            __int128 ns = ticks * 100;
            if (ns > std::numeric_limits<int>::max() || ns < std::numeric_limits<int>::min()) {
                r = std::numeric_limits<std::int64_t>::max();
            } else {
                r = static_cast<std::int64_t>(ns);
            }
            break;
        }
        default: {
            std::int64_t unit = ticksPerPart(part);
            __int128 ta = static_cast<__int128>(a.days) * DateTimeValue::kTicksPerDay + a.ticks;
            __int128 tb = static_cast<__int128>(b.days) * DateTimeValue::kTicksPerDay + b.ticks;
            auto idx = [unit](__int128 t) {
                __int128 q = t / unit;
                if (t % unit != 0 && t < 0) {
                    --q;
                }
                return q;
            };
            __int128 d = idx(tb) - idx(ta);
            r = d > std::numeric_limits<std::int64_t>::max() / 2   ? std::numeric_limits<std::int64_t>::max()
                : d < std::numeric_limits<std::int64_t>::min() / 2 ? std::numeric_limits<std::int64_t>::min()
                                                                   : static_cast<std::int64_t>(d);
            break;
        }
    }
    if (r > std::numeric_limits<int>::max() || r < std::numeric_limits<int>::min()) {
        throwSqlError(
            535,
            "The datediff function resulted in an overflow. The number of dateparts separating two date/time "
            "instances is too large. Try to use datediff with a less precise datepart.");
    }
    return r;
}

std::int64_t datePart(DatePart part, const DateTimeValue& v) {
    Fields f = fieldsOf(v);
    switch (part) {
        case DatePart::Year:
            return f.date.year;
        case DatePart::Quarter:
            return (f.date.month - 1) / 3 + 1;
        case DatePart::Month:
            return f.date.month;
        case DatePart::DayOfYear:
            return v.days - daysFromCivil(f.date.year, 1, 1) + 1;
        case DatePart::Day:
            return f.date.day;
        case DatePart::Week: {
            std::int64_t jan1 = daysFromCivil(f.date.year, 1, 1);
            return weekIndex(v.days) - weekIndex(jan1) + 1;
        }
        case DatePart::Weekday:
            return weekdayOf(v.days);
        case DatePart::Hour:
            return f.hour;
        case DatePart::Minute:
            return f.minute;
        case DatePart::Second:
            return f.second;
        case DatePart::Millisecond:
            return (f.fraction + 5'000) / 10'000 % 1000;
        case DatePart::Microsecond:
            return f.fraction / 10;
        case DatePart::Nanosecond:
            return f.fraction * 100;
        case DatePart::IsoWeek:
            return isoWeek(v.days);
        case DatePart::TzOffset:
            return 0;  // a value without an offset is at +00:00
    }
    return 0;
}

std::string dateName(DatePart part, const DateTimeValue& v) {
    if (part == DatePart::TzOffset) {
        return offsetText(0);
    }
    if (part == DatePart::Month) {
        return std::string(kMonthNames[civilFromDays(v.days).month - 1]);
    }
    if (part == DatePart::Weekday) {
        return std::string(kDayNames[weekdayOf(v.days) - 1]);
    }
    return std::to_string(datePart(part, v));
}

// ---- DATETIMEOFFSET ------------------------------------------------------------------------------

DateTimeValue DateTimeOffsetValue::utc() const {
    return normalised(local.days, local.ticks - offsetMinutes * kTicksPerMinute);
}

DateTimeOffsetValue DateTimeOffsetValue::fromUtc(const DateTimeValue& utc, int offsetMinutes) {
    return {normalised(utc.days, utc.ticks + offsetMinutes * kTicksPerMinute), offsetMinutes};
}

std::string offsetText(int minutes) {
    int m = minutes < 0 ? -minutes : minutes;
    return fmt("%c%02d:%02d", minutes < 0 ? '-' : '+', m / 60, m % 60);
}

namespace {

// "hh:mm" with one or two digits each, nothing else; minutes of the offset, sign not applied.
std::optional<int> offsetMagnitude(std::string_view t) {
    std::size_t colon = t.find(':');
    if (colon == std::string_view::npos || colon == 0 || colon > 2 || t.size() - colon - 1 == 0 ||
        t.size() - colon - 1 > 2) {
        return std::nullopt;
    }
    int hours = 0;
    int minutes = 0;
    if (!digitsAt(t, 0, colon, hours) || !digitsAt(t, colon + 1, t.size() - colon - 1, minutes)) {
        return std::nullopt;
    }
    return hours * 60 + minutes + (minutes > 59 ? 100'000 : 0);  // a bad minute never fits the range
}

bool offsetInRange(int minutes) {
    return minutes >= -DateTimeOffsetValue::kMaxOffsetMinutes && minutes <= DateTimeOffsetValue::kMaxOffsetMinutes;
}

}  // namespace

std::optional<int> parseOffsetText(std::string_view text) {
    std::string_view t = trimWhitespace(text);
    int sign = 1;
    if (!t.empty() && (t.front() == '+' || t.front() == '-')) {
        sign = t.front() == '-' ? -1 : 1;
        t = trimWhitespace(t.substr(1));
    }
    auto m = offsetMagnitude(t);
    if (!m || !offsetInRange(*m)) {
        return std::nullopt;
    }
    return sign * *m;
}

OffsetSplit splitOffset(std::string_view text) {
    std::string_view t = trimWhitespace(text);
    if (!t.empty() && (t.back() == 'Z' || t.back() == 'z') && t.size() > 1 &&
        std::isdigit(static_cast<unsigned char>(t[t.size() - 2]))) {
        return {t.substr(0, t.size() - 1), 0};
    }
    std::size_t sign = t.find_last_of("+-");
    if (sign == std::string_view::npos) {
        return {t, std::nullopt};
    }
    std::string_view before = trimWhitespace(t.substr(0, sign));
    if (!before.empty() && before.size() == sign &&
        !std::isdigit(static_cast<unsigned char>(before.back()))) {
        return {t, std::nullopt};  // the sign is part of something else
    }
    std::string_view after = trimWhitespace(t.substr(sign + 1));
    auto m = offsetMagnitude(after);
    if (!m) {
        return {t, std::nullopt};  // "2021-12-31": a dash of the date, no offset
    }
    int minutes = t[sign] == '-' ? -*m : *m;
    OffsetSplit r{before, minutes};
    r.malformedOffset = !offsetInRange(minutes);
    return r;
}

bool inOffsetRange(const DateTimeOffsetValue& v) {
    return offsetInRange(v.offsetMinutes) && inRangeFor(v.local, TypeId::DateTime2) &&
           inRangeFor(v.utc(), TypeId::DateTime2);
}

DateTimeOffsetValue parseDateTimeOffsetFor(std::string_view text, int digits, int style) {
    OffsetSplit split = splitOffset(text);
    bool hasTime = split.dateTime.find(':') != std::string_view::npos;
    if (split.malformedOffset || (split.offsetMinutes && !split.dateTime.empty() && !hasTime)) {
        throwDateFromString();  // a date with an offset needs a time of day
    }
    DateTimeValue local;
    if (style > 0) {
        auto parsed = parseDateTimeStyle(split.dateTime, style);
        if (!parsed) {
            throwDateFromString();
        }
        local = *parsed;
    } else {
        local = parseDateTimeFor(split.dateTime, TypeId::DateTime2);
    }
    DateTimeOffsetValue v{roundForType(local, TypeId::DateTime2, digits), split.offsetMinutes.value_or(0)};
    if (!inOffsetRange(v)) {
        throwDateFromString();
    }
    return v;
}

std::string formatOffsetStorage(const DateTimeOffsetValue& v) {
    return formatStorage(v.utc(), TypeId::DateTime2) + " " + offsetText(v.offsetMinutes);
}

std::optional<DateTimeOffsetValue> offsetFromStorage(std::string_view s) {
    constexpr std::size_t kInstant = 27;  // "YYYY-MM-DD HH:MM:SS.fffffff"
    if (s.size() != kInstant + 7 || s[kInstant] != ' ' || (s[kInstant + 1] != '+' && s[kInstant + 1] != '-')) {
        return std::nullopt;
    }
    auto utc = fromFixedForm(s.substr(0, kInstant));
    auto m = offsetMagnitude(s.substr(kInstant + 2));
    if (!utc || !m) {
        return std::nullopt;
    }
    return DateTimeOffsetValue::fromUtc(*utc, s[kInstant + 1] == '-' ? -*m : *m);
}

std::optional<DateTimeOffsetValue> dateTimeOffsetOf(const Value& v) {
    if (v.isNull()) {
        return std::nullopt;
    }
    if (v.isText()) {
        if (auto withOffset = offsetFromStorage(v.asText())) {
            return withOffset;
        }
    }
    DateTimeValue local = *dateTimeOf(v);
    if (v.type().id == TypeId::Time) {
        local.days = 0;
    }
    return DateTimeOffsetValue{local, 0};
}

Value makeDateTimeOffsetValue(DateTimeOffsetValue v, TypeInfo type) {
    v.local = roundForType(v.local, TypeId::DateTime2, type.fractionDigits());
    return Value(type, formatOffsetStorage(v));
}

std::string formatOffsetStyle(const DateTimeOffsetValue& v, int style, int digits) {
    switch (style) {
        case 0:
        case 9:
        case 13:
        case 20:
        case 21:
        case 25:
        case 100:
        case 109:
        case 113:
        case 120:
        case 121:
            return formatStyle(v.local, TypeId::DateTime2, style, digits) + " " + offsetText(v.offsetMinutes);
        case 126:
            return formatStyle(v.local, TypeId::DateTime2, 126, digits) + offsetText(v.offsetMinutes);
        case 127:
            return formatStyle(v.utc(), TypeId::DateTime2, 127, digits);
        default:
            return formatStyle(v.local, TypeId::DateTime2, style, digits);
    }
}

namespace {

constexpr TimeZoneRule kTimeZones[] = {
    {"UTC", 0, false},
    {"GMT Standard Time", 0, true},
    {"W. Europe Standard Time", 60, true},
    {"Central Europe Standard Time", 60, true},
    {"Central European Standard Time", 60, true},
    {"Romance Standard Time", 60, true},
    {"E. Europe Standard Time", 120, true},
    {"FLE Standard Time", 120, true},
};

// 01:00 UTC on the last Sunday of the month.
DateTimeValue summerChange(int year, int month) {
    std::int64_t days = daysFromCivil(year, month, daysInMonth(year, month));
    days -= weekdayOf(days) - 1;  // back to Sunday
    return {days, kTicksPerHour};
}

}  // namespace

std::span<const TimeZoneRule> timeZones() {
    return kTimeZones;
}

const TimeZoneRule* findTimeZone(std::string_view name) {
    for (const TimeZoneRule& z : kTimeZones) {
        if (equalText(z.name, name)) {
            return &z;
        }
    }
    return nullptr;
}

bool isSummerTime(const TimeZoneRule& z, const DateTimeValue& utc) {
    if (!z.europeanSummer) {
        return false;
    }
    int year = civilFromDays(utc.days).year;
    return summerChange(year, 3) <= utc && utc < summerChange(year, 10);
}

int timeZoneOffsetAt(const TimeZoneRule& z, const DateTimeValue& utc) {
    return z.standardMinutes + (isSummerTime(z, utc) ? 60 : 0);
}

DateTimeOffsetValue localInTimeZone(const DateTimeValue& local, const TimeZoneRule& z) {
    int summer = z.standardMinutes + 60;
    if (isSummerTime(z, DateTimeOffsetValue{local, summer}.utc())) {
        return {local, summer};
    }
    DateTimeValue asWinter = DateTimeOffsetValue{local, z.standardMinutes}.utc();
    if (isSummerTime(z, asWinter)) {
        return DateTimeOffsetValue::fromUtc(asWinter, summer);  // in the skipped hour
    }
    return {local, z.standardMinutes};
}

}  // namespace tsql
