#pragma once
// The channel test dialog: runs the direct or mirror test of the serial
// channel (ops/channeltest) with the chosen pattern and frame count and
// shows its lines, black or red, and its progress. "Отмена" closes the
// dialog while no test runs and cancels the wait for an answer while one
// does. The Qor panel test is offered but has no exchange of its own.

#include <QWidget>

#include "app/windowing/ownerlock.h"
#include "ops/channeltest.h"

class QComboBox;
class QGroupBox;
class QProgressBar;
class QPushButton;
class QTextEdit;
class DeviceLink;
class OperatorMessages;
struct LinkFlags;

class ChannelTestDialog : public QWidget, private ChannelTestSink {
    Q_OBJECT
public:
    // The preset patterns of the data field, in list order.
    static const QStringList& presetPatterns();

    // link, flags and messages (the boxes of the field checks) outlive the
    // dialog. The dialog is deleted with owner, and owner takes no input
    // while it is open.
    ChannelTestDialog(DeviceLink& link, LinkFlags& flags, OperatorMessages& messages, QWidget* owner);

    // Opens the dialog (menu item "Тестирование устройства") and returns at
    // once; a test runs when "Ok" is clicked.
    void ShowTest();
    // True while no test runs.
    bool idle() const { return m_idle; }

    QGroupBox* parametersBox = nullptr;  // " Параметры теста: "
    QComboBox* testKind = nullptr;  // the test
    QComboBox* pattern = nullptr;  // the pattern, hex; any text may be typed
    QComboBox* frameCount = nullptr;  // the frame count
    QComboBox* pause = nullptr;  // the pause of the panel test, ms
    QGroupBox* messagesBox = nullptr;  // " Окно сообщений: "
    QTextEdit* messageLog = nullptr;
    QProgressBar* gauge = nullptr;
    QPushButton* okButton = nullptr;  // "Ok"
    QPushButton* cancelButton = nullptr;  // "Отмена"

    void startTest();
    void cancelTest();

signals:
    // A test has ended and the dialog takes input again.
    void testFinished(ChannelTestOutcome outcome);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // ChannelTestSink
    void message(std::string_view text, bool red) override;
    void progress(int position, int maximum) override;

    ChannelTestKind chosenTest() const;
    // Enables the parameter lists that the chosen test reads.
    void testKindChanged();
    void enableInput(bool enabled);

    DeviceLink& m_link;
    LinkFlags& m_flags;
    OperatorMessages& m_messages;
    OwnerLock m_lock;
    bool m_idle = true;
};
