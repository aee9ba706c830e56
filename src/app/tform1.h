#pragma once
// The main window. It owns the chip database, the area views, the
// configuration grid and the serial port as those parts arrive.

#include <QMainWindow>

class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);
};
