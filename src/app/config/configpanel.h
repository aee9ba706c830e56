#pragma once
// The configuration area on screen: page 0 lists the words (one ConfigWordRow
// per word), page 1 the fields (one ConfigFieldRow per field with options).
// Both pages edit the same words, which live in the session's configuration
// grid; the panel is the grid's display for as long as it lives.

#include <QScrollArea>
#include <array>

#include "config/configdisplay.h"
#include "config/configgrid.h"

class ConfigWordRow;
class ConfigFieldRow;

class ConfigPanel : public QScrollArea, public ConfigDisplay {
    Q_OBJECT
public:
    // model must outlive the panel.
    explicit ConfigPanel(ConfigGrid& model, QWidget* parent = nullptr);
    ~ConfigPanel() override;

    ConfigGrid& model() { return m_model; }

    int page() const { return m_page; }
    // 0 shows the word page; any other value the field page.
    void setPage(int page);

    ConfigWordRow* wordRow(int row) const { return m_wordRows[static_cast<std::size_t>(row)]; }
    ConfigFieldRow* fieldRow(int field) const { return m_fieldRows[static_cast<std::size_t>(field)]; }

    void configChanged() override;
    void configReset() override;

signals:
    // The words changed, by the operator or by a load, read or job.
    void wordsChanged();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layOutPage();
    void shareCaptionWidth(int width);
    void wordEdited(int row);

    ConfigGrid& m_model;
    QWidget* m_rows;
    std::array<ConfigWordRow*, ConfigGrid::kMaxWords> m_wordRows{};
    std::array<ConfigFieldRow*, ConfigGrid::kFieldCount> m_fieldRows{};
    int m_page = 0;
};
