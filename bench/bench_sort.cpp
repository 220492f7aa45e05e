// SPDX-License-Identifier: GPL-3.0-or-later
// stringsSort of 100,000 mixed titles against sorting the same titles with
// an ICU collator for Chinese (pinyin order), both by compare() and by sort
// keys; the ratio is taken against the quicker of the two.
#include "benchsupport.h"
#include "listcorrelation.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QStringList>

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

namespace {

constexpr int TITLES = 100000;

QString randomRange(QRandomGenerator &rng, char32_t first, char32_t last, int count)
{
    QString s;
    for (int k = 0; k < count; ++k) {
        const char32_t c = first + char32_t(rng.bounded(int(last - first + 1)));
        s += QString::fromUcs4(&c, 1);
    }
    return s;
}

QStringList titles()
{
    static const QStringList latin { QStringLiteral("Love"),  QStringLiteral("Story"),
                                     QStringLiteral("Hello"), QStringLiteral("the"),
                                     QStringLiteral("Night"), QStringLiteral("Dance"),
                                     QStringLiteral("Shake"), QStringLiteral("It"),
                                     QStringLiteral("Off"),   QStringLiteral("Track"),
                                     QStringLiteral("Live"),  QStringLiteral("(Remix)") };
    QRandomGenerator rng(5);
    QStringList list;
    list.reserve(TITLES);
    for (int k = 0; k < TITLES; ++k) {
        QString t;
        switch (rng.bounded(8)) {
        case 0: // numbered
            t = QStringLiteral("%1 ").arg(rng.bounded(1, 500), 2, 10, QLatin1Char('0'))
                + randomRange(rng, 0x4E00, 0x9FA5, rng.bounded(2, 6));
            break;
        case 1:
        case 2: // Latin words
            for (int w = rng.bounded(1, 5); w > 0; --w)
                t += latin.at(rng.bounded(int(latin.size()))) + QLatin1Char(' ');
            t += QString::number(rng.bounded(100));
            break;
        case 3:
        case 4: // Chinese
            t = randomRange(rng, 0x4E00, 0x9FA5, rng.bounded(2, 8));
            break;
        case 5: // Chinese with Latin
            t = randomRange(rng, 0x4E00, 0x9FA5, rng.bounded(2, 5)) + QStringLiteral(" - ")
                + latin.at(rng.bounded(int(latin.size())));
            break;
        case 6: // Japanese, Korean
            t = rng.bounded(2) ? randomRange(rng, 0x3041, 0x30FF, rng.bounded(3, 8))
                               : randomRange(rng, 0xAC00, 0xD7A3, rng.bounded(2, 6));
            break;
        default: // full-width and punctuation
            t = QStringLiteral("《") + randomRange(rng, 0xFF21, 0xFF3A, rng.bounded(2, 6))
                + QStringLiteral("》");
        }
        list << t;
    }
    return list;
}

double bestOf(int runs, const std::function<void()> &job)
{
    double best = 1e300;
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer timer;
        timer.start();
        job();
        best = std::min(best, timer.nsecsElapsed() / 1e9);
    }
    return best;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList list = titles();

    QStringList sorted;
    const double ours = bestOf(3, [&] { sorted = ListCorrelation::stringsSort(list); });

    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Collator> collator(
        icu::Collator::createInstance(icu::Locale::getChinese(), status));
    if (U_FAILURE(status) || !collator) {
        std::fprintf(stderr, "ICU collator for Chinese not available\n");
        return 1;
    }
    std::vector<icu::UnicodeString> texts;
    texts.reserve(list.size());
    for (const QString &s : list)
        texts.emplace_back(reinterpret_cast<const UChar *>(s.utf16()), int32_t(s.size()));

    const double byCompare = bestOf(3, [&] {
        std::vector<int> order(texts.size());
        std::iota(order.begin(), order.end(), 0);
        UErrorCode error = U_ZERO_ERROR;
        std::stable_sort(order.begin(), order.end(), [&](int x, int y) {
            return collator->compare(texts[size_t(x)], texts[size_t(y)], error) == UCOL_LESS;
        });
    });
    const double byKeys = bestOf(3, [&] {
        std::vector<std::string> keys(texts.size());
        for (size_t k = 0; k < texts.size(); ++k) {
            const int32_t n = collator->getSortKey(texts[k], nullptr, 0);
            keys[k].resize(size_t(n));
            collator->getSortKey(texts[k], reinterpret_cast<uint8_t *>(keys[k].data()), n);
        }
        std::vector<int> order(texts.size());
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(),
                         [&](int x, int y) { return keys[size_t(x)] < keys[size_t(y)]; });
    });
    const double icu = std::min(byCompare, byKeys);
    std::printf("stringsSort of %d titles: %.1f ms\n", TITLES, ours * 1000);
    std::printf("ICU collator (zh): compare %.1f ms, sort keys %.1f ms\n", byCompare * 1000,
                byKeys * 1000);
    std::printf("time ratio ours/ICU: %.2f (target <= 2.0) %s\n", ours / icu,
                Bench::verdict(ours / icu <= 2.0));
    return sorted.size() == list.size() ? 0 : 1;
}
