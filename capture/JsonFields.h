#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <initializer_list>
#include <string>

// The typed members of a JSON object as a file gives them, each read or refused with a
// fault that says where it stands (a JSON pointer) and what is wrong with it, in words for
// the operator who wrote the file. Used by capture/InstrumentFile.cpp only.
namespace kelvara::jsonfield {

using Json = nlohmann::json;

// A fault in the file: where (a JSON pointer) and what.
struct Fault {
    std::string pointer;
    std::string message;
};

[[noreturn]] void fail(const std::string& pointer, const std::string& message);

std::string inQuotes(const std::string& text);

// The field as the operator finds it in the file: `"fields"[1].number`, relative to its
// instrument (the pointer's first two steps, "/instruments/N", left out); the instrument
// itself as `"instruments"[2]`.
std::string shown(const std::string& pointer);

// Refuses a key of the object at `at` that is not among `allowed`, naming them as what
// `what` has.
void onlyKeys(const Json& object, const std::string& at, const char* what,
              std::initializer_list<const char*> allowed);

const Json& objectAt(const Json& value, const std::string& at);
const Json* optional(const Json& object, const std::string& key);
const Json& required(const Json& object, const std::string& at, const std::string& key);
long long wholeNumber(const Json& value, const std::string& at, long long least, long long most);
std::string text(const Json& value, const std::string& at);
bool truth(const Json& value, const std::string& at);

// One of the words, by its position among them.
template <std::size_t N>
std::size_t word(const Json& value, const std::string& at, const char* const (&words)[N]) {
    if (value.is_string()) {
        const std::string given = value.get<std::string>();
        for (std::size_t i = 0; i < N; ++i)
            if (given == words[i])
                return i;
    }
    std::string list;
    for (std::size_t i = 0; i < N; ++i)
        list += (i == 0 ? "" : i + 1 == N ? " or " : ", ") + inQuotes(words[i]);
    fail(at, "must be " + list);
}

} // namespace kelvara::jsonfield
