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

#include <QThread>

#include <algorithm>
#include <charconv>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

// The code points of `size` bytes when they are well-formed UTF-8 that does
// not begin with a byte order mark: exactly what QString::fromUtf8 and the
// matcher's reading of that QString give. They are written into `out`
// (grown when too small, never shrunk) and their number returned; -1 for
// anything else, and such a text takes the QString way, which replaces
// malformed sequences and drops the mark.
qsizetype codePointsOfUtf8(const char *bytes, qsizetype size, std::vector<char32_t> &out)
{
    if (out.size() < size_t(size))
        out.resize(size_t(size));
    const auto *s = reinterpret_cast<const unsigned char *>(bytes);
    const unsigned char *const end = s + size;
    char32_t *o = out.data();
    while (s < end) {
        const unsigned c = *s;
        if (c < 0x80) {
            // Runs of ASCII eight bytes at a time.
            uint64_t word;
            if (end - s >= 8 && (std::memcpy(&word, s, 8), (word & 0x8080808080808080u) == 0)) {
                for (int k = 0; k < 8; ++k)
                    o[k] = s[k];
                o += 8;
                s += 8;
            } else {
                *o++ = c;
                ++s;
            }
        } else if (c - 0xE0 < 0x10) {
            // Three bytes (Chinese among them), tested first. No overlong
            // forms (E0 80..9F) and no surrogates (ED A0..BF).
            const unsigned low = c == 0xE0 ? 0xA0 : 0x80;
            const unsigned high = c == 0xED ? 0x9F : 0xBF;
            if (end - s < 3 || s[1] < low || s[1] > high || (s[2] & 0xC0) != 0x80)
                return -1;
            *o++ = ((c & 0x0F) << 12) | ((s[1] & 0x3Fu) << 6) | (s[2] & 0x3F);
            s += 3;
        } else if (c - 0xC2 < 0x1E) {
            if (end - s < 2 || (s[1] & 0xC0) != 0x80)
                return -1;
            *o++ = ((c & 0x1F) << 6) | (s[1] & 0x3F);
            s += 2;
        } else if (c - 0xF0 < 0x05) {
            // No overlong forms (F0 80..8F) and nothing above U+10FFFF.
            const unsigned low = c == 0xF0 ? 0x90 : 0x80;
            const unsigned high = c == 0xF4 ? 0x8F : 0xBF;
            if (end - s < 4 || s[1] < low || s[1] > high || (s[2] & 0xC0) != 0x80
                || (s[3] & 0xC0) != 0x80)
                return -1;
            *o++ = ((c & 0x07) << 18) | ((s[1] & 0x3Fu) << 12) | ((s[2] & 0x3Fu) << 6)
                | (s[3] & 0x3F);
            s += 4;
        } else {
            return -1; // a continuation byte first, C0, C1 or F5 and above
        }
    }
    const qsizetype count = o - out.data();
    return count > 0 && out.front() == 0xFEFF ? -1 : count;
}

// Appends the ratio as cli::number writes it. Ratios from 0.01 up to 1 are
// written here from the shortest digits that read back as the same double
// (the digits QString::number takes too; in that range its shortest form is
// always the plain decimal one); any other value goes through cli::number.
void appendRatio(QByteArray &out, double value)
{
    if (value == 0.0) {
        out += '0';
    } else if (value == 1.0) {
        out += '1';
    } else if (value >= 0.01 && value < 1.0) {
        char digits[32];
        const std::to_chars_result r
            = std::to_chars(digits, digits + sizeof(digits), value, std::chars_format::scientific);
        // d[.ddd]e-01 or d[.ddd]e-02
        const char *e = std::find(digits, r.ptr, 'e');
        out += "0.";
        if (e[3] == '2')
            out += '0';
        out += digits[0];
        if (digits[1] == '.')
            out.append(digits + 2, e - digits - 2);
    } else {
        out += cli::number(value).toLatin1();
    }
    out += '\n';
}

// A block of whole lines of the input (only the input's last line may lack
// its line feed) and what became of them.
struct PairBlock
{
    QByteArray input;
    QByteArray output; // one ratio per line
    qsizetype lines = 0; // lines whose ratios are in `output`
    bool failed = false; // the line after those has no tab
};

// The ratios of a block's lines, until a line without a tab.
void ratiosOfBlock(PairBlock &block, std::vector<char32_t> &a, std::vector<char32_t> &b)
{
    block.output.resize(0);
    block.lines = 0;
    block.failed = false;
    const char *p = block.input.constData();
    const char *const end = p + block.input.size();
    while (p < end) {
        const auto *lf = static_cast<const char *>(std::memchr(p, '\n', size_t(end - p)));
        const char *stop = lf ? lf : end;
        if (stop > p && stop[-1] == '\r')
            --stop;
        const auto *tab = static_cast<const char *>(std::memchr(p, '\t', size_t(stop - p)));
        if (!tab) {
            block.failed = true;
            return;
        }
        const qsizetype la = codePointsOfUtf8(p, tab - p, a);
        const qsizetype lb = la < 0 ? -1 : codePointsOfUtf8(tab + 1, stop - tab - 1, b);
        double ratio;
        if (lb >= 0)
            ratio = StringCorrelation::getTextSimilarity(std::u32string_view(a.data(), size_t(la)),
                                                         std::u32string_view(b.data(), size_t(lb)));
        else
            ratio = StringCorrelation::getTextSimilarity(
                QString::fromUtf8(p, tab - p), QString::fromUtf8(tab + 1, stop - tab - 1));
        appendRatio(block.output, ratio);
        ++block.lines;
        p = lf ? lf + 1 : end;
    }
}

// Batches run to millions of pairs. A reader thread takes standard input in
// blocks of whole lines, worker threads (one per core) work out the blocks
// read so far, and the main thread writes the ratios block by block in the
// order of the lines as soon as each is done. Memory stays flat (a bounded
// ring of blocks), and a reader down the pipe gets results while the input
// still comes.
class PairsRun
{
public:
    int run()
    {
        if (!in.open(stdin, QIODevice::ReadOnly | QIODevice::Unbuffered))
            return cli::fail(QStringLiteral("text similarity: standard input cannot be read"));
        const int workers = std::max(1, QThread::idealThreadCount());
        ring.resize(size_t(workers) * 4);
        finished.assign(ring.size(), false);

        // Input that fits in one block is worked out here, without threads.
        readBlock(ring[0]);
        if (atEnd) {
            std::vector<char32_t> a, b;
            ratiosOfBlock(ring[0], a, b);
            return written(ring[0]);
        }
        published = 1;
        std::vector<std::unique_ptr<Parallel::Thread>> threads;
        threads.push_back(std::make_unique<Parallel::Thread>([this] { read(); }));
        for (int t = 0; t < workers; ++t)
            threads.push_back(std::make_unique<Parallel::Thread>([this] { work(); }));
        for (const auto &t : threads)
            t->start();
        const int result = writeInOrder();
        {
            const std::lock_guard<std::mutex> lock(mutex);
            closing = true;
        }
        workAvailable.notify_all();
        slotFree.notify_all();
        // After a failure the reader may still wait for input to finish its
        // block; the reason is on standard error already.
        for (const auto &t : threads)
            t->join();
        return result;
    }

private:
    static constexpr qsizetype blockBytes = 128 << 10;

    PairBlock &slot(size_t block) { return ring[block % ring.size()]; }

    // Whole lines into `block`: what the last read left after its last line
    // feed, then more until a line feed or the end of the input.
    void readBlock(PairBlock &block)
    {
        block.input.resize(0);
        block.input.append(carry);
        carry.resize(0);
        for (;;) {
            const qsizetype had = block.input.size();
            block.input.resize(had + blockBytes);
            const qint64 got = in.read(block.input.data() + had, blockBytes);
            block.input.resize(had + qsizetype(std::max<qint64>(got, 0)));
            if (got <= 0) {
                atEnd = true;
                return;
            }
            const qsizetype lastLf = block.input.lastIndexOf('\n');
            if (lastLf >= had) {
                carry.append(block.input.constData() + lastLf + 1, block.input.size() - lastLf - 1);
                block.input.truncate(lastLf + 1);
                return;
            }
        }
    }

    // Writes a finished block; Ok, or the failure naming its line without a tab.
    int written(const PairBlock &block)
    {
        cli::outBytes(block.output);
        if (block.failed) {
            std::fflush(stdout);
            return cli::fail(QStringLiteral("text similarity: line %1 has no tab")
                                 .arg(linesBefore + block.lines + 1));
        }
        linesBefore += block.lines;
        return cli::Ok;
    }

    // The reader thread: blocks into the ring while a slot is free, that
    // is while its last block is written.
    void read()
    {
        std::unique_lock<std::mutex> lock(mutex);
        while (!atEnd) {
            slotFree.wait(lock, [&] { return closing || published - done < ring.size(); });
            if (closing)
                break;
            const size_t next = published;
            lock.unlock();
            PairBlock &block = slot(next);
            readBlock(block);
            lock.lock();
            if (!block.input.isEmpty()) {
                finished[next % ring.size()] = false;
                ++published;
                workAvailable.notify_one();
            }
        }
        readerDone = true;
        lock.unlock();
        blockDone.notify_one();
    }

    // The main thread: the blocks in order, each as soon as it is done.
    int writeInOrder()
    {
        for (;;) {
            std::unique_lock<std::mutex> lock(mutex);
            blockDone.wait(lock, [&] {
                return (done < published && finished[done % ring.size()])
                    || (readerDone && done == published);
            });
            if (done == published)
                return cli::Ok;
            lock.unlock();
            const int code = written(slot(done));
            if (code != cli::Ok)
                return code;
            lock.lock();
            ++done;
            lock.unlock();
            slotFree.notify_one();
        }
    }

    void work()
    {
        std::vector<char32_t> a, b;
        for (;;) {
            std::unique_lock<std::mutex> lock(mutex);
            workAvailable.wait(lock, [&] { return closing || taken < published; });
            if (taken >= published)
                return;
            const size_t block = taken++;
            lock.unlock();
            ratiosOfBlock(slot(block), a, b);
            lock.lock();
            finished[block % ring.size()] = true;
            lock.unlock();
            blockDone.notify_one();
        }
    }

    // The reader's (the main thread's before the reader starts):
    QFile in;
    QByteArray carry;
    bool atEnd = false;
    // The main thread's:
    qint64 linesBefore = 0;
    // A block belongs to the reader until it is published, then to one
    // worker until it is finished, then to the main thread until it is done.
    std::vector<PairBlock> ring;
    // Guarded by `mutex`:
    std::mutex mutex;
    std::condition_variable workAvailable;
    std::condition_variable blockDone;
    std::condition_variable slotFree;
    std::vector<bool> finished;
    size_t published = 0; // blocks read and handed to the workers
    size_t taken = 0; // blocks a worker has begun
    size_t done = 0; // blocks written
    bool readerDone = false;
    bool closing = false;
};

int similarityPairs()
{
    PairsRun run;
    return run.run();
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
