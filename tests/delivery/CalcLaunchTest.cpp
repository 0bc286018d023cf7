#include "delivery/AutomationServer_uno.h"
#include "delivery/OleError.h"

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

} // namespace
} // namespace kelvara
