#pragma once

#include "ui_tform3.h"

#include <QWidget>

// The port help window: shows where the system lists the serial port's name, and its button opens that list.
class TForm3 : public QWidget, private Ui::TForm3 {
    Q_OBJECT
public:
    explicit TForm3(QWidget *parent = nullptr);

private:
    void Button1Click();
    void Image1Click();
};

extern TForm3 *Form3;
