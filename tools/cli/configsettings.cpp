#include "configsettings.h"

#include "config/configgrid.h"
#include "text/cp1251.h"
#include "text/hextext.h"

namespace {
bool sameText(std::string_view cp1251Text, const std::string& utf8) {
    const std::optional<std::string> cp = cp1251::fromUtf8(utf8);
    return cp && LowerText(*cp) == LowerText(cp1251Text);
}
}  // namespace

std::optional<CliFailure> applyConfigSettings(ConfigGrid& grid, const std::vector<ConfigSetting>& settings) {
    for (const ConfigSetting& setting : settings) {
        int found = -1;
        std::string fields;
        for (int f = 0; f < ConfigGrid::kFieldCount; ++f) {
            const ConfigField& field = grid.field(f);
            if (!field.hasOptions()) continue;
            fields += " " + cp1251::toUtf8(field.caption());
            if (found < 0 && sameText(field.caption(), setting.field)) found = f;
        }
        if (found < 0)
            return CliFailure{ExitCode::kBadInput,
                              "--set " + setting.field + "=" + setting.option + ": no field \"" + setting.field +
                                  "\"; the fields are:" + (fields.empty() ? std::string(" none") : fields)};
        const std::vector<std::string>& items = grid.field(found).options();
        int option = -1;
        std::string options;
        for (std::size_t i = 0; i < items.size(); ++i) {
            options += (i == 0 ? std::string(" ") : std::string(kOptionSeparator)) + cp1251::toUtf8(items[i]);
            if (option < 0 && sameText(items[i], setting.option)) option = static_cast<int>(i);
        }
        if (option < 0)
            return CliFailure{ExitCode::kBadInput, "--set " + setting.field + "=" + setting.option + ": field " +
                                                       setting.field + " has no option \"" + setting.option +
                                                       "\"; its options are:" + options};
        grid.chooseOption(found, option);
    }
    return std::nullopt;
}
