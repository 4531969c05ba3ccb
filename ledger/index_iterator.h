#pragma once
// A forward iterator over anything that hands out its elements by index as values, such as spans
// kept in a smaller form than the `entry` they are read as.

#include <cstddef>

namespace lumbrel {

template <class Source, class Value>
class indexIterator {
public:
    using difference_type = std::ptrdiff_t;
    using value_type = Value;
    indexIterator() = default;
    indexIterator(const Source* source, std::size_t i) : source_(source), i_(i) {}
    Value operator*() const { return (*source_)[i_]; }
    indexIterator& operator++() { ++i_; return *this; }
    indexIterator operator++(int) { auto copy = *this; ++i_; return copy; }
    bool operator==(const indexIterator& other) const { return i_ == other.i_; }
private:
    const Source* source_ = nullptr;
    std::size_t i_ = 0;
};

}  // namespace lumbrel
