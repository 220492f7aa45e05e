// SPDX-License-Identifier: GPL-3.0-or-later
#include "wrentextbrowser.h"

#include "formloader.h"
#include "playlistconstant.h"

#include <QTimer>

namespace {

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// Length of a "[!Name]" marker at `at`, or 0.
qsizetype tagLength(const QString &text, qsizetype at)
{
    if (!QStringView(text).mid(at).startsWith(QLatin1String("[!")))
        return 0;
    qsizetype i = at + 2;
    while (i < text.size() && isWordChar(text.at(i)))
        ++i;
    if (i == at + 2 || i >= text.size() || text.at(i) != QLatin1Char(']'))
        return 0;
    return i + 1 - at;
}

// Plain template text as HTML that reads back as the same plain text: runs
// of spaces, spaces at a line's start and tabs survive the HTML white-space
// rules, and an ampersand stays an ampersand ("&amp;" in a WPL template must
// not turn into "&" when the text is highlighted again).
QString escapePlain(QString text)
{
    text.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    text.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    text.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    while (text.contains(QLatin1String("  ")))
        text.replace(QLatin1String("  "), QLatin1String("&nbsp; "));
    if (text.startsWith(QLatin1Char(' ')))
        text.replace(0, 1, QLatin1String("&nbsp;"));
    text.replace(QLatin1String("\n "), QLatin1String("\n&nbsp;"));
    text.replace(QLatin1Char('\n'), QLatin1String("<br/>\n"));
    text.replace(QLatin1Char('\t'), QLatin1String("<span style=\"white-space:pre\">\t</span>"));
    return text;
}

} // namespace

WrenTextBrowser::WrenTextBrowser(QWidget *parent)
    : QTextBrowser(parent)
{
    setReadOnly(false);
    setUndoRedoEnabled(true);
    connect(this, &QTextEdit::textChanged, this, [this] {
        if (m_settingContent)
            return;
        isModified = true;
        // A loop block completed by typing is shaded at once, not only at the
        // next focus change: the shading shows what one music will repeat.
        if (!m_shaded && !m_shadePending && hasLoopBlock(toPlainText())) {
            m_shadePending = true;
            QTimer::singleShot(0, this, [this] {
                m_shadePending = false;
                rehighlightIfModified();
            });
        }
    });
}

bool WrenTextBrowser::hasLoopBlock(const QString &content)
{
    const qsizetype begin = content.indexOf(PlaylistConstant::STR_LOOP_BEGIN);
    return begin >= 0
        && content.indexOf(PlaylistConstant::STR_LOOP_OVER,
                           begin + PlaylistConstant::STR_LOOP_BEGIN.size())
        >= 0;
}

QString WrenTextBrowser::highlightHtml(const QString &content)
{
    const QString &begin = PlaylistConstant::STR_LOOP_BEGIN;
    const QString &over = PlaylistConstant::STR_LOOP_OVER;
    const QString loopColor = PlaylistConstant::DICT_COLOR_LADS.value(QStringLiteral("Lp"));
    QString html;
    qsizetype plainFrom = 0;
    qsizetype i = 0;
    auto flushPlain = [&](qsizetype upTo) {
        if (upTo > plainFrom)
            html += escapePlain(content.mid(plainFrom, upTo - plainFrom));
    };
    while (i < content.size()) {
        QString color;
        qsizetype length = tagLength(content, i);
        if (length > 0) {
            const QString name = content.mid(i + 2, length - 3);
            // "Lp" names the markers' colour, it is no tag.
            if (name != QLatin1String("Lp"))
                color = PlaylistConstant::DICT_COLOR_LADS.value(name);
        } else if (QStringView(content).mid(i).startsWith(begin)) {
            length = begin.size();
            color = loopColor;
        } else if (QStringView(content).mid(i).startsWith(over)) {
            length = over.size();
            color = loopColor;
        }
        if (length == 0) {
            ++i;
            continue;
        }
        if (!color.isEmpty()) {
            flushPlain(i);
            html += STR_FONT_FORMAT_TAG.arg(color, content.mid(i, length));
            plainFrom = i + length;
        }
        i += length;
    }
    flushPlain(content.size());

    // Shade the first loop block: from the first font element on the line
    // of the start marker to the end marker's closing text.
    const qsizetype mark
        = html.indexOf(QLatin1String("<strong>") + begin + QLatin1String("</strong>"));
    if (mark >= 0) {
        const QString closing = over + QLatin1String("</strong></font>");
        const qsizetype close = html.indexOf(closing, mark);
        if (close >= 0) {
            const qsizetype lineStart = html.lastIndexOf(QLatin1Char('\n'), mark) + 1;
            const qsizetype start = html.indexOf(QLatin1String("<font"), lineStart);
            const qsizetype end = close + closing.size();
            html.insert(end, QLatin1String("</span>"));
            html.insert(start,
                        QStringLiteral("<span style=\"background-color: %1\">")
                            .arg(PlaylistConstant::STR_LOOP_COLOR_BG));
        }
    }
    return html;
}

void WrenTextBrowser::setContent(const QString &content)
{
    const QString html = highlightHtml(content);
    m_settingContent = true;
    clear();
    setHtml(html);
    m_settingContent = false;
    m_shaded
        = html.contains(QStringLiteral("background-color: ") + PlaylistConstant::STR_LOOP_COLOR_BG);
    isModified = false;
}

bool WrenTextBrowser::modified() const
{
    return isModified;
}

void WrenTextBrowser::setModify(bool flag)
{
    isModified = flag;
}

void WrenTextBrowser::setUpdateFocusout(bool flag)
{
    isFocusOut = flag;
}

void WrenTextBrowser::setUpdateLeave(bool flag)
{
    isLeave = flag;
}

void WrenTextBrowser::focusOutEvent(QFocusEvent *event)
{
    QTextBrowser::focusOutEvent(event);
    if (isFocusOut)
        rehighlightIfModified();
}

void WrenTextBrowser::leaveEvent(QEvent *event)
{
    QTextBrowser::leaveEvent(event);
    if (isLeave)
        rehighlightIfModified();
}

void WrenTextBrowser::rehighlightIfModified()
{
    if (!isModified)
        return;
    // Keep the caret where it was, so typing can go on after the refresh.
    const int position = textCursor().position();
    setContent(toPlainText());
    QTextCursor cursor = textCursor();
    cursor.setPosition(std::min(position, int(document()->characterCount() - 1)));
    setTextCursor(cursor);
}

void registerTextBrowser()
{
    FormLoader::registerWidget(QStringLiteral("WrenTextBrowser"),
                               [](QWidget *parent) { return new WrenTextBrowser(parent); });
}
