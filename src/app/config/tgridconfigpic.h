#pragma once
// The configuration area on screen: page 0 lists the words (one TTableEdit
// per word), page 1 the fields (one TTableComboBox per field with options).
// Both pages edit the same words, which live in the session's configuration
// grid; the panel is the grid's display for as long as it lives.

#include <QScrollArea>
#include <array>

#include "config/configdisplay.h"
#include "config/configgrid.h"

class TTableEdit;
class TTableComboBox;

class TGridConfigPic : public QScrollArea, public ConfigDisplay {
    Q_OBJECT
public:
    // model must outlive the panel.
    explicit TGridConfigPic(ConfigGrid& model, QWidget* parent = nullptr);
    ~TGridConfigPic() override;

    ConfigGrid& model() { return m_model; }

    int prPage() const { return m_page; }
    // 0 shows the word page; any other value the field page.
    void setPrPage(int page);

    TTableEdit* wordRow(int row) const { return m_wordRows[static_cast<std::size_t>(row)]; }
    TTableComboBox* fieldRow(int field) const { return m_fieldRows[static_cast<std::size_t>(field)]; }

    void configChanged() override;
    void configReset() override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layOutPage();
    void shareCaptionWidth(int width);
    void wordEdited(int row);

    ConfigGrid& m_model;
    QWidget* m_rows;
    std::array<TTableEdit*, ConfigGrid::kMaxWords> m_wordRows{};
    std::array<TTableComboBox*, ConfigGrid::kFieldCount> m_fieldRows{};
    int m_page = 0;
};
