/*
 * Checks parsed JSON one value at a time and stops at the first that breaks a rule: each refusal
 * goes through fail, which throws a Fault. Callers pass the pointer of where they stand, used only
 * for that message. objectAt, optional and required hand back the caller's own JSON, not a copy,
 * so it must outlive the result. shown splits such a pointer again to name the place for the
 * operator.
 */
#include "capture/JsonFields.h"

#include "capture/JsonLines.h"

#include <algorithm>
#include <vector>

namespace kelvara::jsonfield {

namespace {

// The pointer's steps, with "~1" and "~0" read back.
std::vector<std::string> stepsOf(const std::string& pointer) {
    // `at` rests on the slash before the next step: "/fields/1" gives "fields" and "1", and an
    // empty pointer gives no steps.
    std::vector<std::string> steps;
    std::size_t at = 0;
    while (at < pointer.size()) {
        const std::size_t next = pointer.find('/', at + 1);
        std::string step = pointer.substr(at + 1, next == std::string::npos ? next : next - at - 1);
        // The search resumes after the character just put back, so "~01" becomes "~1" and is not
        // decoded a second time into "/".
        for (std::size_t tilde = step.find('~'); tilde != std::string::npos;
             tilde = step.find('~', tilde + 1))
            step.replace(tilde, 2, step[tilde + 1] == '1' ? "/" : "~");
        steps.push_back(step);
        at = next == std::string::npos ? pointer.size() : next;
    }
    return steps;
}

bool isIndex(const std::string& step) {
    // all_of holds for an empty range, so an empty step has to be ruled out first.
    return !step.empty() &&
           std::all_of(step.begin(), step.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string keyList(std::initializer_list<const char*> keys) {
    std::string list;
    std::size_t n = 0;
    for (const char* key : keys) {
        list += (n == 0 ? "" : n + 1 == keys.size() ? " and " : ", ") + inQuotes(key);
        ++n;
    }
    return list;
}

} // namespace

void fail(const std::string& pointer, const std::string& message) {
    throw Fault{pointer, message};
}

std::string inQuotes(const std::string& text) {
    return "\"" + text + "\"";
}

std::string shown(const std::string& pointer) {
    std::vector<std::string> steps = stepsOf(pointer);
    // More than two steps, so that a fault in the instrument itself keeps a name to show.
    if (steps.size() > 2 && steps[0] == "instruments" && isIndex(steps[1]))
        steps.erase(steps.begin(), steps.begin() + 2);
    std::string text;
    for (const std::string& step : steps) {
        if (isIndex(step) && !text.empty())
            text += "[" + step + "]";
        else if (text.empty())
            text += inQuotes(step);
        else if (step.find_first_of(" .[]\"") != std::string::npos || step.empty())
            text += "." + inQuotes(step);
        else
            text += "." + step;
    }
    return text;
}

void onlyKeys(const Json& object, const std::string& at, const char* what,
              std::initializer_list<const char*> allowed) {
    for (const auto& member : object.items()) {
        const bool known = std::any_of(allowed.begin(), allowed.end(),
                                       [&](const char* key) { return member.key() == key; });
        if (!known)
            fail(at + "/" + JsonPointerStep(member.key()),
                 "unknown; " + std::string(what) + " has " + keyList(allowed));
    }
}

const Json& objectAt(const Json& value, const std::string& at) {
    if (!value.is_object())
        fail(at, "must be an object: { ... }");
    return value;
}

const Json* optional(const Json& object, const std::string& key) {
    // Null means the key is absent. A key given as JSON null is found and returned, and left for
    // the typed readers to refuse.
    const auto found = object.find(key);
    return found == object.end() ? nullptr : &*found;
}

const Json& required(const Json& object, const std::string& at, const std::string& key) {
    const Json* value = optional(object, key);
    if (!value)
        fail(at, "needs " + inQuotes(key));
    return *value;
}

long long wholeNumber(const Json& value, const std::string& at, long long least, long long most) {
    const bool whole = value.is_number_integer();
    // Checked before the conversion: 18446744073709551615 would turn into -1 as a long long and
    // pass where `least` is -1.
    const bool tooLarge = value.is_number_unsigned() &&
                          value.get<unsigned long long>() > static_cast<unsigned long long>(most);
    const long long number = whole && !tooLarge ? value.get<long long>() : 0;
    if (!whole || tooLarge || number < least || number > most)
        fail(at, "must be a whole number from " + std::to_string(least) + " to " +
                     std::to_string(most));
    return number;
}

std::string text(const Json& value, const std::string& at) {
    if (!value.is_string())
        fail(at, "must be text in quotes");
    return value.get<std::string>();
}

bool truth(const Json& value, const std::string& at) {
    // Nothing is converted: 1 and "true" are refused as well.
    if (!value.is_boolean())
        fail(at, "must be true or false");
    return value.get<bool>();
}

} // namespace kelvara::jsonfield
