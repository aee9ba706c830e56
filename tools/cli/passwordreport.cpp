#include "passwordreport.h"

#include <algorithm>
#include <string>

#include "qt/passwordstore.h"

std::vector<CheckLine> passwordCheckLines(const PasswordStore& store) {
    const std::vector<int> onDefault = store.levelsOnDefault();
    std::vector<CheckLine> lines;
    for (const int level : {1, 2}) {
        const std::string name = "level " + std::to_string(level);
        if (std::find(onDefault.begin(), onDefault.end(), level) == onDefault.end())
            lines.push_back({"password", true, name + " has a password of its own", {}});
        else
            lines.push_back({"password",
                             false,
                             name + " still has its default password, which is public",
                             {"brisel18-password " + std::to_string(level)}});
    }
    return lines;
}
