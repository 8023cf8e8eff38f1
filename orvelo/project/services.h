// The program's process-wide outside objects, each created on first use and
// kept until the process ends (or a test calls resetServices()), and the
// wait window of the operation that runs now.
//
// The project store, the meshers and the internal forces reach the running
// operation's wait window only through OperationWaitWindow(): the operation
// runner registers how to find it, so these layers do not depend on the
// wizard.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>

#include "halvex/services/cls_valmor.h"
#include "outside/drovik/file_check.h"
#include "outside/drovik/geometry_helper.h"
#include "outside/drovik/net_settings.h"
#include "outside/drovik/point_list_tools.h"
#include "outside/drovik/project_packer.h"
#include "outside/drovik/project_reader.h"
#include "outside/drovik/run_control.h"
#include "outside/drovik/wait_window.h"
#include "outside/quillon/language_text.h"

namespace orvelo {

drovik::ClsRunControl& RunControl();
drovik::ClsProjectReader& ProjectReader();
drovik::ClsNetSettings& NetSettings();
drovik::ClsGeometryHelper& GeometryHelper();
drovik::ClsFileCheck& FileCheck();
drovik::ClsPointListTools& PointListTools();
drovik::ClsProjectPacker& ProjectPacker();
// The program's text provider (the interface language's tables of the
// program folder).
quillon::ClsLanguageText& LanguageTexts();

// A number as the program's messages show it: to `digits` significant
// digits (printf's %g), with the decimal separator of the user's locale,
// the one typed numbers are read with (halvex::SystemDecimalType); a value
// that is no number is "NaN", an infinite one "+Inf" or "-Inf".
std::string MessageNumber(double value, int digits = 4);
// The same to a fixed number of decimals (printf's %.<decimals>f).
std::string MessageDecimals(double value, int decimals);
// A place (x, y) as the messages show it: both coordinates as MessageNumber
// gives them, apart by ", ", or by "; " where the decimal separator is a
// comma.
std::string MessagePlace(double x, double y, int digits = 4);
// Raises run-time error `number` with text `text` of the text tables, its
// placeholders |1, |2, ... taking `values` in order.
[[noreturn]] void RaiseText(std::int32_t number, std::int32_t text, std::initializer_list<rt::Variant> values = {});
// Raises run-time error `number` for a check of a net generator's own
// bookkeeping that failed, a fault no input can cause: one text for all,
// naming the source file and line of the check (the caller's, by default:
// the builtins stand in for std::source_location, which not every compiler
// the project builds with has).
[[noreturn]] void RaiseGeneratorFault(std::int32_t number = 9, const char* file = __builtin_FILE(), int line = __builtin_LINE());
// The program's one facade object of the library.
halvex::ClsValmor& SharedServices();

// The wait window of the operation that runs now (ObjFENetGeneration of the
// current operation); nullptr when no operation runs or it holds no window.
// Callers skip every wait-window call then.
drovik::ClsWaitWindow* OperationWaitWindow();

// ClsWaitWindow.UpdateProgress on the running operation's window: advance
// counts one step; true when the user pressed Stop, which also sets the run
// state to 3 (ExitWithoutSaving). Without a window nothing happens and no
// stop is ever reported.
bool OperationStopRequested(bool advance);

// ClsWaitWindow.ProgressMax on the running operation's window, held to
// 0 .. 2^31 - 1 (a product such as twice the element count never wraps);
// nothing without a window.
void SetOperationProgressMax(std::int64_t steps);

// Registered by the operation runner: how OperationWaitWindow() finds the
// window (an empty function: no operation runs).
void SetOperationWaitWindowSource(std::function<drovik::ClsWaitWindow*()> source);

// Tests only: forget every object (the next use creates a fresh one) and
// the registered wait-window source.
void resetServices();

// Tests only: the program's text provider is this one until resetServices.
void useLanguageTexts(std::unique_ptr<quillon::ClsLanguageText> texts);

}  // namespace orvelo
