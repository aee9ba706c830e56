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

ConsoleOutput::ConsoleOutput(bool json) : m_json(json) {}

void ConsoleOutput::setBeforeWrite(void (*hook)(void*), void* context) {
    m_hook = hook;
    m_hookContext = context;
}

void ConsoleOutput::beforeWrite() {
    if (m_hook != nullptr) m_hook(m_hookContext);
}

void ConsoleOutput::reportLine(std::string_view cp1251Text, ReportColour colour) {
    const std::string utf8 = cp1251::toUtf8(cp1251Text);
    if (m_json) {
        m_lines.append(QJsonObject{{QStringLiteral("text"), fromUtf8(utf8)},
                                   {QStringLiteral("colour"), colour == ReportColour::kRed ? QStringLiteral("red")
                                                                                           : QStringLiteral("black")}});
        return;
    }
    beforeWrite();
    std::fprintf(stdout, "%s\n", utf8.c_str());
    std::fflush(stdout);
}

void ConsoleOutput::text(std::string_view utf8) {
    if (m_json) return;
    beforeWrite();
    std::fwrite(utf8.data(), 1, utf8.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void ConsoleOutput::error(std::string_view utf8) {
    if (m_json) {
        m_errors.append(fromUtf8(utf8));
        return;
    }
    beforeWrite();
    std::fflush(stdout);
    std::fprintf(stderr, "brisel18-cli: %.*s\n", static_cast<int>(utf8.size()), utf8.data());
}

void ConsoleOutput::warning(std::string_view utf8) {
    if (m_json) {
        m_warnings.append(fromUtf8(utf8));
        return;
    }
    beforeWrite();
    std::fflush(stdout);
    std::fprintf(stderr, "brisel18-cli: warning: %.*s\n", static_cast<int>(utf8.size()), utf8.data());
}

void ConsoleOutput::set(const QString& key, const QJsonValue& value) { m_document.insert(key, value); }

int ConsoleOutput::finish(ExitCode code) {
    const int status = static_cast<int>(code);
    if (!m_json) return status;
    beforeWrite();
    QJsonObject document = m_document;
    document.insert(QStringLiteral("result"), QString::fromLatin1(resultName(code)));
    document.insert(QStringLiteral("exitCode"), status);
    document.insert(QStringLiteral("lines"), m_lines);
    document.insert(QStringLiteral("errors"), m_errors);
    document.insert(QStringLiteral("warnings"), m_warnings);
    const QByteArray bytes = QJsonDocument(document).toJson(QJsonDocument::Indented);
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stdout);
    std::fflush(stdout);
    return status;
}
