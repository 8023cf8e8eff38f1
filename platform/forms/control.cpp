/*
 * Implements a form control as one class covering every kind. Each property getter first uses
 * require to check that the kind has the property. Most setters call their getter for the same
 * check, validate the value, return early when nothing changes, and otherwise store it and call
 * changed, which hands the property to the owning form through notifyControl. Events reach the
 * form through raise. Besides scalar state, the control keeps a list box or combo box's items,
 * item data and selection flags at one length, a grid's cells in one row-major vector of rows_ by
 * cols_, a spreadsheet's non-empty cells in a map keyed by 1-based row and column, and status bar
 * panels. Focus, tab order and z order are worked out together with the form, whose active
 * control, z counters and control list this class reads and writes directly.
 */
#include "platform/forms/control.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>

#include "platform/forms/form.h"
#include "platform/forms/layer.h"
#include "platform/runtime/errors.h"

namespace forms {

namespace {

// Linear search through a short braced list of kinds.
bool oneOf(Kind kind, std::initializer_list<Kind> kinds) {
    return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
}

// Returned by reference for a missing item or cell, so the reference stays valid after the call.
const std::string kEmpty;

// Raised for a value outside a property's range. invalidIndex is raised for an index outside a
// list, grid or sheet.
[[noreturn]] void invalidValue() { rt::raise(380, "Invalid property value"); }
[[noreturn]] void invalidIndex() { rt::raise(381, "Invalid property array index"); }

}  // namespace

Control::Control(Form& form, Kind kind, std::string name, std::int16_t index)
    : form_(&form), kind_(kind), name_(std::move(name)), index_(index) {
    // The window class is "Forms" followed by typeName(kind).
    windowClass_ = std::string("Forms") + typeName(kind);
    switch (kind) {
        case Kind::TextBox:
        case Kind::ComboBox:
        case Kind::ListBox:
        case Kind::Grid:
        case Kind::ListView:
        case Kind::Spreadsheet:
            backColor_ = vbWindowBackground;
            foreColor_ = vbWindowText;
            borderStyle_ = 1;
            break;
        case Kind::Frame:
        case Kind::PictureBox:
            borderStyle_ = 1;
            break;
        case Kind::Shape:
            borderStyle_ = 1;
            borderColor_ = vbWindowText;
            backColor_ = vbWindowBackground;
            break;
        case Kind::Line:
            borderStyle_ = 1;
            borderColor_ = vbWindowText;
            break;
        case Kind::UpDown:
            max_ = 10;
            break;
        // Starts at today's local date. tm_year counts from 1900 and tm_mon from 0, hence the
        // added 1900 and 1.
        case Kind::DatePicker: {
            const std::time_t now = std::time(nullptr);
            std::tm local{};
            localtime_r(&now, &local);
            date_ = Date{static_cast<std::int16_t>(local.tm_year + 1900), static_cast<std::int16_t>(local.tm_mon + 1),
                         static_cast<std::int16_t>(local.tm_mday)};
            break;
        }
        case Kind::ProgressBar:
            max_ = 100;
            break;
        // A status bar starts with one empty panel, so PanelCount is 1 and panel 1 is valid at
        // once.
        case Kind::StatusBar:
            panels_.emplace_back();
            align_ = 2;
            height_ = 315;
            break;
        default:
            break;
    }
    // A new grid is 2 by 2 with one fixed row and one fixed column. Its only scrollable cell is
    // (1,1), which is where the cursor and the top and left scroll positions start.
    if (kind == Kind::Grid) {
        fixedRows_ = 1;
        fixedCols_ = 1;
        resizeGrid(2, 2);
        topRow_ = 1;
        leftCol_ = 1;
        row_ = 1;
        col_ = 1;
    }
}

// Anything that reads the flag alive_ points to after this sees false.
Control::~Control() { *alive_ = false; }

// Copies property values only. The form, kind, name, index, handle, tab index, z order, date, text
// selection and spreadsheet entry state stay as they are, and no change is reported to the form.
void Control::copyPropertiesFrom(const Control& o) {
    container_ = o.container_;
    left_ = o.left_;
    top_ = o.top_;
    width_ = o.width_;
    height_ = o.height_;
    caption_ = o.caption_;
    text_ = o.text_;
    visible_ = o.visible_;
    enabled_ = o.enabled_;
    value_ = o.value_;
    alignment_ = o.alignment_;
    rightToLeft_ = o.rightToLeft_;
    font_ = o.font_;
    foreColor_ = o.foreColor_;
    backColor_ = o.backColor_;
    tag_ = o.tag_;
    toolTipText_ = o.toolTipText_;
    style_property_ = o.style_property_;
    borderStyle_ = o.borderStyle_;
    align_ = o.align_;
    items_ = o.items_;
    itemData_ = o.itemData_;
    itemSelected_ = o.itemSelected_;
    listIndex_ = o.listIndex_;
    maxLength_ = o.maxLength_;
    locked_ = o.locked_;
    // Default and Cancel are not copied, because only one button of a form may hold each.
    default_ = false;
    cancel_ = false;
    picture_ = o.picture_;
    stretch_ = o.stretch_;
    shape_ = o.shape_;
    fillStyle_ = o.fillStyle_;
    fillColor_ = o.fillColor_;
    borderColor_ = o.borderColor_;
    borderWidth_ = o.borderWidth_;
    x1_ = o.x1_;
    y1_ = o.y1_;
    x2_ = o.x2_;
    y2_ = o.y2_;
    min_ = o.min_;
    max_ = o.max_;
    increment_ = o.increment_;
    panels_ = o.panels_;
    rows_ = o.rows_;
    cols_ = o.cols_;
    fixedRows_ = o.fixedRows_;
    fixedCols_ = o.fixedCols_;
    row_ = o.row_;
    col_ = o.col_;
    topRow_ = o.topRow_;
    leftCol_ = o.leftCol_;
    cells_ = o.cells_;
    colWidths_ = o.colWidths_;
    rowHeights_ = o.rowHeights_;
    colAlign_ = o.colAlign_;
    fixedAlign_ = o.fixedAlign_;
    scrollBars_ = o.scrollBars_;
    allowUserResizing_ = o.allowUserResizing_;
    redraw_ = o.redraw_;
    sheetCells_ = o.sheetCells_;
    style_ = o.style_;
    exStyle_ = o.exStyle_;
    windowClass_ = o.windowClass_;
    if (kind_ == Kind::OptionButton) value_ = 0;  // one option of a group stays on
}

void Control::unsupported() const {
    rt::raise(438, "Object doesn't support this property or method");
}

void Control::changed(Prop prop) { form_->notifyControl(*this, prop); }

void Control::raise(Event event) {
    EventArgs args;
    form_->raise(*this, event, args);
}

void Control::raise(Event event, EventArgs& args) { form_->raise(*this, event, args); }

// A container must be a frame or picture box of the same form. The walk up the container chain
// refuses a chain that reaches this control, for example a frame placed into a picture box that
// sits inside that frame. Null places the control directly on the form.
void Control::Container(Control* container) {
    if (container != nullptr) {
        bool ok = &container->Parent() == form_ &&
                  (container->kind_ == Kind::Frame || container->kind_ == Kind::PictureBox);
        for (Control* c = container; ok && c != nullptr; c = c->container_) ok = c != this;
        if (!ok) rt::raise(5, "A control's container must be a frame or picture box of its form");
    }
    if (container_ == container) return;
    container_ = container;
    changed(Prop::Container);
}

// Only windowed controls have a handle.
std::int32_t Control::hWnd() const {
    require(windowed());
    return handle_;
}

// Geometry

std::int32_t Control::Left() const {
    // A line has X1..Y2 instead of Left, Top, Width and Height, so every geometry accessor refuses
    // it.
    require(!is(Kind::Line));
    return left_;
}
// Each single-side setter goes through Move, which gives one validation and one notification. The
// Left() and Top() reads apply the line check before anything changes.
void Control::Left(std::int32_t value) { Move(value, Top(), width_, height_); }
std::int32_t Control::Top() const {
    require(!is(Kind::Line));
    return top_;
}
void Control::Top(std::int32_t value) { Move(Left(), value, width_, height_); }
std::int32_t Control::Width() const {
    require(!is(Kind::Line));
    return width_;
}
void Control::Width(std::int32_t value) { Move(Left(), top_, value, height_); }
std::int32_t Control::Height() const {
    require(!is(Kind::Line));
    return height_;
}
void Control::Height(std::int32_t value) { Move(Left(), top_, width_, value); }

void Control::Move(std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height) {
    require(!is(Kind::Line));
    // Negative sizes are refused. Positions may be negative.
    if (width < 0 || height < 0) invalidValue();
    if (left == left_ && top == top_ && width == width_ && height == height_) return;
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    changed(Prop::Geometry);
}

// Texts

const std::string& Control::Caption() const {
    // Only labels, buttons, frames, option buttons and check boxes have a caption.
    require(oneOf(kind_, {Kind::Label, Kind::CommandButton, Kind::Frame, Kind::OptionButton, Kind::CheckBox}));
    return caption_;
}

void Control::ToolTipText(const std::string& value) {
    if (toolTipText_ == value) return;
    toolTipText_ = value;
    changed(Prop::ToolTip);
}

// Setters of this shape call the getter only for its kind check, so an unsupported kind raises
// before any state changes.
void Control::Caption(const std::string& value) {
    (void)Caption();
    if (caption_ == value) return;
    caption_ = value;
    changed(Prop::Caption);
}

bool Control::hasTextProperty() const {
    return oneOf(kind_, {Kind::TextBox, Kind::ComboBox, Kind::ListBox, Kind::Grid});
}

bool Control::isEditable() const {
    // A combo box of style 2 cannot be typed into; its text comes only from its list, as Text
    // enforces.
    return is(Kind::TextBox) || (is(Kind::ComboBox) && style_property_ != 2);
}

std::string Control::Text() const {
    require(hasTextProperty());
    // A list box's text is the selected item, or "" with none selected. A grid's text is the
    // current cell at row_ * cols_ + col_; with 3 columns, row 2 and column 1 give index 7.
    if (is(Kind::ListBox)) return listIndex_ >= 0 ? items_[listIndex_] : std::string();
    if (is(Kind::Grid)) return cells_[static_cast<std::size_t>(row_) * cols_ + col_];
    return text_;
}

// The caret is clamped to the new length in characters, not bytes, and the selection is emptied.
// Change is raised only when raiseChange asks for it.
void Control::setTextRaw(const std::string& value, bool raiseChange) {
    if (text_ == value) return;
    text_ = value;
    selStart_ = std::min(selStart_, detail::characterCount(text_));
    selLength_ = 0;
    changed(Prop::Text);
    if (raiseChange) raise(Event::Change);
}

void Control::Text(const std::string& value) {
    require(hasTextProperty());
    switch (kind_) {
        case Kind::TextBox:
            // Unlike setTextRaw, setting a text box's text always moves the caret back to 0.
            if (text_ != value) {
                text_ = value;
                selStart_ = 0;
                selLength_ = 0;
                changed(Prop::Text);
                raise(Event::Change);
            }
            return;
        case Kind::Grid:
            // A grid cell write notifies the form even when the text is unchanged.
            cells_[static_cast<std::size_t>(row_) * cols_ + col_] = value;
            changed(Prop::Cells);
            return;
        case Kind::ListBox:
        case Kind::ComboBox: {
            // Takes the first item equal to the text, or -1 when no item matches.
            auto it = std::find(items_.begin(), items_.end(), value);
            std::int16_t match = it == items_.end() ? -1 : static_cast<std::int16_t>(it - items_.begin());
            // For a list box or a style-2 combo box, the text must be an item. It becomes a
            // ListIndex selection, which raises Click. Text that matches no item raises 383.
            if (is(Kind::ListBox) || style_property_ == 2) {
                if (match < 0) rt::raise(383, "'Text' property is read-only");
                ListIndex(match);
                return;
            }
            // An editable combo box accepts any text. ListIndex follows the matching item, or -1,
            // without raising Click; setTextRaw then raises Change.
            if (listIndex_ != match) {
                listIndex_ = match;
                changed(Prop::ListIndex);
            }
            setTextRaw(value, true);
            return;
        }
        default:
            unsupported();
    }
}

bool Control::Enabled() const {
    require(!oneOf(kind_, {Kind::Shape, Kind::Line}));
    return enabled_;
}

void Control::Enabled(bool value) {
    (void)Enabled();
    if (enabled_ == value) return;
    enabled_ = value;
    // Disabling the active control clears the form's active control, so focus is not left on a
    // control that cannot take input.
    if (!value && form_->activeControl_ == this) form_->activeControl_ = nullptr;
    changed(Prop::Enabled);
}

void Control::Visible(bool value) {
    if (visible_ == value) return;
    visible_ = value;
    if (!value && form_->activeControl_ == this) form_->activeControl_ = nullptr;
    changed(Prop::Visible);
}

// Values

const Date& Control::DateValue() const {
    require(is(Kind::DatePicker));
    return date_;
}

void Control::DateValue(const Date& value) {
    require(is(Kind::DatePicker));
    // A date that isValidDate refuses raises, even if it equals the current one.
    if (!isValidDate(value)) invalidValue();
    if (date_ == value) return;
    date_ = value;
    changed(Prop::Value);
}

std::int32_t Control::Value() const {
    require(oneOf(kind_, {Kind::CheckBox, Kind::OptionButton, Kind::UpDown, Kind::ProgressBar}));
    return value_;
}

// Turning an option off never raises Click. Turning it on clears every other option button in the
// same container, notifies each one, stores -1 and raises Click; an option that is already on does
// nothing.
void Control::setOptionValue(bool on) {
    if (!on) {
        if (value_ == 0) return;
        value_ = 0;
        changed(Prop::Value);
        return;
    }
    if (value_ != 0) return;
    for (Control* other : form_->Controls()) {
        if (other != this && other->kind_ == Kind::OptionButton && other->container_ == container_ &&
            other->value_ != 0) {
            other->value_ = 0;
            other->changed(Prop::Value);
        }
    }
    value_ = -1;
    changed(Prop::Value);
    raise(Event::Click);
}

void Control::Value(std::int32_t value) {
    (void)Value();
    switch (kind_) {
        case Kind::CheckBox:
            // A check box accepts 0, 1 or 2, and raises Click on every change, including changes
            // made by code.
            if (value < 0 || value > 2) invalidValue();
            if (value_ == value) return;
            value_ = value;
            changed(Prop::Value);
            raise(Event::Click);
            return;
        case Kind::OptionButton:
            setOptionValue(value != 0);
            return;
        case Kind::UpDown:
        case Kind::ProgressBar: {
            // The range works in either order; with Min 10 and Max 0, the values 0..10 are
            // accepted. Only an up-down raises Change.
            if (value < std::min(min_, max_) || value > std::max(min_, max_)) invalidValue();
            if (value_ == value) return;
            value_ = value;
            changed(Prop::Value);
            if (is(Kind::UpDown)) raise(Event::Change);
            return;
        }
        default:
            unsupported();
    }
}

std::int16_t Control::Alignment() const {
    require(oneOf(kind_, {Kind::Label, Kind::TextBox, Kind::OptionButton, Kind::CheckBox, Kind::UpDown}));
    return alignment_;
}

void Control::Alignment(std::int16_t value) {
    (void)Alignment();
    // Labels and text boxes take alignments 0..2. The other kinds take 0..1.
    std::int16_t highest = oneOf(kind_, {Kind::Label, Kind::TextBox}) ? 2 : 1;
    if (value < 0 || value > highest) invalidValue();
    if (alignment_ == value) return;
    alignment_ = value;
    changed(Prop::Alignment);
}

bool Control::RightToLeft() const {
    // Images, shapes, lines, up-downs and progress bars have no RightToLeft.
    require(!oneOf(kind_, {Kind::Image, Kind::Shape, Kind::Line, Kind::UpDown, Kind::ProgressBar}));
    return rightToLeft_;
}

void Control::RightToLeft(bool value) {
    (void)RightToLeft();
    if (rightToLeft_ == value) return;
    rightToLeft_ = value;
    changed(Prop::RightToLeft);
}

const StdFont& Control::Font() const {
    require(!oneOf(kind_, {Kind::Image, Kind::Shape, Kind::Line, Kind::UpDown, Kind::ProgressBar}));
    return font_;
}

void Control::Font(const StdFont& value) {
    (void)Font();
    // A font size of zero or below is refused.
    if (value.Size <= 0) invalidValue();
    if (font_ == value) return;
    font_ = value;
    changed(Prop::Font);
}

void Control::FontBold(bool value) {
    // Reads through Font(), so kinds without a font raise here.
    StdFont f = Font();
    f.Bold = value;
    Font(f);
}

std::int16_t Control::TabIndex() const {
    require(!oneOf(kind_, {Kind::Image, Kind::Shape, Kind::Line}));
    return tabIndex_;
}

void Control::TabIndex(std::int16_t value) {
    (void)TabIndex();
    if (value < 0) invalidValue();
    // The form assigns the new position and renumbers the other controls' tab indexes.
    form_->renumberTabs(this, value);
}

std::int32_t Control::ForeColor() const {
    require(!oneOf(kind_, {Kind::Image, Kind::Shape, Kind::Line, Kind::UpDown, Kind::ProgressBar}));
    return foreColor_;
}

void Control::ForeColor(std::int32_t value) {
    (void)ForeColor();
    if (foreColor_ == value) return;
    foreColor_ = value;
    changed(Prop::Colors);
}

std::int32_t Control::BackColor() const {
    require(!oneOf(kind_, {Kind::Image, Kind::Line, Kind::UpDown, Kind::ProgressBar}));
    return backColor_;
}

void Control::BackColor(std::int32_t value) {
    (void)BackColor();
    if (backColor_ == value) return;
    backColor_ = value;
    changed(Prop::Colors);
}

std::int16_t Control::Style() const {
    require(oneOf(kind_, {Kind::OptionButton, Kind::CheckBox, Kind::ListBox, Kind::ComboBox, Kind::CommandButton}));
    return style_property_;
}

void Control::Style(std::int16_t value) {
    (void)Style();
    std::int16_t highest = is(Kind::ComboBox) ? 2 : 1;
    if (value < 0 || value > highest) invalidValue();
    if (style_property_ == value) return;
    style_property_ = value;
    // Changing a list box's style resets every item's selection flag to unselected.
    if (is(Kind::ListBox)) itemSelected_.assign(items_.size(), false);
    changed(Prop::Appearance);
}

std::int16_t Control::BorderStyle() const {
    require(oneOf(kind_, {Kind::Frame, Kind::PictureBox, Kind::Shape, Kind::Line, Kind::Label, Kind::TextBox,
                          Kind::Image}));
    return borderStyle_;
}

void Control::BorderStyle(std::int16_t value) {
    (void)BorderStyle();
    // Shapes and lines take border styles 0..6. The other kinds take 0..1.
    std::int16_t highest = oneOf(kind_, {Kind::Shape, Kind::Line}) ? 6 : 1;
    if (value < 0 || value > highest) invalidValue();
    if (borderStyle_ == value) return;
    borderStyle_ = value;
    changed(Prop::Appearance);
}

std::int16_t Control::Align() const {
    require(oneOf(kind_, {Kind::PictureBox, Kind::StatusBar}));
    return align_;
}

void Control::Align(std::int16_t value) {
    (void)Align();
    if (value < 0 || value > 2) invalidValue();
    if (align_ == value) return;
    align_ = value;
    // The form lays out its aligned controls again before the change is reported.
    form_->layoutAligned();
    changed(Prop::Appearance);
}

// Lists

void Control::checkListIndex(std::int16_t index) const {
    if (index < 0 || index >= static_cast<std::int16_t>(items_.size())) invalidIndex();
}

void Control::AddItem(const std::string& item, std::int16_t index) {
    require(isList());
    // Items are indexed by int16, so a list holds at most 32767 of them.
    if (items_.size() >= 32767) rt::raise(7, "Out of memory");
    std::int16_t count = static_cast<std::int16_t>(items_.size());
    // Index -1 and index count both append. With 3 items, index 1 inserts before the old item 1,
    // which becomes item 2.
    if (index < -1 || index > count) rt::raise(5, "Invalid procedure call or argument");
    std::size_t at = index < 0 ? items_.size() : static_cast<std::size_t>(index);
    items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(at), item);
    itemData_.insert(itemData_.begin() + static_cast<std::ptrdiff_t>(at), 0);
    itemSelected_.insert(itemSelected_.begin() + static_cast<std::ptrdiff_t>(at), false);
    // Keeps the same item selected. With ListIndex 2, an insert at 1 or 2 moves the selection to
    // 3.
    if (listIndex_ >= 0 && static_cast<std::size_t>(listIndex_) >= at) ++listIndex_;
    changed(Prop::Items);
}

void Control::RemoveItem(std::int16_t index) {
    require(isList());
    if (index < 0 || index >= static_cast<std::int16_t>(items_.size())) rt::raise(5, "Invalid procedure call or argument");
    items_.erase(items_.begin() + index);
    itemData_.erase(itemData_.begin() + index);
    itemSelected_.erase(itemSelected_.begin() + index);
    // Removing the selected item clears the selection without raising Click. A style-2 combo box
    // also clears its text, which always shows the selected item. Removing an item before the
    // selection moves the selection down by one.
    if (listIndex_ == index) {
        listIndex_ = -1;
        if (is(Kind::ComboBox) && style_property_ == 2) text_.clear();
    } else if (listIndex_ > index) {
        --listIndex_;
    }
    changed(Prop::Items);
}

void Control::Clear() {
    // Clearing a spreadsheet drops the entry in progress and every cell, but leaves the active
    // cell where it is.
    if (is(Kind::Spreadsheet)) {
        editing_ = false;
        entryText_.clear();
        sheetCells_.clear();
        changed(Prop::Cells);
        return;
    }
    require(isList());
    items_.clear();
    itemData_.clear();
    itemSelected_.clear();
    listIndex_ = -1;
    if (is(Kind::ComboBox)) text_.clear();
    changed(Prop::Items);
}

std::int16_t Control::ListCount() const {
    require(isList());
    return static_cast<std::int16_t>(items_.size());
}

const std::string& Control::List(std::int16_t index) const {
    require(isList());
    // An out-of-range read returns "" instead of raising, unlike the setter.
    if (index < 0 || index >= static_cast<std::int16_t>(items_.size())) return kEmpty;
    return items_[index];
}

void Control::List(std::int16_t index, const std::string& value) {
    require(isList());
    checkListIndex(index);
    items_[index] = value;
    // Renaming the selected combo item updates the text without raising Change.
    if (index == listIndex_ && is(Kind::ComboBox)) text_ = value;
    changed(Prop::Items);
}

std::int32_t Control::ItemData(std::int16_t index) const {
    require(isList());
    checkListIndex(index);
    return itemData_[index];
}

void Control::ItemData(std::int16_t index, std::int32_t value) {
    require(isList());
    checkListIndex(index);
    // Item data is stored without any change notification.
    itemData_[index] = value;
}

std::int16_t Control::ListIndex() const {
    require(isList());
    return listIndex_;
}

void Control::ListIndex(std::int16_t value) {
    require(isList());
    // -1 clears the selection. Click is raised on every change, including the change to -1.
    if (value < -1 || value >= static_cast<std::int16_t>(items_.size())) invalidValue();
    if (listIndex_ == value) return;
    listIndex_ = value;
    if (is(Kind::ComboBox)) {
        text_ = value >= 0 ? items_[value] : std::string();
        selStart_ = 0;
        selLength_ = 0;
        changed(Prop::Text);
    }
    changed(Prop::ListIndex);
    raise(Event::Click);
}

bool Control::Selected(std::int16_t index) const {
    require(is(Kind::ListBox));
    checkListIndex(index);
    // A list box of style 1 keeps a flag per item. Otherwise the one selected item is the
    // ListIndex item.
    return style_property_ == 1 ? static_cast<bool>(itemSelected_[index]) : index == listIndex_;
}

void Control::Selected(std::int16_t index, bool value) {
    require(is(Kind::ListBox));
    checkListIndex(index);
    // In a single-selection list, true selects through ListIndex, which raises Click. False
    // matters only for the item that is currently selected.
    if (style_property_ != 1) {
        if (value) {
            ListIndex(index);
        } else if (index == listIndex_) {
            ListIndex(-1);
        }
        return;
    }
    if (itemSelected_[index] == value) return;
    itemSelected_[index] = value;
    changed(Prop::Items);
    EventArgs args;
    args.Item = index;
    // ItemCheck tells the form which item's flag changed.
    raise(Event::ItemCheck, args);
}

// Text boxes

std::int32_t Control::MaxLength() const {
    require(is(Kind::TextBox));
    return maxLength_;
}

void Control::MaxLength(std::int32_t value) {
    require(is(Kind::TextBox));
    if (value < 0) invalidValue();
    // Zero is accepted. The limit is only stored and not applied to the existing text.
    maxLength_ = value;
}

bool Control::Locked() const {
    require(oneOf(kind_, {Kind::TextBox, Kind::ComboBox}));
    return locked_;
}

void Control::Locked(bool value) {
    (void)Locked();
    locked_ = value;
}

std::int32_t Control::SelStart() const {
    require(oneOf(kind_, {Kind::TextBox, Kind::ComboBox}));
    return selStart_;
}

void Control::SelStart(std::int32_t value) {
    (void)SelStart();
    if (value < 0) invalidValue();
    // Clamped to the text's length in characters, and the selection length is reset; with "abc",
    // SelStart(10) gives 3.
    selStart_ = std::min(value, detail::characterCount(text_));
    selLength_ = 0;
    changed(Prop::Selection);
}

std::int32_t Control::SelLength() const {
    require(oneOf(kind_, {Kind::TextBox, Kind::ComboBox}));
    return selLength_;
}

void Control::SelLength(std::int32_t value) {
    (void)SelLength();
    if (value < 0) invalidValue();
    // Clamped to the characters after the start; with "abcde", start 2 and SelLength(10) gives 3.
    selLength_ = std::min(value, detail::characterCount(text_) - selStart_);
    changed(Prop::Selection);
}

std::string Control::SelText() const {
    (void)SelStart();
    // Selection positions count characters. byteOffset turns them into byte positions before
    // substr.
    std::size_t from = detail::byteOffset(text_, selStart_);
    std::size_t to = detail::byteOffset(text_, selStart_ + selLength_);
    return text_.substr(from, to - from);
}

// Buttons and pictures

bool Control::Default() const {
    require(is(Kind::CommandButton));
    return default_;
}

void Control::Default(bool value) {
    require(is(Kind::CommandButton));
    // Only one default button per form. The other buttons lose the flag without being notified.
    if (value) {
        for (Control* other : form_->Controls()) {
            if (other != this && other->kind_ == Kind::CommandButton) other->default_ = false;
        }
    }
    default_ = value;
    changed(Prop::Appearance);
}

bool Control::Cancel() const {
    require(is(Kind::CommandButton));
    return cancel_;
}

void Control::Cancel(bool value) {
    require(is(Kind::CommandButton));
    // Only one cancel button per form. Nothing is notified for this property.
    if (value) {
        for (Control* other : form_->Controls()) {
            if (other != this && other->kind_ == Kind::CommandButton) other->cancel_ = false;
        }
    }
    cancel_ = value;
}

const std::string& Control::Picture() const {
    require(oneOf(kind_, {Kind::PictureBox, Kind::Image, Kind::OptionButton, Kind::CheckBox, Kind::CommandButton}));
    return picture_;
}

void Control::Picture(const std::string& path) {
    (void)Picture();
    if (picture_ == path) return;
    picture_ = path;
    changed(Prop::Picture);
}

bool Control::Stretch() const {
    require(is(Kind::Image));
    return stretch_;
}

void Control::Stretch(bool value) {
    require(is(Kind::Image));
    stretch_ = value;
    changed(Prop::Picture);
}

// Shapes and lines

std::int16_t Control::ShapeKind() const {
    require(is(Kind::Shape));
    return shape_;
}

void Control::ShapeKind(std::int16_t value) {
    require(is(Kind::Shape));
    // Shape kinds run from 0 to 5.
    if (value < 0 || value > 5) invalidValue();
    shape_ = value;
    changed(Prop::Appearance);
}

std::int16_t Control::FillStyle() const {
    require(is(Kind::Shape));
    return fillStyle_;
}

void Control::FillStyle(std::int16_t value) {
    require(is(Kind::Shape));
    if (value < 0 || value > 1) invalidValue();
    fillStyle_ = value;
    changed(Prop::Appearance);
}

std::int32_t Control::FillColor() const {
    require(is(Kind::Shape));
    return fillColor_;
}

void Control::FillColor(std::int32_t value) {
    require(is(Kind::Shape));
    fillColor_ = value;
    changed(Prop::Colors);
}

std::int32_t Control::BorderColor() const {
    require(oneOf(kind_, {Kind::Shape, Kind::Line}));
    return borderColor_;
}

void Control::BorderColor(std::int32_t value) {
    (void)BorderColor();
    borderColor_ = value;
    changed(Prop::Colors);
}

std::int16_t Control::BorderWidth() const {
    require(oneOf(kind_, {Kind::Shape, Kind::Line}));
    return borderWidth_;
}

void Control::BorderWidth(std::int16_t value) {
    (void)BorderWidth();
    if (value < 1) invalidValue();
    borderWidth_ = value;
    changed(Prop::Appearance);
}

std::int32_t Control::X1() const {
    require(is(Kind::Line));
    return x1_;
}
// Line endpoints notify on every write, even when the value is unchanged.
void Control::X1(std::int32_t value) {
    require(is(Kind::Line));
    x1_ = value;
    changed(Prop::Geometry);
}
std::int32_t Control::Y1() const {
    require(is(Kind::Line));
    return y1_;
}
void Control::Y1(std::int32_t value) {
    require(is(Kind::Line));
    y1_ = value;
    changed(Prop::Geometry);
}
std::int32_t Control::X2() const {
    require(is(Kind::Line));
    return x2_;
}
void Control::X2(std::int32_t value) {
    require(is(Kind::Line));
    x2_ = value;
    changed(Prop::Geometry);
}
std::int32_t Control::Y2() const {
    require(is(Kind::Line));
    return y2_;
}
void Control::Y2(std::int32_t value) {
    require(is(Kind::Line));
    y2_ = value;
    changed(Prop::Geometry);
}

// Ranges

std::int32_t Control::Min() const {
    require(oneOf(kind_, {Kind::UpDown, Kind::ProgressBar}));
    return min_;
}

void Control::Min(std::int32_t value) {
    (void)Min();
    // A progress bar needs Min strictly below Max, while an up-down accepts either order. The
    // value is then clamped into the new range; a value of 50 becomes 30 after Max(30).
    if (is(Kind::ProgressBar) && value >= max_) invalidValue();
    min_ = value;
    value_ = std::clamp(value_, std::min(min_, max_), std::max(min_, max_));
    changed(Prop::Range);
}

std::int32_t Control::Max() const {
    require(oneOf(kind_, {Kind::UpDown, Kind::ProgressBar}));
    return max_;
}

void Control::Max(std::int32_t value) {
    (void)Max();
    if (is(Kind::ProgressBar) && value <= min_) invalidValue();
    max_ = value;
    value_ = std::clamp(value_, std::min(min_, max_), std::max(min_, max_));
    changed(Prop::Range);
}

std::int32_t Control::Increment() const {
    require(is(Kind::UpDown));
    return increment_;
}

void Control::Increment(std::int32_t value) {
    require(is(Kind::UpDown));
    // The step must be positive.
    if (value <= 0) invalidValue();
    increment_ = value;
}

// Status bar panels

void Control::checkPanel(std::int16_t panel) const {
    require(is(Kind::StatusBar));
    // Panels are numbered from 1, so panel n is panels_[n - 1]. Any other number raises 35600.
    if (panel < 1 || panel > static_cast<std::int16_t>(panels_.size())) rt::raise(35600, "Index out of bounds");
}

std::int16_t Control::PanelCount() const {
    require(is(Kind::StatusBar));
    return static_cast<std::int16_t>(panels_.size());
}

void Control::AddPanel(const std::string& text) {
    require(is(Kind::StatusBar));
    panels_.push_back(text);
    changed(Prop::Panels);
}

const std::string& Control::PanelText(std::int16_t panel) const {
    checkPanel(panel);
    return panels_[panel - 1];
}

void Control::PanelText(std::int16_t panel, const std::string& value) {
    checkPanel(panel);
    if (panels_[panel - 1] == value) return;
    panels_[panel - 1] = value;
    changed(Prop::Panels);
}

// Grid

void Control::resizeGrid(std::int32_t rows, std::int32_t cols) {
    // Builds a new row-major vector and copies the overlapping top-left block. Going from 3 by 4
    // to 2 by 5 keeps rows 0..1 and columns 0..3, leaves column 4 empty and drops row 2.
    std::vector<std::string> cells(static_cast<std::size_t>(rows) * cols);
    for (std::int32_t r = 0; r < std::min(rows, rows_); ++r) {
        for (std::int32_t c = 0; c < std::min(cols, cols_); ++c) {
            cells[static_cast<std::size_t>(r) * cols + c] = std::move(cells_[static_cast<std::size_t>(r) * cols_ + c]);
        }
    }
    cells_ = std::move(cells);
    rows_ = rows;
    cols_ = cols;
    // New columns and rows get -1, which the ColWidth and RowHeight getters read as the default
    // size. Existing entries keep their values.
    colWidths_.resize(cols, -1);
    colAlign_.resize(cols, 0);
    fixedAlign_.resize(cols, 0);
    rowHeights_.resize(rows, -1);
}

void Control::checkGridRow(std::int32_t row) const {
    if (row < 0 || row >= rows_) rt::raise(30009, "Invalid Row value");
}

void Control::checkGridCol(std::int32_t col) const {
    if (col < 0 || col >= cols_) rt::raise(30010, "Invalid Col value");
}

void Control::checkCell(std::int32_t row, std::int32_t col) const {
    require(is(Kind::Grid));
    if (row < 0 || row >= rows_ || col < 0 || col >= cols_) invalidIndex();
}

std::int32_t Control::Rows() const {
    require(is(Kind::Grid));
    return rows_;
}

void Control::Rows(std::int32_t value) {
    require(is(Kind::Grid));
    // The row count must be at least FixedRows and at least 1, and at most 2,000,000.
    if (value < fixedRows_ || value < 1 || value > 2000000) invalidValue();
    if (value == rows_) return;
    resizeGrid(value, cols_);
    // Keeps the cursor and top row inside the grid. With 10 rows, row 8 and top row 6, Rows(5)
    // gives row 4 and top row 4.
    row_ = std::min(row_, value - 1);
    topRow_ = std::clamp(topRow_, std::min(fixedRows_, value - 1), value - 1);
    changed(Prop::GridLayout);
}

std::int32_t Control::Cols() const {
    require(is(Kind::Grid));
    return cols_;
}

void Control::Cols(std::int32_t value) {
    require(is(Kind::Grid));
    if (value < fixedCols_ || value < 1 || value > 2000000) invalidValue();
    if (value == cols_) return;
    resizeGrid(rows_, value);
    col_ = std::min(col_, value - 1);
    leftCol_ = std::clamp(leftCol_, std::min(fixedCols_, value - 1), value - 1);
    changed(Prop::GridLayout);
}

std::int32_t Control::FixedRows() const {
    require(is(Kind::Grid));
    return fixedRows_;
}

void Control::FixedRows(std::int32_t value) {
    require(is(Kind::Grid));
    // At least one row must stay below the fixed rows. The top row is moved down so it is not a
    // fixed row.
    if (value < 0 || value >= rows_) invalidValue();
    fixedRows_ = value;
    topRow_ = std::max(topRow_, value);
    changed(Prop::GridLayout);
}

std::int32_t Control::FixedCols() const {
    require(is(Kind::Grid));
    return fixedCols_;
}

void Control::FixedCols(std::int32_t value) {
    require(is(Kind::Grid));
    if (value < 0 || value >= cols_) invalidValue();
    fixedCols_ = value;
    leftCol_ = std::max(leftCol_, value);
    changed(Prop::GridLayout);
}

std::int32_t Control::Row() const {
    require(is(Kind::Grid));
    return row_;
}

void Control::Row(std::int32_t value) {
    require(is(Kind::Grid));
    // Out-of-range rows raise 30009, and out-of-range columns raise 30010 in Col. Moving the
    // cursor does not scroll.
    checkGridRow(value);
    if (row_ == value) return;
    row_ = value;
    changed(Prop::GridLayout);
}

std::int32_t Control::Col() const {
    require(is(Kind::Grid));
    return col_;
}

void Control::Col(std::int32_t value) {
    require(is(Kind::Grid));
    checkGridCol(value);
    if (col_ == value) return;
    col_ = value;
    changed(Prop::GridLayout);
}

const std::string& Control::TextMatrix(std::int32_t row, std::int32_t col) const {
    checkCell(row, col);
    return cells_[static_cast<std::size_t>(row) * cols_ + col];
}

void Control::TextMatrix(std::int32_t row, std::int32_t col, const std::string& value) {
    checkCell(row, col);
    cells_[static_cast<std::size_t>(row) * cols_ + col] = value;
    changed(Prop::Cells);
}

std::int32_t Control::ColWidth(std::int32_t col) const {
    require(is(Kind::Grid));
    if (col < 0 || col >= cols_) invalidIndex();
    // -1 stands for kGridDefaultColWidth.
    return colWidths_[col] < 0 ? kGridDefaultColWidth : colWidths_[col];
}

void Control::ColWidth(std::int32_t col, std::int32_t value) {
    require(is(Kind::Grid));
    if (col < 0 || col >= cols_) invalidIndex();
    // -1 may be written back to restore the default width.
    if (value < -1) invalidValue();
    colWidths_[col] = value;
    changed(Prop::GridLayout);
}

std::int32_t Control::RowHeight(std::int32_t row) const {
    require(is(Kind::Grid));
    if (row < 0 || row >= rows_) invalidIndex();
    return rowHeights_[row] < 0 ? kGridDefaultRowHeight : rowHeights_[row];
}

void Control::RowHeight(std::int32_t row, std::int32_t value) {
    require(is(Kind::Grid));
    if (row < 0 || row >= rows_) invalidIndex();
    if (value < -1) invalidValue();
    rowHeights_[row] = value;
    changed(Prop::GridLayout);
}

std::int16_t Control::ColAlignment(std::int32_t col) const {
    require(is(Kind::Grid));
    if (col < 0 || col >= cols_) invalidIndex();
    return colAlign_[col];
}

void Control::ColAlignment(std::int32_t col, std::int16_t value) {
    require(is(Kind::Grid));
    if (col < 0 || col >= cols_) invalidIndex();
    // Alignments 0..9 are accepted.
    if (value < 0 || value > 9) invalidValue();
    colAlign_[col] = value;
    changed(Prop::GridLayout);
}

std::int16_t Control::FixedAlignment(std::int32_t col) const {
    require(is(Kind::Grid));
    if (col < 0 || col >= cols_) invalidIndex();
    return fixedAlign_[col];
}

void Control::FixedAlignment(std::int32_t col, std::int16_t value) {
    require(is(Kind::Grid));
    if (col < 0 || col >= cols_) invalidIndex();
    if (value < 0 || value > 9) invalidValue();
    fixedAlign_[col] = value;
    changed(Prop::GridLayout);
}

std::int16_t Control::ScrollBars() const {
    require(is(Kind::Grid));
    return scrollBars_;
}

void Control::ScrollBars(std::int16_t value) {
    require(is(Kind::Grid));
    if (value < 0 || value > 3) invalidValue();
    scrollBars_ = value;
    changed(Prop::Appearance);
}

std::int16_t Control::AllowUserResizing() const {
    require(is(Kind::Grid));
    return allowUserResizing_;
}

void Control::AllowUserResizing(std::int16_t value) {
    require(is(Kind::Grid));
    if (value < 0 || value > 3) invalidValue();
    if (allowUserResizing_ == value) return;
    allowUserResizing_ = value;
    changed(Prop::Appearance);
}

bool Control::Redraw() const {
    require(is(Kind::Grid));
    return redraw_;
}

void Control::Redraw(bool value) {
    require(is(Kind::Grid));
    if (redraw_ == value) return;
    redraw_ = value;
    changed(Prop::Refresh);
}

std::int32_t Control::TopRow() const {
    require(is(Kind::Grid));
    return topRow_;
}

void Control::TopRow(std::int32_t value) {
    require(is(Kind::Grid));
    checkGridRow(value);
    // The top row cannot be a fixed row; with FixedRows 1, TopRow(0) becomes 1. When every row is
    // fixed, the last row is used instead. Scroll is raised only when the top row moves.
    value = std::max(value, std::min(fixedRows_, rows_ - 1));
    if (topRow_ == value) return;
    topRow_ = value;
    changed(Prop::GridLayout);
    raise(Event::Scroll);
}

std::int32_t Control::LeftCol() const {
    require(is(Kind::Grid));
    return leftCol_;
}

void Control::LeftCol(std::int32_t value) {
    require(is(Kind::Grid));
    checkGridCol(value);
    value = std::max(value, std::min(fixedCols_, cols_ - 1));
    if (leftCol_ == value) return;
    leftCol_ = value;
    changed(Prop::GridLayout);
    raise(Event::Scroll);
}

std::int32_t Control::CellLeft() const {
    require(is(Kind::Grid));
    std::int32_t x = 0;
    // Adds the fixed columns left of the cursor, then the scrollable columns from LeftCol up to
    // the cursor, each with one grid line. With one fixed column of 500, LeftCol 3, Col 5 and
    // columns of 1000, the result is 500 + 2 * 1000 plus three line widths. Columns scrolled off
    // to the left are skipped.
    for (std::int32_t c = 0; c < std::min(col_, fixedCols_); ++c) x += ColWidth(c) + kGridLineWidth;
    for (std::int32_t c = leftCol_; c < col_; ++c) x += ColWidth(c) + kGridLineWidth;
    return x;
}

std::int32_t Control::CellTop() const {
    require(is(Kind::Grid));
    std::int32_t y = 0;
    for (std::int32_t r = 0; r < std::min(row_, fixedRows_); ++r) y += RowHeight(r) + kGridLineWidth;
    for (std::int32_t r = topRow_; r < row_; ++r) y += RowHeight(r) + kGridLineWidth;
    return y;
}

std::int32_t Control::CellWidth() const { return ColWidth(Col()); }
std::int32_t Control::CellHeight() const { return RowHeight(Row()); }

std::int32_t Control::visibleScrollRows() const {
    // Takes the height minus both border lines and the fixed rows, then counts the scrollable rows
    // from TopRow that fit whole. The count is at least 1, so a scroll loop always moves forward.
    std::int32_t space = height_ - 2 * kGridLineWidth;
    for (std::int32_t r = 0; r < fixedRows_; ++r) space -= RowHeight(r) + kGridLineWidth;
    std::int32_t count = 0;
    for (std::int32_t r = topRow_; r < rows_; ++r) {
        space -= RowHeight(r) + kGridLineWidth;
        if (space < 0) break;
        ++count;
    }
    return std::max(count, 1);
}

// Fixed rows are always in view. A row above the view becomes the top row. A row below it scrolls
// the grid down one row at a time, and the loop stops early if TopRow refuses to move.
void Control::ensureRowVisible() {
    if (row_ < fixedRows_) return;
    if (row_ < topRow_) {
        TopRow(row_);
        return;
    }
    while (row_ >= topRow_ + visibleScrollRows() && topRow_ < row_) {
        std::int32_t before = topRow_;
        TopRow(topRow_ + 1);
        if (topRow_ == before) break;
    }
}

// Spreadsheet

void Control::checkSheetCell(std::int32_t row, std::int32_t col) const {
    require(is(Kind::Spreadsheet));
    // Sheet cells are 1-based and bounded by kSheetRows and kSheetColumns.
    if (row < 1 || row > kSheetRows || col < 1 || col > kSheetColumns) invalidIndex();
}

const std::string& Control::CellText(std::int32_t row, std::int32_t col) const {
    checkSheetCell(row, col);
    auto it = sheetCells_.find({row, col});
    return it == sheetCells_.end() ? kEmpty : it->second;
}

void Control::CellText(std::int32_t row, std::int32_t col, const std::string& value) {
    checkSheetCell(row, col);
    // An empty text removes the entry, so the map holds only non-empty cells. A change is reported
    // only when something actually changed.
    if (value.empty()) {
        if (sheetCells_.erase({row, col}) == 0) return;
    } else {
        std::string& cell = sheetCells_[{row, col}];
        if (cell == value) return;
        cell = value;
    }
    changed(Prop::Cells);
}

void Control::Select(std::int32_t row, std::int32_t col) {
    checkSheetCell(row, col);
    // A pending entry is committed to the old active cell before the active cell moves.
    commitEntry();
    moveActiveCell(row, col);
}

std::int32_t Control::ActiveRow() const {
    require(is(Kind::Spreadsheet));
    return activeRow_;
}

std::int32_t Control::ActiveColumn() const {
    require(is(Kind::Spreadsheet));
    return activeCol_;
}

bool Control::Editing() const {
    require(is(Kind::Spreadsheet));
    return editing_;
}

const std::string& Control::EntryText() const {
    require(is(Kind::Spreadsheet));
    return entryText_;
}

// Discards any entry in progress, then empties the stored cell.
void Control::ClearActiveCell() {
    require(is(Kind::Spreadsheet));
    if (editing_) {
        editing_ = false;
        entryText_.clear();
        changed(Prop::Cells);
    }
    CellText(activeRow_, activeCol_, "");
}

const std::map<std::pair<std::int32_t, std::int32_t>, std::string>& Control::SheetCells() const {
    require(is(Kind::Spreadsheet));
    return sheetCells_;
}

// An entry always starts empty, and StartEdit is raised once per entry.
void Control::beginEntry() {
    if (editing_) return;
    editing_ = true;
    entryText_.clear();
    changed(Prop::Cells);
    raise(Event::StartEdit);
}

void Control::commitEntry() {
    if (!is(Kind::Spreadsheet) || !editing_) return;
    editing_ = false;
    // The text is moved out first, so that editing is off and the entry is empty before CellText
    // reports the cell.
    std::string text = std::move(entryText_);
    entryText_.clear();
    changed(Prop::Cells);
    CellText(activeRow_, activeCol_, text);
}

void Control::cancelEntry() {
    if (!editing_) return;
    editing_ = false;
    entryText_.clear();
    changed(Prop::Cells);
}

void Control::moveActiveCell(std::int32_t row, std::int32_t col) {
    // Out-of-range targets are clamped to the sheet. SelectionChange is raised only when the
    // active cell actually moves.
    row = std::clamp(row, 1, kSheetRows);
    col = std::clamp(col, 1, kSheetColumns);
    if (row == activeRow_ && col == activeCol_) return;
    activeRow_ = row;
    activeCol_ = col;
    changed(Prop::GridLayout);
    raise(Event::SelectionChange);
}

// Methods

void Control::SetFocus() {
    // A control that cannot take focus raises 5.
    if (!canTakeFocus()) rt::raise(5, "Invalid procedure call or argument");
    form_->moveFocus(this);
}

void Control::ZOrder(std::int16_t position) {
    // Position 0 takes the next serial counting down from frontZSerial_, and position 1 takes the
    // next serial counting up from nextZSerial_. Repeated calls therefore keep the latest control
    // at the end its position names.
    if (position == 0) {
        zSerial_ = --form_->frontZSerial_;
    } else if (position == 1) {
        zSerial_ = form_->nextZSerial_++;
    } else {
        rt::raise(5, "Invalid procedure call or argument");
    }
    changed(Prop::ZOrder);
}

void Control::Refresh() { changed(Prop::Refresh); }

bool Control::canTakeInput() const {
    // Input needs three things: the form loaded, visible and enabled; the control and every
    // container above it visible and enabled; and either no modal form up, or this form on top of
    // the modal stack.
    if (!form_->loaded() || !form_->visible_ || !form_->enabled_) return false;
    for (const Control* c = this; c != nullptr; c = c->container_) {
        if (!c->visible_ || !c->enabled_) return false;
    }
    const auto& modal = detail::layer().modalStack;
    return modal.empty() || modal.back() == form_;
}

bool Control::canTakeFocus() const {
    return oneOf(kind_, {Kind::TextBox, Kind::CommandButton, Kind::OptionButton, Kind::CheckBox, Kind::ComboBox,
                         Kind::ListBox, Kind::PictureBox, Kind::Grid, Kind::UpDown, Kind::ListView,
                         Kind::Spreadsheet}) &&
           canTakeInput();
}

bool Control::isTabStop() const {
    if (!canTakeFocus()) return false;
    // An option group has one tab stop: the checked option, or the first in tab order when none is
    // checked. The group is never empty here, because this control passed canTakeFocus.
    if (kind_ == Kind::OptionButton) {
        const std::vector<Control*> group = optionGroup();
        const auto on = std::find_if(group.begin(), group.end(), [](const Control* o) { return o->value_ != 0; });
        return (on != group.end() ? *on : group.front()) == this;
    }
    // A picture box is a tab stop only when it contains no controls.
    if (kind_ != Kind::PictureBox) return true;
    for (const Control* other : form_->Controls())
        if (other->Container() == this) return false;
    return true;
}

std::vector<Control*> Control::optionGroup() const {
    std::vector<Control*> group;
    for (Control* other : form_->Controls())
        if (other->kind_ == Kind::OptionButton && other->container_ == container_ && other->canTakeFocus())
            group.push_back(other);
    // A stable sort keeps the form's order among options with equal tab indexes.
    std::stable_sort(group.begin(), group.end(), [](const Control* a, const Control* b) { return a->TabIndex() < b->TabIndex(); });
    return group;
}

}  // namespace forms
