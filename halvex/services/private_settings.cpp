/*
 * Reads and writes per-user setting text through the forms layer's settings store, keeping
 * Booleans as "-1" and "0". A failed write of the settings file becomes error 75 with the file and
 * the reason in the interface language. A failed read gives back the caller's default, except for
 * a wrong-thread refusal, which passes on.
 */
#include "halvex/services/private_settings.h"

#include <exception>

#include "halvex/services/messages.h"
#include "platform/forms/settings.h"
#include "platform/forms/ui_thread.h"

namespace halvex {

std::string SettingText(const rt::Variant& value)
{
    // Booleans are written as "-1"/"0", the same texts GetPrivateSettingValue passes as the
    // Boolean default, so what was saved reads back as the same truth value.
    if (value.type() == rt::VarType::Boolean) return value.toBool() ? "-1" : "0";
    return value.toString();
}

void SavePrivateSettingValue(const std::string& app, const std::string& section,
                             const std::string& key, const rt::Variant& value)
{
    try {
        forms::settings().save(app, section, key, SettingText(value));
    } catch (const forms::SettingsFileError& error) {
        // Said in the interface language, as every failed write of the
        // library: the file (or the folder it goes into) and why.
        if (error.errnoValue() == forms::SettingsFileError::kNotRegularFile)
            rt::raise(75, FileNotWrittenText(error.path(), rt::RuntimeError(75, NotRegularFileText(error.path()))));
        rt::raise(75, FileNotWrittenText(error.path(), error.errnoValue()));
    }
}

rt::Variant GetPrivateSettingValue(const std::string& app, const std::string& section,
                                   const std::string& key, const rt::Variant& defaultValue)
{
    try {
        if (defaultValue.type() == rt::VarType::Boolean) {
            // The default goes in as "-1"/"0" too, so a stored value and a missing one both pass
            // through the one truth conversion below; a stored text with no truth value throws and
            // falls to the default.
            std::string stored =
                forms::settings().get(app, section, key, defaultValue.toBool() ? "-1" : "0");
            return rt::Variant(rt::Variant(stored).toBool());
        }
        return rt::Variant(forms::settings().get(app, section, key, defaultValue.toString()));
    } catch (const forms::WrongThreadError&) {
        throw;  // refused, not "nothing stored"
    } catch (const std::exception&) {
        // An unreadable store or a default without a text form gives the default back unchanged.
        return defaultValue;
    }
}

std::string StoredInterfaceLanguage()
{
    return GetPrivateSettingValue("valmor", "Interface Language setting", "Language", "").toString();
}

}  // namespace halvex
