// The navigation buttons of the wizard and the road of one run (Finish).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "halvex/interface/enums.h"
#include "orvelo/delaunay/generate.h"
#include "orvelo/model/declar.h"
#include "orvelo/project/copy_project.h"
#include "orvelo/project/data_files.h"
#include "orvelo/project/output_folder.h"
#include "orvelo/project/services.h"
#include "orvelo/project/transfer.h"
#include "orvelo/wizard/frm_wizard.h"
#include "orvelo/wizard/input_angle.h"
#include "orvelo/wizard/mesh_generation.h"
#include "orvelo/wizard/operation_runner.h"
#include "outside/quillon/language_text.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/screen.h"
#include "platform/forms/types.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/strings.h"

namespace orvelo {

namespace {

using quillon::TextNo;

bool runStopped() { return RunControl().RunState() == halvex::ExitWithoutSaving; }

void stopRun() { RunControl().RunState(static_cast<std::int16_t>(halvex::ExitWithoutSaving)); }

}  // namespace

void frmWizard::cmdNav_Click(std::int16_t Index) {
    switch (Index) {
        case 0: {
            // The page of the step shown (orvelo_titel_1 ... _4).
            std::int32_t window = hWnd();
            SharedServices().ShowHelp(window, "orvelo_titel_" + std::to_string(CurrentStep_ + 1), 0);
            break;
        }
        case 1: {
            std::int16_t cancel = 0;
            if (SharedServices().ExitMessage(cancel, 0)) Unload();
            break;
        }
        case 2:
            if (CurrentStep_ > 0) ShowStep(CurrentStep_ - 1, 1);
            break;
        case 3:
            if (CurrentStep_ < 3) ShowStep(CurrentStep_ + 1, 2);
            break;
        case 4:
            RunRefinement();
            break;
        default:
            break;
    }
}

void frmWizard::RunRefinement() {
    Declar& d = declar();
    bool failed = true;
    ValidateStep(failed);
    if (failed) return;
    // Net parameters typed and left by Back are checked on their step
    // before the run takes them.
    if (parametersTyped_) {
        ShowStep(2, 0);
        ValidateStep(failed);
        if (failed) return;
    }
    ValidateOutputProject(failed);
    if (failed) return;
    // One run per output: from here to the end of the commit no other run
    // writes this output name (in any case); a second one is refused before
    // it touches anything.
    OutputLock outputLock;
    // The input is held steady as well: runs reading it share its lock, a
    // run writing a project of its name is refused meanwhile (and this run
    // is refused while one writes it).
    InputLock inputLock;
    try {
        std::string busy = outputLock.Acquire(d.OutputDir, d.OutputName);
        if (busy.empty()) busy = inputLock.Acquire(d.DataDir, d.ProjectName);
        if (!busy.empty()) {
            outputLock.Release();
            const quillon::ClsLanguageText& texts = LanguageTexts();
            forms::screen().MousePointer(forms::vbDefault);
            forms::MsgBox(busy, forms::vbExclamation | texts.MessageBoxFlags(), forms::app().Title);
            ShowStep(3, 0);
            return;
        }
        // An interrupted earlier run of this output is put right first, so
        // that the question below sees the output as it is.
        ResolveLeftoverOutput(d.OutputDir, d.OutputName);
    } catch (const rt::RuntimeError&) {
        HandleError();
        return;
    }
    if (!ConfirmReplaceOutput()) {
        ShowStep(3, 0);
        return;
    }

    // The project whose solver results the internal forces read.
    d.ProjectCount = 1;
    d.ProjectList = {std::string(), d.ProjectName};
    RunControl().RunState(static_cast<std::int16_t>(halvex::StartSolving));

    RunWaitOperation(OpOpenSourceProject);
    RunWaitOperation(OpRecalculateBoundary);
    RunWaitOperation(OpInternalForces);
    GenerateFENet(d.OutlinePieceCount, d.OutlinePieces, d.NodeCount, d.NodeX, d.NodeY, d.ElementCount,
                  d.ElementList, d.GridCountX, d.GridX, d.GridCountY, d.GridY, d.OpeningCount,
                  d.OpeningPieceCount, d.OpeningPieces, d.LineCount, d.LineStart, d.LineEnd, d.SinglePointCount,
                  d.SinglePoints, d.LengthUnit, d.LengthFactor, d.NumberFormat);
    NetSettings().SavedMeshType(d.MeshType);
    const bool runComplete = WriteOutputProject();
    outputLock.Release();
    inputLock.Release();
    // What the transfer of node-related data had to leave out is told with
    // the closing message.
    const std::string lossNote = TakeTransferLossNote();

    std::int16_t packFailed = 0;
    ProjectPacker().PackProject(WithoutProjectExtension(rt::trim(TxtProject->Text())), d.CompressFlag, 0, packFailed);
    if (runComplete) ProjectPacker().PackProject(d.OutputDir + d.OutputName, d.CompressFlag, 0, packFailed);
    forms::screen().MousePointer(forms::vbDefault);

    const quillon::ClsLanguageText& texts = LanguageTexts();
    const std::vector<rt::Variant> name = {rt::Variant("|1"), rt::Variant(d.OutputName)};
    if (!runComplete) {
        // A failed or stopped run is never reported as a written project,
        // and it leaves no output project behind.
        forms::MsgBox(texts.GetText(TextNo(190010)), forms::vbExclamation | texts.MessageBoxFlags(), forms::app().Title);
        ShowStep(0, 0);
        return;
    }
    std::vector<rt::Variant> question = {rt::Variant(16)};
    question.insert(question.end(), name.begin(), name.end());
    question.insert(question.end(), {rt::Variant("|2"), rt::Variant(d.OutputDir)});
    std::string closing = texts.GetText(TextNo(190002), question);
    // A net whose smallest angle stayed below what its type keeps, where no
    // angle of the slab's outline, openings or lines (joints, arcs by their
    // tangents, crossings) forces it, or where the triangulation gave the
    // net of a lower angle than theta: the angle reached is told, with the
    // point data held close to another fixed place where they cause it.
    const std::string angleNote =
        SmallestAngleNote(d, LastPinnedPlaces().places, d.MeshType == 5 ? RefinedMinAngle() : 0.0f);
    if (!angleNote.empty()) closing = angleNote + "\n" + closing;
    // Point data whose places lay outside the new slab stand at the nearest node.
    if (const std::string outside = PinnedOutsideNote(); !outside.empty()) closing = outside + "\n" + closing;
    // A net that point data held where the size field asked for a coarser
    // one is told with the count of the nodes that held it.
    const std::string heldNote = TakeHeldNetNote();
    if (!heldNote.empty()) closing = heldNote + "\n" + closing;
    if (!lossNote.empty()) closing = lossNote + "\n\n" + closing;
    const std::int16_t answer = forms::MsgBox(closing,
                                              forms::vbYesNo | forms::vbQuestion | texts.MessageBoxFlags(),
                                              forms::app().Title);
    if (answer == forms::vbYes) {
        forms::endProgram();
        return;
    }
    ShowStep(0, 0);
}

bool frmWizard::ConfirmReplaceOutput() {
    const Declar& d = declar();
    if (ProjectFileSet(d.OutputDir, d.OutputName).empty()) return true;
    const quillon::ClsLanguageText& texts = LanguageTexts();
    forms::screen().MousePointer(forms::vbDefault);
    const std::int16_t answer = forms::MsgBox(
        texts.GetText(TextNo(190060), {rt::Variant("|1"), rt::Variant(d.OutputName), rt::Variant("|2"),
                                       rt::Variant(d.OutputDir)}),
        forms::vbYesNo | forms::vbQuestion | forms::vbDefaultButton2 | texts.MessageBoxFlags(),
        forms::app().Title);
    return answer == forms::vbYes;
}

bool frmWizard::WriteOutputProject() {
    Declar& d = declar();
    // Operations 12 and 11 make the output project in a temporary folder
    // beside its place; it takes the place of an earlier output only when
    // both succeeded, and is removed otherwise.
    const std::string input = d.DataDir + d.ProjectName;
    StagedOutput staging;
    if (!runStopped()) {
        try {
            staging.Begin(d.OutputDir, d.OutputName, d.DataDir, d.ProjectName);
        } catch (const rt::RuntimeError&) {
            HandleError();
            stopRun();
        }
    }
    if (runStopped()) return false;
    {
        // The output folder is the temporary one while the operations run,
        // whichever way they end; the transfer makes the output project
        // current, which is current at its own place afterwards.
        struct OutputAtItsPlace {
            Declar& d;
            const std::string place;
            const std::string staged;
            ~OutputAtItsPlace() {
                for (std::string* dir : {&d.OutputDir, &d.DataDir, &d.CurrentDataDir})
                    if (*dir == staged) *dir = place;
            }
        } outputAtItsPlace{d, d.OutputDir, staging.Folder()};
        d.OutputDir = staging.Folder();
        RunWaitOperation(OpCopyProjectFiles);
        RunWaitOperation(OpTransferData);
    }
    if (runStopped()) return false;
    try {
        // The transfer read the input as well: it is still what opening
        // found, or nothing is put in place.
        RequireInputAsRecorded(input);
        staging.Commit();
    } catch (const rt::RuntimeError&) {
        HandleError();
        stopRun();
        return false;
    }
    return true;
}

}  // namespace orvelo
