// SPDX-License-Identifier: GPL-3.0-or-later
#include "mymenuitem.h"

#include <QFont>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QWidgetAction>

MyMenuItem::MyMenuItem(QMenu *parent, const QString &title, const QIcon &picture, bool checkColumn)
    : QWidget(parent)
    , m_menu(parent)
{
    m_background = palette().color(backgroundRole());
    // Clicks stay with the row: the menu below would trigger the action on a
    // click that reaches it, even on a row that was disabled here.
    setAttribute(Qt::WA_NoMousePropagation);
    auto *layout = new QHBoxLayout(this);

    if (title == QLatin1String("-")) {
        m_separator = true;
        layout->setContentsMargins(2, 0, 2, 0);
        auto *line = new QFrame(this);
        line->setObjectName(QStringLiteral("line_separator"));
        line->setFrameShape(QFrame::HLine);
        line->setFrameShadow(QFrame::Sunken);
        layout->addWidget(line);
        setEnabled(false);
        return;
    }

    layout->setContentsMargins(5, 0, 5, 0);
    auto *icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("label_icon"));
    icon->setFixedSize(20, 20);
    if (!picture.isNull())
        icon->setPixmap(picture.pixmap(20, 20));
    layout->addWidget(icon);

    auto *text = new QLabel(title, this);
    text->setObjectName(QStringLiteral("label_title"));
    text->setStyleSheet(
        QStringLiteral("border-top: 0px solid black; border-bottom: 1px solid #DDDDDD;"));
    layout->addWidget(text);

    m_check = new QLabel(this);
    m_check->setObjectName(QStringLiteral("label_check"));
    m_check->setFixedWidth(20);
    m_check->setFont(QFont(QStringLiteral("黑体"), 12, QFont::Bold));
    m_check->setVisible(checkColumn);
    layout->addWidget(m_check);

    setFixedHeight(height);
}

MyMenuItem::MyMenuItem(QMenu *parent, const QString &title, const QString &picturePath,
                       bool checkColumn)
    : MyMenuItem(parent, title, picturePath.isEmpty() ? QIcon() : QIcon(picturePath), checkColumn)
{
}

void MyMenuItem::setEnabled(bool on)
{
    m_enabled = on;
    QWidget::setEnabled(on);
}

void MyMenuItem::setCheckState(bool checked)
{
    if (m_check)
        m_check->setText(checked ? QStringLiteral("√") : QString());
}

void MyMenuItem::fillBackground(const QColor &color)
{
    QPalette pal = palette();
    pal.setColor(backgroundRole(), color);
    setPalette(pal);
    setAutoFillBackground(true);
}

void MyMenuItem::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    // A row greyed through its action is not highlighted either.
    if (m_enabled && isEnabled())
        fillBackground(QColor(170, 200, 230));
}

void MyMenuItem::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    fillBackground(m_background);
}

void MyMenuItem::mouseReleaseEvent(QMouseEvent *event)
{
    QWidget::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton || !isEnabled()
        || !rect().contains(event->position().toPoint()))
        return;

    // The menu the row is shown in, else the one it was built for.
    QMenu *menu = qobject_cast<QMenu *>(parentWidget());
    if (!menu)
        menu = m_menu;
    if (!menu)
        return;
    QWidgetAction *action = nullptr;
    for (QAction *a : menu->actions()) {
        auto *wa = qobject_cast<QWidgetAction *>(a);
        if (wa && wa->defaultWidget() == this) {
            action = wa;
            break;
        }
    }
    if (!action || !action->isEnabled())
        return;

    // Close the menus first so a command that opens a dialog does not show
    // it over a menu that is still open.
    for (QWidget *w = menu; w; w = w->parentWidget()) {
        if (auto *m = qobject_cast<QMenu *>(w))
            m->hide();
    }
    action->trigger();
}
