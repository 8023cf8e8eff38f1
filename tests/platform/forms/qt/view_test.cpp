// The Qt view of a form, offscreen: widgets built from the model, user
// input going back to the model, model changes showing in the widgets,
// modal display in a nested event loop.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTimer>

#include "platform/forms/desktop.h"
#include "platform/forms/form.h"
#include "platform/forms/input.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/qt/application.h"
#include "platform/forms/screen.h"
#include "platform/forms/win.h"
#include "platform/runtime/errors.h"
#include "platform/forms/qt/qt_environment.h"
#include "platform/forms/sample_dialog.h"

using namespace forms;
using forms::qt::widgetOf;
using forms::qt::windowOf;
using formstest::SampleDialog;

namespace {

// Press and release go through sendEvent, which delivers synchronously, so the model and the
// widget already reflect the key when this returns.
void typeKey(QWidget* widget, Qt::Key key, const QString& text) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(widget, &release);
}

// Presses and releases the left button at the widget's centre; on release no button is held any
// more, hence NoButton for the buttons state.
void clickWidget(QWidget* widget) {
    QPointF centre = QRectF(widget->rect()).center();
    QMouseEvent press(QEvent::MouseButtonPress, centre, widget->mapToGlobal(centre), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, centre, widget->mapToGlobal(centre), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &release);
}

struct ShownInQt : ::testing::Test {
    // The dialog is shown and events processed, so every control already has its widget when a
    // test starts.
    void SetUp() override {
        dlg.Show();
        formstest::processEvents();
    }
    void TearDown() override {
        // The dialog is unloaded without raising its events, so no handler runs during teardown;
        // processing events afterwards lets the pending work of the unload finish before the next
        // test.
        dlg.unloadWithoutEvents();
        formstest::processEvents();
    }
    SampleDialog dlg;
};

}  // namespace

TEST_F(ShownInQt, EveryControlIsAWidgetPlacedAtItsTwipsOverFifteen) {
    QWidget* window = windowOf(dlg);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), "Net parameters");
    win::POINTAPI origin = win::clientOrigin(dlg.hWnd());
    // The window sits at the client origin the model reports, sized at the scale width and height
    // over 15, the twips per pixel used throughout.
    EXPECT_EQ(window->geometry(), QRect(origin.X, origin.Y, dlg.ScaleWidth() / 15, dlg.ScaleHeight() / 15));

    auto* frame = dynamic_cast<QGroupBox*>(widgetOf(dlg.fraStep(0)));
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->title(), "Parameters");
    auto* box = dynamic_cast<QLineEdit*>(widgetOf(dlg.TxtInputData(0)));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->parentWidget(), frame);
    // Twips 2160, 330, 1500 and 315 divide by 15 into 144, 22, 100 and 21 pixels, relative to the
    // frame that is the box's parent.
    EXPECT_EQ(box->geometry(), QRect(2160 / 15, 330 / 15, 1500 / 15, 315 / 15));

    auto* label = dynamic_cast<QLabel*>(widgetOf(dlg.LblInputData(1)));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), "Row 1");
    EXPECT_NE(dynamic_cast<QRadioButton*>(widgetOf(dlg.OptElementType(1))), nullptr);
    EXPECT_NE(dynamic_cast<QCheckBox*>(widgetOf(dlg.chkSmoothMesh.get())), nullptr);
    EXPECT_EQ(static_cast<QPushButton*>(widgetOf(dlg.cmdNav(3)))->text(), "Next >");
}

TEST_F(ShownInQt, TypingIntoTheLineEditGoesThroughKeyPressIntoTheModel) {
    auto* box = static_cast<QLineEdit*>(widgetOf(dlg.TxtInputData(0)));
    typeKey(box, Qt::Key_4, "4");
    typeKey(box, Qt::Key_X, "x");
    typeKey(box, Qt::Key_2, "2");
    // The KeyPress handler refuses the x, so only 4 and 2 arrive; each accepted character raises
    // one Change, hence two entries in changes.
    EXPECT_EQ(dlg.TxtInputData(0).Text(), "42") << "the KeyPress handler refused x";
    EXPECT_EQ(box->text(), "42");
    EXPECT_EQ(box->cursorPosition(), 2);
    EXPECT_EQ(dlg.changes.size(), 2u);

    typeKey(box, Qt::Key_Return, "\r");  // the handler moves the focus on
    EXPECT_EQ(dlg.ActiveControl(), &dlg.TxtInputData(1));
}

TEST_F(ShownInQt, ClickingWidgetsRunsTheHandlersAndTheWidgetsShowTheModel) {
    clickWidget(widgetOf(dlg.cmdNav(0)));
    EXPECT_EQ(dlg.navClicks, (std::vector<std::int16_t>{0}));

    auto* check = static_cast<QCheckBox*>(widgetOf(dlg.chkSmoothMesh.get()));
    clickWidget(check);
    EXPECT_EQ(dlg.chkSmoothMesh->Value(), vbChecked);
    EXPECT_TRUE(check->isChecked());

    auto* first = static_cast<QRadioButton*>(widgetOf(dlg.OptElementType(0)));
    auto* second = static_cast<QRadioButton*>(widgetOf(dlg.OptElementType(1)));
    clickWidget(second);
    clickWidget(first);
    // The repeated click on the option that is already on adds nothing to optionClicks, which
    // holds only 1 then 0.
    clickWidget(first);  // clicking the option that is on leaves it on
    EXPECT_TRUE(first->isChecked());
    EXPECT_FALSE(second->isChecked());
    EXPECT_EQ(dlg.optionClicks, (std::vector<std::int16_t>{1, 0}));
}

// The arrow keys on an option widget move the choice and the focus in the
// model; a picture option without caption is named by its tooltip.
TEST_F(ShownInQt, ArrowKeysMoveAmongTheOptionsAndAPictureOptionIsNamedByItsTooltip) {
    auto* first = static_cast<QRadioButton*>(widgetOf(dlg.OptElementType(0)));
    auto* second = static_cast<QRadioButton*>(widgetOf(dlg.OptElementType(1)));
    focus(dlg.OptElementType(0));
    // The Down arrow on the first option must check the second and move the model's active control
    // to it.
    typeKey(first, Qt::Key_Down, "");
    EXPECT_EQ(dlg.ActiveControl(), &dlg.OptElementType(1));
    EXPECT_TRUE(second->isChecked() && !first->isChecked());

    dlg.OptElementType(1).Caption("");
    dlg.OptElementType(1).ToolTipText("Grid-based net");
    // With its caption emptied, the option's accessible name comes from its tooltip.
    EXPECT_EQ(second->accessibleName(), "Grid-based net");
}

TEST_F(ShownInQt, ModelChangesShowInTheWidgets) {
    auto* back = static_cast<QPushButton*>(widgetOf(dlg.cmdNav(2)));
    dlg.cmdNav(2).Caption("Earlier");
    dlg.cmdNav(2).Left(1500);
    EXPECT_EQ(back->text(), "Earlier");
    // Left 1500 twips over 15 gives an x of 100 pixels.
    EXPECT_EQ(back->x(), 100);
    dlg.cmdNav(2).Enabled(false);
    EXPECT_FALSE(back->isEnabled());
    dlg.cmdNav(2).Visible(false);
    EXPECT_FALSE(back->isVisible());

    dlg.TxtInputData(1).Text("1.5");
    EXPECT_EQ(static_cast<QLineEdit*>(widgetOf(dlg.TxtInputData(1)))->text(), "1.5");
    dlg.TxtInputData(1).Alignment(vbRightJustify);
    EXPECT_TRUE(static_cast<QLineEdit*>(widgetOf(dlg.TxtInputData(1)))->alignment() & Qt::AlignRight);
    dlg.OptElementType(1).ToolTipText("Grid-based net");
    EXPECT_EQ(widgetOf(dlg.OptElementType(1))->toolTip(), "Grid-based net");

    QWidget* window = windowOf(dlg);
    dlg.Caption("Renamed");
    dlg.Left(3000);
    EXPECT_EQ(window->windowTitle(), "Renamed");
    // The window's x is 3000 twips over 15, or 200 pixels, plus the frame width from
    // GetSystemMetrics.
    EXPECT_EQ(window->geometry().x(), 3000 / 15 + win::GetSystemMetrics(win::SM_CXFRAME));

    // Mirrored geometry is the model's: a moved control stays where the
    // model puts it even in a right-to-left form.
    dlg.RightToLeft(true);
    dlg.TxtInputData(2).Left(600);
    // 600 twips over 15 is 40 pixels, the model's own figure, unchanged by the right-to-left
    // setting.
    EXPECT_EQ(widgetOf(dlg.TxtInputData(2))->x(), 40);

    // A control loaded at run time appears; unloading it removes it.
    Control& extra = dlg.OptElementType.Load(2);
    extra.Top(1300);
    extra.Visible(true);
    QWidget* extraWidget = widgetOf(extra);
    ASSERT_NE(extraWidget, nullptr);
    EXPECT_TRUE(extraWidget->isVisible());
    dlg.OptElementType.Unload(2);
    // Once the loaded option is unloaded, the remaining option's widget still sits in the frame.
    EXPECT_EQ(widgetOf(dlg.OptElementType(0))->parentWidget(), widgetOf(dlg.fraStep(0)));
}

TEST(ModalInQt, ShowRunsANestedLoopUntilTheFormHides) {
    SampleDialog dlg;
    bool wasModal = false;
    // Show(vbModal) does not return until the form hides, so the check and the click are queued to
    // run inside the nested loop it starts.
    QTimer::singleShot(0, [&] {
        wasModal = QApplication::activeModalWidget() == windowOf(dlg);
        clickWidget(widgetOf(dlg.cmdNav(3)));  // Next hides the form
    });
    dlg.Show(vbModal);
    EXPECT_TRUE(wasModal);
    EXPECT_FALSE(dlg.Visible());
    EXPECT_TRUE(dlg.loaded());
    EXPECT_EQ(dlg.navClicks, (std::vector<std::int16_t>{3}));

    // Closing the window acts as the close box: the form is unloaded with the unload mode
    // vbFormControlMenu, and the modal Show returns.
    QTimer::singleShot(0, [&] { windowOf(dlg)->close(); });  // the close box unloads
    dlg.Show(vbModal);
    EXPECT_FALSE(dlg.loaded());
    EXPECT_EQ(dlg.unloadModes, (std::vector<std::int16_t>{vbFormControlMenu}));
    formstest::processEvents();
}

TEST(GridInQt, CellsHeadersAndTheCurrentCellFollowTheModel) {
    Form dlg("frmGrid", [](Form& f) {
        Control& g = f.addControl(Kind::Grid, "GrdInput");
        g.Move(120, 120, 4500, 2400);
        g.Rows(4);
        g.Cols(3);
    });
    Control& g = dlg.control("GrdInput");
    g.TextMatrix(0, 1, "Load");
    g.TextMatrix(2, 0, "2");
    g.TextMatrix(2, 2, "7.5");
    g.ColWidth(2, 1500);
    dlg.Show();
    g.Row(2);
    g.Col(2);
    formstest::processEvents();
    auto* table = dynamic_cast<QTableWidget*>(widgetOf(g));
    ASSERT_NE(table, nullptr);
    // The model's four rows become three table rows because the fixed row 0 becomes the horizontal
    // header; likewise fixed column 0 becomes the vertical header.
    EXPECT_EQ(table->rowCount(), 3) << "the fixed row is the header";
    EXPECT_EQ(table->horizontalHeaderItem(0)->text(), "Load");
    EXPECT_EQ(table->verticalHeaderItem(1)->text(), "2");
    EXPECT_EQ(table->item(1, 1)->text(), "7.5");
    // ColWidth 1500 twips over 15 is 100 pixels, plus one for the grid line, on table column 1,
    // which is model column 2.
    EXPECT_EQ(table->columnWidth(1), 101) << "100 pixels and the grid line";
    // Model row 2 and column 2 are table row 1 and column 1, shifted by the fixed row and column.
    EXPECT_EQ(table->currentRow(), 1);
    EXPECT_EQ(table->currentColumn(), 1);

    // A click on table cell 0,0 maps back to model row 1, column 1.
    emit table->cellClicked(0, 0);
    EXPECT_EQ(g.Row(), 1);
    EXPECT_EQ(g.Col(), 1);
    dlg.Unload();
    formstest::processEvents();
}

TEST(TextInQt, FormTextWidthMeasuresWithTheFontsMetrics) {
    Form f("frmMeasure");
    std::int32_t narrow = f.TextWidth("iiii");
    std::int32_t wide = f.TextWidth("WWWW");
    EXPECT_GT(wide, narrow) << "real metrics, not a fixed width per character";
    EXPECT_GT(f.TextHeight("A"), 0);
    // The "\r" splits the text into two lines, so the height is double that of one line.
    EXPECT_EQ(f.TextHeight("A\rB"), 2 * f.TextHeight("A"));
}

TEST_F(ShownInQt, AHandlersErrorBecomesACriticalBoxAndTheViewGoesOn) {
    // The scripted message box records each box instead of showing it and answers vbOK.
    ScopedMsgBox script;
    script->answer(vbOK);
    dlg.on("cmdNav", Event::Click, [this](std::int16_t index) {
        // Raising leaves the handler before push_back, so the click on index 4 records nothing;
        // the test expects the error's prompt to contain "Type mismatch".
        if (index == 4) rt::raise(13);
        dlg.navClicks.push_back(index);
    });
    clickWidget(widgetOf(dlg.cmdNav(4)));
    ASSERT_EQ(script->boxes().size(), 1u);
    EXPECT_EQ(script->boxes()[0].style & 0x70, vbCritical);
    EXPECT_NE(script->boxes()[0].prompt.find("Type mismatch"), std::string::npos);
    clickWidget(widgetOf(dlg.cmdNav(0)));
    // The click after the error still runs its handler, so the view keeps working after the
    // critical box.
    EXPECT_EQ(dlg.navClicks, (std::vector<std::int16_t>{0}));
}

TEST_F(ShownInQt, TheKeyboardMovesTheFocusAndEscapePressesCancel) {
    auto* first = static_cast<QLineEdit*>(widgetOf(dlg.TxtInputData(0)));
    typeKey(first, Qt::Key_Tab, "\t");
    EXPECT_EQ(dlg.ActiveControl(), &dlg.TxtInputData(1));
    // The Tab moves the focus without putting a tab character into the first box.
    EXPECT_EQ(dlg.TxtInputData(0).Text(), "") << "Tab types nothing";
    EXPECT_TRUE(windowOf(dlg)->testAttribute(Qt::WA_KeyboardFocusChange)) << "the focus moved by Tab is marked";

    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, "\x1b");
    // Escape sent to the second box presses the dialog's cancel, which unloads it, so the form has
    // no window left.
    QCoreApplication::sendEvent(widgetOf(dlg.TxtInputData(1)), &escape);
    EXPECT_FALSE(dlg.loaded());
    EXPECT_EQ(windowOf(dlg), nullptr);
    formstest::processEvents();
}

// The focus is marked however it moved: by a click, or by the program (a
// step's first box, Enter to the next box), not only by Tab.
TEST_F(ShownInQt, TheFocusIsAlwaysMarked) {
    QWidget* window = windowOf(dlg);
    EXPECT_TRUE(window->testAttribute(Qt::WA_KeyboardFocusChange));
    clickWidget(widgetOf(dlg.TxtInputData(1)));
    dlg.TxtInputData(1).SetFocus();
    formstest::processEvents();
    window->setAttribute(Qt::WA_KeyboardFocusChange, false);  // what a click does to the mark
    dlg.TxtInputData(0).SetFocus();
    formstest::processEvents();
    EXPECT_TRUE(window->testAttribute(Qt::WA_KeyboardFocusChange));
}

// A progress bar fills the way its window reads: from the right in a
// mirrored one.
TEST(ProgressInQt, ABarFillsFromTheRightInAMirroredWindow) {
    Form wait("frmWait", [](Form& f) { f.RightToLeft(true); f.addControl(Kind::ProgressBar, "prgBar"); });
    wait.Show();
    EXPECT_EQ(widgetOf(wait.control("prgBar"))->layoutDirection(), Qt::RightToLeft);
    wait.unloadWithoutEvents();
}

TEST_F(ShownInQt, PastingGoesAroundKeyPressButRaisesChange) {
    clipboard().setText("3.25");
    auto* box = static_cast<QLineEdit*>(widgetOf(dlg.TxtInputData(2)));
    box->setFocus();
    // Ctrl+V is sent with empty text, so the paste reaches the line edit without a KeyPress
    // character for the model to filter.
    QKeyEvent paste(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier, QString());
    QCoreApplication::sendEvent(box, &paste);
    EXPECT_EQ(dlg.TxtInputData(2).Text(), "3.25");
    // The pasted text raises one Change, for the index of the box that got it.
    EXPECT_EQ(dlg.changes, (std::vector<std::int16_t>{2}));
}

TEST(ListsInQt, TheUsersTicksAndChoicesReachTheModel) {
    Form dlg("frmLists", [](Form& f) {
        Control& list = f.addControl(Kind::ListBox, "LstGroup");
        list.Move(120, 120, 2400, 1500);
        // Judging by the expectations, Style 1 gives list items with check boxes and Style 2 a
        // combo box that cannot be edited.
        list.Style(1);
        Control& combo = f.addControl(Kind::ComboBox, "CmbLanguage");
        combo.Move(120, 1800, 2400, 315);
        combo.Style(2);
    });
    std::vector<std::int16_t> checked;
    dlg.on("LstGroup", Event::ItemCheck, [&](EventArgs& e) { checked.push_back(e.Item); });
    Control& list = dlg.control("LstGroup");
    Control& combo = dlg.control("CmbLanguage");
    for (const char* s : {"Springs", "Piles", "Borings"}) list.AddItem(s);
    for (const char* s : {"English", "German", "Arabic"}) combo.AddItem(s);
    combo.ListIndex(0);
    dlg.Show();
    formstest::processEvents();

    auto* listWidget = dynamic_cast<QListWidget*>(widgetOf(list));
    ASSERT_NE(listWidget, nullptr);
    ASSERT_EQ(listWidget->count(), 3);
    // Ticking the item on the widget must select item 2 in the model and raise ItemCheck once with
    // that item.
    listWidget->item(2)->setCheckState(Qt::Checked);
    EXPECT_TRUE(list.Selected(2));
    EXPECT_EQ(checked, (std::vector<std::int16_t>{2}));

    auto* comboWidget = dynamic_cast<QComboBox*>(widgetOf(combo));
    ASSERT_NE(comboWidget, nullptr);
    EXPECT_FALSE(comboWidget->isEditable());
    EXPECT_EQ(comboWidget->currentText(), "English");
    // Emitting activated with index 2 stands for the user picking the third entry, which becomes
    // the model's ListIndex and Text.
    emit comboWidget->activated(2);
    EXPECT_EQ(combo.ListIndex(), 2);
    EXPECT_EQ(combo.Text(), "Arabic");
    dlg.Unload();
    formstest::processEvents();
}

TEST(ProgramLoop, EndsWhenTheLastShownFormIsUnloadedOrTheProgramEnds) {
    SampleDialog main;
    SampleDialog hiddenHelper;  // loaded but never shown: keeps nothing alive
    // Loaded but never shown, this form must not keep the program loop running.
    hiddenHelper.Load();
    main.Show();
    // The queued click runs inside exec; Cancel unloads the only shown form, and exec then returns
    // 0.
    QTimer::singleShot(0, [&] { clickWidget(widgetOf(main.cmdNav(1))); });  // Cancel unloads
    EXPECT_EQ(formstest::application().exec(), 0);
    EXPECT_FALSE(main.loaded());
    // With no form shown, a second exec returns 0 at once.
    EXPECT_EQ(formstest::application().exec(), 0) << "nothing shown: nothing to run";
    hiddenHelper.Unload();
}
