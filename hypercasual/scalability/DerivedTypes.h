#pragma once
// The program's own classes derived from a framework base, listed at load
// time so that the framework can find a game's class without naming it (the
// game's ad keys, for one). Types are kept in registration order: within a
// source file the order of declaration, across libraries the order in which
// they are loaded (the framework before the game that links it).
//
//   // in the game's AdKeysTanglet.cpp:
//   BRINDLE_REGISTER_DERIVED_TYPE(Brindle::HyperCasual::AdKeys, AdKeysTanglet)

#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

namespace Brindle::HyperCasual {

template <class Base>
class DerivedTypes {
public:
    struct Entry {
        std::string name;
        std::type_index type;
        // Makes one with the constructor without arguments; null when it has none.
        std::function<std::unique_ptr<Base>()> create;
    };

    template <class T>
    static bool Register(const char* name) {
        static_assert(std::is_base_of_v<Base, T>, "only classes derived from the base are listed");
        Entry e{name, std::type_index(typeid(T)), nullptr};
        if constexpr (std::is_default_constructible_v<T>) e.create = [] { return std::unique_ptr<Base>(new T()); };
        List().push_back(std::move(e));
        return true;
    }

    static const std::vector<Entry>& All() { return List(); }

private:
    static std::vector<Entry>& List() {
        static std::vector<Entry> entries;
        return entries;
    }
};

}  // namespace Brindle::HyperCasual

#define BRINDLE_DERIVED_TYPE_JOIN2(a, b) a##b
#define BRINDLE_DERIVED_TYPE_JOIN(a, b) BRINDLE_DERIVED_TYPE_JOIN2(a, b)
#define BRINDLE_REGISTER_DERIVED_TYPE(Base, T)                                                   \
    [[maybe_unused]] static const bool BRINDLE_DERIVED_TYPE_JOIN(brindleDerivedType, __LINE__) = \
        ::Brindle::HyperCasual::DerivedTypes<Base>::template Register<T>(#T);
