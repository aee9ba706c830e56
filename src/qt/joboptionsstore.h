#pragma once
// Where the window keeps its job options (JobOptions): "settings.ini" in the
// user's configuration folder, beside "ports.ini", group [jobs], keys
// UsedOnly, FailFast and KeepData (true/false) and LogFile (the production
// log's path). A missing file or key means off and no log, the jobs as they
// always ran; the state file "Brisel18.ini" is not touched. The same file
// keeps the window's file option: group [files], key ClearBeforeOpen; and
// the production floor the window and brisel18-cli use: group [floor],
// keys Connection (libpq's connection text, never with a password: that
// stays in libpq's password file) and Batch.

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

    // The floor's connection text; empty when none is set.
    QString floorConnection() const;
    // False, with nothing written, when connection carries a password (a
    // settings file is no place for it) or the file cannot be written.
    bool setFloorConnection(const QString& connection) const;
    QString floorBatch() const;
    bool setFloorBatch(const QString& batch) const;

    const QString& iniPath() const { return m_iniPath; }

private:
    QString m_iniPath;
};
