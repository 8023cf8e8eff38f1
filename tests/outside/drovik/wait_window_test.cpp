/*
 * Tests drovik::ClsWaitWindow, whose Show raises onRunWaitMessage once, runs the operation inside
 * that event and returns with the window closed. Without an installed display the window stays
 * headless and windowForm is null. With ViewStandIn installed through forms::setDisplay, it
 * becomes a form with a title, status label, progress bar, percent label and Stop button, and the
 * owner form is disabled meanwhile. The class-wide stopAfterUpdates counter, the display, the
 * program title and the language source are shared state. The fixture and the scoped Installed
 * structs put them back after each test.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "outside/drovik/wait_window.h"
#include "outside/quillon/language_text.h"
#include "platform/forms/control.h"
#include "platform/forms/display.h"
#include "platform/forms/form.h"
#include "platform/forms/input.h"
#include "platform/forms/screen.h"
#include "platform/runtime/errors.h"

namespace {

using drovik::ClsWaitWindow;

class WaitWindow : public ::testing::Test {
protected:
    // Puts the class-wide stop counter back to 0 after every test, so a count armed by one test
    // cannot make another test's UpdateProgress report a stop.
    ~WaitWindow() override { ClsWaitWindow::stopAfterUpdates(0); }
};

// Inside the event the window counts as shown. After Show it does not, yet the Title and
// StatusText values stay readable. A second Close is accepted.
TEST_F(WaitWindow, ShowRaisesTheEventOnceAndReturnsAfterIt) {
    ClsWaitWindow window;
    int raised = 0;
    bool shownInside = false;
    window.onRunWaitMessage = [&] {
        ++raised;
        shownInside = window.isShown();
        window.Title("Transfer");
        window.StatusText("Reading file");
        window.Close();
        window.Close();  // twice is harmless
    };
    // Show runs the event to completion before it returns, so the counters can be checked right
    // after it.
    window.Show();
    EXPECT_EQ(raised, 1);
    EXPECT_TRUE(shownInside);
    EXPECT_FALSE(window.isShown());
    EXPECT_EQ(window.title(), "Transfer");
    EXPECT_EQ(window.statusText(), "Reading file");
    EXPECT_EQ(window.windowForm(), nullptr);  // headless: no window

    // An event that forgets Close still ends the display.
    window.onRunWaitMessage = [] {};
    window.Show();
    EXPECT_FALSE(window.isShown());

    // Close on a window that was never shown is accepted.
    ClsWaitWindow neverShown;
    neverShown.Close();
    EXPECT_FALSE(neverShown.isShown());
}

// With ProgressMax(3), only the calls passing true advance the bar. Three calls with true, false,
// true give a value of 2 and an update count of 3. A new ProgressMax puts the value back to 0.
TEST_F(WaitWindow, ProgressCountsAndStopSticks) {
    ClsWaitWindow window;
    bool cancelled = true;
    window.ProgressMax(3);
    // cancelled starts true to show that UpdateProgress writes false when no stop is pending,
    // rather than leaving the flag alone.
    window.UpdateProgress(true, cancelled);
    EXPECT_FALSE(cancelled);
    window.UpdateProgress(false, cancelled);
    window.UpdateProgress(true, cancelled);
    EXPECT_EQ(window.progressValue(), 2);
    EXPECT_EQ(window.updateCount(), 3);
    window.ProgressMax(10);
    EXPECT_EQ(window.progressValue(), 0);
    EXPECT_EQ(window.progressMax(), 10);

    // After requestStop, every later UpdateProgress reports cancelled, whether or not it advances
    // the bar.
    window.requestStop();
    window.UpdateProgress(true, cancelled);
    EXPECT_TRUE(cancelled);
    window.UpdateProgress(false, cancelled);
    EXPECT_TRUE(cancelled);
}

// The counter is shared by all instances. The call on first is update 1, the first call in the
// loop is update 2 (steps becomes 1), and the second call in the loop is update 3, which reports
// the stop.
TEST_F(WaitWindow, ScriptedStopReachesTheRunningOperation) {
    // The third UpdateProgress from now finds Stop pressed, on whichever
    // window it is called.
    ClsWaitWindow::stopAfterUpdates(3);
    ClsWaitWindow first;
    bool cancelled = false;
    first.UpdateProgress(true, cancelled);
    EXPECT_FALSE(cancelled);

    auto window = std::make_unique<ClsWaitWindow>();
    int steps = 0;
    window->onRunWaitMessage = [&] {
        for (int i = 0; i < 10; ++i) {
            window->UpdateProgress(true, cancelled);
            if (cancelled) break;
            ++steps;
        }
        // The test expects Show to return without trouble even though the window is destroyed
        // inside its own event.
        window.reset();  // the owner drops the window inside its own event
    };
    window->Show();
    EXPECT_EQ(steps, 1);
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(window, nullptr);

    // The call overwrites the earlier true with false, so the armed count no longer applies.
    first.UpdateProgress(true, cancelled);  // the hook has fired once and is spent
    EXPECT_FALSE(cancelled);
}

// Calling Show on an already shown window raises runtime error 400. An error thrown from the event
// passes out through Show and still leaves the window closed.
TEST_F(WaitWindow, ShowWhileShownIsRefusedAndErrorsCloseTheWindow) {
    ClsWaitWindow window;
    int inner = -1;
    window.onRunWaitMessage = [&] {
        try {
            window.Show();
        } catch (const rt::RuntimeError& e) {
            inner = e.number();
        }
        throw rt::RuntimeError(9, "failed inside the operation");
    };
    EXPECT_THROW(window.Show(), rt::RuntimeError);
    EXPECT_EQ(inner, 400);
    EXPECT_FALSE(window.isShown());
}

// A display that stands for the program's view.
class ViewStandIn : public forms::Display {
public:
    // runModal returns at once, so Show is not held up waiting for user input.
    void runModal(forms::Form&) override {}
    // Counts the event rounds the wait window lets in, so a test can check how often it pumps
    // events.
    void doEvents() override { ++eventRounds; }
    int eventRounds = 0;
};

TEST_F(WaitWindow, WithAViewTheWindowIsAFormWhoseStopButtonWorks) {
    auto view = std::make_shared<ViewStandIn>();
    struct Installed {
        // Scoped install: the display is removed on every exit from the test, including failed
        // assertions.
        explicit Installed(std::shared_ptr<forms::Display> d) { forms::setDisplay(std::move(d)); }
        ~Installed() { forms::setDisplay(nullptr); }
    } installed(view);
    forms::Form owner("frmOwner", [](forms::Form& f) { f.addControl(forms::Kind::CommandButton, "cmdGo"); });
    owner.Show();

    ClsWaitWindow window;
    window.Title("Internal forces");
    bool ownerEnabledInside = true;
    bool cancelled = false;
    window.onRunWaitMessage = [&] {
        forms::Form* form = window.windowForm();
        // ASSERT inside the lambda returns only from the event, not from the test.
        ASSERT_NE(form, nullptr);
        EXPECT_TRUE(form->Visible());
        EXPECT_EQ(form->Caption(), "Internal forces");
        ownerEnabledInside = owner.Enabled();
        EXPECT_FALSE(forms::click(owner.control("cmdGo")));  // the owner takes no input now

        window.ProgressMax(4);
        window.StatusText("Element 1");
        window.UpdateProgress(true, cancelled);
        // UpdateProgress copies the status text and the bar value into the form's controls.
        EXPECT_EQ(form->control("lblStatus").Caption(), "Element 1");
        EXPECT_EQ(form->control("prgProgress").Value(), 1);
        EXPECT_FALSE(cancelled);

        EXPECT_EQ(form->control("cmdStop").Caption(), "Stop") << "it stops the operation, it cancels nothing";
        // The click only marks a stop. The next UpdateProgress is what reports it to the running
        // loop.
        EXPECT_TRUE(forms::click(form->control("cmdStop")));
        window.UpdateProgress(true, cancelled);
        window.Close();
    };
    window.Show();
    // The owner is disabled only while the wait window shows, and it is enabled again afterwards.
    EXPECT_FALSE(ownerEnabledInside);
    EXPECT_TRUE(owner.Enabled());
    EXPECT_TRUE(cancelled);
    EXPECT_GE(view->eventRounds, 2);
    EXPECT_EQ(window.windowForm(), nullptr);

    // The close box asks to stop as well; the window stays up until closed.
    ClsWaitWindow second;
    second.onRunWaitMessage = [&] {
        // The close box also marks a stop but leaves the form visible. This event never calls
        // Close, so Show ends the display.
        forms::closeWindow(*second.windowForm());
        EXPECT_NE(second.windowForm(), nullptr);
        EXPECT_TRUE(second.windowForm()->Visible());
        second.UpdateProgress(false, cancelled);
    };
    cancelled = false;
    second.Show();
    EXPECT_TRUE(cancelled);

    owner.Unload();
}

// A long loop repaints the window and lets its events in when the share
// done changes (and now and then), not on every step; the bar ends full,
// and a Stop still reaches the loop.
TEST_F(WaitWindow, ALongLoopIsNotSlowedByItsProgress) {
    auto view = std::make_shared<ViewStandIn>();
    struct Installed {
        explicit Installed(std::shared_ptr<forms::Display> d) { forms::setDisplay(std::move(d)); }
        ~Installed() { forms::setDisplay(nullptr); }
    } installed(view);
    ClsWaitWindow window;
    int stoppedAt = 0;
    window.onRunWaitMessage = [&] {
        forms::Form& form = *window.windowForm();
        constexpr int kSteps = 200000;
        window.ProgressMax(kSteps);
        const int before = view->eventRounds;
        bool cancelled = false;
        for (int i = 0; i < kSteps; ++i) window.UpdateProgress(true, cancelled);
        EXPECT_LT(view->eventRounds - before, kSteps / 10);
        EXPECT_GE(view->eventRounds - before, 100);
        EXPECT_EQ(form.control("prgProgress").Value(), kSteps);
        EXPECT_EQ(form.control("lblPercent").Caption(), "100 %");
        EXPECT_TRUE(forms::click(form.control("cmdStop")));
        // stoppedAt ending at 1 shows that the first call after the click already reports the
        // stop, despite the reduced pumping.
        for (int i = 1; i <= 10 && !cancelled; ++i) {
            window.UpdateProgress(false, cancelled);
            stoppedAt = i;
        }
        window.Close();
    };
    window.Show();
    EXPECT_EQ(stoppedAt, 1);
}

// The window carries the program's name; the operation's title heads it,
// the share done stands beside the bar, and a right-to-left language
// mirrors it.
TEST_F(WaitWindow, NamedByTheProgramWithPercentAndMirroredRightToLeft) {
    auto view = std::make_shared<ViewStandIn>();
    struct Installed {
        explicit Installed(std::shared_ptr<forms::Display> d) { forms::setDisplay(std::move(d)); }
        ~Installed() {
            forms::setDisplay(nullptr);
            // Clears the program title and the language source as well, so later tests see the
            // default caption and left-to-right layout.
            forms::app().Title.clear();
            quillon::ClsLanguageText::setLanguageSource({});
        }
    } installed(view);
    forms::app().Title = "Tessaro";

    ClsWaitWindow window;
    window.Title("Internal forces");
    window.onRunWaitMessage = [&] {
        forms::Form& form = *window.windowForm();
        EXPECT_EQ(form.Caption(), "Tessaro");
        EXPECT_EQ(form.control("lblTitle").Caption(), "Internal forces");
        window.ProgressMax(4);
        EXPECT_EQ(form.control("lblPercent").Caption(), "0 %");
        bool cancelled = false;
        window.UpdateProgress(true, cancelled);
        // Setting ProgressMax(4) shows 0 %, and one advancing step of 4 gives 25 %.
        EXPECT_EQ(form.control("lblPercent").Caption(), "25 %");
        EXPECT_FALSE(form.RightToLeft());
        EXPECT_LT(form.control("prgProgress").Left(), form.control("lblPercent").Left());
        window.Close();
    };
    window.Show();

    // Only windows created after this call pick up the right-to-left language, which is why a
    // second window is built.
    quillon::ClsLanguageText::setLanguageSource([] { return std::string("Arabic"); });
    ClsWaitWindow mirrored;
    mirrored.onRunWaitMessage = [&] {
        forms::Form& form = *mirrored.windowForm();
        EXPECT_TRUE(form.RightToLeft());
        // When mirrored, the bar moves to the right of the percent label.
        EXPECT_GT(form.control("prgProgress").Left(), form.control("lblPercent").Left());
        const forms::Control& status = form.control("lblStatus");
        EXPECT_TRUE(status.RightToLeft());
        EXPECT_EQ(status.Alignment(), 1);
        const forms::Control& stop = form.control("cmdStop");
        EXPECT_EQ(stop.Left() + stop.Width() / 2, 2700) << "the button stays centred";
        mirrored.Close();
    };
    mirrored.Show();
}

}  // namespace
