/*
 * Mirrors a Form model in a Qt window. It observes the form, creates one Qt widget per control (an
 * Entry keyed by the control) and pushes model properties into widgets through sync and
 * syncWindow. User input flows the other way: widget signals and the event filter turn gestures,
 * keys and mouse events into model calls, and the affected control is then resynced so the widget
 * shows what the model made of them. A syncing_ counter, raised by the Syncing guard during every
 * model-to-widget update, stops the signals those updates cause from being fed back as gestures.
 * Lists and grids are rebuilt later through schedule and flush on a zero-delay timer, and each
 * control's alive token is checked after any call that could have destroyed it.
 */
#include "platform/forms/qt/formview.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QMenu>
#include <QWidgetAction>
#include <QAbstractTableModel>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <set>

#include "platform/forms/display.h"
#include "platform/forms/input.h"
#include "platform/forms/qt/convert.h"
#include "platform/forms/screen.h"
#include "platform/forms/win.h"

namespace forms::qt {

namespace {

// Converts model twips to Qt pixels through pixelsFromTwips; every model position and size in this
// file passes through it on the way to a widget.
int px(std::int32_t twips) { return pixelsFromTwips(twips); }

// Runs a model call from a Qt handler so that no exception travels back into Qt's event loop. A
// standard exception reports its message and anything else reports a fixed message, both through
// display().reportUnhandled, and the handler then carries on as if the call had returned.
template <typename Action>
void guarded(Action&& action) {
    try {
        action();
    } catch (const std::exception& e) {
        display().reportUnhandled(e.what());
    } catch (...) {
        display().reportUnhandled("An unknown error escaped an event handler");
    }
}

// RAII guard: raises the shared counter for its lifetime, so nested syncs stack and the counter
// returns to its earlier value even when a sync throws. FormView checks syncing_ > 0 to ignore
// widget signals and events that its own updates cause.
struct Syncing {
    explicit Syncing(int& counter) : counter_(counter) { ++counter_; }
    ~Syncing() { --counter_; }
    int& counter_;
};

// An explicit colour from toQColor wins. Otherwise the listed special values map to the palette
// role shown, and any other value uses the caller's fallback role. The palette passed in is the
// widget's own, so the result follows its style.
QColor resolveColor(std::int32_t color, const QPalette& palette, QPalette::ColorRole fallback) {
    if (auto explicitColor = toQColor(color)) return *explicitColor;
    switch (static_cast<std::uint32_t>(color)) {
        case 0x8000000Fu: return palette.color(QPalette::Button);
        case 0x80000012u: return palette.color(QPalette::ButtonText);
        case 0x80000005u: return palette.color(QPalette::Base);
        case 0x80000008u: return palette.color(QPalette::Text);
        case 0x8000000Du: return palette.color(QPalette::Highlight);
        default: return palette.color(fallback);
    }
}

// Maps the model's border style numbers to Qt pens. Style 0 draws nothing, and any value not
// listed, 1 included, is solid.
Qt::PenStyle penStyle(std::int16_t borderStyle) {
    switch (borderStyle) {
        case 0: return Qt::NoPen;
        case 2: return Qt::DashLine;
        case 3: return Qt::DotLine;
        case 4: return Qt::DashDotLine;
        case 5: return Qt::DashDotDotLine;
        default: return Qt::SolidLine;
    }
}

// Builds the model's button mask: left is 1, right is 2 and middle is 4, so left and right held
// together give 3. Any other button adds nothing.
std::int16_t mouseButtons(Qt::MouseButtons buttons) {
    std::int16_t b = 0;
    if (buttons & Qt::LeftButton) b |= 1;
    if (buttons & Qt::RightButton) b |= 2;
    if (buttons & Qt::MiddleButton) b |= 4;
    return b;
}

// Kinds listed here get StrongFocus in createWidget. Every other kind gets NoFocus and never takes
// focus from a click or from Tab.
bool focusable(Kind kind) {
    switch (kind) {
        case Kind::TextBox:
        case Kind::CommandButton:
        case Kind::OptionButton:
        case Kind::CheckBox:
        case Kind::ComboBox:
        case Kind::ListBox:
        case Kind::PictureBox:
        case Kind::Grid:
        case Kind::UpDown:
        case Kind::ListView:
        case Kind::DatePicker:
        case Kind::Spreadsheet:
            return true;
        default:
            return false;
    }
}

// Kinds that show no text are skipped by Prop::Font in sync.
bool hasFont(Kind kind) {
    return kind != Kind::Image && kind != Kind::Shape && kind != Kind::Line && kind != Kind::UpDown &&
           kind != Kind::ProgressBar;
}

// A picture box: background colour, picture, optional border; a container.
class PictureWidget : public QFrame {
public:
    // Mouse tracking lets moves with no button held reach the event filter as mouse-move events.
    explicit PictureWidget(QWidget* parent) : QFrame(parent) { setMouseTracking(true); }
    void setBackground(std::optional<QColor> color) {
        background_ = color;
        update();
    }
    void setPicture(const QString& path) {
        // An empty path clears the picture. A path that fails to load also leaves a null pixmap,
        // which paintEvent then skips.
        pixmap_ = path.isEmpty() ? QPixmap() : QPixmap(path);
        update();
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        {
            // The painter lives in an inner scope so that it ends before QFrame paints the border
            // over the background and picture. Otherwise two painters would be active on the same
            // widget.
            QPainter painter(this);
            if (background_) painter.fillRect(rect(), *background_);
            // The picture is drawn unscaled at the top-left of the contents rect, inside any
            // frame.
            if (!pixmap_.isNull()) painter.drawPixmap(contentsRect().topLeft(), pixmap_);
        }
        QFrame::paintEvent(event);
    }

private:
    std::optional<QColor> background_;
    QPixmap pixmap_;
};

// Rectangles, squares, ovals and circles, filled or not.
class ShapeWidget : public QWidget {
public:
    // The widget is transparent for mouse events, so clicks go to whatever lies below it and this
    // control never gets mouse input through the event filter.
    explicit ShapeWidget(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }
    // Set from the model by sync under Prop::Appearance and Prop::Colors; paintEvent reads them
    // and does nothing else with them.
    std::int16_t shape = 0;
    std::int16_t fillStyle = 1;
    QColor fillColor;
    QColor borderColor;
    int borderWidth = 1;
    Qt::PenStyle pen = Qt::SolidLine;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // Only the ellipse kinds are antialiased.
        painter.setRenderHint(QPainter::Antialiasing, shape == 2 || shape == 3);
        // Insets the rect by half the pen width so that a wide border stays inside the widget. For
        // example, width 3 insets left and top by 1 and right and bottom by 2.
        QRect area = rect().adjusted(borderWidth / 2, borderWidth / 2, -(borderWidth + 1) / 2, -(borderWidth + 1) / 2);
        // Kinds 1, 3 and 5 use the largest square centred in the area, so a 100×40 area becomes a
        // 40×40 square in its middle.
        if (shape == 1 || shape == 3 || shape == 5) {
            int side = std::min(area.width(), area.height());
            area = QRect(area.center().x() - side / 2, area.center().y() - side / 2, side, side);
        }
        painter.setPen(pen == Qt::NoPen ? QPen(Qt::NoPen) : QPen(borderColor, borderWidth, pen));
        // Only fill style 0 fills; any other style leaves the inside unpainted.
        painter.setBrush(fillStyle == 0 ? QBrush(fillColor) : QBrush(Qt::NoBrush));
        // Kinds 2 and 3 are ellipses, 4 and 5 are rounded with a 6-pixel radius, and anything else
        // is a plain rectangle.
        if (shape == 2 || shape == 3) {
            painter.drawEllipse(area);
        } else if (shape == 4 || shape == 5) {
            painter.drawRoundedRect(area, 6, 6);
        } else {
            painter.drawRect(area);
        }
    }
};

// A line between two points of its container.
class LineWidget : public QWidget {
public:
    // Transparent for mouse events like the shapes, so the line never takes clicks.
    explicit LineWidget(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }
    // The endpoints are in the widget's own coordinates; syncGeometry sets them relative to the
    // box it gives the widget.
    QPoint from, to;
    QColor color;
    int width = 1;
    Qt::PenStyle pen = Qt::SolidLine;

protected:
    void paintEvent(QPaintEvent*) override {
        if (pen == Qt::NoPen) return;
        QPainter painter(this);
        painter.setPen(QPen(color, width, pen));
        painter.drawLine(from, to);
    }
};

// The two arrows of an up-down control.
class UpDownWidget : public QWidget {
public:
    explicit UpDownWidget(QWidget* parent) : QWidget(parent) {
        // The two tool buttons are stacked with no margins or spacing, and each expands to half
        // the height.
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        up = new QToolButton(this);
        up->setArrowType(Qt::UpArrow);
        down = new QToolButton(this);
        down->setArrowType(Qt::DownArrow);
        for (QToolButton* b : {up, down}) {
            b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
            // NoFocus keeps the arrows from taking focus. Auto-repeat makes a held arrow emit
            // clicked over and over, and each emission is a separate spin gesture.
            b->setFocusPolicy(Qt::NoFocus);
            b->setAutoRepeat(true);
            layout->addWidget(b);
        }
    }
    QToolButton* up;
    QToolButton* down;
};

// The grid: scrolled by the pixel, but always to the start of a row and a
// column (the model's TopRow and LeftCol), and as far as the last row and
// column at the top and left edge, as the model lets them go, so that the
// model's CellLeft and CellTop are where the cells show.
class GridTable : public QTableWidget {
public:
    using QTableWidget::QTableWidget;

    // The section whose start is nearest to a scroll offset, in pixels.
    static int sectionAt(const QHeaderView* header, int offset) {
        // Walks the sections in order until the first one whose end lies past the offset. It
        // returns that section, or the next one when the offset is past its midpoint. With 20-px
        // sections at 0, 20 and 40, offset 25 gives section 1 (5 ≤ 10) and offset 31 gives 2. Past
        // the end it returns the last section, or 0 when there are none.
        const int count = header->count();
        for (int i = 0; i < count; ++i) {
            const int start = header->sectionPosition(i);
            const int size = header->sectionSize(i);
            if (offset < start + size) return offset - start > size / 2 && i + 1 < count ? i + 1 : i;
        }
        return std::max(0, count - 1);
    }
    // Scrolls so that the sections begin at the edges.
    void scrollToSections(int row, int col) {
        // Geometry is updated first so that the scroll bar ranges fit the current section sizes
        // before values are set. A row or column past the end scrolls to 0.
        updateGeometries();
        verticalScrollBar()->setValue(row < rowCount() ? verticalHeader()->sectionPosition(row) : 0);
        horizontalScrollBar()->setValue(col < columnCount() ? horizontalHeader()->sectionPosition(col) : 0);
    }

protected:
    void updateGeometries() override {
        // Qt sets its own ranges first, and extend then widens them.
        QTableWidget::updateGeometries();
        extend(horizontalScrollBar(), horizontalHeader(), viewport()->width());
        extend(verticalScrollBar(), verticalHeader(), viewport()->height());
    }

private:
    // Lets each bar reach the start of the last section, so that any section can sit at the top or
    // left edge; Qt's own range stops at the last full page. A bar is left alone when there are no
    // sections or they all fit.
    static void extend(QScrollBar* bar, const QHeaderView* header, int visible) {
        const int count = header->count();
        if (count == 0 || header->length() <= visible) return;
        bar->setRange(0, header->sectionPosition(count - 1));
    }
};

// The cells of a spreadsheet control as Qt sees them: read from the model
// (sparse), with the entry in progress shown in the current cell. Rows and
// columns are numbered from 1 in the headers.
class SheetModel : public QAbstractTableModel {
public:
    // Holds the control by pointer together with its alive token; data returns nothing once the
    // token reports the control gone.
    SheetModel(Control& control, QObject* parent)
        : QAbstractTableModel(parent), control_(&control), alive_(control.aliveToken()) {}
    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : kSheetRows; }
    int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : kSheetColumns; }
    // Model indices count from 0 and the control's cells from 1, so index (0, 0) reads cell (1,
    // 1). While the control is editing, the active cell shows the entry text instead of the stored
    // cell text.
    QVariant data(const QModelIndex& index, int role) const override {
        if (!*alive_ || !index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) return {};
        const std::int32_t row = index.row() + 1;
        const std::int32_t col = index.column() + 1;
        if (control_->Editing() && row == control_->ActiveRow() && col == control_->ActiveColumn()) {
            return toDisplayText(control_->EntryText());
        }
        return toDisplayText(control_->CellText(row, col));
    }
    QVariant headerData(int section, Qt::Orientation, int role) const override {
        // Both axes number their sections from 1 upwards, matching the cell numbering in data.
        if (role != Qt::DisplayRole) return {};
        return QString::number(section + 1);
    }
    // Everything may have changed; the view asks again for what it shows.
    void refresh() {
        // One signal covers the whole fixed-size sheet, so the view re-reads every cell it shows.
        emit dataChanged(index(0, 0), index(kSheetRows - 1, kSheetColumns - 1));
    }

private:
    Control* control_;
    std::shared_ptr<const bool> alive_;
};

// A button that shows a picture without a caption is named by its tooltip
// for screen readers (otherwise its caption names it).
void syncAccessibleName(QWidget* w, const Control& c) {
    // Applies only to the three button kinds. A non-empty caption sets an empty accessible name,
    // so the button's text names it instead.
    if (c.kind() != Kind::CommandButton && c.kind() != Kind::OptionButton && c.kind() != Kind::CheckBox) return;
    w->setAccessibleName(c.Caption().empty() ? toQString(c.ToolTipText()) : QString());
}

}  // namespace

// The view registers as an observer before the first sync. The window properties are then applied
// inside a Syncing guard, and the existing controls are added in Controls() order. A container
// listed after its child has no widget yet, so parentFor puts that child on the form itself.
FormView::FormView(Form& form) : QWidget(nullptr), form_(&form) {
    // Closing must not delete the view; closeEvent ignores the close and passes the request to the
    // model.
    setAttribute(Qt::WA_DeleteOnClose, false);
    form.addObserver(this);
    {
        Syncing s(syncing_);
        syncWindow(Prop::Caption);
        syncWindow(Prop::Font);
        syncWindow(Prop::Colors);
        syncWindow(Prop::RightToLeft);
        syncWindow(Prop::Enabled);
        syncWindow(Prop::Appearance);
        syncWindow(Prop::Geometry);
    }
    for (Control* c : form.Controls()) controlAdded(*c);
    // The focus is always marked, wherever it came from: the styles draw
    // the mark only in a window whose focus the keyboard moved, and the
    // forms move it from code as often (Enter to the next box, a step's
    // first box).
    setAttribute(Qt::WA_KeyboardFocusChange);
    // Whenever focus lands in this window while the attribute is cleared, it is set again and the
    // new focus widget is repainted, so the focus mark shows.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now == nullptr || now->window() != this || testAttribute(Qt::WA_KeyboardFocusChange)) return;
        setAttribute(Qt::WA_KeyboardFocusChange);
        now->update();
    });
}

FormView::~FormView() {
    // Only a view still attached unregisters; detach has already done this otherwise.
    if (form_ != nullptr) form_->removeObserver(this);
}

// After detaching, the widgets stay as children of the view but every pointer to controls is
// dropped. eventFilter and syncWindow check form_ and do nothing, and controlAdded adds nothing.
void FormView::detach() {
    if (form_ != nullptr) form_->removeObserver(this);
    form_ = nullptr;
    entries_.clear();
    owners_.clear();
    pending_.clear();
}

QWidget* FormView::widgetOf(const Control& control) const {
    // Returns nullptr for a control that has no entry, for instance after removal or detach.
    auto it = entries_.find(&control);
    return it == entries_.end() ? nullptr : it->second.widget;
}

FormView::Entry* FormView::entryOf(const Control& control) {
    auto it = entries_.find(&control);
    return it == entries_.end() ? nullptr : &it->second;
}

QWidget* FormView::parentFor(const Control& control) {
    // A control goes into its container's widget when the container has one; otherwise it goes
    // onto the form itself.
    if (control.Container() != nullptr) {
        if (QWidget* w = widgetOf(*control.Container())) return w;
    }
    return this;
}

void FormView::watch(QObject* object, Control& control) {
    // Routes the object's events through eventFilter and records which control owns it. One
    // control can own several objects: its widget, a scroll area's viewport and an editable
    // combo's line edit.
    object->installEventFilter(this);
    owners_[object] = &control;
}

// Widgets

QWidget* FormView::createWidget(Control& c, QWidget* parent) {
    // The handlers capture the control pointer and its alive token rather than the Entry. Each
    // handler checks the token before it touches the control.
    Control* ctl = &c;
    std::shared_ptr<const bool> alive = c.aliveToken();
    // Runs a gesture for the control unless the change came from the model,
    // then shows what the model made of it.
    auto gesture = [this, ctl, alive](auto&& action) {
        // Signals raised while syncing_ > 0 come from the view's own updates and are dropped. A
        // false token means the control is gone.
        if (syncing_ > 0 || !*alive) return;
        guarded([&] { action(*ctl); });
        // The handler may have removed the control, so only a control still alive and still in
        // entries_ is resynced. The resync lets the model undo or change what the user did.
        if (*alive) {
            if (Entry* e = entryOf(*ctl)) syncAll(*e);
        }
    };

    QWidget* widget = nullptr;
    switch (c.kind()) {
        case Kind::Label: {
            auto* w = new QLabel(parent);
            w->setWordWrap(true);
            w->setTextFormat(Qt::PlainText);
            w->setMouseTracking(true);
            widget = w;
            break;
        }
        case Kind::TextBox: {
            auto* w = new QLineEdit(parent);
            w->setMaxLength(1 << 24);  // the model enforces MaxLength
            // textEdited fires only for user edits and not for setText, so the model's own text
            // changes do not come back as edits.
            connect(w, &QLineEdit::textEdited, w, [gesture](const QString& text) {
                gesture([&](Control& m) { editText(m, toModelText(text)); });
            });
            // Qt reports UTF-16 positions, which pass through characterIndex before they reach the
            // model; syncText maps them back with utf16Position.
            connect(w, &QLineEdit::selectionChanged, w, [this, w, ctl, alive] {
                if (syncing_ > 0 || !*alive) return;
                QString text = w->text();
                // With nothing selected, the model gets the cursor position and a length of 0.
                int start = w->hasSelectedText() ? w->selectionStart() : w->cursorPosition();
                int length = w->hasSelectedText() ? w->selectedText().size() : 0;
                std::int32_t from = characterIndex(text, start);
                setSelection(*ctl, from, characterIndex(text, start + length) - from);
            });
            connect(w, &QLineEdit::cursorPositionChanged, w, [this, w, ctl, alive](int, int position) {
                // Cursor moves while text is selected are left to selectionChanged. Any other move
                // sets a zero-length selection at the new position.
                if (syncing_ > 0 || !*alive || w->hasSelectedText()) return;
                setSelection(*ctl, characterIndex(w->text(), position), 0);
            });
            widget = w;
            break;
        }
        case Kind::CommandButton: {
            auto* w = new QPushButton(parent);
            // Auto-default is off, so focus alone never makes a button the default; the default
            // comes from the model under Prop::Appearance.
            w->setAutoDefault(false);
            connect(w, &QPushButton::clicked, w, [gesture] { gesture([](Control& m) { click(m); }); });
            widget = w;
            break;
        }
        case Kind::Frame:
            widget = new QGroupBox(parent);
            break;
        case Kind::OptionButton: {
            auto* w = new QRadioButton(parent);
            // Auto-exclusive is off, so Qt does not uncheck sibling option buttons. The model
            // decides which option is on, and the change comes back through Prop::Value.
            w->setAutoExclusive(false);
            connect(w, &QRadioButton::clicked, w, [gesture] { gesture([](Control& m) { click(m); }); });
            widget = w;
            break;
        }
        case Kind::CheckBox: {
            auto* w = new QCheckBox(parent);
            connect(w, &QCheckBox::clicked, w, [gesture] { gesture([](Control& m) { click(m); }); });
            widget = w;
            break;
        }
        case Kind::ComboBox: {
            auto* w = new QComboBox(parent);
            // NoInsert keeps typed text from adding items, so the list stays the model's.
            w->setInsertPolicy(QComboBox::NoInsert);
            // activated fires only for the user's picks; setCurrentIndex from syncList does not
            // emit it.
            connect(w, &QComboBox::activated, w, [gesture](int index) {
                gesture([&](Control& m) { selectItem(m, static_cast<std::int16_t>(index)); });
            });
            // editTextChanged also fires on setEditText from syncText, but those calls run under
            // Syncing and the gesture drops them.
            connect(w, &QComboBox::editTextChanged, w, [gesture](const QString& text) {
                gesture([&](Control& m) { editText(m, toModelText(text)); });
            });
            widget = w;
            break;
        }
        case Kind::ListBox:
        case Kind::ListView: {
            auto* w = new QListWidget(parent);
            // Only list boxes report gestures; a list view is shown but sends nothing to the
            // model.
            if (c.kind() == Kind::ListBox) {
                connect(w, &QListWidget::currentRowChanged, w, [gesture](int row) {
                    gesture([&](Control& m) { selectItem(m, static_cast<std::int16_t>(row)); });
                });
                connect(w, &QListWidget::itemChanged, w, [gesture, w](QListWidgetItem* item) {
                    // The row and check state are read before the gesture runs, because the resync
                    // it triggers can rebuild the items and delete this one. setText and
                    // setCheckState in syncList also emit itemChanged, but under Syncing.
                    int row = w->row(item);
                    bool checked = item->checkState() == Qt::Checked;
                    gesture([&](Control& m) { checkItem(m, static_cast<std::int16_t>(row), checked); });
                });
            }
            widget = w;
            break;
        }
        case Kind::PictureBox:
            widget = new PictureWidget(parent);
            break;
        case Kind::Image: {
            auto* w = new QLabel(parent);
            w->setMouseTracking(true);
            widget = w;
            break;
        }
        case Kind::Shape:
            widget = new ShapeWidget(parent);
            break;
        case Kind::Line:
            widget = new LineWidget(parent);
            break;
        case Kind::UpDown: {
            auto* w = new UpDownWidget(parent);
            connect(w->up, &QToolButton::clicked, w, [gesture] { gesture([](Control& m) { spinUp(m); }); });
            connect(w->down, &QToolButton::clicked, w, [gesture] { gesture([](Control& m) { spinDown(m); }); });
            widget = w;
            break;
        }
        case Kind::DatePicker: {
            // A drop-down button whose calendar reports the user's pick.
            auto* w = new QToolButton(parent);
            // InstantPopup opens the calendar menu on any press of the button.
            w->setPopupMode(QToolButton::InstantPopup);
            w->setArrowType(Qt::DownArrow);
            auto* menu = new QMenu(w);
            auto* calendar = new QCalendarWidget(menu);
            auto* action = new QWidgetAction(menu);
            action->setDefaultWidget(calendar);
            menu->addAction(action);
            w->setMenu(menu);
            // Before each showing the calendar is set to the model's date. Setting it sends
            // nothing to the model, because only clicked is connected.
            connect(menu, &QMenu::aboutToShow, calendar, [calendar, ctl, alive] {
                if (!*alive) return;
                const Date& d = ctl->DateValue();
                calendar->setSelectedDate(QDate(d.Year, d.Month, d.Day));
            });
            connect(calendar, &QCalendarWidget::clicked, w, [gesture, menu](const QDate& date) {
                // The menu is hidden before the model call so that the popup is gone whatever the
                // handler does.
                menu->hide();
                gesture([&](Control& m) {
                    pickDate(m, Date{static_cast<std::int16_t>(date.year()), static_cast<std::int16_t>(date.month()),
                                     static_cast<std::int16_t>(date.day())});
                });
            });
            widget = w;
            break;
        }
        case Kind::StatusBar: {
            auto* w = new QStatusBar(parent);
            // No size grip, so the bar never offers a resize handle of its own.
            w->setSizeGripEnabled(false);
            widget = w;
            break;
        }
        case Kind::ProgressBar: {
            auto* w = new QProgressBar(parent);
            w->setTextVisible(false);
            widget = w;
            break;
        }
        case Kind::Grid: {
            auto* w = new GridTable(parent);
            // Cells cannot be edited in place; their text always comes from the model's
            // TextMatrix.
            w->setEditTriggers(QAbstractItemView::NoEditTriggers);
            w->setSelectionMode(QAbstractItemView::SingleSelection);
            // Scrolling is by the pixel while dragging. Snapping to row and column starts comes
            // from the model: the scroll gesture schedules syncGrid, whose scrollToSections lands
            // on TopRow and LeftCol.
            w->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
            w->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
            w->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
            w->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
            // Body cell (r, c) is model cell (r + fixed rows shown as header, ...).
            auto toModel = [ctl](int row, int col) {
                return std::pair<std::int32_t, std::int32_t>{row + (ctl->FixedRows() == 1 ? 1 : 0),
                                                              col + (ctl->FixedCols() == 1 ? 1 : 0)};
            };
            connect(w, &QTableWidget::cellClicked, w, [gesture, toModel](int row, int col) {
                auto [r, k] = toModel(row, col);
                gesture([&](Control& m) { selectCell(m, r, k); });
            });
            // The cell is selected first so that the model's double click applies to the cell
            // under the pointer.
            connect(w, &QTableWidget::cellDoubleClicked, w, [gesture, toModel](int row, int col) {
                auto [r, k] = toModel(row, col);
                gesture([&](Control& m) {
                    selectCell(m, r, k);
                    doubleClick(m);
                });
            });
            connect(w->verticalScrollBar(), &QScrollBar::valueChanged, w, [gesture, ctl, w](int value) {
                // Each scroll value becomes the nearest section start plus the header offset, and
                // that becomes the model's top row. The resulting sync schedules syncGrid, which
                // then snaps the view to that row.
                std::int32_t top = GridTable::sectionAt(w->verticalHeader(), value) + (ctl->FixedRows() == 1 ? 1 : 0);
                gesture([&](Control& m) { scrollGrid(m, top); });
            });
            connect(w->horizontalScrollBar(), &QScrollBar::valueChanged, w, [gesture, ctl, w](int value) {
                std::int32_t left =
                    GridTable::sectionAt(w->horizontalHeader(), value) + (ctl->FixedCols() == 1 ? 1 : 0);
                gesture([&](Control& m) { scrollGridColumns(m, left); });
            });
            // A column the user widens: its width less the grid line, in twips.
            connect(w->horizontalHeader(), &QHeaderView::sectionResized, w,
                    [gesture, ctl](int section, int, int size) {
                        std::int32_t col = section + (ctl->FixedCols() == 1 ? 1 : 0);
                        // One pixel comes off for the grid line that syncGrid adds, so 81 px
                        // becomes 80 px times kTwipsPerPixel. syncGrid's own setColumnWidth calls
                        // emit this too, but they run under Syncing and are dropped.
                        std::int32_t width = std::max(0, size - 1) * kTwipsPerPixel;
                        gesture([&](Control& m) { resizeGridColumn(m, col, width); });
                    });
            widget = w;
            break;
        }
        case Kind::Spreadsheet: {
            auto* w = new QTableView(parent);
            // The model is parented to the view, so it is deleted along with it.
            w->setModel(new SheetModel(c, w));
            w->setEditTriggers(QAbstractItemView::NoEditTriggers);
            w->setSelectionMode(QAbstractItemView::SingleSelection);
            w->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
            w->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
            // The one extra pixel per section is the grid line, as in syncGrid.
            w->verticalHeader()->setDefaultSectionSize(px(kGridDefaultRowHeight) + 1);
            w->horizontalHeader()->setDefaultSectionSize(px(kGridDefaultColWidth) + 1);
            connect(w, &QTableView::clicked, w, [gesture](const QModelIndex& index) {
                // Qt's 0-based index is turned into the model's 1-based cell.
                gesture([&](Control& m) { selectCell(m, index.row() + 1, index.column() + 1); });
            });
            widget = w;
            break;
        }
    }
    widget->setFocusPolicy(focusable(c.kind()) ? Qt::StrongFocus : Qt::NoFocus);
    watch(widget, c);
    // A scroll area gets mouse events on its viewport, so the viewport is watched as well;
    // handleMouse maps its positions into the control's widget.
    if (auto* area = dynamic_cast<QAbstractScrollArea*>(widget)) watch(area->viewport(), c);
    return widget;
}

// Synchronisation, model to widgets

void FormView::syncGeometry(Entry& e) {
    Control& c = *e.control;
    // A line's widget covers the box spanned by its endpoints, grown by the border width (at least
    // 1 px) on every side so that a wide pen is not clipped. For (10, 10)–(50, 30) with width 2,
    // the box is (8, 8)–(52, 32), from is (2, 2) and to is (42, 22).
    if (c.kind() == Kind::Line) {
        auto* line = static_cast<LineWidget*>(e.widget);
        int margin = std::max(1, static_cast<int>(c.BorderWidth()));
        QPoint a(px(c.X1()), px(c.Y1()));
        QPoint b(px(c.X2()), px(c.Y2()));
        QRect box = QRect(a, b).normalized().adjusted(-margin, -margin, margin, margin);
        line->from = a - box.topLeft();
        line->to = b - box.topLeft();
        line->setGeometry(box);
        line->update();
        return;
    }
    int offset = 0;
    // A picture box with border style 1 draws a 2-px sunken frame (see Prop::Appearance). Its
    // children move in by 2 px, so that model coordinates count from inside the frame.
    if (const Control* container = c.Container();
        container != nullptr && container->kind() == Kind::PictureBox && container->BorderStyle() == 1) {
        offset = 2;
    }
    e.widget->setGeometry(px(c.Left()) + offset, px(c.Top()) + offset, px(c.Width()), px(c.Height()));
}

void FormView::syncText(Entry& e) {
    Control& c = *e.control;
    switch (c.kind()) {
        case Kind::Label:
            static_cast<QLabel*>(e.widget)->setText(toDisplayText(c.Caption()));
            break;
        case Kind::CommandButton:
        case Kind::OptionButton:
        case Kind::CheckBox:
            static_cast<QAbstractButton*>(e.widget)->setText(toDisplayText(c.Caption()));
            syncAccessibleName(e.widget, c);
            break;
        case Kind::Frame:
            static_cast<QGroupBox*>(e.widget)->setTitle(toDisplayText(c.Caption()));
            break;
        case Kind::TextBox: {
            auto* w = static_cast<QLineEdit*>(e.widget);
            QString text = toQString(c.Text());
            // setText is called only when the text differs, because it resets the cursor, the
            // selection and the undo history.
            if (w->text() != text) w->setText(text);
            // The model's selection is in characters; utf16Position converts it to the positions
            // QLineEdit uses.
            int start = utf16Position(text, c.SelStart());
            int end = utf16Position(text, c.SelStart() + c.SelLength());
            if (end > start) {
                w->setSelection(start, end - start);
            } else if (w->cursorPosition() != start || w->hasSelectedText()) {
                w->setCursorPosition(start);
            }
            break;
        }
        case Kind::ComboBox: {
            auto* w = static_cast<QComboBox*>(e.widget);
            // Only an editable combo has edit text to match.
            if (w->isEditable() && w->currentText() != toQString(c.Text())) w->setEditText(toQString(c.Text()));
            break;
        }
        default:
            break;
    }
}

void FormView::syncList(Entry& e) {
    Control& c = *e.control;
    if (c.kind() == Kind::ListBox) {
        // The items are rebuilt only when the count changes; after that, each item's text and
        // check are updated in place. Style 1 shows check boxes from Selected(i), and any other
        // style clears CheckStateRole so that no box shows.
        auto* w = static_cast<QListWidget*>(e.widget);
        bool checks = c.Style() == 1;
        if (w->count() != c.ListCount()) {
            w->clear();
            for (std::int16_t i = 0; i < c.ListCount(); ++i) w->addItem(toQString(c.List(i)));
        }
        for (std::int16_t i = 0; i < c.ListCount(); ++i) {
            QListWidgetItem* item = w->item(i);
            QString text = toQString(c.List(i));
            if (item->text() != text) item->setText(text);
            if (checks) {
                item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
                item->setCheckState(c.Selected(i) ? Qt::Checked : Qt::Unchecked);
            } else {
                item->setData(Qt::CheckStateRole, QVariant());
            }
        }
        // The current row changes only when it differs, which keeps currentRowChanged quiet.
        if (w->currentRow() != c.ListIndex()) w->setCurrentRow(c.ListIndex());
    } else if (c.kind() == Kind::ComboBox) {
        auto* w = static_cast<QComboBox*>(e.widget);
        // The combo's items are compared one by one and rebuilt only when any differ. syncText
        // runs afterwards because rebuilding and setCurrentIndex can replace the edit text.
        bool same = w->count() == c.ListCount();
        for (std::int16_t i = 0; same && i < c.ListCount(); ++i) same = w->itemText(i) == toQString(c.List(i));
        if (!same) {
            w->clear();
            for (std::int16_t i = 0; i < c.ListCount(); ++i) w->addItem(toQString(c.List(i)));
        }
        if (w->currentIndex() != c.ListIndex()) w->setCurrentIndex(c.ListIndex());
        syncText(e);
    }
}

void FormView::syncGrid(Entry& e, bool cells) {
    Control& c = *e.control;
    auto* t = static_cast<GridTable*>(e.widget);
    // With Rows 10 and FixedRows 1, the table has 9 body rows and model row 0 is the header. With
    // two or more fixed rows, firstRow is 0 and the fixed rows are body cells that get a
    // button-coloured background.
    const int firstRow = c.FixedRows() == 1 ? 1 : 0;  // one fixed row or column shows as header
    const int firstCol = c.FixedCols() == 1 ? 1 : 0;
    const int rows = c.Rows() - firstRow;
    const int cols = c.Cols() - firstCol;
    if (t->rowCount() != rows) t->setRowCount(rows);
    if (t->columnCount() != cols) t->setColumnCount(cols);
    t->horizontalHeader()->setVisible(firstRow == 1);
    t->verticalHeader()->setVisible(firstCol == 1);
    // Each cell takes its width or height and the grid line after it, as the
    // model's CellLeft and CellTop count them.
    const int line = px(kGridLineWidth);
    // Each header takes the size of model row 0 or column 0 plus the grid line.
    if (firstRow == 1) t->horizontalHeader()->setFixedHeight(px(c.RowHeight(0)) + line);
    if (firstCol == 1) t->verticalHeader()->setFixedWidth(px(c.ColWidth(0)) + line);
    // Resizing values 1 and 3 let the user widen columns; any other value fixes them.
    const bool resizable = c.AllowUserResizing() == 1 || c.AllowUserResizing() == 3;
    t->horizontalHeader()->setSectionResizeMode(resizable ? QHeaderView::Interactive : QHeaderView::Fixed);
    for (int j = 0; j < cols; ++j) t->setColumnWidth(j, px(c.ColWidth(j + firstCol)) + line);
    for (int i = 0; i < rows; ++i) t->setRowHeight(i, px(c.RowHeight(i + firstRow)) + line);
    // Only flush passes cells as true. The sizes, the current cell and the scrolling above and
    // below are applied on every call.
    if (cells) {
        auto alignmentOf = [](std::int16_t a) -> Qt::Alignment {
            // 0-2 left, 3-5 centre, 6-8 right (top, middle, bottom); 9 general.
            Qt::Alignment h = a <= 2 ? Qt::AlignLeft : a <= 5 ? Qt::AlignHCenter : a <= 8 ? Qt::AlignRight : Qt::AlignLeft;
            Qt::Alignment v = a == 9 ? Qt::AlignVCenter
                                     : (a % 3 == 0 ? Qt::AlignTop : a % 3 == 1 ? Qt::AlignVCenter : Qt::AlignBottom);
            return h | v | Qt::AlignAbsolute;
        };
        if (firstRow == 1) {
            for (int j = 0; j < cols; ++j) {
                // Header items are created the first time they are needed and reused afterwards.
                QTableWidgetItem* header = t->horizontalHeaderItem(j);
                if (header == nullptr) {
                    header = new QTableWidgetItem;
                    t->setHorizontalHeaderItem(j, header);
                }
                header->setText(toDisplayText(c.TextMatrix(0, j + firstCol)));
                header->setTextAlignment(alignmentOf(c.FixedAlignment(j + firstCol)));
            }
        }
        if (firstCol == 1) {
            for (int i = 0; i < rows; ++i) {
                QTableWidgetItem* header = t->verticalHeaderItem(i);
                if (header == nullptr) {
                    header = new QTableWidgetItem;
                    t->setVerticalHeaderItem(i, header);
                }
                header->setText(toDisplayText(c.TextMatrix(i + firstRow, 0)));
                header->setTextAlignment(alignmentOf(c.ColAlignment(0)));
            }
        }
        QColor fixedBack = t->palette().color(QPalette::Button);
        for (int i = 0; i < rows; ++i) {
            for (int j = 0; j < cols; ++j) {
                QTableWidgetItem* item = t->item(i, j);
                if (item == nullptr) {
                    item = new QTableWidgetItem;
                    t->setItem(i, j, item);
                }
                item->setText(toDisplayText(c.TextMatrix(i + firstRow, j + firstCol)));
                // A body cell counts as fixed when its model row is below FixedRows or its model
                // column below FixedCols; only fixed cells use FixedAlignment.
                bool fixed = i + firstRow < c.FixedRows() || j + firstCol < c.FixedCols();
                item->setTextAlignment(alignmentOf(fixed ? c.FixedAlignment(j + firstCol) : c.ColAlignment(j + firstCol)));
                if (fixed) item->setBackground(fixedBack);
            }
        }
    }
    // The current cell is set only when the model's cell lies in the body. A model row or column
    // shown as a header, such as row 0 with one fixed row, clears the selection instead.
    if (c.Row() >= firstRow && c.Col() >= firstCol) {
        t->setCurrentCell(c.Row() - firstRow, c.Col() - firstCol);
    } else {
        t->clearSelection();
    }
    // In ScrollBars, bit 2 allows the vertical bar and bit 1 the horizontal, so 3 allows both.
    t->setVerticalScrollBarPolicy((c.ScrollBars() & 2) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    t->setHorizontalScrollBarPolicy((c.ScrollBars() & 1) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    // TopRow and LeftCol are converted from model numbering to body numbering before scrolling.
    t->scrollToSections(c.TopRow() - firstRow, c.LeftCol() - firstCol);
}

void FormView::syncSheet(Entry& e) {
    Control& c = *e.control;
    auto* view = static_cast<QTableView*>(e.widget);
    // Every cell is re-read. The current index then moves to the active cell (1-based to 0-based)
    // and is scrolled into view.
    static_cast<SheetModel*>(view->model())->refresh();
    QModelIndex current = view->model()->index(c.ActiveRow() - 1, c.ActiveColumn() - 1);
    if (view->currentIndex() != current) view->setCurrentIndex(current);
    view->scrollTo(current);
}

void FormView::syncFocus(Entry& e) {
    // Acts only for the model's active control. syncFocus runs under Syncing, so the FocusIn that
    // setFocus causes is not sent back to the model's focus.
    if (form_ == nullptr || form_->ActiveControl() != e.control) return;
    if (!e.widget->hasFocus()) e.widget->setFocus(Qt::OtherFocusReason);
    if (!testAttribute(Qt::WA_KeyboardFocusChange)) {
        setAttribute(Qt::WA_KeyboardFocusChange);
        e.widget->update();
    }
}

void FormView::sync(Entry& e, Prop prop) {
    // Every widget change below is made with syncing_ raised, so the widget signals it causes are
    // dropped as gestures.
    Syncing s(syncing_);
    Control& c = *e.control;
    QWidget* w = e.widget;
    const Kind kind = c.kind();
    switch (prop) {
        case Prop::Geometry:
            syncGeometry(e);
            break;
        case Prop::Caption:
        case Prop::Text:
        case Prop::Selection:
            syncText(e);
            break;
        case Prop::Visible:
            w->setVisible(c.Visible());
            break;
        case Prop::Enabled:
            // Shapes and lines take no input, so they never take the enabled state.
            if (kind != Kind::Shape && kind != Kind::Line) w->setEnabled(c.Enabled());
            break;
        case Prop::Value:
            if (kind == Kind::OptionButton) {
                static_cast<QRadioButton*>(w)->setChecked(c.Value() != 0);
            } else if (kind == Kind::CheckBox) {
                auto* box = static_cast<QCheckBox*>(w);
                // vbChecked and vbGrayed map to checked and partly checked, and any other value to
                // unchecked.
                box->setCheckState(c.Value() == vbChecked   ? Qt::Checked
                                   : c.Value() == vbGrayed ? Qt::PartiallyChecked
                                                           : Qt::Unchecked);
            } else if (kind == Kind::ProgressBar) {
                static_cast<QProgressBar*>(w)->setValue(c.Value());
            }
            break;
        case Prop::Alignment:
        case Prop::RightToLeft: {
            // A progress bar has no reading order of its own: it fills the
            // way its window reads (from the right in a mirrored one).
            if (kind == Kind::ProgressBar) break;
            // Kinds that show no text keep left-to-right. For check boxes and option buttons,
            // Alignment 1 also mirrors the layout, so the box sits on the right even in a
            // left-to-right form.
            bool rtl = kind != Kind::Image && kind != Kind::Shape && kind != Kind::Line && kind != Kind::UpDown &&
                       c.RightToLeft();
            if (kind == Kind::Label) {
                // Labels stay top-aligned whatever their horizontal alignment.
                static_cast<QLabel*>(w)->setAlignment(toQtAlignment(c.Alignment()) | Qt::AlignTop);
            } else if (kind == Kind::TextBox) {
                static_cast<QLineEdit*>(w)->setAlignment(toQtAlignment(c.Alignment()) | Qt::AlignVCenter);
            } else if (kind == Kind::CheckBox || kind == Kind::OptionButton) {
                rtl = rtl || c.Alignment() == 1;  // the box on the right
            }
            w->setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
            break;
        }
        case Prop::Font:
            if (hasFont(kind)) w->setFont(toQFont(c.Font()));
            break;
        case Prop::Colors: {
            // The colours start from the widget's current palette, so roles not set below keep the
            // style's colours.
            QPalette palette = w->palette();
            if (kind == Kind::Shape) {
                auto* shape = static_cast<ShapeWidget*>(w);
                shape->fillColor = resolveColor(c.FillColor(), palette, QPalette::WindowText);
                shape->borderColor = resolveColor(c.BorderColor(), palette, QPalette::WindowText);
                shape->update();
            } else if (kind == Kind::Line) {
                auto* line = static_cast<LineWidget*>(w);
                line->color = resolveColor(c.BorderColor(), palette, QPalette::WindowText);
                line->update();
            } else if (kind == Kind::PictureBox) {
                static_cast<PictureWidget*>(w)->setBackground(toQColor(c.BackColor()));
            } else if (kind != Kind::Image && kind != Kind::UpDown && kind != Kind::ProgressBar) {
                // Only explicit colours change the palette, so special values keep the style's
                // colours. Only labels fill their background; the other widgets draw it themselves
                // from Base and Button.
                if (auto back = toQColor(c.BackColor())) {
                    palette.setColor(QPalette::Window, *back);
                    palette.setColor(QPalette::Base, *back);
                    palette.setColor(QPalette::Button, *back);
                    w->setAutoFillBackground(kind == Kind::Label);
                }
                if (auto fore = toQColor(c.ForeColor())) {
                    palette.setColor(QPalette::WindowText, *fore);
                    palette.setColor(QPalette::Text, *fore);
                    palette.setColor(QPalette::ButtonText, *fore);
                }
                w->setPalette(palette);
            }
            break;
        }
        case Prop::Items:
            // Item changes are deferred to flush, so that many additions in one handler rebuild
            // the list only once.
            schedule(e);
            break;
        case Prop::ListIndex:
            // ListIndex is applied at once unless a rebuild is pending; flush's syncList applies
            // it then anyway.
            if (pending_.count(&c) == 0) syncList(e);
            break;
        case Prop::Picture:
            if (kind == Kind::PictureBox) {
                static_cast<PictureWidget*>(w)->setPicture(toQString(c.Picture()));
            } else if (kind == Kind::Image) {
                auto* label = static_cast<QLabel*>(w);
                // Stretch scales the picture to the label's size; otherwise it shows at its
                // natural size.
                label->setScaledContents(c.Stretch());
                label->setPixmap(c.Picture().empty() ? QPixmap() : QPixmap(toQString(c.Picture())));
            } else if (kind == Kind::CommandButton || kind == Kind::OptionButton || kind == Kind::CheckBox) {
                auto* button = static_cast<QAbstractButton*>(w);
                button->setIcon(c.Picture().empty() ? QIcon() : QIcon(toQString(c.Picture())));
            }
            break;
        case Prop::Appearance:
            switch (kind) {
                case Kind::CommandButton:
                    static_cast<QPushButton*>(w)->setDefault(c.Default());
                    break;
                case Kind::ComboBox: {
                    auto* combo = static_cast<QComboBox*>(w);
                    // Style 2 makes the combo non-editable and any other style editable. Turning
                    // editing on creates a new line edit, which is then watched so that its keys
                    // reach handleKey.
                    bool editable = c.Style() != 2;
                    if (combo->isEditable() != editable) {
                        combo->setEditable(editable);
                        if (editable && combo->lineEdit() != nullptr) watch(combo->lineEdit(), c);
                    }
                    syncList(e);
                    break;
                }
                case Kind::ListBox:
                    schedule(e);
                    break;
                case Kind::Frame:
                    static_cast<QGroupBox*>(w)->setFlat(c.BorderStyle() == 0);
                    break;
                case Kind::PictureBox:
                    // Border style 1 draws a 2-px sunken panel, matching the 2-px child offset in
                    // syncGeometry.
                    static_cast<QFrame*>(w)->setFrameStyle(c.BorderStyle() == 1 ? (QFrame::Panel | QFrame::Sunken)
                                                                                : QFrame::NoFrame);
                    static_cast<QFrame*>(w)->setLineWidth(2);
                    break;
                case Kind::Label:
                    static_cast<QLabel*>(w)->setFrameStyle(c.BorderStyle() == 1 ? (QFrame::Box | QFrame::Plain)
                                                                                : QFrame::NoFrame);
                    break;
                case Kind::TextBox:
                    static_cast<QLineEdit*>(w)->setFrame(c.BorderStyle() == 1);
                    break;
                case Kind::Shape: {
                    auto* shape = static_cast<ShapeWidget*>(w);
                    shape->shape = c.ShapeKind();
                    shape->fillStyle = c.FillStyle();
                    shape->borderWidth = c.BorderWidth();
                    shape->pen = penStyle(c.BorderStyle());
                    shape->update();
                    break;
                }
                case Kind::Line: {
                    auto* line = static_cast<LineWidget*>(w);
                    line->width = c.BorderWidth();
                    line->pen = penStyle(c.BorderStyle());
                    // The line's box grows with its border width, so its geometry is recomputed as
                    // well.
                    syncGeometry(e);
                    break;
                }
                case Kind::Grid:
                    schedule(e);
                    break;
                default:
                    break;
            }
            break;
        case Prop::Range:
            if (kind == Kind::ProgressBar) {
                auto* bar = static_cast<QProgressBar*>(w);
                // The value is set again after the range, since the model's value must show within
                // the new limits.
                bar->setRange(c.Min(), c.Max());
                bar->setValue(c.Value());
            }
            break;
        case Prop::Panels:
            if (kind == Kind::StatusBar) {
                auto* bar = static_cast<QStatusBar*>(w);
                // Panels are the bar's direct-child labels. Extra labels are removed from the end
                // and missing ones appended with stretch 1, and their texts come from the 1-based
                // PanelText. A count of 3 fills labels 0 to 2 with panels 1 to 3.
                QList<QLabel*> labels = bar->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly);
                while (labels.size() > c.PanelCount()) {
                    QLabel* last = labels.takeLast();
                    bar->removeWidget(last);
                    delete last;
                }
                while (labels.size() < c.PanelCount()) {
                    auto* label = new QLabel(bar);
                    label->setTextFormat(Qt::PlainText);
                    bar->addWidget(label, 1);
                    labels.append(label);
                }
                for (std::int32_t i = 1; i <= c.PanelCount(); ++i) labels[i - 1]->setText(toDisplayText(c.PanelText(i)));
            }
            break;
        case Prop::Cells:
        case Prop::GridLayout:
            // Grids rebuild later through flush, while spreadsheets re-read their cells at once.
            if (kind == Kind::Grid) schedule(e);
            if (kind == Kind::Spreadsheet) syncSheet(e);
            break;
        case Prop::ZOrder:
            // Any z-order change restacks every sibling under the same parent.
            restack(w->parentWidget());
            break;
        case Prop::Container: {
            QWidget* parent = parentFor(c);
            if (w->parentWidget() != parent) {
                // setParent hides the widget, so its visibility is restored afterwards. Its
                // geometry is recomputed too, because the picture-box offset depends on the new
                // container.
                w->setParent(parent);
                syncGeometry(e);
                w->setVisible(c.Visible());
                restack(parent);
            }
            break;
        }
        case Prop::Focus:
            syncFocus(e);
            break;
        case Prop::Refresh:
            if (kind == Kind::Grid) {
                // With Redraw off, updates are suspended and flush skips the grid. Turning it back
                // on schedules the rebuild that was held back.
                bool redraw = c.Redraw();
                w->setUpdatesEnabled(redraw);
                if (redraw) schedule(e);
            }
            w->update();
            break;
        case Prop::WindowState:
            // The window state is handled only at form level, in syncWindow.
            break;
        case Prop::ToolTip:
            w->setToolTip(toQString(c.ToolTipText()));
            syncAccessibleName(w, c);
            break;
    }
}

void FormView::syncAll(Entry& e) {
    // Appearance comes first because it sets editability, borders and shape kinds that later
    // properties rely on. Visible and Focus come last, so the widget is fully set up when it shows
    // and is visible before it takes focus. Selection and ListIndex arrive through Text and the
    // list syncs.
    for (Prop p : {Prop::Appearance, Prop::Geometry, Prop::Font, Prop::Colors, Prop::Caption, Prop::Items,
                   Prop::Text, Prop::Value, Prop::Alignment, Prop::Enabled, Prop::Picture, Prop::Range,
                   Prop::Panels, Prop::Cells, Prop::Visible, Prop::Focus, Prop::ToolTip}) {
        sync(e, p);
    }
}

// Lists and grids are brought up to date once the running handler is done,
// so that filling thousands of entries does not rebuild the widget each time.
void FormView::schedule(Entry& e) {
    // The set holds each control only once. flushScheduled_ keeps a batch to one timer, and the
    // timer is tied to this view, so it never fires after the view is gone.
    pending_.insert(e.control);
    if (flushScheduled_) return;
    flushScheduled_ = true;
    QTimer::singleShot(0, this, [this] { flush(); });
}

void FormView::flush() {
    // The set is swapped out before the loop, so any schedule call made during the flush starts a
    // new batch with its own timer. Controls removed or dead since they were scheduled are
    // skipped.
    flushScheduled_ = false;
    std::set<const Control*> pending;
    pending.swap(pending_);
    for (const Control* control : pending) {
        Entry* e = entryOf(*control);
        if (e == nullptr || !*e->alive) continue;
        Syncing s(syncing_);
        if (control->kind() == Kind::Grid) {
            // A grid with Redraw off stays as it was until Prop::Refresh schedules it again.
            if (control->Redraw()) syncGrid(*e, true);
        } else {
            syncList(*e);
        }
    }
}

// Windowless controls lie under windowed ones; within each group the front
// of the model's z-order is on top.
void FormView::restack(QWidget* parent) {
    if (parent == nullptr) return;
    // Each raise puts a widget above those raised before it, so the last one ends on top. With
    // windowed siblings of serial 5 and 2, 5 is raised first and 2 ends on top, above every
    // windowless sibling.
    std::vector<Entry*> siblings;
    for (auto& [control, entry] : entries_) {
        if (entry.widget->parentWidget() == parent) siblings.push_back(&entry);
    }
    std::sort(siblings.begin(), siblings.end(), [](Entry* a, Entry* b) {
        if (a->control->windowed() != b->control->windowed()) return !a->control->windowed();
        return a->control->zSerial() > b->control->zSerial();
    });
    for (Entry* e : siblings) e->widget->raise();
}

void FormView::syncWindow(Prop prop) {
    // A detached view changes nothing on the window.
    if (form_ == nullptr) return;
    Syncing s(syncing_);
    Form& f = *form_;
    switch (prop) {
        case Prop::Caption:
            setWindowTitle(toQString(f.Caption()));
            break;
        case Prop::Font:
            setFont(toQFont(f.Font()));
            break;
        case Prop::Colors: {
            QPalette palette = this->palette();
            // Only an explicit back colour changes the window's palette.
            if (auto back = toQColor(f.BackColor())) palette.setColor(QPalette::Window, *back);
            setPalette(palette);
            break;
        }
        case Prop::RightToLeft:
            setLayoutDirection(f.RightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
            break;
        case Prop::Enabled:
            setEnabled(f.Enabled());
            // A disabled window lost its focus widget: the model's comes back.
            if (f.Enabled()) {
                if (Control* active = f.ActiveControl()) {
                    if (Entry* e = entryOf(*active)) syncFocus(*e);
                }
            }
            break;
        case Prop::Appearance: {
            // Border style 0 is frameless. Any other style gets a title and a close button, and
            // style 2 also gets minimise and maximise buttons. setWindowFlags hides a visible
            // window, so it is shown again.
            Qt::WindowFlags flags = Qt::Window;
            if (f.BorderStyle() == 0) {
                flags |= Qt::FramelessWindowHint;
            } else {
                flags |= Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint;
                if (f.BorderStyle() == 2) flags |= Qt::WindowMinMaxButtonsHint;
            }
            bool wasVisible = isVisible();
            if (windowFlags() != flags) {
                setWindowFlags(flags);
                if (wasVisible) show();
            }
            // New flags can disturb the window's geometry, so the geometry is applied again.
            [[fallthrough]];
        }
        case Prop::Geometry:
        case Prop::WindowState: {
            // A maximised or minimised state is applied only while the window is visible, and the
            // geometry is left alone.
            if (f.WindowState() != vbNormal) {
                if (isVisible()) {
                    if (f.WindowState() == vbMaximized) showMaximized();
                    if (f.WindowState() == vbMinimized) showMinimized();
                }
                break;
            }
            if (isVisible() && (isMaximized() || isMinimized())) showNormal();
            // The window is placed by its client area: its origin comes from win::clientOrigin and
            // its size from ScaleWidth and ScaleHeight.
            win::POINTAPI origin = win::clientOrigin(f.hWnd());
            QRect r(origin.X, origin.Y, px(f.ScaleWidth()), px(f.ScaleHeight()));
            // Border style 3 pins the size; any other style clears both limits, so an earlier
            // fixed size does not stay.
            if (f.BorderStyle() == 3) {
                setFixedSize(r.size());
            } else {
                setMinimumSize(0, 0);
                setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
            }
            setGeometry(r);
            break;
        }
        case Prop::Refresh:
            update();
            break;
        default:
            break;
    }
}

// Observer

void FormView::controlAdded(Control& control) {
    // Adds nothing after detach or for a control that already has an entry.
    if (form_ == nullptr || entries_.count(&control) != 0) return;
    QWidget* parent = parentFor(control);
    // The widget is created before the entry exists. syncAll then runs with the entry filled in,
    // and restack puts the widget in its z-order place.
    QWidget* widget = createWidget(control, parent);
    Entry& e = entries_[&control];
    e.control = &control;
    e.widget = widget;
    e.alive = control.aliveToken();
    syncAll(e);
    restack(parent);
}

void FormView::controlRemoved(Control& control) {
    auto it = entries_.find(&control);
    if (it == entries_.end()) return;
    QWidget* widget = it->second.widget;
    // The entry, pending rebuild and owned objects are dropped first, so events raised while the
    // widget hides never reach the removed control. The loop drops every object the control owned,
    // viewport and line edit included.
    entries_.erase(it);
    pending_.erase(&control);
    for (auto o = owners_.begin(); o != owners_.end();) {
        o = o->second == &control ? owners_.erase(o) : std::next(o);
    }
    // Children of the widget belong to controls removed before it.
    widget->hide();
    widget->removeEventFilter(this);
    // The widget leaves its parent at once, so restack and its siblings no longer see it.
    // deleteLater frees it only after the current event, which may be running one of its own
    // handlers.
    widget->setParent(nullptr);
    widget->deleteLater();
}

void FormView::controlChanged(Control& control, Prop prop) {
    // Changes to controls that have no entry are ignored.
    if (Entry* e = entryOf(control)) sync(*e, prop);
}

void FormView::formChanged(Form&, Prop prop) { syncWindow(prop); }

// Input, widgets to model

bool FormView::handleKey(Control& c, QKeyEvent* event) {
    // Returns true when the key goes to the model and false when the widget should handle it.
    // Modifier-only presses always go to the widget.
    const int key = event->key();
    if (key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta) return false;
    const Qt::KeyboardModifiers mods = event->modifiers();
    const bool ctrl = (mods & Qt::ControlModifier) != 0;
    bool editable = c.kind() == Kind::TextBox || (c.kind() == Kind::ComboBox && c.Style() != 2);
    if (editable) {
        // Clipboard, undo and selection keys stay with the line edit; what
        // they change reaches the model through textEdited.
        if (ctrl && key != Qt::Key_Home && key != Qt::Key_End) return false;
        if ((mods & Qt::ShiftModifier) &&
            (key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Home || key == Qt::Key_End)) {
            return false;
        }
    }
    // F4 and Alt+Down are left to the combo so that it opens its list.
    if (c.kind() == Kind::ComboBox && (key == Qt::Key_F4 || ((mods & Qt::AltModifier) && key == Qt::Key_Down))) {
        return false;
    }
    QString text = event->text();
    // No text is sent for Ctrl combinations, nor for control characters other than CR, backspace
    // and Escape. So Enter sends "\r" and Tab sends no text.
    if (ctrl || (!text.isEmpty() && text.at(0).unicode() < 32 && text != QLatin1String("\r") &&
                 text != QLatin1String("\b") && text != QLatin1String("\x1b"))) {
        text.clear();
    }
    // The focus moved by the keyboard is marked on buttons and boxes.
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab) setAttribute(Qt::WA_KeyboardFocusChange);
    std::shared_ptr<const bool> alive = c.aliveToken();
    // The key is consumed whether or not the model acts on it. Text therefore reaches a text box
    // only when the model's change comes back through syncAll.
    guarded([&] { pressKey(c, keyCodeOf(*event), shiftOf(mods), toModelText(text)); });
    if (*alive) {
        if (Entry* e = entryOf(c)) syncAll(*e);
    }
    return true;
}

bool FormView::handleMouse(Control& c, QObject* watched, QEvent* event) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    Entry* e = entryOf(c);
    if (e == nullptr) return false;
    // Positions on a viewport or line edit are mapped into the control's widget, then converted to
    // twips, so 10 px becomes 10 × kTwipsPerPixel.
    QPoint at = static_cast<QWidget*>(watched)->mapTo(e->widget, mouse->position().toPoint());
    float x = static_cast<float>(at.x() * kTwipsPerPixel);
    float y = static_cast<float>(at.y() * kTwipsPerPixel);
    std::int16_t shift = shiftOf(mouse->modifiers());
    const Kind kind = c.kind();
    // These kinds have no clicked signal of their own, so a click is made up for them from a left
    // release inside the widget, if the control survived mouseUp.
    bool clickable = kind == Kind::Label || kind == Kind::Image || kind == Kind::PictureBox || kind == Kind::Frame ||
                     kind == Kind::StatusBar || kind == Kind::ProgressBar;
    switch (event->type()) {
        case QEvent::MouseButtonPress:
            // A press or release reports the button that changed, while a move reports all buttons
            // held.
            guarded([&] { mouseDown(c, mouseButtons(mouse->button()), shift, x, y); });
            break;
        case QEvent::MouseMove:
            guarded([&] { mouseMove(c, mouseButtons(mouse->buttons()), shift, x, y); });
            break;
        case QEvent::MouseButtonRelease: {
            std::shared_ptr<const bool> alive = c.aliveToken();
            guarded([&] { mouseUp(c, mouseButtons(mouse->button()), shift, x, y); });
            if (*alive && clickable && mouse->button() == Qt::LeftButton && e->widget->rect().contains(at)) {
                guarded([&] { click(c); });
            }
            break;
        }
        case QEvent::MouseButtonDblClick:
            // Grids get their double click through cellDoubleClicked, which selects the cell
            // first.
            if (kind != Kind::Grid) guarded([&] { doubleClick(c); });
            break;
        default:
            break;
    }
    // The event is never consumed, so the widget still handles the mouse normally.
    return false;
}

bool FormView::eventFilter(QObject* watched, QEvent* event) {
    auto owner = owners_.find(watched);
    // Objects nobody owns, and any object once the view is detached, fall through to the base
    // filter.
    if (owner == owners_.end() || form_ == nullptr) return QWidget::eventFilter(watched, event);
    Control& c = *owner->second;
    switch (event->type()) {
        case QEvent::KeyPress:
            // Key presses during a sync go to the widget untouched.
            if (syncing_ > 0) return false;
            return handleKey(c, static_cast<QKeyEvent*>(event));
        case QEvent::FocusIn:
            // FocusIn calls the model's focus unless the control is already active or the focus
            // came from syncFocus. The event still passes on, so the widget takes focus as usual.
            if (syncing_ == 0 && form_->ActiveControl() != &c) {
                guarded([&] { focus(c); });
            }
            return false;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
            return handleMouse(c, watched, event);
        default:
            return false;
    }
}

void FormView::closeEvent(QCloseEvent* event) {
    // Qt never closes the window itself; the request goes to the model's closeWindow.
    event->ignore();
    if (form_ != nullptr) guarded([&] { closeWindow(*form_); });
}

void FormView::updateModelGeometry() {
    // Acts only for a visible, normal window while no sync is running. The client rectangle is
    // turned into outer window twips by adding the frame and caption metrics; with frame 4, a
    // client x of 100 becomes left (100 − 4) × kTwipsPerPixel.
    if (form_ == nullptr || syncing_ > 0 || !isVisible() || isMaximized() || isMinimized()) return;
    Form& f = *form_;
    if (f.WindowState() != vbNormal) return;
    std::int32_t frameX = f.BorderStyle() == 0 ? 0 : win::GetSystemMetrics(win::SM_CXFRAME);
    std::int32_t frameY = f.BorderStyle() == 0 ? 0 : win::GetSystemMetrics(win::SM_CYFRAME);
    std::int32_t caption = f.BorderStyle() == 0 ? 0 : win::GetSystemMetrics(win::SM_CYCAPTION);
    QRect r = geometry();
    std::int32_t t = kTwipsPerPixel;
    std::int32_t left = (r.x() - frameX) * t;
    std::int32_t top = (r.y() - frameY - caption) * t;
    std::int32_t width = (r.width() + 2 * frameX) * t;
    std::int32_t height = (r.height() + 2 * frameY + caption) * t;
    // Keep the exact twips when the window still shows what the model says.
    if (r.x() == px(f.Left()) + frameX && r.y() == px(f.Top()) + frameY + caption) {
        left = f.Left();
        top = f.Top();
    }
    if (px(f.ScaleWidth()) == r.width() && px(f.ScaleHeight()) == r.height()) {
        width = f.Width();
        height = f.Height();
    }
    // syncing_ is raised during Move, so widget signals, filtered input and new calls here caused
    // by the model's response are ignored.
    Syncing s(syncing_);
    guarded([&] { f.Move(left, top, width, height); });
}

void FormView::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    // Only moves and resizes from the window system reach the model; those caused by setGeometry
    // in syncWindow do not.
    if (event->spontaneous()) updateModelGeometry();
}

void FormView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (event->spontaneous()) updateModelGeometry();
}

void FormView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Only activation, not deactivation, is reported to the model.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && form_ != nullptr) activate(*form_);
}

}  // namespace forms::qt
