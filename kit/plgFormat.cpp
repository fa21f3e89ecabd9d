#include "kit/plgFormat.h"

#include <stdexcept>
#include <vector>

std::string plgFormat(std::string_view format, std::initializer_list<std::string_view> args) {
    const std::vector<std::string_view> values(args);
    std::string out;
    size_t next = 0;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%' || i + 1 >= format.size()) {
            out += format[i];
            continue;
        }
        if (format[i + 1] == '%') {
            out += '%';
            ++i;
            continue;
        }
        size_t j = i + 1;
        size_t index = next;
        if (format[j] >= '0' && format[j] <= '9') {
            index = 0;
            while (j < format.size() && format[j] >= '0' && format[j] <= '9')
                index = index * 10 + static_cast<size_t>(format[j++] - '0');
            if (j >= format.size() || format[j] != ':')
                throw std::logic_error("Chybný formát textu: " + std::string(format));
            ++j;
        }
        if (j >= format.size() || format[j] != 's')
            throw std::logic_error("Chybný formát textu: " + std::string(format));
        if (index >= values.size())
            throw std::logic_error("Formátu textu chybí argument: " + std::string(format));
        out += values[index];
        next = index + 1;
        i = j;
    }
    return out;
}
