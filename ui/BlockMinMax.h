#pragma once
// The smallest and largest value of every block of 64 consecutive values of a series
// that grows at its end and loses its oldest values at its front (a ring of readings).
// The minimum and maximum of any stretch of the series then cost about a sixty-fourth of
// its length: the whole blocks inside it are read from here, only the values at its two
// ends from the series itself. Empty values (NaN) count for neither; whether a stretch
// holds any is told as well.

#include <cstdint>
#include <deque>

class BlockMinMax {
public:
    static constexpr int BlockSize = 64;

    // The values of a series, oldest first, as the summary sees them.
    void append(double value);
    // The oldest `count` values left the series.
    void dropFront(int count);
    void clear();
    // Forgets everything and summarises `count` values anew.
    void rebuild(const double* values, int count, int stride);
    // How many values the summary describes.
    int count() const { return count_; }

    // Minimum and maximum of the values [from, to) (0 = the oldest held); `values` points
    // at the oldest held value, `stride` is the distance between two values in doubles.
    // False when the stretch holds no finite value. `anyEmpty`, when given, tells whether
    // the stretch holds an empty value.
    bool minMax(const double* values, int stride, int from, int to, double* min, double* max,
                bool* anyEmpty = nullptr) const;

private:
    struct Block {
        double min;
        double max;
        bool anyEmpty;
    };
    static void Include(Block& block, double value);

    std::deque<Block> blocks_;
    std::int64_t dropped_ = 0;     // values dropped from the front since the last clear
    std::int64_t firstBlock_ = 0;  // number of the block blocks_.front() summarises
    int count_ = 0;
};
