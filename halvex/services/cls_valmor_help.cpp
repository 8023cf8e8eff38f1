// Members of ClsValmor: help, user settings, folder browser, more/less panel.
#include "halvex/services/cls_valmor.h"
#include "halvex/services/folder_browser.h"
#include "halvex/services/help.h"
#include "halvex/services/member_name.h"
#include "halvex/services/messages.h"
#include "halvex/services/more_less.h"
#include "halvex/services/private_settings.h"

namespace halvex {

std::string ClsValmor::SelectedDirctory(std::int32_t MeHwnd, const std::string& DataDir)
{
    return BrowseForFolder(MeHwnd, DataDir);
}

void ClsValmor::HelpMsg(const std::string& HelpTitle1) { ShowHelpPopup(HelpTitle1); }

std::string ClsValmor::GetHelpFileName(const std::string& StrHelpProgram)
{
    // The word names a folder inside the help folder, never one beside or
    // above it.
    if (StrHelpProgram.empty() || StrHelpProgram == "." || StrHelpProgram == ".." ||
        StrHelpProgram.find_first_of("/\\") != std::string::npos)
        RaiseArgumentError(5, HALVEX_MEMBER(ClsValmor, GetHelpFileName), "StrHelpProgram");
    return SelectHelpFile(StrHelpProgram);
}

void ClsValmor::SavePrivateSetting(const std::string& AppName, const std::string& StrSection,
                                   const std::string& StrKey, const rt::Variant& VarSetting)
{
    // The names and the value's text are checked before anything is
    // written: a NaN or an empty name is refused naming the member and the
    // argument; a failing write names the member too.
    const char* member = HALVEX_MEMBER(ClsValmor, SavePrivateSetting);
    RequireApplicationName(member, "AppName", AppName);
    RequireSettingName(member, "StrSection", StrSection);
    RequireSettingName(member, "StrKey", StrKey);
    rt::Variant text;
    try {
        text = rt::Variant(SettingText(VarSetting));
    } catch (const rt::RuntimeError& error) {
        RaiseArgumentError(error.number(), member, "VarSetting");
    }
    AsMember(member, [&] { SavePrivateSettingValue(AppName, StrSection, StrKey, text); });
}

rt::Variant ClsValmor::GetPrivateSetting(const std::string& AppName, const std::string& StrSection,
                                         const std::string& StrKey, const rt::Variant& VarSetting)
{
    return GetPrivateSettingValue(AppName, StrSection, StrKey, VarSetting);
}

void ClsValmor::ShowHelp(const std::int32_t& Prghwnd, const std::string& HelpTopicNo,
                         const std::int32_t& IntMirvaProg2)
{
    ShowHelpTopic(Prghwnd, HelpTopicNo, IntMirvaProg2);
}

void ClsValmor::ChangeMoreState(forms::Form& ObjFrm, forms::Control& ObjPct, bool MoreState,
                                std::int16_t MaxHeight)
{
    ApplyMoreState(ObjFrm, ObjPct, MoreState, MaxHeight);
}

void ClsValmor::CloseHelpProg() { halvex::CloseHelpProg(); }

}  // namespace halvex
