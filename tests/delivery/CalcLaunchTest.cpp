#include "delivery/OleError.h"
#include "delivery/office/AutomationServer_uno.h"
#include "delivery/office/OfficePipe.h"

#include <gtest/gtest.h>

namespace kelvara {
namespace {

// Launch failures that need no display and no office: each says what happened, with
// the underlying cause, and leaves nothing running.
TEST(CalcLaunchTest, FailuresToLaunchSayWhatHappened) {
    struct Case {
        const char* program;
        std::uint32_t code;
        const char* says;
        const char* cause;
    };
    const Case cases[] = {
        {"/nonexistent/soffice", ResultCode::kServerExecFailure, "LibreOffice is not installed",
         "No such file or directory"},
        // A program that ends at once, as an office does that cannot start.
        {"false", ResultCode::kServerExecFailure, "LibreOffice exited before Kelvara could connect",
         "exit status 1"},
    };
    for (const Case& c : cases) {
        CalcAutomationServer server({c.program, "kelvara-launch-test", ""});
        try {
            server.createObject("Excel.Application");
            ADD_FAILURE() << c.program << " launched";
        } catch (const EOleError& error) {
            EXPECT_EQ(error.resultCode(), c.code) << c.program;
            EXPECT_NE(error.Message().find(c.says), std::string::npos) << error.Message();
            EXPECT_NE(error.Message().find(c.cause), std::string::npos) << error.Message();
        }
        EXPECT_TRUE(server.runningProcessIds().empty()) << c.program;
    }
}

TEST(CalcLaunchTest, OnlyExcelIsRegistered) {
    CalcAutomationServer server({"/nonexistent/soffice", "kelvara-launch-test", ""});
    try {
        server.createObject("Word.Application");
        FAIL() << "Word.Application was created";
    } catch (const EOleError& error) {
        EXPECT_EQ(error.resultCode(), ResultCode::kClassNotRegistered);
    }
}

// Each desktop session has an office of its own: the pipe follows the display.
TEST(CalcLaunchTest, EachDisplayHasAPipeOfItsOwn) {
    struct Case {
        const char* x11;
        const char* wayland;
        const char* pipe;
    };
    const Case cases[] = {
        {":0", nullptr, "kelvara-0"},
        {":1", "wayland-0", "kelvara-1"},
        {"", "wayland-1", "kelvara-wayland-1"},
        {"localhost:10.0", nullptr, "kelvara-localhost_10.0"},
        {"/tmp/launch-x/org.x:0", nullptr, "kelvara-_tmp_launch-x_org.x_0"},
        {nullptr, nullptr, "kelvara-none"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(officePipeName(c.x11, c.wayland), c.pipe);
    }
}

} // namespace
} // namespace kelvara
