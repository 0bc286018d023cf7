/*
 * Answers property reads and writes in Excel's terms with calls on UNO objects. The application
 * object leads to a workbook and on to its sheet, or straight to the cell that a value is written
 * into. Member names are matched exactly, and any other name ends in unknownMember. Each object
 * shares ownership of the office connection, which so lives at least as long as the last of them.
 * The application's cell lookup and its key input use the same CalcReadingDocument, so pinning a
 * document steers values and keys together.
 */
#include "delivery/office/CalcObjects_uno.h"

#include "delivery/OleError.h"
#include "delivery/office/CalcDocument_uno.h"
#include "delivery/office/CalcInput_uno.h"
#include "delivery/office/OfficeString_uno.h"
#include "delivery/office/UnoError_uno.h"

#include <com/sun/star/awt/XWindow.hpp>
#include <com/sun/star/frame/XController.hpp>
#include <com/sun/star/frame/XFrame.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/sheet/XSpreadsheet.hpp>
#include <com/sun/star/sheet/XSpreadsheetView.hpp>
#include <com/sun/star/table/XCell.hpp>
#include <com/sun/star/text/XTextRange.hpp>

namespace kelvara {

namespace {

using css::uno::Reference;
using css::uno::UNO_QUERY_THROW;
using Office = std::shared_ptr<OfficeConnection>;

// Being noreturn, it lets a getProperty end in this call without returning a handle.
[[noreturn]] void unknownMember(const std::string& object, const std::string& member) {
    throw EOleError(ResultCode::kUnknownName,
                    "Unknown name: Calc's " + object + " has no member \"" + member + "\"");
}

// Accepts just these three spellings of each word; "1" or an empty text is a type mismatch.
bool visibilityOf(const std::string& text) {
    if (text == "True" || text == "true" || text == "TRUE") {
        return true;
    }
    if (text == "False" || text == "false" || text == "FALSE") {
        return false;
    }
    throw EOleError(ResultCode::kTypeMismatch,
                    "\"Visible\" takes True or False, not \"" + text + "\"");
}

// Every read or write on a sheet throws. What a caller learns from the handle is that fetching it
// worked, which needs a document with a window.
class CalcSheet : public AutomationObject {
public:
    CalcSheet(Office office, Reference<css::sheet::XSpreadsheet> sheet)
        : office_(std::move(office)), sheet_(std::move(sheet)) {}
    AutomationHandle getProperty(const std::string& member) override {
        unknownMember("sheet", member);
    }
    void putProperty(const std::string& member, const PropertyValue&) override {
        unknownMember("sheet", member);
    }

private:
    Office office_;
    Reference<css::sheet::XSpreadsheet> sheet_;
};

// Stays with the document it was made for, even if another one comes to the front later; the
// active sheet is looked up at each read.
class CalcWorkbook : public AutomationObject {
public:
    CalcWorkbook(Office office, Reference<css::frame::XModel> document)
        : office_(std::move(office)), document_(std::move(document)) {}

    AutomationHandle getProperty(const std::string& member) override {
        if (member != "ActiveSheet") {
            unknownMember("workbook", member);
        }
        auto sheet =
            unoCall("reading \"ActiveSheet\"", [&] { return viewOf(document_)->getActiveSheet(); });
        return AutomationHandle(std::make_shared<CalcSheet>(office_, sheet));
    }
    void putProperty(const std::string& member, const PropertyValue&) override {
        unknownMember("workbook", member);
    }

private:
    Office office_;
    Reference<css::frame::XModel> document_;
};

// Bound to the cell that was under the cursor when the object was made: moving the cursor does not
// redirect it, so the next cell needs a new "ActiveCell" read. "Value" can be written but not
// read.
class CalcCell : public AutomationObject {
public:
    CalcCell(Office office, Reference<css::table::XCell> cell)
        : office_(std::move(office)), cell_(std::move(cell)) {}

    AutomationHandle getProperty(const std::string& member) override {
        unknownMember("cell", member);
    }
    void putProperty(const std::string& member, const PropertyValue& value) override {
        if (member != "Value") {
            unknownMember("cell", member);
        }
        unoCall("writing \"Value\"", [&] { writeValue(value); });
    }

private:
    void writeValue(const PropertyValue& value) {
        // A number takes precedence over the text. With 12.5 as number the cell becomes numeric,
        // an empty text without a number empties the cell, and a text such as "=A1" is stored as
        // those three characters.
        if (value.number) {
            cell_->setValue(*value.number);
        } else if (value.text.empty()) {
            cell_->setFormula(rtl::OUString());
        } else {
            // Stored as it stands: setString never reads a formula into the text.
            Reference<css::text::XTextRange>(cell_, UNO_QUERY_THROW)
                ->setString(toOfficeString(value.text));
        }
    }

    Office office_;
    Reference<css::table::XCell> cell_;
};

class CalcApplication : public AutomationObject {
public:
    // office is copied rather than moved because three members are built from it.
    explicit CalcApplication(Office office)
        : office_(office), document_(office), input_(office, document_) {}

    // Points into this object: the caller does not own it and may use it only while the
    // application object lives. The same holds for document().
    SpreadsheetInput* input() override { return &input_; }
    ReadingDocument* document() override { return &document_; }
    // The bridge's flag tells without a call.
    bool applicationGone(bool) override { return office_->lost(); }

    AutomationHandle getProperty(const std::string& member) override {
        if (member == "ActiveWorkbook") {
            // Takes the spreadsheet in front even while a reading has pinned another one, unlike
            // "ActiveCell" below.
            return AutomationHandle(
                std::make_shared<CalcWorkbook>(office_, currentSpreadsheet(*office_)));
        }
        if (member == "ActiveCell") {
            return AutomationHandle(std::make_shared<CalcCell>(office_, activeCell()));
        }
        unknownMember("application", member);
    }

    void putProperty(const std::string& member, const PropertyValue& value) override {
        if (member != "Visible") {
            unknownMember("application", member);
        }
        // Parsed before the office is called, so a wrong value throws without touching the window.
        const bool visible = visibilityOf(value.text);
        unoCall("writing \"Visible\"", [&] {
            Reference<css::frame::XFrame> frame = office_->desktop()->getCurrentFrame();
            // With no current frame or no container window the write does nothing and reports no
            // error.
            if (frame.is() && frame->getContainerWindow().is()) {
                frame->getContainerWindow()->setVisible(visible);
            }
        });
    }

private:
    Reference<css::table::XCell> activeCell() {
        // Fetched once, so that the cursor and the sheet below come from the same document even if
        // another one comes to the front in between.
        const Reference<css::frame::XModel> document = document_.target();
        const CellPosition cursor = cellCursorOf(document);
        return unoCall("reading \"ActiveCell\"", [&] {
            // Column comes first and both count from 0: cell C5 is (2, 4).
            return viewOf(document)->getActiveSheet()->getCellByPosition(cursor.column, cursor.row);
        });
    }

    Office office_;
    // Must stay declared before input_, which is constructed with it and keeps a reference to it.
    CalcReadingDocument document_;
    CalcInput input_;
};

} // namespace

AutomationHandle makeCalcApplication(std::shared_ptr<OfficeConnection> office) {
    return AutomationHandle(std::make_shared<CalcApplication>(std::move(office)));
}

} // namespace kelvara
