/*
 * Sends navigation keys to the document's window through the office's toolkit robot and judges by
 * the cell cursor whether they arrived. pressKey notes the key and the cursor, sends press and
 * release, and answers with lastKey, which can be asked again while the key is still pending.
 * lastKey therefore depends on the two fields that pressKey filled. The state is derived
 * separately, from which commands the office currently offers. Each public method asks for the
 * target document afresh, so a change of pinned document takes effect at the next call.
 */
#include "delivery/office/CalcInput_uno.h"

#include "delivery/office/CalcDocument_uno.h"
#include "delivery/office/UnoError_uno.h"

#include <com/sun/star/awt/Key.hpp>
#include <com/sun/star/awt/KeyEvent.hpp>
#include <com/sun/star/awt/XToolkitRobot.hpp>
#include <com/sun/star/beans/NamedValue.hpp>
#include <com/sun/star/configuration/theDefaultProvider.hpp>
#include <com/sun/star/container/XNameAccess.hpp>
#include <com/sun/star/frame/XController.hpp>
#include <com/sun/star/frame/XDispatch.hpp>
#include <com/sun/star/frame/XDispatchProvider.hpp>
#include <com/sun/star/frame/XFrame.hpp>
#include <com/sun/star/frame/XStatusListener.hpp>
#include <com/sun/star/lang/XMultiServiceFactory.hpp>
#include <com/sun/star/sheet/XSpreadsheet.hpp>
#include <com/sun/star/table/XColumnRowRange.hpp>
#include <com/sun/star/table/XTableColumns.hpp>
#include <com/sun/star/util/URL.hpp>
#include <cppuhelper/implbase1.hxx>

#include <atomic>

namespace kelvara {

namespace {

using css::uno::Reference;
using css::uno::UNO_QUERY_THROW;

// Takes the state that a dispatch reports as soon as it is listened to.
class EnabledState : public cppu::WeakImplHelper1<css::frame::XStatusListener> {
public:
    void SAL_CALL statusChanged(const css::frame::FeatureStateEvent& event) override {
        enabled_ = event.IsEnabled ? 1 : 0;
    }
    void SAL_CALL disposing(const css::lang::EventObject&) override {}

    // 1 enabled, 0 disabled, -1 not told.
    int enabled() const { return enabled_; }

private:
    // Starts at -1 so that a dispatch that reports nothing stays distinct from one that reports
    // disabled. Atomic because a UNO listener may be called on another thread than the one that
    // reads the value.
    std::atomic<int> enabled_{-1};
};

css::awt::KeyEvent keyEventOf(NavigationKey key, const Reference<css::awt::XWindow>& window) {
    css::awt::KeyEvent event;
    event.Source = window;
    event.Modifiers = 0;
    event.KeyFunc = 0;
    switch (key) {
    case NavigationKey::Return:
        event.KeyCode = css::awt::Key::RETURN;
        event.KeyChar = u'\r';
        break;
    case NavigationKey::Tab:
        event.KeyCode = css::awt::Key::TAB;
        event.KeyChar = u'\t';
        break;
    case NavigationKey::Right:
        // Arrow keys produce no character, so KeyChar is 0, unlike Return and Tab above.
        event.KeyCode = css::awt::Key::RIGHT;
        event.KeyChar = 0;
        break;
    case NavigationKey::Left:
        event.KeyCode = css::awt::Key::LEFT;
        event.KeyChar = 0;
        break;
    }
    return event;
}

// Null when the document has no controller: state() then answers Ready, and pressKey sends
// nothing.
Reference<css::frame::XFrame> frameOf(const Reference<css::frame::XModel>& document) {
    Reference<css::frame::XController> controller = document->getCurrentController();
    return controller.is() ? controller->getFrame() : nullptr;
}

// Whether the office offers the command ".uno:<name>" in the frame now: 1 enabled,
// 0 disabled, -1 not told (no dispatch for it).
int commandEnabled(const Reference<css::frame::XDispatchProvider>& frame, const char* name) {
    // What the office's URL parser makes of ".uno:<name>".
    css::util::URL command;
    command.Path = rtl::OUString::createFromAscii(name);
    command.Protocol = ".uno:";
    command.Complete = command.Protocol + command.Path;
    command.Main = command.Complete;
    const Reference<css::frame::XDispatch> dispatch = frame->queryDispatch(command, "", 0);
    if (!dispatch.is()) {
        return -1;
    }
    auto* state = new EnabledState;
    // This reference owns the listener; the plain pointer exists only to reach enabled(), and
    // stays valid until the reference goes at the end of the function.
    const Reference<css::frame::XStatusListener> listener(state);
    dispatch->addStatusListener(listener, command);
    // The state has arrived during addStatusListener, so the listener can go at once. Leaving it
    // would add one more listener to the office with every query.
    dispatch->removeStatusListener(listener, command);
    return state->enabled();
}

} // namespace

CalcInput::CalcInput(std::shared_ptr<OfficeConnection> office, const CalcReadingDocument& document)
    : office_(std::move(office)), document_(document) {}

SpreadsheetInput::State CalcInput::state() {
    const Reference<css::frame::XModel> document = document_.target();
    return unoCall("asking whether the spreadsheet is ready", [&] {
        const Reference<css::frame::XDispatchProvider> frame(frameOf(document),
                                                             css::uno::UNO_QUERY);
        if (!frame.is()) {
            return State::Ready;
        }
        // The dialog is looked for first, so it wins over an open edit line. Only 0 counts as a
        // sign: with -1, where the office has no dispatch for the command, the check falls
        // through, in the end to Ready.
        if (commandEnabled(frame, "Quit") == 0) {
            return State::DialogOpen;
        }
        return commandEnabled(frame, "FormatPaintbrush") == 0 ? State::EditingCell : State::Ready;
    });
}

CellPosition CalcInput::cursor() {
    return cellCursorOf(document_.target());
}

SpreadsheetInput::KeyState CalcInput::pressKey(NavigationKey key) {
    const Reference<css::frame::XModel> document = document_.target();
    lastKey_ = key;
    // Must be read before the key goes out; read afterwards, it could already be the new position,
    // and lastKey would see no movement. If reading it throws, no key has been sent.
    cursorBeforeLastKey_ = cellCursorOf(document);
    unoCall("moving the cell cursor", [&] {
        const Reference<css::frame::XFrame> frame = frameOf(document);
        if (!frame.is()) {
            // Leaves only the lambda: pressKey still goes on to lastKey().
            return;
        }
        const css::awt::KeyEvent event = keyEventOf(key, frame->getComponentWindow());
        const Reference<css::awt::XToolkitRobot> robot(office_->toolkit(), UNO_QUERY_THROW);
        robot->keyPress(event);
        robot->keyRelease(event);
    });
    return lastKey();
}

SpreadsheetInput::KeyState CalcInput::lastKey() {
    const Reference<css::frame::XModel> document = document_.target();
    const CellPosition& before = cursorBeforeLastKey_;
    const bool moved = cellCursorOf(document) != before;
    // movesNothingFrom is asked only when the cursor has stayed, which spares its calls to the
    // office after an ordinary move. It gets the position before the key, since that decides
    // whether the key could move at all.
    return moved || movesNothingFrom(lastKey_, before, document) ? KeyState::Taken
                                                                 : KeyState::Pending;
}

// Left in the first column, Right and Tab in the last, and Enter where the office is set
// not to move after Enter: the key was taken although the cursor stayed.
bool CalcInput::movesNothingFrom(NavigationKey key, const CellPosition& cursor,
                                 const Reference<css::frame::XModel>& document) {
    switch (key) {
    case NavigationKey::Left:
        return cursor.column == 0;
    case NavigationKey::Right:
    case NavigationKey::Tab:
        return unoCall("reading the sheet's size", [&] {
            const Reference<css::table::XColumnRowRange> sheet(viewOf(document)->getActiveSheet(),
                                                               UNO_QUERY_THROW);
            // Columns count from 0: on a sheet of 1024, column 1023 gives 1024 >= 1024, so the key
            // had nowhere to go, while column 1022 gives 1023 and the key stays pending.
            return cursor.column + 1 >= sheet->getColumns()->getCount();
        });
    case NavigationKey::Return:
        return !movesAfterEnter();
    }
    // Reached only by a value outside the enumeration, for which a cursor that stayed means
    // pending.
    return false;
}

// Reads the setting from the office's configuration at each call, so a change the user makes while
// Kelvara runs is noticed. It is needed only when Return left the cursor in place.
bool CalcInput::movesAfterEnter() {
    return unoCall("reading the office's Enter setting", [&] {
        const auto provider = css::configuration::theDefaultProvider::get(office_->context());
        const css::beans::NamedValue path(
            "nodepath", css::uno::Any(rtl::OUString("/org.openoffice.Office.Calc/Input")));
        // createInstanceWithArguments takes a sequence of Any, so the named value is wrapped once
        // more; the sequence is then built from a pointer to this one element.
        const css::uno::Any pathArgument(path);
        const Reference<css::container::XNameAccess> input(
            provider->createInstanceWithArguments(
                "com.sun.star.configuration.ConfigurationAccess",
                css::uno::Sequence<css::uno::Any>(&pathArgument, 1)),
            UNO_QUERY_THROW);
        return input->getByName("MoveSelection").get<bool>();
    });
}

} // namespace kelvara
