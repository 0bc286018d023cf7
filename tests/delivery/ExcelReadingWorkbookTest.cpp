#include "delivery/excel/ExcelReadingWorkbook.h"

#include "delivery/OleError.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kelvara {
namespace {

using State = ReadingDocument::State;

// Excel's object model as far as the reading's workbook needs it, in memory: workbooks, each
// with its full name and one window, one of them active. Every call is logged by the name
// of its object. A workbook closed fails every call as COM's disconnected object does.
struct FakeExcel;

class FakeObject : public AutomationObject {
public:
    FakeObject(FakeExcel& excel, std::string name) : excel_(excel), name_(std::move(name)) {}
    AutomationHandle getProperty(const std::string& member) override;
    void putProperty(const std::string& member, const PropertyValue&) override { log(member); }
    PropertyValue getValue(const std::string& member) override;
    AutomationHandle getItem(long index) override;

    std::vector<AutomationHandle> items; // a collection's
    std::string fullName;                // a workbook's
    AutomationHandle window;             // a workbook's
    bool closed = false;

private:
    void log(const std::string& call);

    FakeExcel& excel_;
    std::string name_;
};

struct FakeExcel {
    std::vector<std::string> calls;
    std::vector<AutomationHandle> open;
    AutomationHandle active;
    FakeObject application{*this, "Excel"};

    FakeObject& workbook(const AutomationHandle& handle) {
        return *static_cast<FakeObject*>(handle.object());
    }
    // Opens a workbook, which becomes the active one.
    AutomationHandle openWorkbook(const std::string& name, const std::string& fullName) {
        auto workbook = std::make_shared<FakeObject>(*this, name);
        workbook->fullName = fullName;
        workbook->window = AutomationHandle(std::make_shared<FakeObject>(*this, name + " window"));
        open.emplace_back(workbook);
        active = open.back();
        return active;
    }
    void close(const AutomationHandle& handle) {
        workbook(handle).closed = true;
        open.erase(std::find_if(open.begin(), open.end(), [&](const AutomationHandle& w) {
            return w.object() == handle.object();
        }));
        active = open.empty() ? AutomationHandle() : open.back();
    }
};

void FakeObject::log(const std::string& call) {
    excel_.calls.push_back(name_ + " " + call);
    if (closed) {
        throw EOleError(ResultCode::kDisconnected, name_ + " has been closed");
    }
}

AutomationHandle FakeObject::getProperty(const std::string& member) {
    log(member);
    if (member == "ActiveWorkbook") {
        return excel_.active;
    }
    if (member == "Workbooks") {
        auto workbooks = std::make_shared<FakeObject>(excel_, "Workbooks");
        workbooks->items = excel_.open;
        return AutomationHandle(workbooks);
    }
    if (member == "Windows") {
        auto windows = std::make_shared<FakeObject>(excel_, name_ + " windows");
        windows->items = {window};
        return AutomationHandle(windows);
    }
    throw EOleError(ResultCode::kUnknownName, "no " + member);
}

PropertyValue FakeObject::getValue(const std::string& member) {
    log(member);
    if (member == "FullName") {
        return {fullName, std::nullopt};
    }
    if (member == "Count") {
        return {std::to_string(items.size()), static_cast<double>(items.size())};
    }
    throw EOleError(ResultCode::kUnknownName, "no " + member);
}

AutomationHandle FakeObject::getItem(long index) {
    log("Item " + std::to_string(index));
    return items.at(static_cast<std::size_t>(index - 1));
}

struct ExcelReadingWorkbookTest : ::testing::Test {
    FakeExcel excel;
    ExcelReadingWorkbook workbook{excel.application};
};

// Two workbooks of one name (two folders' "run.xlsx"): the reading's is told apart by
// identity, behind the other, in front again, and closed; no call ever goes to it once it is
// closed, where Excel would answer as if it had gone.
TEST_F(ExcelReadingWorkbookTest, TheReadingsWorkbookIsFollowedByIdentityNotByName) {
    const AutomationHandle first = excel.openWorkbook("run.xlsx", "C:\\Press A\\run.xlsx");
    const AutomationHandle second = excel.openWorkbook("run.xlsx", "C:\\Press B\\run.xlsx");
    excel.active = first;
    workbook.pin();
    EXPECT_TRUE(workbook.isPinned());
    EXPECT_EQ(workbook.pinned(), State::InFront);

    excel.active = second;
    EXPECT_EQ(workbook.pinned(), State::Behind);
    EXPECT_EQ(workbook.targetWindow().object(), excel.workbook(first).window.object())
        << "values and keys go to the reading's workbook, not the one in front";

    excel.active = first;
    EXPECT_EQ(workbook.pinned(), State::InFront);

    excel.close(first);
    excel.calls.clear();
    EXPECT_EQ(workbook.pinned(), State::Closed);
    EXPECT_EQ(excel.calls, (std::vector<std::string>{"Excel ActiveWorkbook", "Excel Workbooks",
                                                     "Workbooks Count", "Workbooks Item 1"}));

    workbook.unpin();
    EXPECT_FALSE(workbook.isPinned());
    EXPECT_EQ(workbook.pinned(), State::InFront);
    EXPECT_EQ(workbook.targetWindow().object(), excel.workbook(second).window.object());
}

// The pinned workbook's window is found once for the reading. One found closed (the workbook
// had two windows) is found anew, so the reading goes on in the other; a new pin finds it anew.
TEST_F(ExcelReadingWorkbookTest, ThePinnedWorkbooksWindowIsKeptUntilItIsFoundClosed) {
    const AutomationHandle book = excel.openWorkbook("run.xlsx", "C:\\Press\\run.xlsx");
    workbook.pin();
    const AutomationHandle kept = workbook.targetWindow();
    EXPECT_EQ(kept.object(), excel.workbook(book).window.object());

    const AutomationHandle other =
        AutomationHandle(std::make_shared<FakeObject>(excel, "run.xlsx window 2"));
    excel.workbook(book).window = other;
    excel.calls.clear();
    EXPECT_EQ(workbook.throughWindow([](AutomationObject& window) { return &window; }),
              kept.object());
    EXPECT_TRUE(excel.calls.empty()) << "the kept window is not looked up again";

    EXPECT_THROW(workbook.throughWindow([](AutomationObject&) -> int {
        throw EOleError(ResultCode::kObjectClosed, "closed");
    }),
                 EOleError);
    EXPECT_EQ(workbook.targetWindow().object(), other.object());

    const AutomationHandle third =
        AutomationHandle(std::make_shared<FakeObject>(excel, "run.xlsx window 3"));
    excel.workbook(book).window = third;
    workbook.pin();
    EXPECT_EQ(workbook.targetWindow().object(), third.object());
}

// The journal's folder is refused by the file; a workbook never saved, or one on the web, has
// no local file to refuse.
TEST_F(ExcelReadingWorkbookTest, TheFileInFrontIsTheActiveWorkbooksLocalFile) {
    struct Case {
        const char* fullName;
        const char* file;
    };
    const Case cases[] = {
        {"C:\\Users\\op\\AppData\\Local\\Kelvara\\journal\\2026-12-16.csv",
         "C:\\Users\\op\\AppData\\Local\\Kelvara\\journal\\2026-12-16.csv"},
        {"D:/press/run 12.xlsx", "D:/press/run 12.xlsx"},
        {"\\\\server\\press\\run.xlsx", "\\\\server\\press\\run.xlsx"},
        {"Book1", ""},
        {"https://example.sharepoint.com/press/run.xlsx", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        excel.openWorkbook("w", c.fullName);
        EXPECT_EQ(workbook.fileInFront(), c.file) << c.fullName;
    }
}

TEST_F(ExcelReadingWorkbookTest, WithoutAWorkbookOpenExcelSaysWhatToDo) {
    for (const auto& call : std::vector<std::function<void()>>{[&] { workbook.fileInFront(); },
                                                               [&] { workbook.pin(); },
                                                               [&] { workbook.targetWindow(); }}) {
        try {
            call();
            ADD_FAILURE() << "no workbook, and no failure";
        } catch (const EOleError& error) {
            EXPECT_EQ(error.resultCode(), ResultCode::kNoObject);
            EXPECT_EQ(error.Message(), "Excel has no workbook open: open or create one in Excel, "
                                       "then the reading goes into its active cell");
        }
    }
    EXPECT_FALSE(workbook.isPinned());
}

} // namespace
} // namespace kelvara
