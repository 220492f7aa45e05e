// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QTextBrowser>

// An editable text area that shows a playlist template with its tags and
// loop markers in the colours of the template language and the first loop
// block shaded. A changed text is highlighted again when the widget loses
// the focus or the mouse leaves it (each can be switched off).
class WrenTextBrowser : public QTextBrowser
{
    Q_OBJECT

public:
    // Filled with a colour and the marker's own text.
    inline static const QString STR_FONT_FORMAT_TAG
        = QStringLiteral("<font size=\"4\" color=\"%1\"><strong>%2</strong></font>");

    explicit WrenTextBrowser(QWidget *parent = nullptr);

    // Shows `content` highlighted; the text then counts as not modified.
    void setContent(const QString &content);
    bool modified() const;
    void setModify(bool flag);
    void setUpdateFocusout(bool flag);
    void setUpdateLeave(bool flag);

    // The HTML that setContent shows for a template.
    static QString highlightHtml(const QString &content);

    bool isModified = true;
    bool isFocusOut = true;
    bool isLeave = true;

protected:
    void focusOutEvent(QFocusEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void rehighlightIfModified();
    static bool hasLoopBlock(const QString &content);

    bool m_settingContent = false;
    bool m_shaded = false;
    bool m_shadePending = false;
};

// Registers WrenTextBrowser with the form loader as a promoted widget.
void registerTextBrowser();
