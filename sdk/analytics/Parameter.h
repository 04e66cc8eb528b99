#pragma once
// One parameter of an analytics event: a name with a string, a double or a
// 64-bit integer.

#include <cstdint>
#include <string>
#include <variant>

namespace Sdk::Analytics {

struct Parameter {
    std::string name;
    std::variant<std::string, double, int64_t> value;

    Parameter() = default;
    Parameter(std::string n, std::string v) : name(std::move(n)), value(std::move(v)) {}
    Parameter(std::string n, double v) : name(std::move(n)), value(v) {}
    Parameter(std::string n, int64_t v) : name(std::move(n)), value(v) {}
};

}  // namespace Sdk::Analytics
