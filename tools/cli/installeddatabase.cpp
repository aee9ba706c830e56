#include "installeddatabase.h"

#include <QCoreApplication>
#include <filesystem>

#include "system/installedlayout.h"

void useInstalledDatabase(CliOptions& options) {
    std::error_code error;
    if (options.db != CliOptions{}.db || std::filesystem::exists(options.db, error)) return;
    const auto layout = installedLayout(QCoreApplication::applicationFilePath().toLocal8Bit().toStdString());
    if (!layout) return;
    const std::filesystem::path own = layout->dataFolder / "DataChip.cfg";
    options.db = (std::filesystem::exists(own, error) ? own : layout->library).string();
}
