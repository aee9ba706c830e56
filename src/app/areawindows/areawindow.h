#pragma once
// A small window holding the view of one chip area that the main window
// does not show: the identifier (IdentifierWindow) and the signature
// (SignatureWindow) of the chip session. Closing it hides it; the view lives as long as the window.

#include <QDialog>

class AreaImage;
class AreaView;

class AreaWindow : public QDialog {
    Q_OBJECT
public:
    // area must outlive the window. The windows stand one under the other
    // at the right of their parent, each in its own slot (0 the top one),
    // so that all of them can be read at once.
    AreaWindow(AreaImage& area, const QString& caption, int slot, QWidget* parent = nullptr);

    AreaView* view() const { return m_view; }

    // Shows the window, or brings it to the front when it is shown.
    void showArea();

signals:
    void shownChanged(bool shown);

private:
    // The first showing only; after that the window keeps the place the
    // operator left it at.
    void placeInSlot();

    AreaView* m_view;
    int m_slot;
    bool m_placed = false;
};

class IdentifierWindow : public AreaWindow {
    Q_OBJECT
public:
    explicit IdentifierWindow(AreaImage& identifier, QWidget* parent = nullptr);
};

class SignatureWindow : public AreaWindow {
    Q_OBJECT
public:
    explicit SignatureWindow(AreaImage& signature, QWidget* parent = nullptr);
};
