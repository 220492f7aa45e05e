// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QIcon>
#include <QPointer>
#include <QWidget>

class QLabel;
class QMenu;

// One row of a popup menu: a 20 by 20 icon, the title and an optional check
// column, or a separator line when the title is "-". A row is the default
// widget of a QWidgetAction; clicking it triggers that action and closes the
// menus it sits in.
class MyMenuItem : public QWidget
{
    Q_OBJECT

public:
    // Fixed height of every row except the separator.
    static constexpr int height = 28;

    MyMenuItem(QMenu *parent, const QString &title, const QIcon &picture = QIcon(),
               bool checkColumn = false);
    // The picture given as a file or resource path; an empty path shows none.
    MyMenuItem(QMenu *parent, const QString &title, const QString &picturePath,
               bool checkColumn = false);

    // Records the flag (hover highlighting follows it) and enables or
    // disables the row.
    void setEnabled(bool on);
    // Shows the check mark in the check column, or clears it.
    void setCheckState(bool checked);

    bool isSeparator() const { return m_separator; }

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void fillBackground(const QColor &color);

    QPointer<QMenu> m_menu;
    QLabel *m_check = nullptr;
    QColor m_background;
    bool m_enabled = true;
    bool m_separator = false;
};
