#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace kelvara::test {

// A moment of December 2026, given in UTC.
inline std::chrono::system_clock::time_point timeAt(int day, int hour, int minute, int second,
                                                    int milliseconds) {
    // 2026-12-01T00:00:00Z
    const std::chrono::system_clock::time_point first{std::chrono::seconds(1796083200)};
    return first + std::chrono::hours(24 * (day - 1) + hour) + std::chrono::minutes(minute) +
           std::chrono::seconds(second) + std::chrono::milliseconds(milliseconds);
}

inline std::string contents(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return "(missing)";
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The rows of a journal file, each without its CR LF.
inline std::vector<std::string> rowsOf(const std::string& text) {
    std::vector<std::string> rows;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = text.find("\r\n", start);
        rows.push_back(text.substr(start, end - start));
        start = end == std::string::npos ? text.size() : end + 2;
    }
    return rows;
}

// A folder of its own for each test, in a zone one hour east of UTC without summer time,
// so that the times written are the same on every machine.
class TestFolder : public ::testing::Test {
protected:
    void SetUp() override {
        useZone("CET-1");
        folder_ = std::filesystem::temp_directory_path() /
                  ("kelvara-files-" + std::to_string(std::random_device()()));
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    static void useZone(const char* zone) {
#ifdef _WIN32
        ::_putenv_s("TZ", zone);
        ::_tzset();
#else
        ::setenv("TZ", zone, 1);
        ::tzset();
#endif
    }

    std::string folder() const {
        return folder_.u8string();
    }
    std::filesystem::path path(const std::string& name) const {
        return folder_ / name;
    }

private:
    std::filesystem::path folder_;
};

} // namespace kelvara::test
