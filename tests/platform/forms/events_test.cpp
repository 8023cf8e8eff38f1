// Events raised by user input and by assignments, in the toolkit's order.
#include <gtest/gtest.h>

#include "platform/forms/form.h"
#include "platform/forms/input.h"
#include "platform/forms/screen.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/temp_folder.h"
#include "platform/forms/sample_dialog.h"

using namespace forms;
using formstest::SampleDialog;

namespace {

// Each test starts from a shown SampleDialog, so focus and input gestures are accepted. TearDown
// unloads it through unloadWithoutEvents.
struct ShownDialog : ::testing::Test {
    void SetUp() override { dlg.Show(); }
    void TearDown() override { dlg.unloadWithoutEvents(); }
    SampleDialog dlg;
};

}  // namespace

// Each typed character raises KeyPress. The handler drops x, and each of the three accepted
// characters raises one Change for index 0. Two backspaces then take "12." down to "1".
TEST_F(ShownDialog, TypingRunsKeyPressPerCharacterThenChange) {
    Control& box = dlg.TxtInputData(0);
    EXPECT_TRUE(typeText(box, "1x2."));
    EXPECT_EQ(box.Text(), "12.") << "the handler cancelled x by setting KeyAscii to 0";
    EXPECT_EQ(dlg.changes, (std::vector<std::int16_t>{0, 0, 0}));
    EXPECT_EQ(box.SelStart(), 3);

    EXPECT_TRUE(typeText(box, "\b\b"));
    EXPECT_EQ(box.Text(), "1");
    EXPECT_EQ(dlg.ActiveControl(), &box);
}

// The handler consumes Enter, so no character is added and focus moves on to the next input box.
TEST_F(ShownDialog, EnterSwallowedByTheHandlerMovesTheFocus) {
    Control& first = dlg.TxtInputData(0);
    first.Text("7");
    EXPECT_TRUE(typeText(first, "\r"));
    EXPECT_EQ(first.Text(), "7");
    EXPECT_EQ(dlg.ActiveControl(), &dlg.TxtInputData(1));
}

// Typing replaces the selected "234" with "9": "1" + "9" + "56" gives "1956". At MaxLength 4 a
// full box refuses more text. MaxLength 0 lifts the limit, but Locked still refuses it.
TEST_F(ShownDialog, TypingReplacesTheSelectionAndRespectsMaxLengthAndLocked) {
    Control& box = dlg.TxtInputData(2);
    box.Text("123456");
    box.SelStart(1);
    box.SelLength(3);
    EXPECT_EQ(box.SelText(), "234");
    typeText(box, "9");
    EXPECT_EQ(box.Text(), "1956");
    box.MaxLength(4);
    typeText(box, "8");
    EXPECT_EQ(box.Text(), "1956");
    box.MaxLength(0);
    box.Locked(true);
    typeText(box, "8");
    EXPECT_EQ(box.Text(), "1956");
}

// Each second assignment repeats the current value and raises nothing, so every event is recorded
// once.
TEST_F(ShownDialog, AssignmentsRaiseTheirEventsOnlyWhenTheValueChanges) {
    dlg.TxtInputData(1).Text("5");
    dlg.TxtInputData(1).Text("5");
    EXPECT_EQ(dlg.changes, (std::vector<std::int16_t>{1}));

    dlg.chkSmoothMesh->Value(vbChecked);
    dlg.chkSmoothMesh->Value(vbChecked);
    EXPECT_EQ(dlg.checkClicks, 1);

    dlg.OptElementType(1).Value(true);
    dlg.OptElementType(1).Value(true);
    EXPECT_EQ(dlg.optionClicks, (std::vector<std::int16_t>{1}));
}

// Clicking option 1 turns option 0 off: -1 means on and 0 means off. Both clicks are recorded.
TEST_F(ShownDialog, OptionButtonsOfOneContainerKeepOneOn) {
    click(dlg.OptElementType(0));
    EXPECT_EQ(dlg.OptElementType(0).Value(), -1);
    click(dlg.OptElementType(1));
    EXPECT_EQ(dlg.OptElementType(0).Value(), 0);
    EXPECT_EQ(dlg.OptElementType(1).Value(), -1);
    EXPECT_EQ(dlg.optionClicks, (std::vector<std::int16_t>{0, 1}));
}

// Four events are recorded: click, click, the grayed setValue, and the click that clears grey. The
// refused value 7 raises none.
TEST_F(ShownDialog, ClickingACheckBoxCyclesItsValueAndGreyBecomesClear) {
    Control& check = dlg.chkSmoothMesh.get();
    click(check);
    EXPECT_EQ(check.Value(), vbChecked);
    click(check);
    EXPECT_EQ(check.Value(), vbUnchecked);
    EXPECT_TRUE(setValue(check, vbGrayed));
    click(check);
    EXPECT_EQ(check.Value(), vbUnchecked);
    EXPECT_FALSE(setValue(check, 7)) << "no such state";
    EXPECT_EQ(dlg.checkClicks, 4);
}

// Hiding fraStep(0) makes the controls it contains refuse typing, clicks and SetFocus. SetFocus
// fails with error 5.
TEST_F(ShownDialog, ControlsThatCannotTakeInputIgnoreTheGesture) {
    dlg.cmdNav(4).Enabled(false);
    EXPECT_FALSE(click(dlg.cmdNav(4)));
    dlg.fraStep(0).Visible(false);
    EXPECT_FALSE(typeText(dlg.TxtInputData(0), "1"));
    EXPECT_FALSE(click(dlg.OptElementType(0)));
    EXPECT_TRUE(dlg.navClicks.empty());
    EXPECT_EQ(dlg.TxtInputData(0).Text(), "");

    EXPECT_EQ(errorNumberOf([&] { dlg.TxtInputData(0).SetFocus(); }), 5);
}

// The test expects the fixture's TearDown to cope with a form that the Cancel handler has already
// unloaded.
TEST_F(ShownDialog, EscapePressesTheCancelButton) {
    pressKey(dlg.TxtInputData(0), vbKeyEscape);
    EXPECT_EQ(dlg.navClicks, (std::vector<std::int16_t>{1}));
    EXPECT_FALSE(dlg.loaded()) << "the Cancel handler unloaded the form";
}

// Leaving for cmdNav(2) gives lost0, coming back gives got0, and Tab gives lost0 then got1.
TEST_F(ShownDialog, FocusChangesRaiseLostFocusBeforeGotFocus) {
    std::vector<std::string> order;
    dlg.on("TxtInputData", Event::LostFocus, [&](std::int16_t i) { order.push_back("lost" + std::to_string(i)); });
    dlg.on("TxtInputData", Event::GotFocus, [&](std::int16_t i) { order.push_back("got" + std::to_string(i)); });
    EXPECT_EQ(dlg.ActiveControl(), &dlg.TxtInputData(0)) << "showing focuses the first control in tab order";
    focus(dlg.cmdNav(2));
    focus(dlg.TxtInputData(0));
    pressKey(dlg.TxtInputData(0), vbKeyTab);
    EXPECT_EQ(order, (std::vector<std::string>{"lost0", "got0", "lost0", "got1"}));
}

// Tab stops at the option that is on (the first when none is), the arrow
// keys move the focus and the choice round the group; left and right swap
// in a right-to-left window.
TEST_F(ShownDialog, TabStopsAtTheChosenOptionAndTheArrowKeysMoveWithinTheGroup) {
    Control& triangles = dlg.OptElementType(0);
    Control& grid = dlg.OptElementType(1);
    auto tabFrom = [&](Control& c) { return pressKey(c, vbKeyTab), dlg.ActiveControl(); };
    EXPECT_EQ(tabFrom(dlg.TxtInputData(2)), &triangles);
    EXPECT_EQ(tabFrom(triangles), &dlg.chkSmoothMesh.get());
    grid.Value(-1);
    // The assignment of -1 records click 1. Then Down, Right, Up, Left and Down wrap round the two
    // options and record 0, 1, 0, 1, 0. The mirrored Left ends on grid and records the final 1.
    EXPECT_EQ(tabFrom(dlg.TxtInputData(2)), &grid);
    for (const std::int16_t key : {vbKeyDown, vbKeyRight, vbKeyUp, vbKeyLeft, vbKeyDown})
        pressKey(*dlg.ActiveControl(), key);
    EXPECT_EQ(dlg.ActiveControl(), &triangles);
    triangles.RightToLeft(true);
    pressKey(triangles, vbKeyLeft);
    EXPECT_EQ(dlg.ActiveControl(), &grid);
    EXPECT_EQ(dlg.optionClicks, (std::vector<std::int16_t>{1, 0, 1, 0, 1, 0, 1}));
}

// With KeyPreview on, the form sees F1 (112) first and zeroes it, so the box never gets it. Up
// (38) reaches the form and then the box.
TEST_F(ShownDialog, KeyPreviewLetsTheFormSeeKeysFirst) {
    std::vector<std::string> seen;
    dlg.KeyPreview(true);
    dlg.on(Event::KeyDown, [&](EventArgs& e) {
        seen.push_back("form" + std::to_string(e.KeyCode));
        if (e.KeyCode == vbKeyF1) e.KeyCode = 0;
    });
    dlg.on("TxtInputData", Event::KeyDown, [&](EventArgs& e) { seen.push_back("box" + std::to_string(e.KeyCode)); });
    pressKey(dlg.TxtInputData(0), vbKeyF1);
    pressKey(dlg.TxtInputData(0), vbKeyUp);
    EXPECT_EQ(seen, (std::vector<std::string>{"form112", "form38", "box38"}));
}

namespace {

// A grid with a floating editor, in the manner of a grid-input dialog: Up
// in the editor commits the text and sends {UP} to the grid.
class GridDialog : public Form {
public:
    GridDialog() : Form("frmGrid") {
        on("txtInput", Event::KeyDown, [this](EventArgs& e) {
            if (e.KeyCode == vbKeyUp) {
                GrdInput->Text(txtInput->Text());
                txtInput->Visible(false);
                GrdInput->SetFocus();
                // SendKeys only queues the key, so Row read on the next line still shows the row
                // before the move.
                SendKeys("{UP}");
                upSentBeforeMove = GrdInput->Row();
            }
        });
        on("GrdInput", Event::Scroll, [this] { ++scrolls; });
    }
    // Looks up the control by name on this form.
    ControlRef GrdInput{this, "GrdInput"};
    ControlRef txtInput{this, "txtInput"};
    std::int32_t upSentBeforeMove = -1;
    int scrolls = 0;

protected:
    void design() override {
        Control& grid = add(Kind::Grid, "GrdInput");
        grid.Move(120, 120, 4000, 1200);
        grid.Rows(11);
        grid.Cols(3);
        add(Kind::TextBox, "txtInput").Move(0, 0, 900, 285);
    }
};

}  // namespace

// Up in the editor writes "42" into cell (3,1), hides the editor, focuses the grid, and the queued
// {UP} then moves it to row 2.
TEST(SendKeys, KeysSentByAHandlerArriveAfterItReturns) {
    GridDialog dlg;
    dlg.Show();
    dlg.GrdInput->Row(3);
    dlg.GrdInput->Col(1);
    typeText(dlg.txtInput.get(), "42");
    pressKey(dlg.txtInput.get(), vbKeyUp);
    EXPECT_EQ(dlg.upSentBeforeMove, 3);
    EXPECT_EQ(dlg.GrdInput->TextMatrix(3, 1), "42");
    EXPECT_EQ(dlg.GrdInput->Row(), 2);
    EXPECT_EQ(dlg.ActiveControl(), &dlg.GrdInput.get());

    SendKeys("^{HOME}", true);
    EXPECT_EQ(dlg.GrdInput->Row(), 1);
    EXPECT_EQ(dlg.GrdInput->Col(), 1);
    // An unknown key name in SendKeys raises error 5.
    EXPECT_EQ(errorNumberOf([] { SendKeys("{NOSUCHKEY}"); }), 5);
    dlg.Unload();
}

// Shrinking to 2 rows moves Row to 1 and drops row 2's text, so growing again brings it back
// empty. The left edge of column 2 is 500 + 15 + 960 + 15 = 1490, and the top of row 3 is 3 × 255
// = 765.
TEST(GridModel, CellsKeepTheirTextsWhenRowsAreAddedAndTheCellRectangleFollowsScrolling) {
    GridDialog dlg;
    Control& g = dlg.GrdInput.get();
    g.TextMatrix(2, 2, "b");
    g.Rows(20);
    EXPECT_EQ(g.TextMatrix(2, 2), "b");
    g.Rows(2);
    EXPECT_EQ(g.Row(), 1);
    g.Rows(20);
    EXPECT_EQ(g.TextMatrix(2, 2), "") << "rows dropped and added again are empty";

    g.ColWidth(0, 500);
    g.Row(3);
    g.Col(2);
    EXPECT_EQ(g.CellLeft(), 500 + 15 + 960 + 15);
    EXPECT_EQ(g.CellTop(), 3 * (240 + 15));
    EXPECT_EQ(g.CellWidth(), 960);

    dlg.Show();
    pressKey(g, vbKeyPageDown);
    EXPECT_GT(g.TopRow(), 1) << "paging down scrolls the grid";
    EXPECT_GE(dlg.scrolls, 1);
    // Once scrolled, one 255-high row precedes the rows counted from TopRow.
    EXPECT_EQ(g.CellTop(), (240 + 15) + (g.Row() - g.TopRow()) * (240 + 15));
    dlg.Unload();
}

// The ItemCheck for item 1 is raised before Show, and the repeated assignment adds nothing.
// RemoveItem(0) shifts the check with its item, so "two" at index 0 stays checked.
TEST(ListModels, CheckListRaisesItemCheckAndComboTextFollowsTheList) {
    Form dlg("frmLists", [](Form& f) {
        Control& list = f.addControl(Kind::ListBox, "LstGroup");
        list.Style(1);
        Control& combo = f.addControl(Kind::ComboBox, "CmbLanguage");
        combo.Style(2);
    });
    std::vector<std::int16_t> checked;
    int comboClicks = 0;
    dlg.on("LstGroup", Event::ItemCheck, [&](EventArgs& e) { checked.push_back(e.Item); });
    dlg.on("CmbLanguage", Event::Click, [&] { ++comboClicks; });
    Control& list = dlg.control("LstGroup");
    for (const char* item : {"one", "two", "three"}) list.AddItem(item);
    list.Selected(1, true);
    list.Selected(1, true);
    dlg.Show();
    EXPECT_TRUE(checkItem(list, 2, true));
    EXPECT_EQ(checked, (std::vector<std::int16_t>{1, 2}));
    list.RemoveItem(0);
    EXPECT_TRUE(list.Selected(0));
    EXPECT_EQ(list.List(0), "two");

    Control& combo = dlg.control("CmbLanguage");
    combo.AddItem("English");
    combo.AddItem("German");
    combo.Text("German");
    EXPECT_EQ(combo.ListIndex(), 1);
    EXPECT_EQ(comboClicks, 1);
    // Setting Text to an entry not in the list raises error 383.
    EXPECT_EQ(errorNumberOf([&] { combo.Text("Klingon"); }), 383) << "a drop-down list takes only its own entries";
    EXPECT_TRUE(selectItem(combo, 0));
    EXPECT_EQ(combo.Text(), "English");
    dlg.Unload();
}

// From 0 with Increment 2, the first press gives 2 (change, up). The second gives 3, held at Max
// (change, up). The third stays at 3 and raises only up.
TEST(UpDownModel, ArrowsStepWithinTheRange) {
    Form dlg("frmZoom", [](Form& f) {
        Control& spin = f.addControl(Kind::UpDown, "UpDnZoom");
        spin.Min(0);
        spin.Max(3);
        spin.Increment(2);
    });
    std::vector<std::string> events;
    dlg.on("UpDnZoom", Event::UpClick, [&] { events.push_back("up"); });
    dlg.on("UpDnZoom", Event::Change, [&] { events.push_back("change"); });
    dlg.Show();
    Control& spin = dlg.control("UpDnZoom");
    spinUp(spin);
    spinUp(spin);
    spinUp(spin);
    EXPECT_EQ(spin.Value(), 3);
    EXPECT_EQ(events, (std::vector<std::string>{"change", "up", "change", "up", "up"}));
    dlg.Unload();
}
