/*
 * Simulates user input on a form's controls: clicks, typed text, key presses, mouse events, and
 * direct value, list, date, grid and spreadsheet changes. Each public entry point opens an
 * InputScope, checks that the control can take input or focus, takes the control's alive token,
 * moves the focus, and then raises events through the parent form. After any step that can run
 * handlers it rereads the token and stops when it reads false. InputAccess is the path to a
 * control's private text, selection, list and sheet state. pressKey runs KeyDown (the form first
 * with KeyPreview), then the key's own effect, then KeyPress for each character, then KeyUp.
 */
#include "platform/forms/input.h"

#include <algorithm>

#include "platform/forms/control.h"
#include "platform/forms/desktop.h"
#include "platform/forms/form.h"
#include "platform/forms/layer.h"

namespace forms {

namespace detail {

// The input layer's access to a control's text and list state.
struct InputAccess {
    // The Value notification fires only when the date differs, but Change is raised on every pick,
    // including picking the same date again.
    static void pickDate(Control& c, const Date& date) {
        if (c.date_ != date) {
            c.date_ = date;
            c.changed(Prop::Value);
        }
        c.raise(Event::Change);
    }
    // Both must hold: the control kind allows editing and the control is not locked.
    static bool editable(const Control& c) { return c.isEditable() && !c.locked_; }

    // Replaces the whole text and collapses the selection to a caret, clamped in characters, not
    // bytes; for example, text "abc" with selStart 7 puts the caret at 3. A combo box's list index
    // follows the first item exactly equal to the new text, or -1 when none matches. Notifications
    // go in this order: ListIndex, Text, Selection (always), then the Change event only if the
    // text differed.
    static void setText(Control& c, std::string text, std::int32_t selStart) {
        bool changed = c.text_ != text;
        c.text_ = std::move(text);
        c.selStart_ = std::clamp(selStart, 0, characterCount(c.text_));
        c.selLength_ = 0;
        if (c.kind_ == Kind::ComboBox) {
            auto it = std::find(c.items_.begin(), c.items_.end(), c.text_);
            std::int16_t match = it == c.items_.end() ? -1 : static_cast<std::int16_t>(it - c.items_.begin());
            if (match != c.listIndex_) {
                c.listIndex_ = match;
                c.changed(Prop::ListIndex);
            }
        }
        if (changed) c.changed(Prop::Text);
        c.changed(Prop::Selection);
        if (changed) c.raise(Event::Change);
    }

    // The character's effect in an editable text: insert, or delete backwards.
    static void applyCharacter(Control& c, char32_t code) {
        if (!editable(c)) return;
        const std::string& text = c.text_;
        // The selection bounds are converted from character positions to byte offsets into the
        // UTF-8 text.
        std::size_t from = byteOffset(text, c.selStart_);
        std::size_t to = byteOffset(text, c.selStart_ + c.selLength_);
        // Backspace deletes the selection when there is one, otherwise the character before the
        // caret; at position 0 with no selection it does nothing.
        if (code == 8) {
            if (c.selLength_ == 0) {
                if (c.selStart_ == 0) return;
                // For example, text "héllo" with the caret at 2 gives from = 1 and to = 3 (é takes
                // two bytes), leaving "hllo" with the caret at 1.
                from = byteOffset(text, c.selStart_ - 1);
                setText(c, text.substr(0, from) + text.substr(to), c.selStart_ - 1);
            } else {
                setText(c, text.substr(0, from) + text.substr(to), c.selStart_);
            }
            return;
        }
        // Any other control character has no effect on the text.
        if (code < 32) return;
        // The typed character replaces the selection, so the new length is count - selLength + 1.
        // With maxLength 5 and "abcde", two selected characters give 4 and the character is
        // inserted; no selection gives 6 and the character is dropped.
        if (c.kind_ == Kind::TextBox && c.maxLength_ > 0 &&
            characterCount(text) - c.selLength_ + 1 > c.maxLength_) {
            return;
        }
        // The caret lands just after the inserted character.
        setText(c, text.substr(0, from) + encodeUtf8(code) + text.substr(to), c.selStart_ + 1);
    }

    static void deleteForward(Control& c) {
        if (!editable(c)) return;
        const std::string& text = c.text_;
        // With a selection, Delete removes it; otherwise it removes the one character after the
        // caret, and does nothing when the caret is at the end.
        std::int32_t count = c.selLength_ > 0 ? c.selLength_ : 1;
        if (c.selLength_ == 0 && c.selStart_ >= characterCount(text)) return;
        std::size_t from = byteOffset(text, c.selStart_);
        std::size_t to = byteOffset(text, c.selStart_ + count);
        setText(c, text.substr(0, from) + text.substr(to), c.selStart_);
    }

    static void moveCaret(Control& c, std::int32_t position) {
        // Selection is notified even when the position did not change.
        c.selStart_ = std::clamp(position, 0, characterCount(c.text_));
        c.selLength_ = 0;
        c.changed(Prop::Selection);
    }

    static void setSelection(Control& c, std::int32_t start, std::int32_t length) {
        std::int32_t count = characterCount(c.text_);
        c.selStart_ = std::clamp(start, 0, count);
        // The length is limited to what follows the start; for example, 5 characters with start 3
        // and length 10 give length 2.
        c.selLength_ = std::clamp(length, 0, count - c.selStart_);
        c.changed(Prop::Selection);
    }

    static void gridMoved(Control& c) { c.ensureRowVisible(); }

    // A character typed into a spreadsheet: Enter commits the entry and
    // moves down, Escape cancels it, backspace deletes its last character,
    // anything printable starts an entry (StartEdit) or goes on with it.
    static void sheetCharacter(Control& c, char32_t code, const std::shared_ptr<const bool>& token) {
        // commitEntry can run handlers, so the move down happens only while the control is still
        // alive.
        if (code == 13) {
            c.commitEntry();
            if (*token) c.moveActiveCell(c.activeRow_ + 1, c.activeCol_);
            return;
        }
        if (code == 27) {
            c.cancelEntry();
            return;
        }
        if (code == 8) {
            // beginEntry can run handlers that end the entry or destroy the control, which the
            // next line checks.
            if (!c.editing_) c.beginEntry();
            if (!*token || !c.editing_) return;
            const std::int32_t count = characterCount(c.entryText_);
            // Truncating at the byte offset of the last character removes a whole multi-byte
            // character, not one byte.
            if (count > 0) c.entryText_.resize(byteOffset(c.entryText_, count - 1));
            c.changed(Prop::Cells);
            return;
        }
        if (code < 32) return;
        if (!c.editing_) c.beginEntry();
        // The StartEdit handler may have ended the entry already.
        if (!*token || !c.editing_) return;
        c.entryText_ += encodeUtf8(code);
        c.changed(Prop::Cells);
    }

    // Ctrl+V: the clipboard's text from the current cell on, a line a row
    // and tab-separated cells; what lies outside the sheet is left out.
    static void pasteIntoSheet(Control& c) {
        // Any pending entry is committed before cells are overwritten. For lines "a\tb" and "c"
        // pasted at active cell (2,3), the cells become (2,3)=a, (2,4)=b and (3,3)=c.
        c.commitEntry();
        std::string text = clipboard().text();
        std::vector<std::string_view> lines = splitLines(text);
        if (!lines.empty() && lines.back().empty()) lines.pop_back();  // the closing line end
        for (std::size_t i = 0; i < lines.size(); ++i) {
            // Row and column are computed in 64 bits, so activeRow plus the line index cannot
            // overflow before the bound check.
            const std::int64_t row = c.activeRow_ + static_cast<std::int64_t>(i);
            if (row > kSheetRows) break;
            std::string_view line = lines[i];
            std::int64_t col = c.activeCol_;
            while (col <= kSheetColumns) {
                const std::size_t tab = line.find('\t');
                // When there is no tab, substr with npos takes the rest of the line as the last
                // cell.
                c.CellText(static_cast<std::int32_t>(row), static_cast<std::int32_t>(col),
                           std::string(line.substr(0, tab)));
                if (tab == std::string_view::npos) break;
                line.remove_prefix(tab + 1);
                ++col;
            }
        }
    }

    // A key moving a spreadsheet's current cell commits an entry first.
    static void sheetKey(Control& c, std::int16_t keyCode, std::int16_t shift) {
        // Row and column are passed to moveActiveCell without clamping here, so Up on row 1 passes
        // row 0.
        std::int32_t row = c.activeRow_;
        std::int32_t col = c.activeCol_;
        bool ctrl = (shift & vbCtrlMask) != 0;
        switch (keyCode) {
            case vbKeyUp: --row; break;
            case vbKeyDown: ++row; break;
            case vbKeyLeft: --col; break;
            case vbKeyRight: ++col; break;
            case vbKeyPageUp: row -= 20; break;
            case vbKeyPageDown: row += 20; break;
            case vbKeyHome:
                col = 1;
                if (ctrl) row = 1;
                break;
            case vbKeyDelete:
                // Delete empties the active cell only when no entry is in progress; during an
                // entry it does nothing here.
                if (!c.editing_) c.CellText(c.activeRow_, c.activeCol_, "");
                return;
            case 'V':
                // A plain V returns without committing; its character still reaches KeyPress
                // through pressKey.
                if (ctrl) pasteIntoSheet(c);
                return;
            // Keys not listed return before commitEntry, so they leave an entry in progress.
            default: return;
        }
        c.commitEntry();
        c.moveActiveCell(row, col);
    }
    static std::int32_t pageRows(const Control& c) { return c.visibleScrollRows(); }
    static std::int32_t selStart(const Control& c) { return c.selStart_; }
    static const std::string& text(const Control& c) { return c.text_; }
    static std::int32_t maxLength(const Control& c) { return c.maxLength_; }
};

}  // namespace detail

namespace {

using detail::InputAccess;
using Alive = std::shared_ptr<const bool>;

// Every caller checks this after anything that can run handlers and stops once it reads false.
bool alive(const Alive& token) { return *token; }

void takeFocus(Control& c) {
    // Calling this for the form's active control, or for one that cannot take focus, does nothing.
    if (c.canTakeFocus() && c.Parent().ActiveControl() != &c) c.Parent().setActiveControl(&c);
}

// Returns the first command button, in the form's control order, that has Cancel (or Default) set
// and can take input; returns nullptr when there is none.
Control* buttonOf(Form& form, bool cancelButton) {
    for (Control* c : form.Controls()) {
        if (c->kind() == Kind::CommandButton && (cancelButton ? c->Cancel() : c->Default()) && c->canTakeInput()) {
            return c;
        }
    }
    return nullptr;
}

// KeyPress for one character (the form first with KeyPreview), then the
// character's effect in an editable text.
void keyPress(Control& c, char32_t code, const Alive& token) {
    Form& form = c.Parent();
    EventArgs args;
    // KeyAscii is 16 bits wide, so characters above U+FFFF are reported as '?' while KeyText
    // carries the full UTF-8.
    args.KeyAscii = code <= 0xFFFF ? static_cast<std::int16_t>(static_cast<std::uint16_t>(code)) : static_cast<std::int16_t>('?');
    args.KeyText = detail::encodeUtf8(code);
    const std::int16_t initial = args.KeyAscii;
    if (form.KeyPreview()) {
        form.raise(Event::KeyPress, args);
        // A handler cancels the character by setting KeyAscii to 0.
        if (!alive(token) || args.KeyAscii == 0) return;
    }
    form.raise(c, Event::KeyPress, args);
    if (!alive(token) || args.KeyAscii == 0) return;
    // A handler that changed the key gets its own character inserted.
    char32_t effective = args.KeyAscii == initial ? code : static_cast<char32_t>(static_cast<std::uint16_t>(args.KeyAscii));
    if (c.kind() == Kind::Spreadsheet) {
        InputAccess::sheetCharacter(c, effective, token);
    } else {
        InputAccess::applyCharacter(c, effective);
    }
}

void gridKey(Control& g, std::int16_t keyCode, std::int16_t shift) {
    std::int32_t row = g.Row();
    std::int32_t col = g.Col();
    // The minimum keeps the first movable row valid when every row is fixed; for example,
    // FixedRows 1 and Rows 1 give 0.
    std::int32_t firstRow = std::min(g.FixedRows(), g.Rows() - 1);
    std::int32_t firstCol = std::min(g.FixedCols(), g.Cols() - 1);
    bool ctrl = (shift & vbCtrlMask) != 0;
    switch (keyCode) {
        case vbKeyUp: row = std::max(firstRow, row - 1); break;
        case vbKeyDown: row = std::min(g.Rows() - 1, row + 1); break;
        case vbKeyLeft: col = std::max(firstCol, col - 1); break;
        case vbKeyRight: col = std::min(g.Cols() - 1, col + 1); break;
        // A page is the number of rows currently visible.
        case vbKeyPageUp: row = std::max(firstRow, row - InputAccess::pageRows(g)); break;
        case vbKeyPageDown: row = std::min(g.Rows() - 1, row + InputAccess::pageRows(g)); break;
        case vbKeyHome:
            col = firstCol;
            if (ctrl) row = firstRow;
            break;
        case vbKeyEnd:
            col = g.Cols() - 1;
            if (ctrl) row = g.Rows() - 1;
            break;
        // Other keys leave the grid unchanged and skip gridMoved.
        default: return;
    }
    g.Row(row);
    g.Col(col);
    InputAccess::gridMoved(g);
}

// An arrow key on an option button moves the focus to the previous (left,
// up) or next (right, down) option of its group, round at the ends, and
// selects it; left and right swap in a right-to-left control.
void optionKey(Control& option, std::int16_t keyCode) {
    bool forward = keyCode == vbKeyRight || keyCode == vbKeyDown;
    if (!forward && keyCode != vbKeyLeft && keyCode != vbKeyUp) return;
    if ((keyCode == vbKeyLeft || keyCode == vbKeyRight) && option.RightToLeft()) forward = !forward;
    const std::vector<Control*> group = option.optionGroup();
    const auto at = std::find(group.begin(), group.end(), &option);
    // A lone option, or one missing from its own group, does not move.
    if (group.size() < 2 || at == group.end()) return;
    const auto n = static_cast<std::ptrdiff_t>(group.size());
    // Adding n-1 rather than subtracting 1 keeps the result non-negative; with n = 3 and at = 0,
    // going backward gives (0 + 2) % 3 = 2, the last option.
    const std::ptrdiff_t next = ((at - group.begin()) + (forward ? 1 : n - 1)) % n;
    // Going through click gives the next option the focus and sets its Value.
    click(*group[static_cast<std::size_t>(next)]);
}

void listKey(Control& l, std::int16_t keyCode) {
    std::int16_t count = l.ListCount();
    // An empty list ignores every key.
    if (count == 0) return;
    std::int16_t index = l.ListIndex();
    switch (keyCode) {
        // From no selection (-1), both Up and Down give 0.
        case vbKeyUp: index = static_cast<std::int16_t>(std::max(0, index - 1)); break;
        case vbKeyDown: index = static_cast<std::int16_t>(std::min(count - 1, index + 1)); break;
        case vbKeyHome: index = 0; break;
        case vbKeyEnd: index = static_cast<std::int16_t>(count - 1); break;
        default: return;
    }
    l.ListIndex(index);
}

// Only caret keys and Delete act here; moveCaret clamps, so Left at 0 stays at 0.
void textKey(Control& t, std::int16_t keyCode) {
    std::int32_t caret = InputAccess::selStart(t);
    std::int32_t length = detail::characterCount(InputAccess::text(t));
    switch (keyCode) {
        case vbKeyLeft: InputAccess::moveCaret(t, caret - 1); break;
        case vbKeyRight: InputAccess::moveCaret(t, caret + 1); break;
        case vbKeyHome: InputAccess::moveCaret(t, 0); break;
        case vbKeyEnd: InputAccess::moveCaret(t, length); break;
        case vbKeyDelete: InputAccess::deleteForward(t); break;
        default: break;
    }
}

void tabKey(Control& c, bool backwards) {
    Form& form = c.Parent();
    std::vector<Control*> order;
    for (Control* o : form.Controls()) {
        // The current control is included even when it is not a tab stop, so the move starts from
        // its place.
        if (o->isTabStop() || (o == &c && o->canTakeFocus())) order.push_back(o);
    }
    if (order.empty()) return;
    // stable_sort keeps the form's control order among equal TabIndex values.
    std::stable_sort(order.begin(), order.end(), [](Control* a, Control* b) { return a->TabIndex() < b->TabIndex(); });
    auto it = std::find(order.begin(), order.end(), &c);
    std::ptrdiff_t at = it == order.end() ? -1 : it - order.begin();
    std::ptrdiff_t n = static_cast<std::ptrdiff_t>(order.size());
    // When the current control is not in the list (at = -1), forward goes to the first entry and
    // backward to the last; both directions wrap at the ends.
    std::ptrdiff_t next = backwards ? (at <= 0 ? n - 1 : at - 1) : (at + 1) % n;
    form.setActiveControl(order[static_cast<std::size_t>(next)]);
}

bool mouseEvent(Control& c, Event event, std::int16_t button, std::int16_t shift, float x, float y) {
    detail::InputScope scope;
    // Shapes and lines take no mouse input. Mouse events raise their event without moving the
    // focus.
    if (!c.canTakeInput() || c.kind() == Kind::Shape || c.kind() == Kind::Line) return false;
    EventArgs args;
    args.Button = button;
    args.Shift = shift;
    args.X = x;
    args.Y = y;
    c.Parent().raise(c, event, args);
    return true;
}

}  // namespace

bool click(Control& c) {
    detail::InputScope scope;
    if (!c.canTakeInput() || c.kind() == Kind::Shape || c.kind() == Kind::Line) return false;
    Alive token = c.aliveToken();
    takeFocus(c);
    // Returns true even when focusing destroyed the control, because the input was taken.
    if (!alive(token)) return true;
    switch (c.kind()) {
        case Kind::CheckBox:
            // Any value other than unchecked, grayed included, becomes unchecked.
            c.Value(c.Value() == vbUnchecked ? vbChecked : vbUnchecked);
            break;
        case Kind::OptionButton:
            c.Value(-1);
            break;
        default: {
            EventArgs args;
            c.Parent().raise(c, Event::Click, args);
            break;
        }
    }
    return true;
}

// Raises only DblClick, with no Click before it.
bool doubleClick(Control& c) {
    detail::InputScope scope;
    if (!c.canTakeInput() || c.kind() == Kind::Shape || c.kind() == Kind::Line) return false;
    Alive token = c.aliveToken();
    takeFocus(c);
    if (!alive(token)) return true;
    EventArgs args;
    c.Parent().raise(c, Event::DblClick, args);
    return true;
}

// Each code point goes through keyPress alone, with no KeyDown or KeyUp. The loop stops once the
// control dies or can no longer take input, for example when a handler disables it.
bool typeText(Control& c, std::string_view text) {
    detail::InputScope scope;
    if (!c.canTakeInput()) return false;
    Alive token = c.aliveToken();
    takeFocus(c);
    for (char32_t code : detail::decodeUtf8(text)) {
        if (!alive(token) || !c.canTakeInput()) break;
        keyPress(c, code, token);
    }
    return true;
}

bool pressKey(Control& c, std::int16_t keyCode, std::int16_t shift, std::string_view text) {
    detail::InputScope scope;
    if (!c.canTakeFocus()) return false;
    Alive token = c.aliveToken();
    Form& form = c.Parent();
    takeFocus(c);
    if (!alive(token)) return true;

    // A handler that sets a key code to 0 cancels the key's own effect
    // (buttons, focus, navigation); its character still reaches KeyPress.
    EventArgs down;
    down.KeyCode = keyCode;
    down.Shift = shift;
    bool cancelled = false;
    if (form.KeyPreview()) {
        form.raise(Event::KeyDown, down);
        if (!alive(token)) return true;
        // A press with key code 0 never counts as cancelled, because its code was 0 from the
        // start.
        cancelled = keyCode != 0 && down.KeyCode == 0;
    }
    // When the form's preview cancels the key, the control's own KeyDown is not raised.
    if (!cancelled) {
        form.raise(c, Event::KeyDown, down);
        if (!alive(token)) return true;
        cancelled = keyCode != 0 && down.KeyCode == 0;
    }
    bool keyEffect = !cancelled;

    std::string characters(text);
    // The caller's text is the characters the key produces. When it is empty, Return, Escape and
    // Backspace still produce their control characters so that KeyPress sees them.
    if (characters.empty()) {
        if (keyCode == vbKeyReturn) characters = "\r";
        if (keyCode == vbKeyEscape) characters = "\x1b";
        if (keyCode == vbKeyBack) characters = "\b";
    }
    // Tab never produces a KeyPress.
    if (keyCode == vbKeyTab) characters.clear();

    // Set when the key was used as a button click or a focus move; its characters then skip
    // KeyPress.
    bool delivered = false;
    // A spreadsheet keeps Enter and Escape for its entries: they never
    // press the form's default or cancel button.
    const bool sheet = c.kind() == Kind::Spreadsheet;
    if (keyEffect) {
        Control* button = nullptr;
        if (sheet) {
            // no button
        } else if (keyCode == vbKeyEscape) {
            button = buttonOf(form, true);
        } else if (keyCode == vbKeyReturn) {
            // Return on a command button clicks that button instead of the form's default button.
            button = c.kind() == Kind::CommandButton ? &c : buttonOf(form, false);
        } else if (keyCode == vbKeySpace &&
                   (c.kind() == Kind::CommandButton || c.kind() == Kind::CheckBox || c.kind() == Kind::OptionButton)) {
            button = &c;
        }
        if (button != nullptr) {
            click(*button);
            delivered = true;
        } else if (keyCode == vbKeyTab) {
            tabKey(c, (shift & vbShiftMask) != 0);
            delivered = true;
        } else if (c.kind() == Kind::Grid) {
            gridKey(c, keyCode, shift);
        } else if (sheet) {
            InputAccess::sheetKey(c, keyCode, shift);
        } else if (c.kind() == Kind::OptionButton) {
            optionKey(c, keyCode);
        } else if (c.kind() == Kind::ListBox || (c.kind() == Kind::ComboBox && c.Style() == 2)) {
            listKey(c, keyCode);
        } else if (c.kind() == Kind::TextBox || c.kind() == Kind::ComboBox) {
            textKey(c, keyCode);
        }
    }
    // A cancelled key still delivers its characters here.
    if (!delivered) {
        for (char32_t code : detail::decodeUtf8(characters)) {
            if (!alive(token)) break;
            keyPress(c, code, token);
        }
    }
    // KeyUp is skipped when earlier handlers unloaded the form.
    if (!alive(token) || !c.Parent().loaded()) return true;
    EventArgs up;
    up.KeyCode = keyCode;
    up.Shift = shift;
    if (form.KeyPreview()) {
        form.raise(Event::KeyUp, up);
        if (!alive(token)) return true;
    }
    // The control's KeyUp is skipped when the form's preview set KeyCode to 0, unless the key code
    // was 0 to begin with.
    if (up.KeyCode != 0 || keyCode == 0) form.raise(c, Event::KeyUp, up);
    return true;
}

// Replaces the whole text at once, with no KeyPress. A text box's text is cut to maxLength
// characters and the caret goes to the end; for example, limit 3 and "abcdef" give "abc" with the
// caret at 3.
bool editText(Control& c, std::string_view text) {
    detail::InputScope scope;
    if (!c.canTakeInput() || !InputAccess::editable(c)) return false;
    Alive token = c.aliveToken();
    takeFocus(c);
    if (!alive(token)) return true;
    std::string value(text);
    std::int32_t limit = c.kind() == Kind::TextBox ? InputAccess::maxLength(c) : 0;
    if (limit > 0 && detail::characterCount(value) > limit) value.resize(detail::byteOffset(value, limit));
    InputAccess::setText(c, value, detail::characterCount(value));
    return true;
}

bool setSelection(Control& c, std::int32_t start, std::int32_t length) {
    // Unlike the other entry points, this one takes no focus and makes no input check; only text
    // boxes and combo boxes qualify.
    if (c.kind() != Kind::TextBox && c.kind() != Kind::ComboBox) return false;
    InputAccess::setSelection(c, start, length);
    return true;
}

bool setValue(Control& c, std::int32_t value) {
    detail::InputScope scope;
    if (!c.canTakeInput() ||
        (c.kind() != Kind::CheckBox && c.kind() != Kind::OptionButton && c.kind() != Kind::UpDown)) {
        return false;
    }
    if (c.kind() == Kind::CheckBox && (value < vbUnchecked || value > vbGrayed)) return false;
    // Min and Max may come in either order; the value must lie between them.
    if (c.kind() == Kind::UpDown && (value < std::min(c.Min(), c.Max()) || value > std::max(c.Min(), c.Max()))) {
        return false;
    }
    Alive token = c.aliveToken();
    takeFocus(c);
    if (!alive(token)) return true;
    // Any nonzero value selects an option button as -1.
    c.Value(c.kind() == Kind::OptionButton ? (value != 0 ? -1 : 0) : value);
    return true;
}

bool pickDate(Control& c, const Date& date) {
    detail::InputScope scope;
    if (!c.canTakeInput() || c.kind() != Kind::DatePicker || !isValidDate(date)) return false;
    Alive token = c.aliveToken();
    takeFocus(c);
    if (!alive(token)) return true;
    InputAccess::pickDate(c, date);
    return true;
}

bool selectItem(Control& c, std::int16_t index) {
    detail::InputScope scope;
    if (!c.canTakeInput() || (c.kind() != Kind::ListBox && c.kind() != Kind::ComboBox)) return false;
    // Index -1 is accepted and clears the selection.
    if (index < -1 || index >= c.ListCount()) return false;
    Alive token = c.aliveToken();
    takeFocus(c);
    if (!alive(token)) return true;
    c.ListIndex(index);
    return true;
}

bool checkItem(Control& c, std::int16_t index, bool checked) {
    detail::InputScope scope;
    if (!c.canTakeInput() || c.kind() != Kind::ListBox || c.Style() != 1) return false;
    if (index < 0 || index >= c.ListCount()) return false;
    Alive token = c.aliveToken();
    takeFocus(c);
    if (!alive(token)) return true;
    c.Selected(index, checked);
    return true;
}

bool selectCell(Control& g, std::int32_t row, std::int32_t col) {
    detail::InputScope scope;
    // A spreadsheet uses 1-based cells up to kSheetRows and kSheetColumns and raises no Click
    // here. A grid uses 0-based cells below Rows and Cols and raises Click after moving.
    if (g.kind() == Kind::Spreadsheet) {
        if (!g.canTakeInput() || row < 1 || row > kSheetRows || col < 1 || col > kSheetColumns) return false;
        Alive token = g.aliveToken();
        takeFocus(g);
        if (alive(token)) g.Select(row, col);
        return true;
    }
    if (!g.canTakeInput() || g.kind() != Kind::Grid) return false;
    if (row < 0 || row >= g.Rows() || col < 0 || col >= g.Cols()) return false;
    Alive token = g.aliveToken();
    takeFocus(g);
    if (!alive(token)) return true;
    g.Row(row);
    g.Col(col);
    EventArgs args;
    g.Parent().raise(g, Event::Click, args);
    return true;
}

bool scrollGrid(Control& g, std::int32_t topRow) {
    detail::InputScope scope;
    if (!g.canTakeInput() || g.kind() != Kind::Grid) return false;
    // The top row is clamped into 0 to Rows-1.
    g.TopRow(std::clamp(topRow, 0, g.Rows() - 1));
    return true;
}

bool scrollGridColumns(Control& g, std::int32_t leftCol) {
    detail::InputScope scope;
    if (!g.canTakeInput() || g.kind() != Kind::Grid) return false;
    g.LeftCol(std::clamp(leftCol, 0, g.Cols() - 1));
    return true;
}

bool resizeGridColumn(Control& g, std::int32_t col, std::int32_t width) {
    detail::InputScope scope;
    if (!g.canTakeInput() || g.kind() != Kind::Grid) return false;
    const std::int16_t resizing = g.AllowUserResizing();
    if (resizing != 1 && resizing != 3) return false;
    // A width of 0 is accepted.
    if (col < 0 || col >= g.Cols() || width < 0) return false;
    g.ColWidth(col, width);
    return true;
}

namespace {

bool spin(Control& c, bool up) {
    detail::InputScope scope;
    if (!c.canTakeInput() || c.kind() != Kind::UpDown) return false;
    Alive token = c.aliveToken();
    takeFocus(c);
    if (!alive(token)) return true;
    // Min and Max may come in either order. When Max is below Min the step is negated, so "up"
    // still moves toward Max.
    std::int32_t low = std::min(c.Min(), c.Max());
    std::int32_t high = std::max(c.Min(), c.Max());
    std::int64_t step = c.Max() >= c.Min() ? c.Increment() : -c.Increment();
    // The sum is computed in 64 bits to avoid overflow. For example, Min 10, Max 0, Increment 3,
    // Value 5 and up give step -3 and target 2, which is clamped into [0, 10] to stay 2.
    std::int64_t target = static_cast<std::int64_t>(c.Value()) + (up ? step : -step);
    c.Value(static_cast<std::int32_t>(std::clamp<std::int64_t>(target, low, high)));
    // The value setter can run handlers, so UpClick or DownClick is raised only while the control
    // lives.
    if (!alive(token)) return true;
    EventArgs args;
    c.Parent().raise(c, up ? Event::UpClick : Event::DownClick, args);
    return true;
}

}  // namespace

bool spinUp(Control& c) { return spin(c, true); }
bool spinDown(Control& c) { return spin(c, false); }

bool mouseMove(Control& c, std::int16_t button, std::int16_t shift, float x, float y) {
    return mouseEvent(c, Event::MouseMove, button, shift, x, y);
}

bool mouseDown(Control& c, std::int16_t button, std::int16_t shift, float x, float y) {
    return mouseEvent(c, Event::MouseDown, button, shift, x, y);
}

bool mouseUp(Control& c, std::int16_t button, std::int16_t shift, float x, float y) {
    return mouseEvent(c, Event::MouseUp, button, shift, x, y);
}

bool focus(Control& c) {
    detail::InputScope scope;
    if (!c.canTakeFocus()) return false;
    takeFocus(c);
    return true;
}

bool closeWindow(Form& form) {
    detail::InputScope scope;
    // A disabled window takes no input, its close box neither.
    if (!form.loaded() || !form.Visible() || !form.Enabled()) return false;
    const auto& modal = detail::layer().modalStack;
    // While modal forms are open, only the topmost one can be closed.
    if (!modal.empty() && modal.back() != &form) return false;
    form.closeByUser();
    return true;
}

void activate(Form& form) {
    // Unloaded forms are ignored; the active form is set directly, with no events.
    if (form.loaded()) detail::layer().activeForm = &form;
}

// Letters map to their uppercase codes, and digits and space to themselves. Shifted symbols share
// their unshifted key's code, for example '!' gives '1', and ';' and ':' give the same code.
// Characters not listed give 0.
std::int16_t keyCodeForCharacter(char32_t c) {
    if (c >= 'a' && c <= 'z') return static_cast<std::int16_t>(c - 'a' + 'A');
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ') return static_cast<std::int16_t>(c);
    switch (c) {
        case '\r': return vbKeyReturn;
        case '\b': return vbKeyBack;
        case '\t': return vbKeyTab;
        case 0x1B: return vbKeyEscape;
        case ')': return '0';
        case '!': return '1';
        case '@': return '2';
        case '#': return '3';
        case '$': return '4';
        case '%': return '5';
        case '^': return '6';
        case '&': return '7';
        case '*': return '8';
        case '(': return '9';
        case ';': case ':': return 186;
        case '=': case '+': return 187;
        case ',': case '<': return 188;
        case '-': case '_': return 189;
        case '.': case '>': return 190;
        case '/': case '?': return 191;
        case '`': case '~': return 192;
        case '[': case '{': return 219;
        case '\\': case '|': return 220;
        case ']': case '}': return 221;
        case '\'': case '"': return 222;
        default: return 0;
    }
}

}  // namespace forms
