#pragma once
// Where the window keeps its job options (JobOptions): "settings.ini" in the
// user's configuration folder, beside "ports.ini", group [jobs], keys
// UsedOnly, FailFast and KeepData (true/false) and LogFile (the production
// log's path). A missing file or key means off and no log, the jobs as they
// always ran; the state file "Brisel18.ini" is not touched. The same file
// keeps the window's file option: group [files], key ClearBeforeOpen.

#include <QString>

#include "ops/jobrequest.h"

class JobOptionsStore {
public:
    static QString defaultIniPath();

    explicit JobOptionsStore(QString iniPath = defaultIniPath());

    JobOptions load() const;
    // False when the file cannot be written; the options still hold for
    // this run.
    bool save(const JobOptions& options) const;

    // Whether opening an image file clears the areas first; off when unset.
    bool clearsBeforeOpen() const;
    bool setClearsBeforeOpen(bool clear) const;

    const QString& iniPath() const { return m_iniPath; }

private:
    QString m_iniPath;
};
