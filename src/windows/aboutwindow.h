// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

class QLabel;

// Name, version and date of the program on a fixed form.
class AboutWindow : public QDialog
{
    Q_OBJECT

public:
    explicit AboutWindow(QWidget *parent = nullptr);
    bool formLoaded() const { return m_formLoaded; }

private:
    void find_widgets();
    void init_widgets();

    QLabel *App_name = nullptr;
    QLabel *Version = nullptr;
    QLabel *update_date = nullptr;
    bool m_formLoaded = false;
};
