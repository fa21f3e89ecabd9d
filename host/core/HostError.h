#pragma once
// A failure of the host with the text the user should read.

#include <stdexcept>
#include <string>

namespace host {

class HostError : public std::runtime_error {
  public:
    explicit HostError(const std::string& text) : std::runtime_error(text) {}
};

}  // namespace host
