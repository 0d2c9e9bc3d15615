/*
 * Keeps the link's counters: each ended request raises one outcome counter (an exception reply
 * also raises its code's count), and each answered request adds its round trip to the last, the
 * maximum, the sum and a histogram of fixed bins. The mean divides the sum by the histogram's
 * count, so round trips must arrive only through addRoundTrip for the two to match.
 */
#include "link/LinkStatistics.h"

#include <QStringList>
#include <algorithm>
#include <cmath>

void RoundTripHistogram::add(double ms)
{
    // A negative time counts as 0. For example, 12.34 ms falls into bin 123, and 2000 ms or more
    // falls into the last bin, 19999.
    const double bin = std::floor(std::max(0.0, ms) / kBinMs);
    ++bins_[size_t(std::min<double>(bin, kBins - 1))];
    ++count_;
}

void RoundTripHistogram::clear()
{
    bins_.fill(0);
    count_ = 0;
}

double RoundTripHistogram::percentile(double fraction) const
{
    if (count_ == 0)
        return 0.0;
    // The rank of the round trip that `fraction` of all lie at or below (nearest rank).
    const qint64 rank = std::max<qint64>(1, qint64(std::ceil(fraction * double(count_))));
    qint64 seen = 0;
    // For example, with 100 round trips and a fraction of 0.99 the rank is 99. The first bin whose
    // running count reaches 99 returns its upper edge, so bin 123 gives 12.4 ms.
    for (int i = 0; i < kBins; ++i) {
        seen += bins_[size_t(i)];
        if (seen >= rank)
            return double(i + 1) * kBinMs;
    }
    return double(kBins) * kBinMs;
}

void LinkStatistics::countOutcome(RequestEnd outcome, int exceptionCode)
{
    switch (outcome) {
    case RequestEnd::Reply: ++replies; break;
    case RequestEnd::TimeOut: ++timeouts; break;
    case RequestEnd::CrcError: ++crcErrors; break;
    case RequestEnd::Foreign: ++foreign; break;
    case RequestEnd::Exception:
        ++exceptions;
        // operator[] adds a code at zero the first time it is seen, so the map holds only codes
        // that came back, kept in ascending order.
        ++exceptionsByCode[exceptionCode];
        break;
    case RequestEnd::Dropped: ++dropped; break;
    }
}

void LinkStatistics::addRoundTrip(double ms)
{
    rttLastMs = ms;
    rttMaxMs = std::max(rttMaxMs, ms);
    rttSumMs += ms;
    rttHistogram.add(ms);
}

double LinkStatistics::rttMeanMs() const
{
    // With no round trips the mean is 0 instead of a division by zero.
    return rttHistogram.count() > 0 ? rttSumMs / double(rttHistogram.count()) : 0.0;
}

double LinkStatistics::rttP99Ms() const
{
    // The histogram's bin edge can pass the slowest round trip actually seen.
    return std::min(rttHistogram.percentile(0.99), rttMaxMs);
}

// Assigning a fresh object sets every field back to its initializer, and the map and histogram are
// emptied with it.
void LinkStatistics::reset()
{
    *this = LinkStatistics();
}

QString LinkStatistics::statisticsLine() const
{
    const auto ms = [](double value) { return QString::number(value, 'f', 3); };
    return QStringLiteral("requests=%1,replies=%2,timeouts=%3,crc_errors=%4,foreign=%5,exceptions=%6,"
                          "retries=%7,reconnects=%8,bytes_tx=%9,bytes_rx=%10,")
               .arg(requests).arg(replies).arg(timeouts).arg(crcErrors).arg(foreign).arg(exceptions)
               .arg(retries).arg(reconnects).arg(bytesTx).arg(bytesRx)
           + QStringLiteral("rtt_mean_ms=%1,rtt_p99_ms=%2,rtt_max_ms=%3")
                 .arg(ms(rttMeanMs()), ms(rttP99Ms()), ms(rttMaxMs));
}

QString LinkStatistics::exceptionsByCodeText() const
{
    QStringList parts;
    for (const auto& [code, count] : exceptionsByCode)
        parts << QStringLiteral("%1: %2").arg(code).arg(count);
    return parts.join(QStringLiteral(", "));
}
