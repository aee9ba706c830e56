#pragma once
// The job dialog: the job's name and check boxes on a coloured panel, the
// report, the gauge, "Ok"/"Выполнить" and "Отмена". Created once at
// start-up and hidden between jobs; runJob runs a whole job in it, the
// owner disabled meanwhile. The job logic is the core's JobRunner; this
// window only shows and raises flags.

#include <QDialog>
#include <QTimer>
#include <array>

#include "ops/jobenvironment.h"
#include "ops/jobrequest.h"

class QCheckBox;
class QFrame;
class QProgressBar;
class QPushButton;
class QTextEdit;

class TFmActionChip : public QDialog, public JobDialog {
    Q_OBJECT

public:
    static constexpr int kSingleHeight = 190;
    static constexpr int kUserJobHeight = 315;
    static constexpr int kAutoCloseTimerMs = 1000;

    TFmActionChip(JobEnvironment& env, QWidget* owner);

    void runJob(const JobRequest& request);

    // JobDialog.
    void ReportLine(std::string_view text, ReportColour colour) override;
    void ReplaceReportLine(std::string_view text, ReportColour colour) override;
    void setGauge(int minimum, int maximum, int progress) override;
    void openDialog(const JobDialogSetup& setup) override;
    void setStartButton(bool visible, bool enabled) override;
    void focusCancel() override;
    std::array<bool, JobDialogSetup::kBoxCount> checkMarks() const override;
    void closeDialog() override;
    void startAutoClose(int ms) override;
    void stopAutoClose() override;

    // The controls, named as the form names them, for the tests.
    QFrame* Panel1 = nullptr;
    std::array<QCheckBox*, JobDialogSetup::kBoxCount> CheckBoxes{};
    QTextEdit* RichEdit1 = nullptr;
    QFrame* Panel2 = nullptr;
    QProgressBar* Gauge1 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    // Raises AutoCloseFlag one second after a successful job.
    QTimer Timer1;

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Button1Click();
    void Button2Click();
    void CheckBox1Click();

    JobEnvironment& m_env;
    QWidget* m_owner;
};
