#pragma once

#include <map>
#include <optional>
#include <string>

namespace kelvara {

// Where each value of a JSON text stands: the line, counted from 1, on which it begins,
// by its JSON pointer ("/instruments/0/fields/1/number"; "" for the whole text). The JSON
// library reads the values; this tells the operator where in the file one of them is.
// Also notes the first key that an object holds twice, which the library would take
// silently. The text must be JSON that the library has read without error.
class JsonLines {
public:
    explicit JsonLines(const std::string& text);

    // The line of the value at `pointer`, or of the nearest value that holds it.
    int lineOf(std::string pointer) const;

    // The pointer of the first key seen twice in its object, if any, and the line where
    // it stands the second time.
    const std::optional<std::string>& repeatedKey() const { return repeatedKey_; }
    int repeatedKeyLine() const { return repeatedKeyLine_; }

private:
    void skipBlanks();
    void value(const std::string& pointer);
    std::string string();

    const std::string& text_;
    std::size_t at_ = 0;
    int line_ = 1;
    std::map<std::string, int> lines_;
    std::optional<std::string> repeatedKey_;
    int repeatedKeyLine_ = 0;
};

// A key as a step of a JSON pointer: "~" as "~0", "/" as "~1".
std::string JsonPointerStep(const std::string& key);

} // namespace kelvara
