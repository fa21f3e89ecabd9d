#pragma once
// Text composition in the kit's style: "%s" takes the next argument, "%N:s" the argument N (from
// 0) and continues after it; "%%" is a percent sign. A missing argument is a build defect and
// throws.

#include <initializer_list>
#include <string>
#include <string_view>

std::string plgFormat(std::string_view format, std::initializer_list<std::string_view> args);
