// SPDX-License-Identifier: GPL-3.0-or-later
// cantorel-cli text similarity|sort|convert
#include "cli.h"

#include "convertcorrelation.h"
#include "listcorrelation.h"
#include "parallel.h"
#include "stringcorrelation.h"

#include <QByteArrayView>
#include <QFile>
#include <QRegularExpression>
#include <QUtf8StringView>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// The ratios of the lines of `pending` that end at `lineEnds` (the first
// begins at 0), worked out on every core; `output` gets them in the order of
// the lines. Returns the index of the first line without a tab (its ratio
// and those after it are left out), or -1.
qsizetype ratiosOfLines(const QByteArray &pending, const std::vector<qsizetype> &lineEnds,
                        QByteArray &output)
{
    const qsizetype lines = qsizetype(lineEnds.size());
    // Enough lines per thread that starting one is worth it.
    const int threads = Parallel::partsFor(lines, 2000);
    std::vector<QByteArray> parts(static_cast<size_t>(threads));
    std::vector<qsizetype> failedAt(size_t(threads), -1);
    Parallel::run(threads, [&](int part) {
        const qsizetype first = lines * part / threads;
        const qsizetype last = lines * (part + 1) / threads;
        QByteArray &out = parts[size_t(part)];
        out.reserve((last - first) * 20);
        for (qsizetype k = first; k < last; ++k) {
            const qsizetype begin = k == 0 ? 0 : lineEnds[size_t(k - 1)] + 1;
            QByteArrayView line(pending.constData() + begin, lineEnds[size_t(k)] - begin);
            if (line.endsWith('\r'))
                line.chop(1);
            const qsizetype tab = line.indexOf('\t');
            if (tab < 0) {
                failedAt[size_t(part)] = k;
                return;
            }
            const double ratio = StringCorrelation::getTextSimilarity(
                QString::fromUtf8(line.first(tab)), QString::fromUtf8(line.sliced(tab + 1)));
            out += cli::number(ratio).toLatin1();
            out += '\n';
        }
    });
    for (int part = 0; part < threads; ++part) {
        output += parts[size_t(part)];
        if (failedAt[size_t(part)] >= 0)
            return failedAt[size_t(part)];
    }
    return -1;
}

// Batches run to millions of pairs: standard input is read in large blocks,
// the lines of each block are shared out among all cores, and the ratios are
// written in the order of the lines as each block is done, so memory stays
// flat and a reader down the pipe gets results while the input still comes.
int similarityPairs()
{
    QFile in;
    if (!in.open(stdin, QIODevice::ReadOnly))
        return cli::fail(QStringLiteral("text similarity: standard input cannot be read"));
    QByteArray pending;
    QByteArray output;
    qint64 lineNumber = 0;
    bool atEnd = false;
    std::vector<qsizetype> lineEnds;
    while (!atEnd) {
        const QByteArray block = in.read(16 << 20);
        atEnd = block.isEmpty();
        pending += block;
        lineEnds.clear();
        for (qsizetype at = 0;;) {
            const qsizetype end = pending.indexOf('\n', at);
            if (end < 0) {
                // The last line may lack its line feed.
                if (atEnd && at < pending.size())
                    lineEnds.push_back(pending.size());
                break;
            }
            lineEnds.push_back(end);
            at = end + 1;
        }
        const qsizetype failed = ratiosOfLines(pending, lineEnds, output);
        cli::outBytes(output);
        output.clear();
        if (failed >= 0)
            return cli::fail(
                QStringLiteral("text similarity: line %1 has no tab").arg(lineNumber + failed + 1));
        lineNumber += qsizetype(lineEnds.size());
        const qsizetype from = lineEnds.empty() ? 0 : lineEnds.back() + 1;
        pending.remove(0, qMin(from, pending.size()));
    }
    return cli::Ok;
}

int sortLines(bool desc)
{
    // Lines split at LF; a final LF ends the last line rather than starting
    // an empty one.
    const QByteArray input = cli::readStdin();
    std::vector<QByteArrayView> lines;
    for (qsizetype at = 0; at < input.size();) {
        qsizetype end = input.indexOf('\n', at);
        if (end < 0)
            end = input.size();
        lines.emplace_back(input.constData() + at, end - at);
        at = end + 1;
    }
    // Decoded on every core. A valid line reads back as its own bytes; others
    // (and one that begins with a byte order mark, which decoding drops) are
    // written as their decoded text.
    const qsizetype count = qsizetype(lines.size());
    QStringList texts(count);
    QString *decoded = texts.data();
    std::vector<char> asItCame(lines.size());
    const int threads = Parallel::partsFor(count, 4096);
    Parallel::run(threads, [&](int t) {
        for (qsizetype i = count * t / threads; i < count * (t + 1) / threads; ++i) {
            const QByteArrayView line = lines[size_t(i)];
            decoded[i] = QString::fromUtf8(line);
            asItCame[size_t(i)]
                = QUtf8StringView(line).isValidUtf8() && !line.startsWith("\xEF\xBB\xBF");
        }
    });
    QByteArray output;
    output.reserve(input.size() + count);
    for (int i : ListCorrelation::stringsSortOrder(texts, desc)) {
        if (asItCame[size_t(i)])
            output += lines[size_t(i)];
        else
            output += texts.at(i).toUtf8();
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
            return cli::fail(QStringLiteral("text convert: invalid expression: ")
                             + re.errorString());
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
        const bool convertible
            = number.match(text).hasMatch() && text.toInt() <= ConvertCorrelation::INT_MAX_ROMAN;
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

CLI_REGISTER_GROUP(
    QStringLiteral("text"),
    QStringLiteral("cantorel-cli text similarity A B\n"
                   "cantorel-cli text similarity --pairs   (A<TAB>B lines on standard input)\n"
                   "cantorel-cli text sort [--desc]        (lines on standard input)\n"
                   "cantorel-cli text convert OP [TEXT|-]\n"
                   "  OP: t2s s2t b2q q2b letters-b2q digits-b2q part-b2q:REGEX punct-b2q\n"
                   "      sentence-upper chinese2digit digit2chinese digit2roman noprefix\n"),
    run);
