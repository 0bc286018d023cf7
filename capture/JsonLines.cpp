#include "capture/JsonLines.h"

#include <set>

namespace kelvara {

std::string JsonPointerStep(const std::string& key) {
    std::string step;
    for (const char c : key) {
        if (c == '~')
            step += "~0";
        else if (c == '/')
            step += "~1";
        else
            step += c;
    }
    return step;
}

JsonLines::JsonLines(const std::string& text) : text_(text) {
    if (text_.compare(0, 3, "\xEF\xBB\xBF") == 0)
        at_ = 3; // a byte order mark, which the library skips too
    skipBlanks();
    value("");
}

int JsonLines::lineOf(std::string pointer) const {
    for (;;) {
        const auto found = lines_.find(pointer);
        if (found != lines_.end())
            return found->second;
        const std::size_t slash = pointer.rfind('/');
        if (slash == std::string::npos)
            return 1;
        pointer.erase(slash);
    }
}

void JsonLines::skipBlanks() {
    while (at_ < text_.size() &&
           (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\r' || text_[at_] == '\n')) {
        if (text_[at_] == '\n')
            ++line_;
        ++at_;
    }
}

// The string that begins at the quote here, as it stands between its quotes with its
// escapes decoded enough to name a key: "\/" and "\"" and "\\" as their characters; other
// escapes are kept as written.
std::string JsonLines::string() {
    std::string text;
    ++at_; // the opening quote
    while (at_ < text_.size() && text_[at_] != '"') {
        if (text_[at_] == '\\' && at_ + 1 < text_.size()) {
            const char escaped = text_[at_ + 1];
            if (escaped == '"' || escaped == '\\' || escaped == '/')
                text += escaped;
            else
                text += text_.substr(at_, 2);
            at_ += 2;
            continue;
        }
        text += text_[at_++];
    }
    ++at_; // the closing quote
    return text;
}

void JsonLines::value(const std::string& pointer) {
    lines_.emplace(pointer, line_);
    if (at_ >= text_.size())
        return;
    const char first = text_[at_];
    if (first == '{') {
        ++at_;
        std::set<std::string> keys;
        skipBlanks();
        while (at_ < text_.size() && text_[at_] != '}') {
            const int keyLine = line_;
            const std::string key = string();
            const std::string member = pointer + "/" + JsonPointerStep(key);
            if (!keys.insert(key).second && !repeatedKey_) {
                repeatedKey_ = member;
                repeatedKeyLine_ = keyLine;
            }
            skipBlanks();
            ++at_; // the colon
            skipBlanks();
            value(member);
            skipBlanks();
            if (at_ < text_.size() && text_[at_] == ',') {
                ++at_;
                skipBlanks();
            }
        }
        ++at_;
    } else if (first == '[') {
        ++at_;
        skipBlanks();
        for (int index = 0; at_ < text_.size() && text_[at_] != ']'; ++index) {
            value(pointer + "/" + std::to_string(index));
            skipBlanks();
            if (at_ < text_.size() && text_[at_] == ',') {
                ++at_;
                skipBlanks();
            }
        }
        ++at_;
    } else if (first == '"') {
        string();
    } else {
        // A number, true, false or null: up to the next delimiter.
        while (at_ < text_.size() && text_[at_] != ',' && text_[at_] != '}' && text_[at_] != ']' &&
               text_[at_] != ' ' && text_[at_] != '\t' && text_[at_] != '\r' && text_[at_] != '\n')
            ++at_;
    }
}

} // namespace kelvara
