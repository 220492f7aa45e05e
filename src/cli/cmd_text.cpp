// SPDX-License-Identifier: GPL-3.0-or-later
// cantorel-cli text similarity|sort|convert
#include "cli.h"

#include "convertcorrelation.h"
#include "listcorrelation.h"
#include "stringcorrelation.h"

#include <QByteArrayView>
#include <QFile>
#include <QRegularExpression>

#include <cstdio>

namespace {

// Lines of standard input split at LF; a final LF ends the last line
// rather than starting an empty one.
QList<QByteArray> inputLines()
{
    QList<QByteArray> lines = cli::readStdin().split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// Batches run to millions of pairs: standard input is read in blocks and
// each ratio is written as its line is complete, so memory stays flat and a
// reader down the pipe gets results while the input still comes.
int similarityPairs()
{
    QFile in;
    if (!in.open(stdin, QIODevice::ReadOnly))
        return cli::fail(QStringLiteral("text similarity: standard input cannot be read"));
    QByteArray pending;
    QByteArray output;
    qint64 lineNumber = 0;
    bool atEnd = false;
    while (!atEnd) {
        const QByteArray block = in.read(1 << 20);
        atEnd = block.isEmpty();
        pending += block;
        qsizetype from = 0;
        for (;;) {
            qsizetype end = pending.indexOf('\n', from);
            if (end < 0) {
                // The last line may lack its line feed.
                if (!atEnd || from >= pending.size())
                    break;
                end = pending.size();
            }
            QByteArrayView line(pending.constData() + from, end - from);
            from = end + 1;
            ++lineNumber;
            if (line.endsWith('\r'))
                line.chop(1);
            const qsizetype tab = line.indexOf('\t');
            if (tab < 0) {
                cli::outBytes(output);
                return cli::fail(QStringLiteral("text similarity: line %1 has no tab").arg(lineNumber));
            }
            const double ratio = StringCorrelation::getTextSimilarity(
                QString::fromUtf8(line.first(tab)), QString::fromUtf8(line.sliced(tab + 1)));
            output += cli::number(ratio).toLatin1();
            output += '\n';
        }
        pending.remove(0, qMin(from, pending.size()));
        cli::outBytes(output);
        output.clear();
    }
    return cli::Ok;
}

int sortLines(bool desc)
{
    QStringList texts;
    for (const QByteArray &line : inputLines())
        texts << QString::fromUtf8(line);
    QByteArray output;
    for (const QString &text : ListCorrelation::stringsSort(texts, desc)) {
        output += text.toUtf8();
        output += '\n';
    }
    cli::outBytes(output);
    return cli::Ok;
}

int convert(const QString &op, const QString &text)
{
    QString result;
    if (op == QLatin1String("t2s"))
        result = ConvertCorrelation::convert_T2S(text);
    else if (op == QLatin1String("s2t"))
        result = ConvertCorrelation::convert_S2T(text);
    else if (op == QLatin1String("b2q"))
        result = ConvertCorrelation::convert_B2Q(text);
    else if (op == QLatin1String("q2b"))
        result = ConvertCorrelation::convert_Q2B(text);
    else if (op == QLatin1String("letters-b2q"))
        result = ConvertCorrelation::converLetters_B2Q(text);
    else if (op == QLatin1String("digits-b2q"))
        result = ConvertCorrelation::converDigits_B2Q(text);
    else if (op.startsWith(QLatin1String("part-b2q:"))) {
        const QString pattern = op.mid(9);
        const QRegularExpression re(pattern);
        if (!re.isValid())
            return cli::fail(QStringLiteral("text convert: invalid expression: ") + re.errorString());
        result = ConvertCorrelation::converPart_B2Q(text, pattern);
    } else if (op == QLatin1String("punct-b2q"))
        result = ConvertCorrelation::convertPunctuationB2Q(text);
    else if (op == QLatin1String("sentence-upper"))
        result = ConvertCorrelation::sentenceInitialsUpper(text);
    else if (op == QLatin1String("chinese2digit"))
        result = ConvertCorrelation::convertChinese2digit(text);
    else if (op == QLatin1String("digit2chinese"))
        result = ConvertCorrelation::convertDigit2Chinese(text);
    else if (op == QLatin1String("digit2roman")) {
        // Only a plain whole number in the converted range; anything else as it is.
        static const QRegularExpression number(QStringLiteral("^[0-9]{1,9}$"));
        const bool convertible = number.match(text).hasMatch()
            && text.toInt() <= ConvertCorrelation::INT_MAX_ROMAN;
        result = convertible ? ConvertCorrelation::convertDigit2Roman(text.toInt()) : text;
    } else if (op == QLatin1String("noprefix"))
        result = StringCorrelation::removePrefixesNumber(text);
    else
        return cli::usage(QStringLiteral("text convert: unknown operation ") + op);
    cli::out(result);
    return cli::Ok;
}

int run(const QStringList &words)
{
    // The words are taken as they are: a text may begin with "--".
    if (words.isEmpty())
        return cli::usage(QStringLiteral("text: missing command"));
    const QString cmd = words.first();
    if (cmd == QLatin1String("similarity")) {
        if (words.size() == 2 && words.at(1) == QLatin1String("--pairs"))
            return similarityPairs();
        if (words.size() != 3)
            return cli::usage(QStringLiteral("text similarity A B | text similarity --pairs"));
        cli::out(cli::number(StringCorrelation::getTextSimilarity(words.at(1), words.at(2))));
        return cli::Ok;
    }
    if (cmd == QLatin1String("sort")) {
        if (words.size() > 2 || (words.size() == 2 && words.at(1) != QLatin1String("--desc")))
            return cli::usage(QStringLiteral("text sort [--desc]"));
        return sortLines(words.size() == 2);
    }
    if (cmd == QLatin1String("convert")) {
        if (words.size() < 2 || words.size() > 3)
            return cli::usage(QStringLiteral("text convert OP [TEXT]"));
        if (words.size() == 3 && words.at(2) != QLatin1String("-"))
            return convert(words.at(1), words.at(2));
        return convert(words.at(1), QString::fromUtf8(cli::readStdin()));
    }
    return cli::usage(QStringLiteral("text: unknown command ") + cmd);
}

} // namespace

CLI_REGISTER_GROUP(QStringLiteral("text"),
                   QStringLiteral("cantorel-cli text similarity A B\n"
                                  "cantorel-cli text similarity --pairs   (A<TAB>B lines on standard input)\n"
                                  "cantorel-cli text sort [--desc]        (lines on standard input)\n"
                                  "cantorel-cli text convert OP [TEXT|-]\n"
                                  "  OP: t2s s2t b2q q2b letters-b2q digits-b2q part-b2q:REGEX punct-b2q\n"
                                  "      sentence-upper chinese2digit digit2chinese digit2roman noprefix\n"),
                   run);
