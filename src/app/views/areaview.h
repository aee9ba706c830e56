#pragma once
// The view of one memory area: a group box with the hex table and its own
// scroll bar. The area's words and operations live in the session's model,
// which the view shows and lets the operator page through and edit; the
// view is the model's display for as long as it lives.

#include <QGroupBox>

#include "image/areadisplay.h"
#include "image/hexviewgeometry.h"
#include "image/areaimage.h"

class QScrollBar;
class HexGridTable;

class AreaView : public QGroupBox, public AreaDisplay {
    Q_OBJECT
public:
    // area must outlive the view.
    explicit AreaView(AreaImage& area, QWidget* parent = nullptr);
    ~AreaView() override;

    AreaImage& area() { return m_area; }
    const HexViewGeometry& geometry() const { return m_geometry; }

    int displayFormat() const { return m_geometry.format(); }
    // Eight (0) or sixteen (1) words per row; keeps the first shown word.
    void setDisplayFormat(int format);

    void refreshView();
    void repaintView();

    HexGridTable* table() const { return m_table; }
    QScrollBar* scrollBar() const { return m_scroll; }

    WordWindow areaVisibleWords() const override { return m_geometry.visibleWords(); }
    void areaRefresh() override { refreshView(); }
    void areaRepaint() override { repaintView(); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeChildren();
    void syncScrollBar();
    void scrolled(int position);

    AreaImage& m_area;
    HexViewGeometry m_geometry;
    HexGridTable* m_table;
    QScrollBar* m_scroll;
};
