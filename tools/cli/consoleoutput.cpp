#include "consoleoutput.h"

#include <QJsonDocument>
#include <cstdio>

#include "text/cp1251.h"

namespace {
QString fromUtf8(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

const char* resultName(ExitCode code) {
    switch (code) {
        case ExitCode::kDone: return "done";
        case ExitCode::kChipFailed: return "chip failed";
        case ExitCode::kBadInput: return "bad input";
        case ExitCode::kLinkFailure: return "link failure";
        case ExitCode::kCancelled:
        case ExitCode::kTerminated: return "cancelled";
    }
    return "";
}
}  // namespace

ConsoleOutput::ConsoleOutput(bool json, bool captured) : m_json(json), m_capture(captured) {}

void ConsoleOutput::setBeforeWrite(void (*hook)(void*), void* context) {
    m_hook = hook;
    m_hookContext = context;
}

void ConsoleOutput::beforeWrite() {
    if (m_hook != nullptr) m_hook(m_hookContext);
}

void ConsoleOutput::write(std::string_view utf8, bool error) {
    if (m_capture) {
        m_captured.push_back({std::string(utf8), error});
        return;
    }
    beforeWrite();
    std::fflush(stdout);
    std::FILE* stream = error ? stderr : stdout;
    std::fwrite(utf8.data(), 1, utf8.size(), stream);
    std::fputc('\n', stream);
    std::fflush(stream);
}

void ConsoleOutput::reportLine(std::string_view cp1251Text, ReportColour colour) {
    const std::string utf8 = cp1251::toUtf8(cp1251Text);
    if (m_json) {
        m_lines.append(QJsonObject{{QStringLiteral("text"), fromUtf8(utf8)},
                                   {QStringLiteral("colour"), colour == ReportColour::kRed ? QStringLiteral("red")
                                                                                           : QStringLiteral("black")}});
        return;
    }
    write(utf8, false);
}

void ConsoleOutput::text(std::string_view utf8) {
    if (m_json) return;
    write(utf8, false);
}

void ConsoleOutput::error(std::string_view utf8) {
    if (m_json) {
        m_errors.append(fromUtf8(utf8));
        return;
    }
    write("brisel18-cli: " + std::string(utf8), true);
}

void ConsoleOutput::warning(std::string_view utf8) {
    if (m_json) {
        m_warnings.append(fromUtf8(utf8));
        return;
    }
    write("brisel18-cli: warning: " + std::string(utf8), true);
}

void ConsoleOutput::set(const QString& key, const QJsonValue& value) { m_document.insert(key, value); }

int ConsoleOutput::finish(ExitCode code) {
    const int status = static_cast<int>(code);
    if (!m_json) return status;
    beforeWrite();
    const QByteArray bytes = QJsonDocument(document(code)).toJson(QJsonDocument::Indented);
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stdout);
    std::fflush(stdout);
    return status;
}

QJsonObject ConsoleOutput::document(ExitCode code) const {
    QJsonObject document = m_document;
    document.insert(QStringLiteral("result"), QString::fromLatin1(resultName(code)));
    document.insert(QStringLiteral("exitCode"), static_cast<int>(code));
    document.insert(QStringLiteral("lines"), m_lines);
    document.insert(QStringLiteral("errors"), m_errors);
    document.insert(QStringLiteral("warnings"), m_warnings);
    return document;
}
