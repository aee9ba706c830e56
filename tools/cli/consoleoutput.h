#pragma once
// Where everything brisel18-cli says goes. Without --json: report lines and
// listings on standard output, errors on standard error, all UTF-8. With
// --json: the same gathered into one JSON document printed at the end, so
// standard output carries nothing else.

#include <QJsonArray>
#include <QJsonObject>
#include <string>
#include <string_view>
#include <vector>

#include "exitcode.h"
#include "ops/jobdisplay.h"

class ConsoleOutput {
public:
    // What a port's run wrote while other ports ran too, kept to be shown as
    // one block once it is over: the line and whether it went to standard
    // error.
    struct CapturedLine {
        std::string text;  // UTF-8, as it would have been written
        bool error = false;
    };

    // captured: keep everything (see captured()) rather than print it; the
    // JSON document is then taken with document() instead of finish().
    explicit ConsoleOutput(bool json, bool captured = false);

    bool json() const { return m_json; }

    // One line of a job report, Windows-1251.
    void reportLine(std::string_view cp1251Text, ReportColour colour);
    // A line of a listing (chips, info), UTF-8; kept out of the JSON document,
    // whose caller sets the structured form with set().
    void text(std::string_view utf8);
    // A failure, UTF-8.
    void error(std::string_view utf8);
    // Something the operator must know although the command goes on (a
    // message box of the image flows, an image used by --force), UTF-8:
    // "warning:" on standard error, or the document's "warnings".
    void warning(std::string_view utf8);
    // A member of the JSON document.
    void set(const QString& key, const QJsonValue& value);
    // Before standard output is written, so a progress bar on standard error
    // can make room; none when not set.
    void setBeforeWrite(void (*hook)(void*), void* context);

    // Prints the JSON document (in JSON mode) and gives the exit status.
    int finish(ExitCode code);
    // The JSON document of a run that came to code.
    QJsonObject document(ExitCode code) const;
    const std::vector<CapturedLine>& captured() const { return m_captured; }

private:
    void beforeWrite();
    // Writes a line to standard output or error, or keeps it when captured.
    void write(std::string_view utf8, bool error);

    bool m_json;
    bool m_capture;
    std::vector<CapturedLine> m_captured;
    QJsonArray m_lines;
    QJsonArray m_errors;
    QJsonArray m_warnings;
    QJsonObject m_document;
    void (*m_hook)(void*) = nullptr;
    void* m_hookContext = nullptr;
};
